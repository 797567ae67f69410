/*
 * Checks the upgrade that AtualizarEsquema makes to the structure of an older database file. Each
 * test writes a small file with the tables it needs, opens it through the program's own
 * connection, runs the upgrade and reads the result from the tables and from SQLite's catalogue.
 * Together they show that existing tables and columns are recognised in any letter case, that a
 * second run changes nothing, and that a failing step raises a DbError while the steps already
 * done stay. The price index table comes before the reordering of text keys, and user_version
 * records whether that reordering has succeeded.
 */
#include "AtualizacaoEsquema.h"
#include "ConexaoFixture.h"
#include "db/DbError.h"
#include "db/SqlFunctions.h"

#include <QDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

const QString kOperadora = QStringLiteral("CREATE TABLE TB_OPERADORA (nr_reg_oper VARCHAR(6), cd_cnpj_oper VARCHAR(14), "
                                          "nm_razao_social_oper VARCHAR(100))");
const QString kPlanoAntigo = QStringLiteral("CREATE TABLE TB_PLANO_ANTIGO (id_plano_antigo INT NOT NULL PRIMARY KEY, "
                                            "cd_plano_oper VARCHAR(20) COLLATE NOCASE)");

// An older database: the statements given, a plan, and nothing of the price index.
class AtualizacaoEsquemaTest : public ConexaoFixture
{
protected:
    // An ASSERT in here ends this helper but not the test that called it.
    void abrir(const QStringList &esquema)
    {
        {
            // The file is written through a plain SQLite connection, whose NOCASE ignores case for
            // ASCII letters only. The text keys are therefore stored in the old order that the
            // upgrade has to deal with. The inner block ends the lives of db and q before
            // removeDatabase, which Qt requires to drop a connection that is no longer in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("antigo"));
            // The name ends in .mdb, but the content is an SQLite database. TDmConexao gets only
            // the directory and finds the file there.
            db.setDatabaseName(dir.file(QStringLiteral("duno.mdb")));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const QString &sql : esquema)
                ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("antigo"));
        conexao = std::make_unique<TDmConexao>(dir.path());
        conexao->Conectar();
        ASSERT_TRUE(conexao->ADOConnection.isOpen());
    }
};

} // namespace

TEST_F(AtualizacaoEsquemaTest, AnOlderDatabaseGetsTheTableItsRowsTheColumnItsIndexAndTheForeignKey)
{
    abrir({kOperadora, kPlanoAntigo, QStringLiteral("INSERT INTO TB_PLANO_ANTIGO VALUES (1, 'P1')")});
    AtualizarEsquema(*conexao);

    conexao->AbrirConsulta(QStringLiteral("SELECT DE_INDICE_REAJUSTE AS D FROM TA_INDICE_REAJUSTE WHERE ID_INDICE_REAJUSTE = 4"));
    EXPECT_EQ(conexao->qryGeneric.asString(QStringLiteral("D")), QStringLiteral("IPC-FIBE"));
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TA_INDICE_REAJUSTE")), 6);
    EXPECT_TRUE(conexao->ADOConnection.columnNames(QStringLiteral("TB_PLANO_ANTIGO")).contains(QStringLiteral("id_indice_reajuste")));
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM sqlite_master WHERE type = 'index' AND name = 'id_indice_reajuste'")), 1);

    // The table has six rows, so the index 6 is accepted and 7, which has no row, must be refused
    // by the foreign key. Adding the column without its reference would let both updates through.
    conexao->qryGeneric.setSql(QStringLiteral("UPDATE TB_PLANO_ANTIGO SET id_indice_reajuste = 6 WHERE id_plano_antigo = 1"));
    EXPECT_EQ(conexao->qryGeneric.execSQL(), 1);
    conexao->qryGeneric.setSql(QStringLiteral("UPDATE TB_PLANO_ANTIGO SET id_indice_reajuste = 7 WHERE id_plano_antigo = 1"));
    EXPECT_THROW(conexao->qryGeneric.execSQL(), DbError) << "FK_Plano_INDICE is not enforced";
    // Neither the upgrade nor the refused update may leave a transaction open.
    EXPECT_FALSE(conexao->ADOConnection.inTransaction());

    // The upgrade must be repeatable: a second run may not insert the six rows again.
    AtualizarEsquema(*conexao);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TA_INDICE_REAJUSTE")), 6) << "a second run changed something";
}

