/*
 * Adds elements to a band, each built and then appended to the elements vector, whose order is
 * also the order they are laid out in. The reference returned lets the caller set what the
 * parameters do not cover, such as wordWrap or stretch. It points into the vector, so it must be
 * used before the next element is added, which may move them all.
 */
#include "ReportBand.h"

ReportElement &ReportBand::addText(const QRectF &rect, const QString &text, const ReportFont &font,
                                   Qt::Alignment alignment)
{
    ReportElement element;
    element.rect = rect;
    element.text = text;
    element.font = font;
    element.alignment = alignment;
    elements.push_back(std::move(element));
    return elements.back();
}

// The fixed text stays empty; the field is read only when the band is laid out, on the row current
// then.
ReportElement &ReportBand::addField(const QRectF &rect, const QString &fieldName, const ReportFont &font,
                                    Qt::Alignment alignment)
{
    ReportElement &element = addText(rect, QString(), font, alignment);
    element.fieldName = fieldName;
    return element;
}

ReportElement &ReportBand::addValue(const QRectF &rect, std::function<QString()> value, const ReportFont &font,
                                    Qt::Alignment alignment)
{
    ReportElement &element = addText(rect, QString(), font, alignment);
    element.value = std::move(value);
    return element;
}

ReportElement &ReportBand::addRule(const QRectF &rect, double lineWidth)
{
    ReportElement element;
    element.kind = PageItem::Kind::Rule;
    element.rect = rect;
    element.lineWidth = lineWidth;
    elements.push_back(std::move(element));
    return elements.back();
}

ReportElement &ReportBand::addBox(const QRectF &rect, const QColor &fill, double lineWidth)
{
    ReportElement element;
    element.kind = PageItem::Kind::Box;
    element.rect = rect;
    element.fill = fill;
    element.lineWidth = lineWidth;
    elements.push_back(std::move(element));
    return elements.back();
}

ReportElement &ReportBand::addImage(const QRectF &rect, const QImage &image)
{
    ReportElement element;
    element.kind = PageItem::Kind::Image;
    element.rect = rect;
    element.image = image;
    elements.push_back(std::move(element));
    return elements.back();
}
