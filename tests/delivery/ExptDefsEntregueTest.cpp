/*
 * Runs TExportaArquivo over a prepared database and compares what lerArquivo gets out of each file
 * with the tables it came from. SetUp lays out a temporary folder with the definitions in app and
 * the data in duno.mdb, and the exported files land beside the database. One test looks at
 * structure, meaning the order of entities, their counts and the total, for phases 1 to 3; the
 * other looks at single values of the phase 3 file. Both lean on the rows stored by preencher, so
 * a change there can shift the record numbers and values expected below.
 */
#include "LeitorArquivoDux.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "db/Connection.h"
#include "settings/InstallationSettings.h"
#include "uExportaArquivo.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

// The delivered definitions (exptdefs.dat beside the program, enciphered with
// the installation's password) run on a copy of the delivered database that
// holds a little of everything, and a reader takes each file apart again.

namespace {

// Gives the table whose row count an entity in the file must match. The prefix cannot be worked
// out from the entity's name: the link tables use RL_ and the others TB_. An entity without an
// entry here yields an empty table name, and the count query then fails.
const QMap<QString, QString> TabelaDaEntidade{
    {QStringLiteral("PLANO_ANTIGO"), QStringLiteral("TB_PLANO_ANTIGO")},
    {QStringLiteral("FAIXA_ETARIA"), QStringLiteral("TB_FAIXA_ETARIA")},
    {QStringLiteral("CLAUSULA_IMPAC_FINANC"), QStringLiteral("TB_CLAUSULA_IMPAC_FINANC")},
    {QStringLiteral("CLAUSULA_COBERTURA_ASSISTENCIAL"), QStringLiteral("TB_CLAUSULA_COBERTURA_ASSISTENCIAL")},
    {QStringLiteral("CLAUSULA_EXCLUSAO"), QStringLiteral("TB_CLAUSULA_EXCLUSAO")},
    {QStringLiteral("EXCLUSAO_COBERTURA"), QStringLiteral("TB_EXCLUSAO_COBERTURA")},
    {QStringLiteral("ATENDIMENTO_EXCL_COBERT"), QStringLiteral("RL_ATENDIMENTO_EXCL_COBERT")},
    {QStringLiteral("ESPECIALIDADE_EXCL_COBERT"), QStringLiteral("RL_ESPECIALIDADE_EXCL_COBERT")},
    {QStringLiteral("DIAGNOSTICO_EXCL_COBERT"), QStringLiteral("RL_DIAGNOSTICO_EXCL_COBERT")},
    {QStringLiteral("ESTAB_SAUDE"), QStringLiteral("TB_ESTAB_SAUDE")},
    {QStringLiteral("PLANO_ESTAB_SAUDE"), QStringLiteral("RL_PLANO_ESTAB_SAUDE")},
};

// Index 0 stands for phase 1, and each list holds just what that phase adds. The order inside the
// lists matters, because it is compared with the order in which the entities appear in the file.
const QStringList EntidadesPorFase[] = {
    {QStringLiteral("PLANO_ANTIGO"), QStringLiteral("FAIXA_ETARIA"), QStringLiteral("CLAUSULA_IMPAC_FINANC")},
    {QStringLiteral("CLAUSULA_COBERTURA_ASSISTENCIAL"), QStringLiteral("CLAUSULA_EXCLUSAO"),
     QStringLiteral("EXCLUSAO_COBERTURA"), QStringLiteral("ATENDIMENTO_EXCL_COBERT"),
     QStringLiteral("ESPECIALIDADE_EXCL_COBERT"), QStringLiteral("DIAGNOSTICO_EXCL_COBERT")},
    {QStringLiteral("ESTAB_SAUDE"), QStringLiteral("PLANO_ESTAB_SAUDE")},
};

class DefinicoesEntregues : public ::testing::Test
{
protected:
    // A failed ASSERT here, or in a helper called from here, makes the framework skip the test's
    // body, while TearDown still runs.
    void SetUp() override
    {
        TestPresenter::global().reset();
        InstallationSettings::useFile(QDir(QStringLiteral(DUNO_BIN_DIR)).filePath(QStringLiteral("instalacao.ini")));
        QDir(dir.path()).mkpath(QStringLiteral("app"));
        ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(DUNO_BIN_DIR)).filePath(QStringLiteral("exptdefs.dat")),
                                dir.file(QStringLiteral("app/exptdefs.dat"))));
        ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), dir.file(QStringLiteral("duno.mdb"))));
        // QFile::copy carries the permissions over, so a read-only source would give a read-only
        // copy and the inserts of preencher would fail. The permissions are therefore set before
        // the connection opens the file.
        QFile::setPermissions(dir.file(QStringLiteral("duno.mdb")), QFile::ReadOwner | QFile::WriteOwner);
        conexao.setDatabasePath(dir.file(QStringLiteral("duno.mdb")));
        conexao.open();
        preencher();
    }

    void TearDown() override
    {
        conexao.close();
        // The settings file is chosen through a static call and so outlasts this fixture; it is
        // replaced here so that the next test does not inherit it.
        InstallationSettings::useFile(QString());
    }

    // Returns nothing because ASSERT_TRUE can leave only a void function. A failure ends this
    // helper alone, so preencher goes on to its next statement, and the message shows both the
    // command and the driver's error.
    void executar(const QString &comando)
    {
        QSqlQuery q(conexao.database());
        ASSERT_TRUE(q.exec(comando)) << comando.toStdString() << ": " << q.lastError().text().toStdString();
    }

    void preencher()
    {
        // Each repeat has 30 characters, so the clause has 3600. The bar, the carriage return and
        // the line feed are there on purpose: RecordsCarryTheKeysAndFixedFormats expects a space
        // in place of each one, with the length unchanged. It holds no apostrophe, which lets it
        // go straight between the quotes of the statement below.
        const QString clausulaLonga = QStringLiteral("Reajuste anual | pelo índice\r\n").repeated(120);
        executar(QStringLiteral(
                     "INSERT INTO TB_PLANO_ANTIGO (id_plano_antigo, nr_reg_oper, cd_plano_oper, nm_comercial_plano, "
                     "id_tipo_segm, id_tipo_abran, id_tipo_contr, id_tipo_moda_financ, dt_inic_comerc, dt_fim_comerc, "
                     "nr_beneficiarios, nr_idade_media_benef, id_tipo_clau_reaj, de_clau_reaj, id_tipo_clau_reci, "
                     "de_clau_reci, id_tipo_clau_faix_etaria, de_clau_faix_etaria, lg_plano_reembolso, lg_novo, "
                     "lg_fm_coparticipacao, lg_fm_franquia, id_indice_reajuste) VALUES "
                     "(1, '123456', 'P-001', 'Plano Ouro', 2, 1, 2, 1, '199701', '199812', 150, 41.25, 1, '%1', 0, "
                     "NULL, 1, 'Faixas conforme tabela', 'N', 'S', 'S', 'N', 4), "
                     "(2, '123456', 'P-002', 'Plano Prata', 4, 2, 1, 0, '199603', '199811', 20, 30, 0, NULL, 1, "
                     "'Rescisão', 0, NULL, 'S', 'S', 'N', 'N', NULL)")
                     .arg(clausulaLonga));
        // The third decimal of 33.333 is what shows that the file keeps two.
        executar(QStringLiteral("INSERT INTO TB_FAIXA_ETARIA (id_plano_antigo, nr_idade_inicial, nr_idade_final, pc_reajuste) "
                                "VALUES (1, 0, 17, 0), (1, 18, 29, 12.5), (1, 30, 99, 33.333)"));
        executar(QStringLiteral("INSERT INTO TB_CLAUSULA_IMPAC_FINANC (id_plano_antigo, de_clau_financ, "
                                "id_tipo_clau_impa_financ) VALUES (1, 'Coparticipação de 30%', 1)"));
        executar(QStringLiteral("INSERT INTO TB_CLAUSULA_COBERTURA_ASSISTENCIAL (id_plano_antigo, de_clau_cobe_assi) "
                                "VALUES (1, 'Cobertura ambulatorial'), (2, 'Cobertura odontológica')"));
        executar(QStringLiteral("INSERT INTO TB_CLAUSULA_EXCLUSAO (id_plano_antigo, de_clau_exclusao) "
                                "VALUES (1, 'Exclui tratamentos estéticos')"));
        // Without a column list, the values must follow the table's own column order and number.
        // The second row leaves its optional fields null so that the export meets both filled and
        // empty ones.
        executar(QStringLiteral("INSERT INTO TB_EXCLUSAO_COBERTURA VALUES (1, 1, 2, 28, 'Próteses', 'Somente após 2 anos', 3), "
                                "(2, 1, 1, 5, NULL, NULL, NULL)"));
        executar(QStringLiteral("INSERT INTO RL_ATENDIMENTO_EXCL_COBERT VALUES (1, 1, 28, 1), (1, 1, 28, 2)"));
        executar(QStringLiteral("INSERT INTO RL_ESPECIALIDADE_EXCL_COBERT VALUES (1, 1, 6164)"));
        // K02 is stored before A00, yet the test expects A00 as record 0, so the order in the file
        // does not come from the order of insertion.
        executar(QStringLiteral("INSERT INTO RL_DIAGNOSTICO_EXCL_COBERT VALUES (1, 1, 'K02'), (1, 1, 'A00')"));
        // The first row has no contract date and the second has a time of day in its link date;
        // the tests expect an empty field and a bare date for them.
        executar(QStringLiteral("INSERT INTO TB_ESTAB_SAUDE VALUES "
                                "(1, '11222333000181', 'Hospital Central', 3550308, 'S', '1234567', 1000, NULL, "
                                "'1998-05-01', NULL), "
                                "(2, '11444777000161', 'Clínica Sul', 3304557, 'S', NULL, 2000, 'D', "
                                "'1997-01-15 10:00:00', '1996-12-20')"));
        executar(QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE VALUES (1, 1), (1, 2), (2, 2)"));
    }

    // Counts the rows at the time of the test instead of relying on a fixed number, so rows that
    // came with the delivered database count too. A failed query gives -1, which matches no real
    // count.
    int linhasDaTabela(const QString &tabela)
    {
        QSqlQuery q(conexao.database());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM ") + tabela));
        return q.next() ? q.value(0).toInt() : -1;
    }

    // Declared before conexao so that it is destroyed after it, when the connection no longer
    // holds the database file.
    TempDir dir;
    Connection conexao{QStringLiteral("definicoes-entregues")};
};

} // namespace

