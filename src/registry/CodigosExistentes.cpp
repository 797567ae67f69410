#include "CodigosExistentes.h"

#include "UdmLookup.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"

bool CodigosExistentes::Existe(ClientDataSet &tabela, const QString &campo, const QVariant &valor)
{
    auto codigos = m_codigos.find({&tabela, campo});
    if (codigos == m_codigos.end()) {
        TdmLookup::Abrir(tabela);
        QSet<QString> lidos;
        const Field &field = tabela.fieldByName(campo);
        for (tabela.first(); !tabela.eof(); tabela.next())
            if (!field.isNull())
                lidos.insert(field.asString());
        codigos = m_codigos.insert({&tabela, campo}, lidos);
    }
    return !valor.isNull() && codigos->contains(valor.toString());
}
