/*
 * Paints a prepared page by scaling each item's millimetre rectangle to device dots and drawing by
 * kind. Items are painted in list order, so later ones cover earlier ones, and the painter's state
 * is restored at the end.
 */
#include "PageRenderer.h"

#include "PreparedReport.h"

#include <QFont>
#include <QPainter>

namespace PageRenderer {

QFont qFont(const ReportFont &font)
{
    QFont f(font.family);
    // Stays in points: the paint device's own resolution sizes the text, while dotsPerMillimetre
    // scales only rectangles and line widths.
    f.setPointSizeF(font.pointSize);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

void drawPage(const PreparedReport &report, int pageIndex, QPainter &painter, double dotsPerMillimetre)
{
    const auto device = [dotsPerMillimetre](const QRectF &mm) {
        return QRectF(mm.x() * dotsPerMillimetre, mm.y() * dotsPerMillimetre, mm.width() * dotsPerMillimetre,
                      mm.height() * dotsPerMillimetre);
    };
    painter.save();
    for (const PageItem &item : report.page(pageIndex).items) {
        const QRectF rect = device(item.rect);
        switch (item.kind) {
        case PageItem::Kind::Text:
            painter.setFont(qFont(item.font));
            painter.setPen(item.color);
            painter.drawText(rect, item.flags, report.textOf(item, pageIndex));
            break;
        case PageItem::Kind::Rule:
            // At least one dot wide: 0.2 mm at 4 dots per millimetre would give 0.8, and is drawn
            // as 1.
            painter.setPen(QPen(item.color, qMax(1.0, item.lineWidth * dotsPerMillimetre)));
            // Corner to corner, so a rectangle without height gives a horizontal line and one
            // without width a vertical line.
            painter.drawLine(QLineF(rect.topLeft(), rect.bottomRight()));
            break;
        case PageItem::Kind::Box:
            if (item.fill.isValid())
                painter.fillRect(rect, item.fill);
            if (item.lineWidth > 0) {
                painter.setPen(QPen(item.color, qMax(1.0, item.lineWidth * dotsPerMillimetre)));
                // Without this, a brush left on the painter would paint over the fill just drawn.
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(rect);
            }
            break;
        case PageItem::Kind::Image:
            painter.drawImage(rect, item.image);
            break;
        }
    }
    painter.restore();
}

}
