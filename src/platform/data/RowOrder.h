#pragma once

#include "FieldDef.h"
#include "RowStore.h"

#include <QFlags>
#include <QVarLengthArray>
#include <QString>
#include <span>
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
    bool operator==(const SortKey &) const = default;
};

// Null first; text by code point, or with case folded when case is ignored.
// For equality tests and filters; orders sort text through RowOrdering.
int compareValues(const QVariant &a, const QVariant &b, FieldType type, bool caseInsensitive);

// A total order on the rows of a store: by the owner row (for orders that
// hold the rows of every master), then by sort keys, then by the default
// order, then by id. The keys of each row are computed once, when the row is
// placed (refresh), and kept until it is placed again, so that a row can
// still be found by the keys it was placed with after its cells changed.
// Text follows the Portuguese collation (text/Collation.h).
class RowOrdering
{
public:
    enum class Kind { Default, Keys, Changes };

    // The default order, or the order of the changes (CHANGEINDEX).
    RowOrdering(const RowStore &store, Kind kind);
    RowOrdering(const RowStore &store, std::vector<SortKey> keys, bool ownerFirst);

    Kind kind() const { return m_kind; }
    const std::vector<SortKey> &keys() const { return m_keys; }
    bool ownerFirst() const { return m_ownerFirst; }

    // Takes the row's keys from its cells.
    void refresh(RowId id);
    int compare(RowId a, RowId b) const;
    bool less(RowId a, RowId b) const { return compare(a, b) < 0; }
    auto lessFunction() const
    {
        return [this](RowId a, RowId b) { return compare(a, b) < 0; };
    }
    // Refreshes the rows and puts them in order.
    void sort(std::vector<RowId> &rows);

    // The values sought for the first keys of the order (and the owner row,
    // for an order that starts with it), in the fields' own types.
    class Probe
    {
    public:
        RowId owner = NoRow;
        int size() const { return int(values.size()); }

    private:
        friend class RowOrdering;
        QVarLengthArray<QVariant, 4> values;
        QVarLengthArray<double, 4> numbers;
        QVarLengthArray<QString, 4> primaries;
        QVarLengthArray<QString, 4> texts;
        QVarLengthArray<quint64, 4> prefixes;
    };
    Probe probe(RowId owner, std::span<const QVariant> values) const;
    // How the row's keys compare with the probe's, on the probe's keys only.
    int compareToProbe(RowId row, const Probe &probe) const;

private:
    struct Column
    {
        std::vector<quint64> prefix;    // text: 0 for null, else the primary key's first characters, packed
        std::vector<QString> primary;   // text: Collation::primaryKey
        std::vector<QString> raw;       // text: the value itself (shared, not copied)
        std::vector<double> number;     // everything else
        std::vector<std::uint8_t> null; // everything else
    };
    int compareKey(size_t k, RowId a, RowId b) const;
    static int compareTexts(quint64 prefixA, const QString &primaryA, const QString &rawA, quint64 prefixB,
                            const QString &primaryB, const QString &rawB, bool caseInsensitive);

    const RowStore *m_store;
    Kind m_kind;
    std::vector<SortKey> m_keys;
    bool m_ownerFirst = false;
    std::vector<Column> m_columns;
};
