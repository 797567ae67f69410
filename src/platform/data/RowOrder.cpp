#include "RowOrder.h"

#include "text/Collation.h"

#include <QDateTime>
#include <algorithm>

namespace {

bool isTextKey(FieldType type)
{
    return isTextType(type) || type == FieldType::Unknown;
}

double numericKey(const QVariant &v, FieldType type)
{
    switch (type) {
    case FieldType::Date:
        return double(v.toDate().toJulianDay());
    case FieldType::DateTime:
        return double(v.toDateTime().toMSecsSinceEpoch());
    default:
        return v.toDouble();
    }
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

template<class T>
int compareNumbers(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int compareValues(const QVariant &a, const QVariant &b, FieldType type, bool caseInsensitive)
{
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if (isTextKey(type))
        return QString::compare(a.toString(), b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return compareNumbers(numericKey(a, type), numericKey(b, type));
}

RowOrdering::RowOrdering(const RowStore &store, Kind kind) : m_store(&store), m_kind(kind) {}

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
        if (column.null.size() < need)
            column.null.resize(need);
        const QVariant &v = cells[key.cell];
        column.null[size_t(id)] = v.isNull();
        if (isTextKey(key.type)) {
            if (column.raw.size() < need) {
                column.raw.resize(need);
                column.primary.resize(need);
            }
            column.raw[size_t(id)] = v.isNull() ? QString() : v.toString();
            column.primary[size_t(id)] = Collation::primaryKey(column.raw[size_t(id)]);
        } else {
            if (column.number.size() < need)
                column.number.resize(need);
            column.number[size_t(id)] = v.isNull() ? 0.0 : numericKey(v, key.type);
        }
    }
}

int RowOrdering::compareKey(size_t k, RowId a, RowId b) const
{
    const SortKey &key = m_keys[k];
    const Column &column = m_columns[k];
    const bool nullA = column.null[size_t(a)], nullB = column.null[size_t(b)];
    int r;
    if (nullA || nullB) {
        r = int(!nullA) - int(!nullB);
    } else if (isTextKey(key.type)) {
        r = sign(QString::compare(column.primary[size_t(a)], column.primary[size_t(b)]));
        if (r == 0)
            r = Collation::compareTies(column.raw[size_t(a)], column.raw[size_t(b)], key.caseInsensitive);
    } else {
        r = compareNumbers(column.number[size_t(a)], column.number[size_t(b)]);
    }
    return key.descending ? -r : r;
}

int RowOrdering::compare(RowId a, RowId b) const
{
    if (a == b)
        return 0;
    if (m_ownerFirst)
        if (const int r = compareNumbers(m_store->owner(a), m_store->owner(b)); r != 0)
            return r;
    if (m_kind == Kind::Changes) {
        if (const int r = compareNumbers(m_store->changeSequence(a), m_store->changeSequence(b)); r != 0)
            return r;
    }
    for (size_t k = 0; k < m_keys.size(); ++k)
        if (const int r = compareKey(k, a, b); r != 0)
            return r;
    if (const int r = compareNumbers(m_store->orderKey(a), m_store->orderKey(b)); r != 0)
        return r;
    return compareNumbers(a, b);
}

void RowOrdering::sort(std::vector<RowId> &rows)
{
    for (RowId id : rows)
        refresh(id);
    std::sort(rows.begin(), rows.end(), lessFunction());
}

RowOrdering::Probe RowOrdering::probe(RowId owner, const std::vector<QVariant> &values) const
{
    Probe p;
    p.owner = owner;
    p.values = values;
    p.numbers.resize(values.size());
    p.primaries.resize(values.size());
    for (size_t k = 0; k < values.size() && k < m_keys.size(); ++k) {
        if (values[k].isNull())
            continue;
        if (isTextKey(m_keys[k].type))
            p.primaries[k] = Collation::primaryKey(values[k].toString());
        else
            p.numbers[k] = numericKey(values[k], m_keys[k].type);
    }
    return p;
}

int RowOrdering::compareToProbe(RowId row, const Probe &probe) const
{
    if (m_ownerFirst)
        if (const int r = compareNumbers(m_store->owner(row), probe.owner); r != 0)
            return r;
    for (size_t k = 0; k < probe.values.size() && k < m_keys.size(); ++k) {
        const SortKey &key = m_keys[k];
        const Column &column = m_columns[k];
        const bool nullRow = column.null[size_t(row)], nullProbe = probe.values[k].isNull();
        int r;
        if (nullRow || nullProbe) {
            r = int(!nullRow) - int(!nullProbe);
        } else if (isTextKey(key.type)) {
            r = sign(QString::compare(column.primary[size_t(row)], probe.primaries[k]));
            if (r == 0)
                r = Collation::compareTies(column.raw[size_t(row)], probe.values[k].toString(), key.caseInsensitive);
        } else {
            r = compareNumbers(column.number[size_t(row)], probe.numbers[k]);
        }
        if (r != 0)
            return key.descending ? -r : r;
    }
    return 0;
}
