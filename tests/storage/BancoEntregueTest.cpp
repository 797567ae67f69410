/*
 * Checks the delivered database file on a throwaway copy: that the schema upgrade leaves its table
 * list alone, that its lookup rows hold the codes and texts listed here, and that a connection
 * made directly through Qt can read it. Before each test the fixture copies the file into a
 * temporary folder and connects a TDmConexao to it. The first two tests query through texto(),
 * which reads one value from that connection, while the last opens a second connection to the same
 * copy.
 */
#include "AtualizacaoEsquema.h"
#include "TempDir.h"
#include "UDmConexao.h"
#include "UTOperadora.h"
#include "db/SqlFunctions.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

class BancoEntregue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The copy keeps the delivered file untouched by whatever connecting or upgrading writes.
        // A failed ASSERT in SetUp also makes gtest skip the test body, so no test runs with a
        // null conexao.
        ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), dir.file(QStringLiteral("duno.mdb"))));
        conexao = std::make_unique<TDmConexao>(dir.path());
        conexao->Conectar();
        ASSERT_TRUE(conexao->ADOConnection.isOpen());
    }

    QString texto(const QString &sql)
    {
        // The SQL must alias its result column as V. The value comes back as text, so a count of
        // six is compared with "6".
        conexao->AbrirConsulta(sql);
        return conexao->qryGeneric.asString(QStringLiteral("V"));
    }

    // Members are destroyed in reverse order, so the connection goes before the folder that holds
    // its file; keep dir declared first.
    TempDir dir;
    std::unique_ptr<TDmConexao> conexao;
};

} // namespace

TEST_F(BancoEntregue, IsInTheCurrentLayoutSoTheUpgradeChangesNothing)
{
    // Taken after Conectar, so the comparison covers just what the explicit AtualizarEsquema call
    // does, and only table names: changed rows or columns would not show in it.
    const QStringList antes = conexao->ADOConnection.tableNames();
    AtualizarEsquema(*conexao);
    EXPECT_EQ(conexao->ADOConnection.tableNames(), antes);
    EXPECT_EQ(texto(QStringLiteral("SELECT count(*) AS V FROM TA_INDICE_REAJUSTE")), QStringLiteral("6"));
    for (const char *tabela : {"TB_OPERADORA", "TB_PLANO_ANTIGO", "TB_FAIXA_ETARIA", "TB_CLAUSULA_IMPAC_FINANC",
                               "TB_CLAUSULA_COBERTURA_ASSISTENCIAL", "TB_CLAUSULA_EXCLUSAO", "TB_EXCLUSAO_COBERTURA",
                               "RL_ATENDIMENTO_EXCL_COBERT", "RL_DIAGNOSTICO_EXCL_COBERT", "RL_ESPECIALIDADE_EXCL_COBERT",
                               "TB_ESTAB_SAUDE", "RL_PLANO_ESTAB_SAUDE", "TB_CONTROLE", "MUNICIPIOSIBGE",
                               "TA_SEGMENTACAO", "TA_ABRANGENCIA", "TA_CONTRATACAO", "TA_MODALIDADE_FINANCIAMENTO",
                               "TA_CLAUSULA_REAJUSTE", "TA_CLAUSULA_RECISAO", "TA_CLAUSULA_FAIXA_ETARIA",
                               "TA_CLAUSULA_IMPAC_FINANC", "TA_EXCLUSAO_COBERTURA", "TA_ITEM_EXCLUSAO_COBERTURA",
                               "RL_ITEM_EXCL_ATEND", "TA_ATENDIMENTO", "TA_ESPECIALIDADE", "TA_DIAGNOSTICO"})
        EXPECT_TRUE(antes.contains(QString::fromLatin1(tabela))) << tabela;
    // A column added or dropped leaves the table list equal, so this table's width is checked
    // separately.
    EXPECT_EQ(conexao->ADOConnection.columnNames(QStringLiteral("TB_PLANO_ANTIGO")).size(), 23);
}

