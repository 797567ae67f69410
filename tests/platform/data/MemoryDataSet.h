#pragma once

#include "data/ClientDataSet.h"

#include <QStringList>
#include <QVariantList>

// An in-memory dataset (id, nome, uf, valor) with the given rows already
// accepted, for tests that do not need a database.
inline void fillCities(ClientDataSet &ds, const QList<QVariantList> &rows)
{
    ds.addField({.name = QStringLiteral("id"), .type = FieldType::Integer});
    ds.addField({.name = QStringLiteral("nome"), .type = FieldType::String, .size = 20});
    ds.addField({.name = QStringLiteral("uf"), .type = FieldType::String, .size = 2});
    ds.addField({.name = QStringLiteral("valor"), .type = FieldType::Float});
    ds.createDataSet();
    const QStringList names{QStringLiteral("id"), QStringLiteral("nome"), QStringLiteral("uf"), QStringLiteral("valor")};
    for (const QVariantList &row : rows) {
        ds.append();
        for (int i = 0; i < row.size(); ++i)
            ds.fieldByName(names.at(i)).setValue(row.at(i));
        ds.post();
    }
    ds.mergeChangeLog();
    ds.first();
}

// The values of one field over the view, in order, as text.
inline QStringList column(ClientDataSet &ds, const QString &field)
{
    QStringList out;
    const int index = ds.fieldByName(field).index();
    for (int i = 0; i < ds.recordCount(); ++i)
        out << ds.valueAt(ds.bookmarkAt(i), index).toString();
    return out;
}
