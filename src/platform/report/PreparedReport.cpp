/*
 * Collects pages as they are prepared, fills in page numbers on request, and saves or loads the
 * whole report. Saving builds the complete file in memory before writing it. Loading checks in
 * stages, first the frame (size, magic, version, length, digest) and then the decoded values, and
 * returns a report only when everything has passed.
 */
#include "PreparedReport.h"

#include "ReportError.h"
#include "ReportUnits.h"
#include "text/FailureText.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QByteArray Magic = QByteArrayLiteral("DUNOQRP");
constexpr quint8 FormatVersion = 1;
// Fixed for both writing and reading, so the encoding of colours, images and the like does not
// change with the Qt release in use.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_4;

QByteArray digest(const QByteArray &contents)
{
    return QCryptographicHash::hash(contents, QCryptographicHash::Sha1);
}

ReportError notAReport(const QString &path)
{
    return ReportError(QStringLiteral("O arquivo \"%1\" não é um relatório salvo pelo DUNO ou está danificado.")
                           .arg(QFileInfo(path).fileName()));
}

} // namespace

QSizeF PreparedReport::pageSize() const
{
    const QSizeF a4 = ReportUnits::a4();
    return orientation == QPageLayout::Landscape ? a4.transposed() : a4;
}

void PreparedReport::addPage(PreparedPage page)
{
    m_pages.push_back(std::move(page));
    // Called after the page is stored, so a listener can already fetch it with page(number - 1).
    if (onPageReady)
        onPageReady(pageCount());
}

void PreparedReport::finish()
{
    // Set before the callback, which lets a listener tell the closing call from the others: three
    // pages report 1, 2, 3 and then 3 again, the last with isComplete() true.
    m_complete = true;
    if (onPageReady)
        onPageReady(pageCount());
}

QString PreparedReport::textOf(const PageItem &item, int pageIndex) const
{
    if (!item.pageNumbers)
        return item.text;
    QString text = item.text;
    // The closing brace keeps this from matching inside "{pages}". On index 1 of 5 pages,
    // "{page}/{pages}" becomes "2/5".
    text.replace(QLatin1String("{page}"), QString::number(pageIndex + 1));
    text.replace(QLatin1String("{pages}"), QString::number(pageCount()));
    return text;
}

void PreparedReport::save(const QString &path) const
{
    QByteArray contents;
    {
        QDataStream out(&contents, QIODevice::WriteOnly);
        out.setVersion(StreamVersion);
        out << title << quint8(orientation) << qint32(m_pages.size());
        for (const PreparedPage &page : m_pages) {
            out << qint32(page.items.size());
            for (const PageItem &item : page.items)
                out << item;
        }
    }
    QByteArray file = Magic;
    file.append(char(FormatVersion));
    QDataStream header(&file, QIODevice::Append);
    header << quint32(contents.size());
    file.append(contents);
    file.append(digest(contents));

    // QSaveFile replaces the target only on commit(), so a failed write leaves an existing report
    // as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.commit())
        throw ReportError(FailureText::withDetail(
            QStringLiteral("Não foi possível gravar o relatório no arquivo \"%1\".").arg(path), out.errorString()));
}

std::shared_ptr<PreparedReport> PreparedReport::load(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw ReportError(FailureText::withDetail(
            QStringLiteral("Não foi possível abrir o relatório \"%1\".").arg(path), in.errorString()));
    const QByteArray file = in.readAll();
    // Magic, one version byte and a four-byte length: 7 + 1 + 4 = 12. With the 20 bytes of SHA-1,
    // no valid file is shorter than 32.
    const qsizetype headerSize = Magic.size() + 1 + 4;
    const qsizetype digestSize = digest({}).size();
    // The size test comes first, which keeps the read of the version byte within the array.
    if (file.size() < headerSize + digestSize || !file.startsWith(Magic) || quint8(file.at(Magic.size())) != FormatVersion)
        throw notAReport(path);
    QDataStream header(file.mid(Magic.size() + 1, 4));
    quint32 length = 0;
    header >> length;
    // Must match exactly, so both a cut file and one with bytes added are refused: 132 bytes in
    // all require a length of 100.
    if (qsizetype(length) != file.size() - headerSize - digestSize)
        throw notAReport(path);
    const QByteArray contents = file.mid(headerSize, length);
    if (digest(contents) != file.right(digestSize))
        throw notAReport(path);

    auto report = std::make_shared<PreparedReport>();
    QDataStream data(contents);
    data.setVersion(StreamVersion);
    quint8 orientation = 0;
    qint32 pages = 0;
    data >> report->title >> orientation >> pages;
    if (orientation > quint8(QPageLayout::Landscape) || pages < 0)
        throw notAReport(path);
    report->orientation = QPageLayout::Orientation(orientation);
    // A failed read ends the loop, so an overstated page count does not keep adding pages.
    for (qint32 p = 0; p < pages && data.status() == QDataStream::Ok; ++p) {
        qint32 items = 0;
        data >> items;
        // An item takes more than one byte, so a count above the contents' size cannot be true;
        // refusing it here bounds the allocation below.
        if (items < 0 || items > contents.size())
            throw notAReport(path);
        PreparedPage page;
        page.items.resize(size_t(items));
        for (PageItem &item : page.items)
            data >> item;
        report->m_pages.push_back(std::move(page));
    }
    // Catches data that ran out, an item whose kind or band was out of range, and bytes left over
    // after the last page.
    if (data.status() != QDataStream::Ok || !data.atEnd())
        throw notAReport(path);
    report->m_complete = true;
    return report;
}
