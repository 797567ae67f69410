/*
 * Answers whether a field of a table holds a value, from sets filled at the first question about
 * that table and field. That first call walks the table to its end and so moves its cursor; later
 * calls read only the sets.
 */
#include "CodigosExistentes.h"

#include "UdmLookup.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"

bool CodigosExistentes::Existe(ClientDataSet &tabela, const QString &campo, const QVariant &valor)
{
    auto codigos = m_codigos.find({&tabela, campo});
    if (codigos == m_codigos.end()) {
        TdmLookup::Abrir(tabela);
        Codigos lidos;
        const Field &field = tabela.fieldByName(campo);
        for (tabela.first(); !tabela.eof(); tabela.next()) {
            if (field.isNull())
                continue;
            const QString codigo = field.asString();
            lidos.textos.insert(codigo);
            bool inteiro = false;
            const qlonglong numero = codigo.toLongLong(&inteiro);
            // Only text that the number writes back identically counts: "12" enters both sets,
            // while "012" gives 12 and stays a text only.
            if (inteiro && QString::number(numero) == codigo)
                lidos.inteiros.insert(numero);
        }
        codigos = m_codigos.insert({&tabela, campo}, lidos);
    }
    if (valor.isNull())
        return false;
    if (valor.typeId() == QMetaType::Int)
        return codigos->inteiros.contains(valor.value<int>());
    if (valor.typeId() == QMetaType::LongLong)
        return codigos->inteiros.contains(valor.value<qlonglong>());
    return codigos->textos.contains(valor.toString());
}
