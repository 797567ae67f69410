#pragma once

#include "FieldDef.h"
#include "RowStore.h"

#include <QFlags>
#include <QString>
#include <vector>

enum class IndexOption { Descending = 0x1, CaseInsensitive = 0x2, Unique = 0x4 };
Q_DECLARE_FLAGS(IndexOptions, IndexOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(IndexOptions)

// A named local index: the fields ("a;b") and how they are compared.
struct IndexDef
{
    QString name;
    QString fields;
    IndexOptions options;
};

// One field of a sort order, resolved to its cell in the row.
struct SortKey
{
    int cell;
    FieldType type;
    bool descending = false;
    bool caseInsensitive = false;
};

// Null sorts first; text compares by code point, or folded when case is ignored.
int compareValues(const QVariant &a, const QVariant &b, FieldType type, bool caseInsensitive);
int compareRows(const QVariant *a, const QVariant *b, const std::vector<SortKey> &keys);

// Sorts rows (given in the default order) by the keys; rows with equal keys
// keep their default order.
void sortRows(std::vector<RowId> &rows, const RowStore &store, const std::vector<SortKey> &keys);
