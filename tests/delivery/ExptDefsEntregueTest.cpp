#include "TempDir.h"
#include "TestPresenter.h"
#include "db/Connection.h"
#include "settings/InstallationSettings.h"
#include "text/Windows1252.h"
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

struct EntidadeLida
{
    QString acao;
    QStringList colunas;
    QList<QStringList> registros;
    int contagem = -1;
};

struct ArquivoLido
{
    QString header;
    QStringList ordem;
    QMap<QString, EntidadeLida> entidades;
    int registros = 0;
    int total = -1;
    QStringList erros;
};

// Reads a submission file back: entity headers, records (fragments joined
// again), counts and the total line.
ArquivoLido lerArquivo(const QByteArray &bytes)
{
    ArquivoLido lido;
    if (bytes.endsWith("\r\n"))
        lido.erros << QStringLiteral("line end after the total");
    QStringList linhas = Windows1252::decode(bytes).split(QStringLiteral("\r\n"));
    if (linhas.size() < 2 || !linhas.first().startsWith(QLatin1String("PA1"))) {
        lido.erros << QStringLiteral("no file header");
        return lido;
    }
    lido.header = linhas.takeFirst().mid(3);
    const QString ultima = linhas.takeLast();
    if (!ultima.startsWith(QLatin1String("PA9|TOTAL|")))
        lido.erros << QStringLiteral("no total line");
    lido.total = ultima.mid(10).toInt();

    QString atual;
    const auto registrar = [&](const QString &dados) {
        EntidadeLida &e = lido.entidades[atual];
        const QStringList valores = dados.split(QLatin1Char('|'));
        if (valores.size() != e.colunas.size())
            lido.erros << QStringLiteral("%1: %2 values for %3 columns").arg(atual).arg(valores.size()).arg(e.colunas.size());
        e.registros << valores;
        ++lido.registros;
    };
    for (int i = 0; i < linhas.size(); ++i) {
        const QString &linha = linhas[i];
        if (linha.startsWith(QLatin1String("PA2@"))) {
            const qsizetype abre = linha.indexOf(QLatin1String(" ("));
            const qsizetype fecha = linha.indexOf(QLatin1String(") "), abre);
            atual = linha.mid(4, abre - 4);
            lido.ordem << atual;
            lido.entidades[atual].acao = linha.mid(abre + 2, fecha - abre - 2);
            lido.entidades[atual].colunas = linha.mid(fecha + 2).split(QLatin1Char('|'));
        } else if (linha.startsWith(QLatin1String("PA2#"))) {
            const QStringList partes = linha.mid(4).split(QLatin1Char('|'));
            if (partes.value(0) != atual)
                lido.erros << QStringLiteral("count of %1 inside %2").arg(partes.value(0), atual);
            lido.entidades[atual].contagem = partes.value(1).toInt();
        } else if (linha.startsWith(QLatin1String("PA3<#frac(01"))) {
            const int total = linha.mid(12, linha.indexOf(QLatin1String(")#>")) - 12).toInt();
            QString dados = linha.mid(linha.indexOf(QLatin1String(")#>")) + 3);
            for (int n = 2; n <= total; ++n) {
                const QString marca = QStringLiteral("<#frac(%1%2)#>").arg(n, 2, 10, QLatin1Char('0')).arg(total, 2, 10, QLatin1Char('0'));
                if (!linhas.value(i + 1).startsWith(marca))
                    lido.erros << QStringLiteral("missing fragment %1 of %2").arg(n).arg(total);
                dados += linhas.value(++i).mid(marca.size());
            }
            registrar(dados);
        } else if (linha.startsWith(QLatin1String("PA3"))) {
            if (linha.size() > 1950)
                lido.erros << QStringLiteral("line of %1 characters").arg(linha.size());
            registrar(linha.mid(3));
        } else {
            lido.erros << QStringLiteral("unexpected line: ") + linha.left(40);
        }
    }
    return lido;
}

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
    void SetUp() override
    {
        TestPresenter::global().reset();
        InstallationSettings::useFile(QDir(QStringLiteral(DUNO_BIN_DIR)).filePath(QStringLiteral("instalacao.ini")));
        QDir(dir.path()).mkpath(QStringLiteral("app"));
        ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(DUNO_BIN_DIR)).filePath(QStringLiteral("exptdefs.dat")),
                                dir.file(QStringLiteral("app/exptdefs.dat"))));
        ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), dir.file(QStringLiteral("duno.mdb"))));
        QFile::setPermissions(dir.file(QStringLiteral("duno.mdb")), QFile::ReadOwner | QFile::WriteOwner);
        conexao.setDatabasePath(dir.file(QStringLiteral("duno.mdb")));
        conexao.open();
        preencher();
    }

    void TearDown() override
    {
        conexao.close();
        InstallationSettings::useFile(QString());
    }

    void executar(const QString &comando)
    {
        QSqlQuery q(conexao.database());
        ASSERT_TRUE(q.exec(comando)) << comando.toStdString() << ": " << q.lastError().text().toStdString();
    }

    void preencher()
    {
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
        executar(QStringLiteral("INSERT INTO TB_FAIXA_ETARIA (id_plano_antigo, nr_idade_inicial, nr_idade_final, pc_reajuste) "
                                "VALUES (1, 0, 17, 0), (1, 18, 29, 12.5), (1, 30, 99, 33.333)"));
        executar(QStringLiteral("INSERT INTO TB_CLAUSULA_IMPAC_FINANC (id_plano_antigo, de_clau_financ, "
                                "id_tipo_clau_impa_financ) VALUES (1, 'Coparticipação de 30%', 1)"));
        executar(QStringLiteral("INSERT INTO TB_CLAUSULA_COBERTURA_ASSISTENCIAL (id_plano_antigo, de_clau_cobe_assi) "
                                "VALUES (1, 'Cobertura ambulatorial'), (2, 'Cobertura odontológica')"));
        executar(QStringLiteral("INSERT INTO TB_CLAUSULA_EXCLUSAO (id_plano_antigo, de_clau_exclusao) "
                                "VALUES (1, 'Exclui tratamentos estéticos')"));
        executar(QStringLiteral("INSERT INTO TB_EXCLUSAO_COBERTURA VALUES (1, 1, 2, 28, 'Próteses', 'Somente após 2 anos', 3), "
                                "(2, 1, 1, 5, NULL, NULL, NULL)"));
        executar(QStringLiteral("INSERT INTO RL_ATENDIMENTO_EXCL_COBERT VALUES (1, 1, 28, 1), (1, 1, 28, 2)"));
        executar(QStringLiteral("INSERT INTO RL_ESPECIALIDADE_EXCL_COBERT VALUES (1, 1, 6164)"));
        executar(QStringLiteral("INSERT INTO RL_DIAGNOSTICO_EXCL_COBERT VALUES (1, 1, 'K02'), (1, 1, 'A00')"));
        executar(QStringLiteral("INSERT INTO TB_ESTAB_SAUDE VALUES "
                                "(1, '11222333000181', 'Hospital Central', 3550308, 'S', '1234567', 1000, NULL, "
                                "'1998-05-01', NULL), "
                                "(2, '11444777000161', 'Clínica Sul', 3304557, 'S', NULL, 2000, 'D', "
                                "'1997-01-15 10:00:00', '1996-12-20')"));
        executar(QStringLiteral("INSERT INTO RL_PLANO_ESTAB_SAUDE VALUES (1, 1), (1, 2), (2, 2)"));
    }

    int linhasDaTabela(const QString &tabela)
    {
        QSqlQuery q(conexao.database());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM ") + tabela));
        return q.next() ? q.value(0).toInt() : -1;
    }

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
        exporta.HeaderArquivo = QString::number(fase) + TExportaArquivo::TagVersao + QStringLiteral("123456");
        exporta.NomeArquivo = dir.file(QStringLiteral("PA%1.DUX").arg(fase));
        exporta.setNomeArquivoExptDefs(QStringLiteral("exptdefs.dat"));
        ASSERT_TRUE(exporta.Executar({fase}));

        QFile f(exporta.NomeArquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const ArquivoLido lido = lerArquivo(f.readAll());
        EXPECT_TRUE(lido.erros.isEmpty()) << "phase " << fase << ": " << lido.erros.join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(lido.header, QString::number(fase) + QStringLiteral("001123456"));

        QStringList esperadas;
        for (int f2 = 0; f2 < fase; ++f2)
            esperadas += EntidadesPorFase[f2];
        EXPECT_EQ(lido.ordem, esperadas) << "phase " << fase;
        for (const QString &entidade : esperadas) {
            const EntidadeLida &e = lido.entidades[entidade];
            EXPECT_EQ(e.acao, "INCLUSAO");
            EXPECT_EQ(e.contagem, e.registros.size()) << entidade.toStdString();
            EXPECT_EQ(e.contagem, linhasDaTabela(TabelaDaEntidade[entidade])) << entidade.toStdString();
        }
        EXPECT_EQ(lido.total, lido.registros + 2) << "phase " << fase;
    }
}

TEST_F(DefinicoesEntregues, RecordsCarryTheKeysAndFixedFormats)
{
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
    EXPECT_EQ(valor(QStringLiteral("PLANO_ESTAB_SAUDE"), 2, QStringLiteral("cd_plano_oper")), "P-002");
    EXPECT_EQ(valor(QStringLiteral("PLANO_ESTAB_SAUDE"), 2, QStringLiteral("cd_cnpj_estab_saude")), "11444777000161");
    EXPECT_EQ(valor(QStringLiteral("DIAGNOSTICO_EXCL_COBERT"), 0, QStringLiteral("cd_diagnostico")), "A00");
}
