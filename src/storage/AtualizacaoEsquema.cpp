#include "AtualizacaoEsquema.h"

#include "UDmConexao.h"
#include "db/DbError.h"
#include "db/ServerSchema.h"
#include "db/SqlFunctions.h"
#include "text/FailureText.h"

#include <QList>
#include <QPair>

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

// A definition of the schema: on the server translated, and kept with the
// others (ServerSchema).
void definir(TDmConexao &conexao, const QString &sql)
{
    if (conexao.ADOConnection.engine() == Engine::PostgreSQL)
        ServerSchema::apply(conexao.ADOConnection, sql);
    else
        executar(conexao, sql);
}

void CriarTabelaIndice(TDmConexao &conexao)
{
    definir(conexao, QStringLiteral("CREATE TABLE TA_INDICE_REAJUSTE ")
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
    definir(conexao, QStringLiteral("ALTER TABLE TB_PLANO_ANTIGO add COLUMN id_indice_reajuste INTEGER null "
                                    "CONSTRAINT FK_Plano_INDICE REFERENCES TA_INDICE_REAJUSTE (ID_INDICE_REAJUSTE)"));
    definir(conexao, QStringLiteral("CREATE index id_indice_reajuste on tb_plano_antigo (id_indice_reajuste)"));
}

// Columns read one value at a time over whole tables: a plan's records by
// plan (the plan window reads one plan's, the generation every plan's in
// turn, the phase-2 import removes every imported plan's exclusion parts)
// and establishments by CNPJ (every establishment's check looks for another
// with its CNPJ). Without an index each read walks the table: the parts'
// keys begin with the exclusion, not the plan.
struct IndiceLeitura
{
    const char *tabela;
    const char *coluna;
    const char *nome;
};
const IndiceLeitura IndicesLeitura[] = {
    {"TB_FAIXA_ETARIA", "id_plano_antigo", "TB_FAIXA_ETARIA_plano"},
    {"TB_CLAUSULA_IMPAC_FINANC", "id_plano_antigo", "TB_CLAUSULA_IMPAC_FINANC_plano"},
    {"TB_CLAUSULA_COBERTURA_ASSISTENCIAL", "id_plano_antigo", "TB_CLAUSULA_COBERTURA_ASSISTENCIAL_plano"},
    {"TB_CLAUSULA_EXCLUSAO", "id_plano_antigo", "TB_CLAUSULA_EXCLUSAO_plano"},
    {"TB_EXCLUSAO_COBERTURA", "id_plano_antigo", "TB_EXCLUSAO_COBERTURA_plano"},
    {"RL_ATENDIMENTO_EXCL_COBERT", "id_plano_antigo", "RL_ATENDIMENTO_EXCL_COBERT_plano"},
    {"RL_DIAGNOSTICO_EXCL_COBERT", "id_plano_antigo", "RL_DIAGNOSTICO_EXCL_COBERT_plano"},
    {"RL_ESPECIALIDADE_EXCL_COBERT", "id_plano_antigo", "RL_ESPECIALIDADE_EXCL_COBERT_plano"},
    {"TB_ESTAB_SAUDE", "cd_cnpj_estab_saude", "TB_ESTAB_SAUDE_cnpj"},
};

// Only the missing ones: a role that may not change the schema then runs
// nothing.
void CriarIndicesLeitura(TDmConexao &conexao)
{
    const QStringList tabelas = conexao.ADOConnection.tableNames();
    const QStringList indices = conexao.ADOConnection.indexNames();
    for (const IndiceLeitura &indice : IndicesLeitura) {
        if (contemSemCaixa(tabelas, QLatin1String(indice.tabela)) && !contemSemCaixa(indices, QLatin1String(indice.nome)))
            definir(conexao, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                                 .arg(QLatin1String(indice.nome), QLatin1String(indice.tabela),
                                      QLatin1String(indice.coluna)));
    }
}

QString identificador(QString nome)
{
    return QLatin1Char('"') + nome.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Whether some index that orders text with NOCASE holds a key with a
// character outside ASCII: only such keys can stand in another place under
// the folding NOCASE than under the engine's own.
bool PossuiChaveTextoNaoAscii(TDmConexao &conexao)
{
    conexao.AbrirConsulta(QStringLiteral("SELECT DISTINCT m.name AS TABELA, c.name AS COLUNA "
                                         "FROM sqlite_master m, pragma_index_list(m.name) i, pragma_index_xinfo(i.name) c "
                                         "WHERE m.type = 'table' AND c.key = 1 AND c.name IS NOT NULL "
                                         "AND upper(c.coll) = 'NOCASE'"));
    QList<QPair<QString, QString>> colunas;
    for (SqlQuery &q = conexao.qryGeneric; !q.eof(); q.next())
        colunas.append({q.asString(QStringLiteral("TABELA")), q.asString(QStringLiteral("COLUNA"))});
    for (const auto &[tabela, coluna] : std::as_const(colunas)) {
        const QString c = identificador(coluna);
        conexao.AbrirConsulta(QStringLiteral("SELECT 1 AS N FROM %1 WHERE length(CAST(%2 AS BLOB)) <> length(%2) LIMIT 1")
                                  .arg(identificador(tabela), c));
        if (!conexao.qryGeneric.eof())
            return true;
    }
    return false;
}

// A file whose text indexes were built before NOCASE folded accented
// letters is re-sorted once; PRAGMA user_version then marks it. The server's
// text has always compared that way.
void ReordenarIndicesTexto(TDmConexao &conexao)
{
    if (conexao.ADOConnection.engine() == Engine::PostgreSQL)
        return;
    conexao.AbrirConsulta(QStringLiteral("SELECT user_version AS V FROM pragma_user_version"));
    if (conexao.qryGeneric.asInteger(QStringLiteral("V")) >= TextOrderVersion || !PossuiChaveTextoNaoAscii(conexao))
        return;
    try {
        executar(conexao, QStringLiteral("REINDEX NOCASE"));
        executar(conexao, QStringLiteral("PRAGMA user_version = %1").arg(TextOrderVersion));
    } catch (const DbError &erro) {
        throw DbError(FailureText::withDetail(
            QStringLiteral("Não foi possível reordenar os índices de texto da base de dados para a comparação "
                           "que ignora maiúsculas e minúsculas acentuadas."),
            erro.message()));
    }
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
        throw DbError(FailureText::withDetail(
            QStringLiteral("Não foi possível atualizar a estrutura do banco de dados (índice de reajuste dos planos)."),
            erro.message()));
    }
    try {
        CriarIndicesLeitura(conexao);
    } catch (const DbError &erro) {
        throw DbError(FailureText::withDetail(
            QStringLiteral("Não foi possível atualizar a estrutura do banco de dados (índices de leitura dos planos e estabelecimentos)."),
            erro.message()));
    }
    ReordenarIndicesTexto(conexao);
}
