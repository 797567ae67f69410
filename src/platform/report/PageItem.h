#pragma once

#include <QColor>
#include <QDataStream>
#include <QImage>
#include <QRectF>
#include <QString>

// A font as reports name it: family, size in points, weight and slant.
struct ReportFont
{
    QString family = QStringLiteral("Arial");
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool operator==(const ReportFont &) const = default;
};

// Where an item came from, for exports that rebuild rows and columns and for
// anyone reading a prepared page back.
enum class BandKind : quint8 { PageHeader, ColumnHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

// One thing drawn on a prepared page, in millimetres from the page's
// top-left corner. A text whose `pageNumbers` flag is set holds "{page}"
// and "{pages}", replaced when the page is drawn, since the page count is
// known only when the last page has been prepared.
struct PageItem
{
    enum class Kind : quint8 { Text, Rule, Box, Image };

    Kind kind = Kind::Text;
    QRectF rect;
    QString text;
    ReportFont font;
    int flags = 0; // Qt::Alignment | Qt::TextWordWrap, for texts
    QColor color = Qt::black;      // text and lines
    double lineWidth = 0.2;        // millimetres, for rules and box outlines; 0 draws none
    QColor fill;                   // box fill; invalid: none
    QImage image;
    bool pageNumbers = false;
    BandKind band = BandKind::Detail;
    qint32 row = -1;    // the dataset row of a detail item, counted from 0
    qint32 column = -1; // the element's place in its band

    bool operator==(const PageItem &) const = default;
};

QDataStream &operator<<(QDataStream &out, const PageItem &item);
QDataStream &operator>>(QDataStream &in, PageItem &item);
