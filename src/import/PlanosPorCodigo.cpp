/*
 * Fills a hash from case-folded plan codes to identifiers, which Id then searches, so Ler has to
 * run first and again whenever the stored plans change.
 */
#include "PlanosPorCodigo.h"

#include "UDmConexao.h"
#include "db/SqlFunctions.h"

void PlanosPorCodigo::Ler(TDmConexao &conexao)
{
    m_ids.clear();
    SqlQuery &q = conexao.qryGeneric;
    q.close();
    q.clearParams();
    q.setSql(QStringLiteral("select id_plano_antigo, cd_plano_oper, cd_plano_oper is null as sem_codigo "
                            "from TB_PLANO_ANTIGO"));
    for (q.open(); !q.eof(); q.next()) {
        // The statement itself flags null codes, so a plan without a code is never entered as one
        // with an empty code.
        if (q.asInteger(QStringLiteral("sem_codigo")) != 0)
            continue;
        const QString chave = nocaseKey(q.asString(QStringLiteral("cd_plano_oper")));
        if (!m_ids.contains(chave))
            m_ids.insert(chave, q.asInteger(QStringLiteral("id_plano_antigo")));
    }
    q.close();
}

int PlanosPorCodigo::Id(const QString &codigo) const
{
    if (codigo.isNull())
        return -1;
    return m_ids.value(nocaseKey(codigo), -1);
}
