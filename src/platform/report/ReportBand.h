#pragma once

#include "PageItem.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>
#include <vector>

// One thing a band prints, placed in millimetres from the band's top-left
// corner (the left margin of the page, the band's top). A text is fixed
// (where "{page}" and "{pages}" stand for the page numbers), the display
// text of a field of the report's dataset, or computed when the band prints.
struct ReportElement
{
    PageItem::Kind kind = PageItem::Kind::Text;
    QRectF rect;
    QString text;
    QString fieldName;
    std::function<QString()> value;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    // Grows downward to hold its whole wrapped text, and the band with it.
    bool stretch = false;
    QColor color = Qt::black;
    double lineWidth = 0.2;
    QColor fill;
    QImage image;
};

// A horizontal strip of a report: the page header and footer of every page,
// the column header under the page header, a detail per row of the dataset,
// group headers and footers, and the summary after the last row.
class ReportBand
{
public:
    explicit ReportBand(BandKind kind) : m_kind(kind) {}

    BandKind kind() const { return m_kind; }

    double height = 0; // millimetres; stretching elements may make it taller
    // Filled behind the elements when valid.
    QColor background;
    // A rule along the band's bottom edge.
    bool bottomLine = false;
    // Left below the tallest stretching element.
    double stretchPadding = 0;
    // Starts a new page before it prints, unless the page holds nothing but
    // its headers yet. May be set by beforePrint, band by band.
    bool forceNewPage = false;
    // Goes to the next page unless this much room is left below it too, so
    // that a heading stays with what follows it.
    double spaceBelow = 0;
    // Called before the band prints, with the dataset on its row; may change
    // the band (its background, say) and gives false to leave it out.
    std::function<bool(ReportBand &band)> beforePrint;
    std::vector<ReportElement> elements;

    bool isEmpty() const { return elements.empty() && height <= 0; }

    ReportElement &addText(const QRectF &rect, const QString &text, const ReportFont &font = {},
                           Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
    ReportElement &addField(const QRectF &rect, const QString &fieldName, const ReportFont &font = {},
                            Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
    ReportElement &addValue(const QRectF &rect, std::function<QString()> value, const ReportFont &font = {},
                            Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
    // From the rectangle's top-left to its bottom-right corner.
    ReportElement &addRule(const QRectF &rect, double lineWidth = 0.2);
    ReportElement &addBox(const QRectF &rect, const QColor &fill, double lineWidth = 0);
    ReportElement &addImage(const QRectF &rect, const QImage &image);

private:
    BandKind m_kind;
};
