#include "AtualizacaoEsquema.h"

#include "UDmConexao.h"
#include "db/DbError.h"
#include "db/DbErrorText.h"

namespace {

bool contemSemCaixa(const QStringList &nomes, const QString &procurado)
{
    for (const QString &nome : nomes)
        if (nome.toUpper() == procurado.toUpper())
            return true;
    return false;
}

// Each statement alone, on the general query, outside any explicit transaction.
void executar(TDmConexao &conexao, const QString &sql)
{
    conexao.qryGeneric.close();
    conexao.qryGeneric.sql().clear();
    conexao.qryGeneric.clearParams();
    conexao.qryGeneric.sql() << sql;
    conexao.qryGeneric.execSQL();
}

void CriarTabelaIndice(TDmConexao &conexao)
{
    executar(conexao, QStringLiteral("CREATE TABLE TA_INDICE_REAJUSTE ")
                          + QStringLiteral("(ID_INDICE_REAJUSTE INTEGER,")
                          + QStringLiteral(" DE_INDICE_REAJUSTE VARCHAR (20) COLLATE NOCASE, ")
                          + QStringLiteral(" CONSTRAINT INDICE PRIMARY KEY (ID_INDICE_REAJUSTE))"));
    executar(conexao, QStringLiteral("INSERT INTO TA_INDICE_REAJUSTE VALUES (1, 'IGP-DI/FGV')"));
    executar(conexao, QStringLiteral("INSERT INTO TA_INDICE_REAJUSTE VALUES (2, 'IGPM/FGV')"));
    executar(conexao, QStringLiteral("INSERT INTO TA_INDICE_REAJUSTE VALUES (3, 'INPC-IBGE')"));
    executar(conexao, QStringLiteral("INSERT INTO TA_INDICE_REAJUSTE VALUES (4, 'IPC-FIBE') "));
    executar(conexao, QStringLiteral("INSERT INTO TA_INDICE_REAJUSTE VALUES (5, 'IPCA/IBGE')"));
    executar(conexao, QStringLiteral("INSERT INTO TA_INDICE_REAJUSTE VALUES (6, 'OUTROS')"));
}

// SQLite cannot add a constraint to an existing table: the foreign key
// FK_Plano_INDICE is declared with the column it belongs to.
void CriarColunaIndice(TDmConexao &conexao)
{
    executar(conexao, QStringLiteral("ALTER TABLE TB_PLANO_ANTIGO add COLUMN id_indice_reajuste INTEGER null "
                                     "CONSTRAINT FK_Plano_INDICE REFERENCES TA_INDICE_REAJUSTE (ID_INDICE_REAJUSTE)"));
    executar(conexao, QStringLiteral("CREATE index id_indice_reajuste on tb_plano_antigo (id_indice_reajuste)"));
}

} // namespace

void AtualizarEsquema(TDmConexao &conexao)
{
    try {
        if (!contemSemCaixa(conexao.ADOConnection.tableNames(), QStringLiteral("Ta_Indice_Reajuste")))
            CriarTabelaIndice(conexao);
        if (!contemSemCaixa(conexao.ADOConnection.columnNames(QStringLiteral("TB_Plano_Antigo")),
                            QStringLiteral("id_indice_reajuste")))
            CriarColunaIndice(conexao);
    } catch (const DbError &erro) {
        throw DbError(DbErrorText::withDetail(
            QStringLiteral("Não foi possível atualizar a estrutura do banco de dados (índice de reajuste dos planos)."),
            erro.message()));
    }
}