TEST_F(DefinicoesEntregues, EachPhaseFileParsesBackEntityByEntity)
{
    for (int fase = 1; fase <= 3; ++fase) {
        TExportaArquivo exporta(dir.file(QStringLiteral("app")));
        exporta.Connection = &conexao;
        exporta.setPrefixo(QStringLiteral("PA"));
        // The tag is replaced during the export by the version found in the definitions, here 001:
        // for phase 2 the header comes back as 2001123456.
        exporta.HeaderArquivo = QString::number(fase) + TExportaArquivo::TagVersao + QStringLiteral("123456");
        exporta.NomeArquivo = dir.file(QStringLiteral("PA%1.DUX").arg(fase));
        exporta.setNomeArquivoExptDefs(QStringLiteral("exptdefs.dat"));
        ASSERT_TRUE(exporta.Executar({fase}));

        QFile f(exporta.NomeArquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const ArquivoLido lido = lerArquivo(f.readAll());
        EXPECT_TRUE(lido.erros.isEmpty()) << "phase " << fase << ": " << lido.erros.join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(lido.header, QString::number(fase) + QStringLiteral("001123456"));

        // A phase's file also carries the entities of the phases before it, although Executar is
        // given one number. Phase 2 thus expects 3 + 6 = 9 entities and phase 3 expects 11.
        QStringList esperadas;
        for (int f2 = 0; f2 < fase; ++f2)
            esperadas += EntidadesPorFase[f2];
        EXPECT_EQ(lido.ordem, esperadas) << "phase " << fase;
        for (const QString &entidade : esperadas) {
            const EntidadeLida &e = lido.entidades[entidade];
            EXPECT_EQ(e.acao, "INCLUSAO");
            // The count is held against the records read and then against the table, so a row lost
            // by the export shows even when count and records agree with each other.
            EXPECT_EQ(e.contagem, e.registros.size()) << entidade.toStdString();
            EXPECT_EQ(e.contagem, linhasDaTabela(TabelaDaEntidade[entidade])) << entidade.toStdString();
        }
        EXPECT_EQ(lido.total, lido.registros + 2) << "phase " << fase;
    }
}

TEST_F(DefinicoesEntregues, RecordsCarryTheKeysAndFixedFormats)
{
    // Phase 3 is used because its file holds the entities of all three phases.
    TExportaArquivo exporta(dir.file(QStringLiteral("app")));
    exporta.Connection = &conexao;
    exporta.setPrefixo(QStringLiteral("PA"));
    exporta.NomeArquivo = dir.file(QStringLiteral("PA3.DUX"));
    exporta.setNomeArquivoExptDefs(QStringLiteral("exptdefs.dat"));
    ASSERT_TRUE(exporta.Executar({3}));
    QFile f(exporta.NomeArquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const ArquivoLido lido = lerArquivo(f.readAll());
    ASSERT_TRUE(lido.erros.isEmpty()) << lido.erros.join(QStringLiteral("; ")).toStdString();

    // Records are numbered from 0 in file order. A column or record that is not there gives an
    // empty string instead of a crash.
    const auto valor = [&](const QString &entidade, int registro, const QString &coluna) {
        const EntidadeLida &e = lido.entidades[entidade];
        return e.registros.value(registro).value(e.colunas.indexOf(coluna));
    };
    EXPECT_EQ(valor(QStringLiteral("PLANO_ANTIGO"), 0, QStringLiteral("nr_idade_media_benef")), "41.25");
    EXPECT_EQ(valor(QStringLiteral("PLANO_ANTIGO"), 0, QStringLiteral("de_clau_reaj")),
              QStringLiteral("Reajuste anual   pelo índice  ").repeated(120));
    EXPECT_EQ(valor(QStringLiteral("FAIXA_ETARIA"), 2, QStringLiteral("pc_reajuste")), "33.33");
    EXPECT_EQ(valor(QStringLiteral("ESTAB_SAUDE"), 1, QStringLiteral("dt_vinculo_oper")), "15/01/1997");
    EXPECT_EQ(valor(QStringLiteral("ESTAB_SAUDE"), 0, QStringLiteral("dt_contrato_oper")), "");
    // The link row stores just the ids 2 and 2; the file must carry the plan's code and the
    // establishment's CNPJ in their place.
    EXPECT_EQ(valor(QStringLiteral("PLANO_ESTAB_SAUDE"), 2, QStringLiteral("cd_plano_oper")), "P-002");
    EXPECT_EQ(valor(QStringLiteral("PLANO_ESTAB_SAUDE"), 2, QStringLiteral("cd_cnpj_estab_saude")), "11444777000161");
    EXPECT_EQ(valor(QStringLiteral("DIAGNOSTICO_EXCL_COBERT"), 0, QStringLiteral("cd_diagnostico")), "A00");
}
