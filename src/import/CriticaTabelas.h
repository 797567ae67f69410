#pragma once

#include "data/ClientDataSet.h"
#include "data/Field.h"

#include <QString>
#include <QVariant>

// Small tools the critique of the staged records works with.

// Restricts a staging table to the rows passing the filter for as long as
// it lives, then gives the table back the filter it had. A table already
// restricted goes straight from one filter to the other: with an index led
// by the filtered field, neither change walks the whole table.
class Restricao
{
public:
    explicit Restricao(ClientDataSet &tabela)
        : m_tabela(tabela), m_filtroAnterior(tabela.filter()), m_filtradaAntes(tabela.isFiltered())
    {
    }
    Restricao(ClientDataSet &tabela, const QString &filtro) : Restricao(tabela) { Restringir(filtro); }
    ~Restricao()
    {
        if (m_tabela.isFiltered() == m_filtradaAntes && m_tabela.filter() == m_filtroAnterior)
            return;
        if (!m_filtradaAntes)
            m_tabela.setFiltered(false);
        m_tabela.setFilter(m_filtroAnterior);
    }
    Restricao(const Restricao &) = delete;
    Restricao &operator=(const Restricao &) = delete;

    // A table already restricted by the same filter is left as it is.
    void Restringir(const QString &filtro)
    {
        if (m_tabela.isFiltered() && m_tabela.filter() == filtro)
            return;
        m_tabela.setFilter(filtro);
        m_tabela.setFiltered(true);
    }

private:
    ClientDataSet &m_tabela;
    QString m_filtroAnterior;
    bool m_filtradaAntes;
};

// The filter of the staged rows of the current plan.
inline QString FiltroPlano(ClientDataSet &plano)
{
    return QStringLiteral("id_plano_antigo = ") + plano.fieldByName(QStringLiteral("id_plano_antigo")).asString();
}

// Sets DadosOK of the current row to "S" or "N".
void MarcarRegistro(ClientDataSet &registro, const QString &dadosOK);

// The deferred message about a plan that phase 1 has not brought in.
QString LinhaPlanoNaoImportado(const QString &linha, const QString &codigo);
