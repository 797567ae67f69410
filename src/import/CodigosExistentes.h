#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <utility>

class ClientDataSet;

// Whether a code table holds a value in a field, from the table's codes
// read once: the code tables do not change while a file is checked, and a
// check asks about every staged row.
class CodigosExistentes
{
public:
    // The table is opened when needed. Values are integers or texts,
    // compared as the field shows them.
    bool Existe(ClientDataSet &tabela, const QString &campo, const QVariant &valor);

private:
    QHash<std::pair<const ClientDataSet *, QString>, QSet<QString>> m_codigos;
};
