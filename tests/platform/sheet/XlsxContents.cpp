/*
 * Unpacks an .xlsx with the unzip program, one archive entry at a time, and reads each entry's XML
 * in a single forward pass. Shared strings and styles are read before the sheet because cells
 * refer to them by number: a cell's s picks a style, the style leads to a font and a number
 * format, and a value of type "s" is an index into the strings. All of this happens in the
 * constructor, which throws std::runtime_error on an unreadable entry or malformed XML, so the
 * accessors are mere lookups.
 */
#include "XlsxContents.h"

#include <QProcess>
#include <QXmlStreamReader>
#include <stdexcept>

namespace {

enum class Entry { Required, Optional };

// A sheet without texts has no shared strings, and unzip says so with exit code 11.
QByteArray unzipEntry(const QString &path, const QString &entry, Entry kind = Entry::Required)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, entry});
    // waitForFinished() is false after 30 seconds and also when the program could not be started,
    // so a missing unzip ends in the throw below.
    const bool finished = unzip.waitForFinished(30000) && unzip.exitStatus() == QProcess::NormalExit;
    if (finished && kind == Entry::Optional && unzip.exitCode() == 11)
        return {};
    if (!finished || unzip.exitCode() != 0)
        throw std::runtime_error("unzip could not read " + entry.toStdString() + " from " + path.toStdString());
    return unzip.readAllStandardOutput();
}

struct Font
{
    double size = 0;
    bool bold = false;
};

struct Style
{
    // fontId is a position in the list of fonts, while numFmtId is a key into the map of formats.
    int fontId = 0;
    int numFmtId = 0;
};

} // namespace

XlsxContents::XlsxContents(const QString &path)
{
    QXmlStreamReader workbook(unzipEntry(path, QStringLiteral("xl/workbook.xml")));
    while (!workbook.atEnd()) {
        if (workbook.readNext() == QXmlStreamReader::StartElement && workbook.name() == u"sheet") {
            m_sheetName = workbook.attributes().value(QLatin1String("name")).toString();
            break;
        }
    }

    QStringList strings;
    const QByteArray sharedXml = unzipEntry(path, QStringLiteral("xl/sharedStrings.xml"), Entry::Optional);
    QXmlStreamReader shared(sharedXml);
    // A missing entry gives an empty array, which the reader would report as a premature end of
    // document; hence this guard and the one in the final check.
    while (!sharedXml.isEmpty() && !shared.atEnd()) {
        if (shared.readNext() == QXmlStreamReader::StartElement && shared.name() == u"t")
            strings << shared.readElementText();
    }

    QList<Font> fonts;
    QList<Style> styles;
    QHash<int, QString> formats;
    QXmlStreamReader xml(unzipEntry(path, QStringLiteral("xl/styles.xml")));
    // styles.xml has xf elements outside cellXfs too, but a cell's s counts only those inside it.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        // b and sz are children of font, so they complete the font appended last.
        if (xml.name() == u"numFmt")
            formats.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
        else if (xml.name() == u"font")
            fonts.append(Font{});
        else if (xml.name() == u"b" && !fonts.isEmpty())
            fonts.last().bold = true;
        else if (xml.name() == u"sz" && !fonts.isEmpty())
            fonts.last().size = a.value(QLatin1String("val")).toDouble();
        else if (xml.name() == u"cellXfs")
            inCellXfs = true;
        else if (xml.name() == u"xf" && inCellXfs)
            styles.append(Style{a.value(QLatin1String("fontId")).toInt(), a.value(QLatin1String("numFmtId")).toInt()});
    }

    QXmlStreamReader sheet(unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString address;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = sheet.attributes();
        if (sheet.name() == u"col") {
            // One col element can cover several columns: min 2 and max 4 set the widths of 2, 3
            // and 4.
            for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                m_widths.insert(c, a.value(QLatin1String("width")).toDouble());
        } else if (sheet.name() == u"c") {
            address = a.value(QLatin1String("r")).toString();
            // A cell without s reads as 0 and so takes the first style.
            const Style style = styles.value(a.value(QLatin1String("s")).toInt());
            const Font font = fonts.value(style.fontId);
            Cell cell;
            cell.type = a.hasAttribute(QLatin1String("t")) ? a.value(QLatin1String("t")).toString() : QStringLiteral("n");
            cell.fontSize = font.size;
            cell.bold = font.bold;
            cell.numberFormat = formats.value(style.numFmtId);
            m_addresses << address;
            m_cells.insert(address, cell);
        } else if (sheet.name() == u"v") {
            // A v belongs to the c opened before it, whose address is kept from that earlier round
            // of the loop.
            Cell &cell = m_cells[address];
            const QString v = sheet.readElementText();
            cell.value = cell.type == u"s" ? strings.value(v.toInt()) : v;
        }
    }
    // atEnd() is also true after an error, so the loops stop quietly and the errors are collected
    // here.
    if (workbook.hasError() || (!sharedXml.isEmpty() && shared.hasError()) || xml.hasError() || sheet.hasError())
        throw std::runtime_error("malformed xml in " + path.toStdString());
}

std::optional<XlsxContents::Cell> XlsxContents::cell(const QString &address) const
{
    const auto it = m_cells.constFind(address);
    return it == m_cells.constEnd() ? std::nullopt : std::optional<Cell>(*it);
}