TEST_F(AtualizacaoEsquemaTest, AnExistingEmptyTableInAnyCaseIsKeptEmptyAndOnlyTheColumnIsAdded)
{
    abrir({kOperadora, kPlanoAntigo,
           QStringLiteral("CREATE TABLE ta_indice_reajuste (ID_INDICE_REAJUSTE INTEGER PRIMARY KEY, DE_INDICE_REAJUSTE VARCHAR(20))")});
    AtualizarEsquema(*conexao);
    // The table is found although its name is in lower case. An empty table that already exists is
    // left empty; the rows are inserted only when the upgrade creates the table itself.
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TA_INDICE_REAJUSTE")), 0);
    EXPECT_TRUE(conexao->ADOConnection.columnNames(QStringLiteral("TB_PLANO_ANTIGO")).contains(QStringLiteral("id_indice_reajuste")));
}

TEST_F(AtualizacaoEsquemaTest, AColumnInAnyCaseIsNotAddedAgain)
{
    abrir({kOperadora,
           QStringLiteral("CREATE TABLE TB_PLANO_ANTIGO (id_plano_antigo INT NOT NULL PRIMARY KEY, ID_INDICE_REAJUSTE INTEGER)")});
    AtualizarEsquema(*conexao);
    EXPECT_EQ(conexao->ADOConnection.columnNames(QStringLiteral("TB_PLANO_ANTIGO")),
              (QStringList{"id_plano_antigo", "ID_INDICE_REAJUSTE"}));
    // The index belongs to the step that adds the column, so a column that is already there gets
    // no index. The missing table is still created and filled, independently of that.
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM sqlite_master WHERE type = 'index' AND name = 'id_indice_reajuste'")), 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TA_INDICE_REAJUSTE")), 6);
}

TEST_F(AtualizacaoEsquemaTest, AFailingStatementStopsTheRemainingSteps)
{
    // The index name is taken by a table, so the column is added but its index cannot be.
    abrir({kOperadora, kPlanoAntigo, QStringLiteral("CREATE TABLE id_indice_reajuste (x INT)")});
    // SQLite keeps tables and indexes in one set of names, which is why the table x belongs to
    // blocks the index of the same name.
    try {
        AtualizarEsquema(*conexao);
        ADD_FAILURE() << "the upgrade went through";
    } catch (const DbError &erro) {
        EXPECT_TRUE(erro.message().startsWith(QStringLiteral("Não foi possível atualizar a estrutura do banco de dados")))
            << erro.message().toStdString();
        EXPECT_TRUE(erro.message().contains(QStringLiteral("\nDetalhe: "))) << erro.message().toStdString();
    }
    // The price index table was created and filled before the failing step and is not taken back.
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TA_INDICE_REAJUSTE")), 6);
}

TEST_F(AtualizacaoEsquemaTest, TextIndexesOfAnOlderFileAreReorderedForTheCaseOfAccentedLetters)
{
    abrir({kOperadora, kPlanoAntigo,
           QStringLiteral("CREATE TABLE TA_DIAGNOSTICO (cd_diagnostico VARCHAR(3) NOT NULL PRIMARY KEY COLLATE NOCASE)"),
           QStringLiteral("INSERT INTO TA_DIAGNOSTICO VALUES ('Éa'), ('ea'), ('ez'), ('Öx'), ('×')")});
    // The program's NOCASE also treats accented capitals and small letters as equal, which changes
    // the sort order: the sign × lies between Ö and ö in Unicode, so Öx moves past it once its
    // case is lowered. An index still in the old order would make searches miss rows.
    AtualizarEsquema(*conexao);

    // SQLite checks here that the index entries are in the order of the current collation, so keys
    // left in the old order would be reported instead of "ok".
    conexao->AbrirConsulta(QStringLiteral("PRAGMA integrity_check"));
    EXPECT_EQ(conexao->qryGeneric.value(QStringLiteral("integrity_check")).toString(), QStringLiteral("ok"));
    conexao->AbrirConsulta(QStringLiteral("SELECT cd_diagnostico AS D FROM TA_DIAGNOSTICO WHERE cd_diagnostico = 'öX'"));
    EXPECT_EQ(conexao->qryGeneric.asString(QStringLiteral("D")), QStringLiteral("Öx"));
    // The stored version marks the reordering as done.
    EXPECT_EQ(contar(QStringLiteral("SELECT user_version AS N FROM pragma_user_version")), TextOrderVersion);
}

