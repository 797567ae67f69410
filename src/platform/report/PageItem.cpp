/*
 * Writes a page item to a stream and reads it back. The format carries no field names, so both
 * operators must keep the same order and integer widths.
 */
#include "PageItem.h"

QDataStream &operator<<(QDataStream &out, const PageItem &item)
{
    out << quint8(item.kind) << item.rect << item.text << item.font.family << item.font.pointSize << item.font.bold
        << item.font.italic << qint32(item.flags) << item.color << item.lineWidth << item.fill << item.image
        << item.pageNumbers << quint8(item.band) << item.row << item.column;
    return out;
}

QDataStream &operator>>(QDataStream &in, PageItem &item)
{
    quint8 kind = 0, band = 0;
    qint32 flags = 0;
    in >> kind >> item.rect >> item.text >> item.font.family >> item.font.pointSize >> item.font.bold
        >> item.font.italic >> flags >> item.color >> item.lineWidth >> item.fill >> item.image >> item.pageNumbers
        >> band >> item.row >> item.column;
    // Image and PageFooter are the highest values, so a kind of 4 marks the stream corrupt. The
    // item is filled in regardless; callers must check the status.
    if (kind > quint8(PageItem::Kind::Image) || band > quint8(BandKind::PageFooter))
        in.setStatus(QDataStream::ReadCorruptData);
    item.kind = PageItem::Kind(kind);
    item.band = BandKind(band);
    item.flags = flags;
    return in;
}
