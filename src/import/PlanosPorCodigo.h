#pragma once

#include <QHash>
#include <QString>

class TDmConexao;

// The stored plans' identifiers by code, read with one statement: the code
// column has no index, so asking the engine for each plan of a file would
// walk the table once per plan. Answers "cd_plano_oper = code" as the
// engine does (NOCASE, blanks kept, a null code equal to none); of plans
// whose codes are equal, the one found is the first the table gives.
class PlanosPorCodigo
{
public:
    void Ler(TDmConexao &conexao);
    // The identifier of the stored plan with the code, -1 when there is none.
    int Id(const QString &codigo) const;

private:
    QHash<QString, int> m_ids;
};