TEST_F(AtualizacaoEsquemaTest, KeysThatBecomeEqualStopTheReorderingWithAMessageAndItIsTriedAgainNextTime)
{
    abrir({kOperadora, kPlanoAntigo,
           QStringLiteral("CREATE TABLE TA_DIAGNOSTICO (cd_diagnostico VARCHAR(3) NOT NULL PRIMARY KEY COLLATE NOCASE)"),
           QStringLiteral("INSERT INTO TA_DIAGNOSTICO VALUES ('Ça'), ('ça')")});
    // 'Ça' and 'ça' were two different keys under the ASCII rule, but they are equal under the new
    // one, so the primary key can no longer hold both.
    try {
        AtualizarEsquema(*conexao);
        FAIL() << "the upgrade went on with keys that are no longer unique";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível reordenar"))) << e.message().toStdString();
    }
    EXPECT_EQ(contar(QStringLiteral("SELECT count(*) AS N FROM TA_INDICE_REAJUSTE")), 6);
    // The version stays at 0, so the next run tries the reordering again.
    EXPECT_EQ(contar(QStringLiteral("SELECT user_version AS N FROM pragma_user_version")), 0);

    // The binary comparison is needed to remove one row only; with the column's own NOCASE the
    // condition would match both spellings.
    exec(QStringLiteral("DELETE FROM TA_DIAGNOSTICO WHERE cd_diagnostico = 'Ça' COLLATE BINARY"));
    AtualizarEsquema(*conexao);
    EXPECT_EQ(contar(QStringLiteral("SELECT user_version AS N FROM pragma_user_version")), TextOrderVersion);
}

TEST_F(AtualizacaoEsquemaTest, PlansRecordsAreIndexedByPlanAndEstablishmentsByCnpjOnce)
{
    abrir({kOperadora, kPlanoAntigo,
           QStringLiteral("CREATE TABLE TB_FAIXA_ETARIA (id_faix_etaria INTEGER PRIMARY KEY, id_plano_antigo INT)"),
           QStringLiteral("CREATE TABLE TB_EXCLUSAO_COBERTURA (id_excl_cobertura INT PRIMARY KEY, id_plano_antigo INT)"),
           QStringLiteral("CREATE TABLE RL_DIAGNOSTICO_EXCL_COBERT (id_excl_cobertura INT, id_plano_antigo INT, "
                          "cd_diagnostico VARCHAR(3), PRIMARY KEY (id_excl_cobertura, id_plano_antigo, cd_diagnostico))"),
           QStringLiteral("CREATE TABLE TB_ESTAB_SAUDE (id_estab_saude INT PRIMARY KEY, "
                          "cd_cnpj_estab_saude VARCHAR(14) COLLATE NOCASE)")});
    // In LIKE an underscore matches any character, so it is escaped to find only names that really
    // end in "_plano".
    const QString indices = QStringLiteral("SELECT count(*) AS N FROM sqlite_master WHERE type = 'index' "
                                           "AND (name LIKE '%\\_plano' ESCAPE '\\' OR name = 'TB_ESTAB_SAUDE_cnpj')");
    AtualizarEsquema(*conexao);
    // Three tables with a plan identifier and one index on the CNPJ make four.
    EXPECT_EQ(contar(indices), 4) << "only the tables the file has";
    conexao->AbrirConsulta(QStringLiteral("SELECT count(*) AS N FROM pragma_index_xinfo('TB_ESTAB_SAUDE_cnpj') "
                                          "WHERE upper(coll) = 'NOCASE'"));
    EXPECT_EQ(conexao->qryGeneric.asInteger(QStringLiteral("N")), 1) << "the CNPJ is compared as its column compares it";
    AtualizarEsquema(*conexao);
    EXPECT_EQ(contar(indices), 4) << "a second run changed something";
}