TEST_F(BancoEntregue, HoldsTheCodesTheProgramReliesOn)
{
    // Pairs of a query and the text it must give. The 'k02' and 'SÃO PAULO' / 'sp' cases also test
    // that comparison ignores case, accented letters included, since the row found reads "São
    // Paulo". The group_concat over four tables joins their rows with id 0: one row in each gives
    // the text once, while a duplicate in one of them would repeat it after a comma.
    const std::pair<const char *, const char *> casos[] = {
        {"SELECT count(*) AS V FROM TA_SEGMENTACAO WHERE id_tipo_segm BETWEEN 1 AND 14", "14"},
        {"SELECT count(*) AS V FROM MUNICIPIOSIBGE", "5571"},
        {"SELECT nomemunicipio AS V FROM MUNICIPIOSIBGE WHERE codigomunicipio = 3550308", "São Paulo"},
        {"SELECT count(*) AS V FROM TA_DIAGNOSTICO", "2045"},
        {"SELECT count(*) AS V FROM TA_DIAGNOSTICO WHERE lg_odontologico = 'S'", "15"},
        {"SELECT lg_odontologico AS V FROM TA_DIAGNOSTICO WHERE cd_diagnostico = 'k02'", "S"},
        {"SELECT nomemunicipio AS V FROM MUNICIPIOSIBGE WHERE nomemunicipio = 'SÃO PAULO' AND uf = 'sp'", "São Paulo"},
        {"SELECT group_concat(de_tipo_clau_reaj || de_tipo_clau_reci || de_tipo_clau_faix_etaria || de_tipo_clau_impa_financ) AS V "
         "FROM TA_CLAUSULA_REAJUSTE, TA_CLAUSULA_RECISAO, TA_CLAUSULA_FAIXA_ETARIA, TA_CLAUSULA_IMPAC_FINANC "
         "WHERE id_tipo_clau_reaj = 0 AND id_tipo_clau_reci = 0 AND id_tipo_clau_faix_etaria = 0 AND id_tipo_clau_impa_financ = 0",
         "Sem CláusulaSem CláusulaSem CláusulaSem Cláusula"},
        {"SELECT group_concat(id_tipo_excl_cobert) AS V FROM TA_EXCLUSAO_COBERTURA", "1,2"},
        {"SELECT de_item_excl_cobert AS V FROM TA_ITEM_EXCLUSAO_COBERTURA WHERE id_item_excl_cobert = 28", "Outras"},
        {"SELECT count(*) AS V FROM RL_ITEM_EXCL_ATEND r JOIN TA_ATENDIMENTO a ON a.id_tipo_atend = r.id_tipo_atend "
         "WHERE r.id_item_excl_cobert = 28", "10"},
        {"SELECT count(*) AS V FROM TA_ESPECIALIDADE WHERE id_especialidade > 99999", "0"},
        {"SELECT group_concat(id_tipo_info) AS V FROM TB_CONTROLE", "1,2,3"},
        {"SELECT UCASE(nm_razao_social_oper) AS V FROM TB_OPERADORA", "OPERADORA DEMONSTRAÇÃO DE PLANOS DE SAÚDE LTDA"},
    };
    for (const auto &[sql, esperado] : casos)
        EXPECT_EQ(texto(QString::fromUtf8(sql)), QString::fromUtf8(esperado)) << sql;
    // Conectar is what fills Operadora(); the ASSERT stops the test before the next line would
    // dereference null.
    ASSERT_NE(Operadora(), nullptr);
    EXPECT_EQ(Operadora()->CNPJFormatado(), QStringLiteral("11.222.333/0001-81"));
}

TEST_F(BancoEntregue, OpensInStandardSqliteToolsWithItsTextIndexesInTheProgramsOrder)
{
    {
        // The inner block destroys the query and the database handle before removeDatabase, which
        // Qt requires to be called with neither still in use.
        QSqlDatabase padrao = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("padrao"));
        padrao.setDatabaseName(dir.file(QStringLiteral("duno.mdb")));
        ASSERT_TRUE(padrao.open());
        QSqlQuery q(padrao);
        // SQLite answers with the single row "ok" or with rows describing problems. next() must
        // succeed before value() can be read.
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
        // SQLite would refuse this statement if the column named a collation that only the
        // program's own connection registers.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT de_diagnostico FROM TA_DIAGNOSTICO WHERE cd_diagnostico = 'k02'")) && q.next());
        EXPECT_FALSE(q.value(0).toString().isEmpty());
        // SQLite stores user_version in the file header and leaves its meaning to the application.
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), TextOrderVersion) << "the upgrade would re-sort the delivered file";
        q.finish();
        padrao.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("padrao"));
}
