/*
 * Orders the rows of a store by keys copied out of their cells into one column per sort key,
 * indexed by row id. refresh fills a row's slots, and compare and compareToProbe read them without
 * looking at the cells, so a row must be refreshed before it is compared. probe prepares sought
 * values in the same way, so that they can be held against the stored keys. compareValues stands
 * apart and works on the values directly.
 */
#include "RowOrder.h"

#include "text/Collation.h"

#include <QDateTime>
#include <algorithm>

namespace {

// Decides which half of a Column a key uses; refresh, compareKey, probe and compareToProbe must
// all agree on it, or they would read vectors that were never filled.
bool isTextKey(FieldType type)
{
    return isTextType(type) || type == FieldType::Unknown;
}

// Callers test for null first, since a null would convert to 0 and tie with a real zero.
double numericKey(const QVariant &v, FieldType type)
{
    switch (type) {
    case FieldType::Date:
        return double(v.toDate().toJulianDay());
    case FieldType::DateTime:
        return double(v.toDateTime().toMSecsSinceEpoch());
    default:
        // The field types' own values are read in place; the others convert.
        switch (v.typeId()) {
        case QMetaType::Int:
            return *static_cast<const int *>(v.constData());
        case QMetaType::Double:
            return *static_cast<const double *>(v.constData());
        default:
            return v.toDouble();
        }
    }
}

// QString::compare promises only the sign of its result, not its size.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

// A text's first seven characters in one number that orders as they do, a
// byte each under a leading 1 (0 stands for null, which sorts first); the
// first character beyond U+00FE is marked 0xFF and ends the number, so that
// texts alike up to it compare in full. Most comparisons of two keys end on
// this number, without reading the texts.
quint64 packPrefix(const QString &text)
{
    quint64 packed = 1;
    bool open = true;
    for (qsizetype i = 0; i < 7; ++i) {
        quint64 byte = 0;
        if (open && i < text.size()) {
            const char16_t c = text.at(i).unicode();
            // "AB" gives 0x0141420000000000: the leading 1, then 41 and 42, then five zero bytes.
            byte = c < 0xFF ? c : 0xFF;
            // Reading on after a 0xFF would let later characters decide too early: U+0100 "b"
            // would sort after U+0200 "a", though its first character is the smaller.
            open = c < 0xFF;
        }
        packed = (packed << 8) | byte;
    }
    return packed;
}

// Compares without subtracting, as the difference of two 64-bit order keys could overflow.
template<class T>
int compareNumbers(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int compareValues(const QVariant &a, const QVariant &b, FieldType type, bool caseInsensitive)
{
    // With a null and b = 5 this is 0 - 1 = -1; two nulls give 0 and count as equal.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if (isTextKey(type))
        return QString::compare(a.toString(), b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return compareNumbers(numericKey(a, type), numericKey(b, type));
}

RowOrdering::RowOrdering(const RowStore &store, Kind kind) : m_store(&store), m_kind(kind) {}

// m_columns is sized from the member m_keys, which is declared before it and so already holds the
// keys; the parameter has been moved from by then.
RowOrdering::RowOrdering(const RowStore &store, std::vector<SortKey> keys, bool ownerFirst)
    : m_store(&store), m_kind(Kind::Keys), m_keys(std::move(keys)), m_ownerFirst(ownerFirst),
      m_columns(m_keys.size())
{
}

void RowOrdering::refresh(RowId id)
{
    if (m_kind != Kind::Keys)
        return;
    const QVariant *cells = m_store->cells(id);
    const size_t need = size_t(id) + 1;
    for (size_t k = 0; k < m_keys.size(); ++k) {
        const SortKey &key = m_keys[k];
        Column &column = m_columns[k];
        const QVariant &v = cells[key.cell];
        if (isTextKey(key.type)) {
            // The columns grow to the highest id refreshed so far; slots of ids skipped on the way
            // hold defaults, not keys.
            if (column.prefix.size() < need) {
                column.prefix.resize(need);
                column.primary.resize(need);
                column.raw.resize(need);
            }
            column.raw[size_t(id)] = v.isNull() ? QString() : v.toString();
            column.primary[size_t(id)] = Collation::primaryKey(column.raw[size_t(id)]);
            column.prefix[size_t(id)] = v.isNull() ? 0 : packPrefix(column.primary[size_t(id)]);
        } else {
            if (column.number.size() < need) {
                column.number.resize(need);
                column.null.resize(need);
            }
            column.null[size_t(id)] = v.isNull();
            // The 0.0 of a null is a filler: the null flag is looked at before the number.
            column.number[size_t(id)] = v.isNull() ? 0.0 : numericKey(v, key.type);
        }
    }
}

int RowOrdering::compareKey(size_t k, RowId a, RowId b) const
{
    const SortKey &key = m_keys[k];
    const Column &column = m_columns[k];
    int r;
    if (isTextKey(key.type)) {
        r = compareTexts(column.prefix[size_t(a)], column.primary[size_t(a)], column.raw[size_t(a)],
                         column.prefix[size_t(b)], column.primary[size_t(b)], column.raw[size_t(b)],
                         key.caseInsensitive);
    } else {
        const bool nullA = column.null[size_t(a)], nullB = column.null[size_t(b)];
        r = nullA || nullB ? int(!nullA) - int(!nullB)
                           : compareNumbers(column.number[size_t(a)], column.number[size_t(b)]);
    }
    // Descending turns the whole result round, nulls included, so they come last.
    return key.descending ? -r : r;
}

int RowOrdering::compareTexts(quint64 prefixA, const QString &primaryA, const QString &rawA, quint64 prefixB,
                              const QString &primaryB, const QString &rawB, bool caseInsensitive)
{
    if (prefixA != prefixB)
        return prefixA < prefixB ? -1 : 1;
    if (prefixA == 0 || rawA == rawB)
        return 0; // both null, or the same text
    // Equal prefixes settle nothing beyond the seventh character, so the primary keys are compared
    // in full.
    if (const int r = sign(QString::compare(primaryA, primaryB)); r != 0)
        return r;
    // Reached by different texts with equal primary keys; only here does the case option count.
    return Collation::compareTies(rawA, rawB, caseInsensitive);
}

int RowOrdering::compare(RowId a, RowId b) const
{
    if (a == b)
        return 0;
    if (m_ownerFirst)
        if (const int r = compareNumbers(m_store->owner(a), m_store->owner(b)); r != 0)
            return r;
    // Owner, change sequence and order key are read from the store at each call, not kept by
    // refresh, so a change to one of them moves the row in the order at once. Rows without a
    // change have sequence 0 and come first.
    if (m_kind == Kind::Changes) {
        if (const int r = compareNumbers(m_store->changeSequence(a), m_store->changeSequence(b)); r != 0)
            return r;
    }
    for (size_t k = 0; k < m_keys.size(); ++k)
        if (const int r = compareKey(k, a, b); r != 0)
            return r;
    if (const int r = compareNumbers(m_store->orderKey(a), m_store->orderKey(b)); r != 0)
        return r;
    // Ids are unique, so two different rows never tie; OrderedRows relies on this to find a row by
    // its place.
    return compareNumbers(a, b);
}

void RowOrdering::sort(std::vector<RowId> &rows)
{
    // All rows are refreshed before the first comparison, which may pair any two of them.
    for (RowId id : rows)
        refresh(id);
    // The prefix shortcut holds only where a text key is compared first; an owner or a numeric key
    // in front needs the full comparison.
    if (m_ownerFirst || m_keys.empty() || !isTextKey(m_keys.front().type)) {
        std::sort(rows.begin(), rows.end(), lessFunction());
        return;
    }
    // Most rows are told apart by the first characters of their first key:
    // sorting those next to the row ids keeps the work in the cache.
    struct Entry
    {
        quint64 prefix;
        RowId id;
    };
    const Column &first = m_columns.front();
    const bool descending = m_keys.front().descending;
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    for (RowId id : rows)
        entries.push_back({first.prefix[size_t(id)], id});
    std::sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        // Must agree with compareKey, descending included, or the rows would not be in the order
        // that later searches assume.
        if (a.prefix != b.prefix)
            return descending ? b.prefix < a.prefix : a.prefix < b.prefix;
        return compare(a.id, b.id) < 0;
    });
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = entries[i].id;
}

RowOrdering::Probe RowOrdering::probe(RowId owner, std::span<const QVariant> values) const
{
    Probe p;
    p.owner = owner;
    // Fewer values than keys make a probe on the leading keys; surplus values are ignored. Each
    // array gets an entry for every key, used or not, so that one index serves them all.
    for (size_t k = 0; k < values.size() && k < m_keys.size(); ++k) {
        const QVariant &v = values[k];
        const bool text = isTextKey(m_keys[k].type);
        p.values.append(v);
        p.numbers.append(v.isNull() || text ? 0.0 : numericKey(v, m_keys[k].type));
        p.texts.append(v.isNull() || !text ? QString() : v.toString());
        p.primaries.append(Collation::primaryKey(p.texts.back()));
        p.prefixes.append(v.isNull() || !text ? 0 : packPrefix(p.primaries.back()));
    }
    return p;
}

// Rows that agree on the probe's keys all give 0, as order key and id are left out. With keys (a,
// b) and a probe of 5 alone, (4, 9) gives -1, (5, 1) and (5, 7) give 0, and (6, 0) gives 1, so the
// matching rows lie side by side.
int RowOrdering::compareToProbe(RowId row, const Probe &probe) const
{
    if (m_ownerFirst)
        if (const int r = compareNumbers(m_store->owner(row), probe.owner); r != 0)
            return r;
    for (qsizetype k = 0; k < probe.values.size(); ++k) {
        const SortKey &key = m_keys[size_t(k)];
        const Column &column = m_columns[size_t(k)];
        int r;
        if (isTextKey(key.type)) {
            r = compareTexts(column.prefix[size_t(row)], column.primary[size_t(row)], column.raw[size_t(row)],
                             probe.prefixes[k], probe.primaries[k], probe.texts[k], key.caseInsensitive);
        } else {
            const bool nullRow = column.null[size_t(row)], nullProbe = probe.values[k].isNull();
            r = nullRow || nullProbe ? int(!nullRow) - int(!nullProbe)
                                     : compareNumbers(column.number[size_t(row)], probe.numbers[k]);
        }
        if (r != 0)
            return key.descending ? -r : r;
    }
    return 0;
}
