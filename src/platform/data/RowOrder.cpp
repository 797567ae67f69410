#include "RowOrder.h"

#include <QDateTime>
#include <algorithm>
#include <numeric>

namespace {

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

// The keys of one sort field for every row, computed once.
struct KeyColumn
{
    std::vector<QString> text;
    std::vector<double> number;
    std::vector<char> null;
    bool isText = false;
    bool descending = false;
};

KeyColumn buildColumn(const std::vector<RowId> &rows, const RowStore &store, const SortKey &key)
{
    KeyColumn col;
    col.isText = isTextType(key.type) || key.type == FieldType::Unknown;
    col.descending = key.descending;
    col.null.resize(rows.size());
    if (col.isText)
        col.text.resize(rows.size());
    else
        col.number.resize(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const QVariant &v = store.cells(rows[i])[key.cell];
        col.null[i] = v.isNull();
        if (col.null[i])
            continue;
        if (col.isText)
            col.text[i] = key.caseInsensitive ? v.toString().toCaseFolded() : v.toString();
        else
            col.number[i] = numericKey(v, key.type);
    }
    return col;
}

int compareAt(const KeyColumn &col, size_t a, size_t b)
{
    int r;
    if (col.null[a] || col.null[b])
        r = int(!col.null[a]) - int(!col.null[b]);
    else if (col.isText)
        r = col.text[a].compare(col.text[b]);
    else
        r = col.number[a] < col.number[b] ? -1 : (col.number[a] > col.number[b] ? 1 : 0);
    return col.descending ? -r : r;
}

// The common case of one text field: sort the keys themselves, which keeps
// the comparisons next to the data.
void sortByOneText(std::vector<RowId> &rows, const RowStore &store, const SortKey &key)
{
    struct Entry
    {
        QString text;
        RowId id;
        bool null;
    };
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    for (RowId id : rows) {
        const QVariant &v = store.cells(id)[key.cell];
        entries.push_back({v.isNull() ? QString()
                                      : (key.caseInsensitive ? v.toString().toCaseFolded() : v.toString()),
                           id, v.isNull()});
    }
    auto less = [](const Entry &a, const Entry &b) {
        if (a.null || b.null)
            return a.null && !b.null;
        return a.text < b.text;
    };
    if (key.descending)
        std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) { return less(b, a); });
    else
        std::stable_sort(entries.begin(), entries.end(), less);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = entries[i].id;
}

} // namespace

int compareValues(const QVariant &a, const QVariant &b, FieldType type, bool caseInsensitive)
{
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if (isTextType(type) || type == FieldType::Unknown)
        return QString::compare(a.toString(), b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    const double x = numericKey(a, type), y = numericKey(b, type);
    return x < y ? -1 : (x > y ? 1 : 0);
}

int compareRows(const QVariant *a, const QVariant *b, const std::vector<SortKey> &keys)
{
    for (const SortKey &key : keys) {
        int r = compareValues(a[key.cell], b[key.cell], key.type, key.caseInsensitive);
        if (key.descending)
            r = -r;
        if (r != 0)
            return r;
    }
    return 0;
}

void sortRows(std::vector<RowId> &rows, const RowStore &store, const std::vector<SortKey> &keys)
{
    if (keys.empty() || rows.size() < 2)
        return;
    if (keys.size() == 1 && (isTextType(keys[0].type) || keys[0].type == FieldType::Unknown)) {
        sortByOneText(rows, store, keys[0]);
        return;
    }
    std::vector<KeyColumn> columns;
    for (const SortKey &key : keys)
        columns.push_back(buildColumn(rows, store, key));
    std::vector<size_t> order(rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (const KeyColumn &col : columns)
            if (const int r = compareAt(col, a, b); r != 0)
                return r < 0;
        return false;
    });
    std::vector<RowId> sorted(rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        sorted[i] = rows[order[i]];
    rows.swap(sorted);
}
