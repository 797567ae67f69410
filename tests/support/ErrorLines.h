#pragma once

#include "data/ClientDataSet.h"

#include <QStringList>

// A dataset shaped like the program's error list: numbered messages, from 1,
// on its first row.
inline void fillErrorLines(ClientDataSet &ds, const QStringList &messages)
{
    ds.addField({.name = QStringLiteral("Numero"), .type = FieldType::Integer});
    ds.addField({.name = QStringLiteral("Mensagem"), .type = FieldType::String, .size = 400});
    ds.createDataSet();
    for (int i = 0; i < messages.size(); ++i) {
        ds.append();
        ds.fieldByName(QStringLiteral("Numero")).setValue(i + 1);
        ds.fieldByName(QStringLiteral("Mensagem")).setValue(messages.at(i));
        ds.post();
    }
    ds.first();
}
