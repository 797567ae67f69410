#pragma once

#include "FieldDef.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A row filter written as text ("UF = 'SP'", "id_plano_antigo=3 and
// id_excl_cobertura=5"), compiled once against the dataset's fields:
// = <> < > <= >=, AND, OR, NOT, parentheses, quoted strings with doubled
// quotes, numbers, IS [NOT] NULL. A comparison with a null value is false.
class FilterExpression
{
public:
    struct FieldRef
    {
        int cell;
        FieldType type;
    };
    using Resolver = std::function<std::optional<FieldRef>(const QString &name)>;

    FilterExpression();
    ~FilterExpression();
    FilterExpression(FilterExpression &&) noexcept;
    FilterExpression &operator=(FilterExpression &&) noexcept;

    // Throws DataSetError naming the fault; an empty text accepts every row.
    static FilterExpression compile(const QString &text, const Resolver &resolve, bool caseInsensitive);

    bool isEmpty() const { return !m_root; }
    bool matches(const QVariant *cells) const;

    // The numeric fields every row passing the filter holds equal to a
    // value (the filter is such a comparison, or an AND of terms among which
    // they are), in the filter's order, so that an index led by one of the
    // fields can serve the filter.
    struct Equality
    {
        int cell;
        QVariant value;
    };
    std::vector<Equality> requiredEqualities() const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
    bool m_caseInsensitive = false;
};
