/*
 * Turns an XML data packet into an open ClientDataSet in two passes. The first pass walks the XML
 * once, collecting field descriptions and converting each ROW's attributes to typed values with
 * them, so the field list has to come before the rows. Only when the whole text has parsed does
 * the second pass match packet fields to dataset fields, fill the store and announce the dataset
 * as open. Failures throw DataSetError, and since load closes the dataset first, a bad packet
 * leaves it closed.
 */
#include "DataPacketReader.h"

#include "ClientDataSet.h"
#include "DataSetError.h"
#include "FieldFormat.h"

#include <QDateTime>
#include <QFile>
#include <QXmlStreamReader>

namespace {

struct PacketField
{
    QString name;
    FieldType type;
    int width;
};

// Attribute names are matched by a scan that ignores letter case, because
// QXmlStreamAttributes::value is case-sensitive and would miss WIDTH when asked for width. A
// missing attribute gives a null string, which reads much like an empty one; use hasAttribute
// where the difference matters.
QString attribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    for (const QXmlStreamAttribute &a : attributes)
        if (a.name().compare(name, Qt::CaseInsensitive) == 0)
            return a.value().toString();
    return {};
}

// Lets load tell a value that is absent, which becomes null, from one that is present but empty,
// which goes through packetValue.
bool hasAttribute(const QXmlStreamAttributes &attributes, const QString &name)
{
    for (const QXmlStreamAttribute &a : attributes)
        if (a.name().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isElement(const QXmlStreamReader &xml, const char *name)
{
    return xml.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The subtype matters only for the four-way integer group that can be AutoInc; for the other types
// it is ignored. An unknown type throws instead of falling back to text, so no column is loaded
// under a guessed type.
FieldType packetType(const QString &fieldType, const QString &subType)
{
    const QString t = fieldType.toLower();
    if (t.startsWith(QLatin1String("string")) || t == QLatin1String("wstring"))
        return FieldType::String;
    if (t == QLatin1String("i1") || t == QLatin1String("i2") || t == QLatin1String("ui1"))
        return FieldType::SmallInt;
    if (t == QLatin1String("i4") || t == QLatin1String("i8") || t == QLatin1String("ui2") || t == QLatin1String("ui4"))
        return subType.compare(QLatin1String("Autoinc"), Qt::CaseInsensitive) == 0 ? FieldType::AutoInc
                                                                                    : FieldType::Integer;
    if (t == QLatin1String("r8") || t == QLatin1String("fixed") || t == QLatin1String("fixedfmt"))
        return FieldType::Float;
    if (t == QLatin1String("boolean"))
        return FieldType::Boolean;
    if (t == QLatin1String("date"))
        return FieldType::Date;
    if (t == QLatin1String("datetime") || t == QLatin1String("sqldatetime"))
        return FieldType::DateTime;
    if (t == QLatin1String("bin.hex"))
        return FieldType::Memo;
    throw DataSetError(QStringLiteral("Unknown field type '%1' in data packet").arg(fieldType));
}

// Each branch sets ok, and the single check at the end turns a failed conversion into an error
// naming the field. Empty text therefore fails for numbers, booleans and dates, but is kept as an
// empty string for text fields.
QVariant packetValue(const QString &text, const PacketField &field)
{
    bool ok = true;
    QVariant v;
    switch (field.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        v = text.toInt(&ok);
        break;
    case FieldType::Float:
        v = text.toDouble(&ok);
        break;
    case FieldType::Boolean:
        // Only the two words are accepted, in any letter case; without this test a value such as
        // "1" would silently load as false.
        ok = text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0;
        v = text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        break;
    case FieldType::Date: {
        const QDate d = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
        ok = d.isValid();
        v = d;
        break;
    }
    case FieldType::DateTime: {
        const QDate d = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
        // The time starts at offset 9, after the eight date digits and the separator.
        // "20240131T10:30:00000" gives the date 20240131 and the time 10:30:00, and the last three
        // digits are dropped. Text with no time part keeps midnight.
        QTime t(0, 0);
        if (text.size() > 9)
            t = QTime::fromString(text.mid(9, 8), QStringLiteral("HH:mm:ss"));
        ok = d.isValid() && t.isValid();
        v = dateTimeValue(d, t);
        break;
    }
    default:
        v = text;
        break;
    }
    if (!ok)
        throw DataSetError(QStringLiteral("Invalid value '%1' for field '%2' in data packet").arg(text, field.name));
    return v;
}

} // namespace

void DataPacketReader::load(ClientDataSet &dataSet, const QByteArray &bytes)
{
    dataSet.close();
    QXmlStreamReader xml(bytes);
    QList<PacketField> fields;
    QList<QVariantList> rows;
    bool sawPacket = false, sawFields = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // The first start element must be the root, so any other XML document is refused before
        // its contents are looked at.
        if (!sawPacket) {
            if (!isElement(xml, "DATAPACKET"))
                throw DataSetError(QStringLiteral("Not a data packet: root element '%1'").arg(xml.name()));
            sawPacket = true;
        } else if (isElement(xml, "FIELDS")) {
            sawFields = true;
        } else if (isElement(xml, "FIELD") && sawFields) {
            const auto a = xml.attributes();
            const QString name = attribute(a, QStringLiteral("attrname"));
            if (name.isEmpty())
                throw DataSetError(QStringLiteral("Data packet field without attrname"));
            fields.append({name, packetType(attribute(a, QStringLiteral("fieldtype")), attribute(a, QStringLiteral("subtype"))),
                           attribute(a, QStringLiteral("width")).toInt()});
            // Skipping to the end tag keeps elements nested in this FIELD from being read as
            // further fields of the dataset.
            xml.skipCurrentElement();
        } else if (isElement(xml, "ROW")) {
            const auto a = xml.attributes();
            QVariantList values;
            // Values go in by packet field order, one entry per field, so that the second pass can
            // pair them with fieldOfColumn by position.
            for (const PacketField &f : fields)
                values << (hasAttribute(a, f.name) ? packetValue(attribute(a, f.name), f) : QVariant());
            rows.append(values);
            xml.skipCurrentElement();
        }
    }
    // A parse error also ends the loop above, so it has to be checked here before the collected
    // rows are used.
    if (xml.hasError())
        throw DataSetError(QStringLiteral("Invalid data packet: %1 (line %2)").arg(xml.errorString()).arg(xml.lineNumber()));
    if (!sawPacket || !sawFields)
        throw DataSetError(QStringLiteral("Not a data packet: missing DATAPACKET or METADATA/FIELDS"));

    dataSet.fire(dataSet.beforeOpen);
    // Maps a packet column to its dataset field. Indexes are kept rather than references because
    // addDynamicField can add to the fields while the map is being built.
    std::vector<int> fieldOfColumn;
    for (const PacketField &f : fields) {
        int i = dataSet.fieldIndex(f.name);
        if (i < 0)
            i = dataSet.addDynamicField({.name = f.name, .type = f.type, .size = f.type == FieldType::String ? f.width : 0});
        else if (dataSet.m_fields[size_t(i)].def.type == FieldType::Unknown) {
            // A declared field with no type takes the packet's; one that has a type keeps it, and
            // coerceValue converts the cells to that type below.
            dataSet.m_fields[size_t(i)].def.type = f.type;
        }
        fieldOfColumn.push_back(i);
    }
    dataSet.resetRows();
    for (const QVariantList &values : rows) {
        const RowId id = dataSet.m_store.addRow(NoRow);
        QVariant *cells = dataSet.m_store.cells(id);
        for (size_t c = 0; c < fieldOfColumn.size(); ++c) {
            const auto &slot = dataSet.m_fields[size_t(fieldOfColumn[c])];
            cells[slot.cell] = coerceValue(values.at(qsizetype(c)), slot.def.type, slot.def.name);
        }
        dataSet.commitLoaded(id);
    }
    dataSet.calculateAll(0);
    dataSet.startBrowse();
    dataSet.announceOpen();
}

// A file that cannot be opened throws before load is called, so the dataset keeps what it had.
void DataPacketReader::loadFromFile(ClientDataSet &dataSet, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataSetError(QStringLiteral("Cannot open file '%1': %2").arg(path, file.errorString()));
    load(dataSet, file.readAll());
}
