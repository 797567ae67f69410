#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <utility>

class ClientDataSet;

// Whether a code table holds a value in a field, from the table's codes
// read once: the code tables do not change while an import or a generation
// checks its records, and the checks ask about every record.
class CodigosExistentes
{
public:
    // The table is opened when needed. Values are integers or texts,
    // compared as the field shows them.
    bool Existe(ClientDataSet &tabela, const QString &campo, const QVariant &valor);

private:
    struct Codigos
    {
        QSet<QString> textos;
        // The texts that are whole numbers as a number is written, asked
        // about without writing each value asked about.
        QSet<qlonglong> inteiros;
    };
    QHash<std::pair<const ClientDataSet *, QString>, Codigos> m_codigos;
};
