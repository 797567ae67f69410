/*
 * Takes an import file through reading, critique and writing against a temporary database and ends
 * the transaction as its caller would. GoogleTest builds a new fixture object for each test, so
 * rows and errors do not carry over. The stages work on one dataset and one error list, which
 * tests read after importar returns. Members are built in declaration order and each uses earlier
 * ones, so their order matters.
 */
#pragma once

#include "ArquivoDux.h"
#include "BancoTeste.h"
#include "CargaImportacao.h"
#include "CriticaImportacao.h"
#include "GravacaoImportacao.h"
#include "LeituraImportacao.h"
#include "QtPrinters.h"
#include "Recusa.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "UDmConexao.h"
#include "UDmMunicipio.h"
#include "UTOperadora.h"
#include "UdmEstabSaude.h"
#include "UdmImportacao.h"
#include "UdmLookup.h"
#include "UdmPlanoAntigo.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <memory>

// A whole import attempt of one phase (reading, critique, writing, and the
// caller's commit or cancel) on a copy of the delivered database of its own.
class GravacaoFixture : public ::testing::Test
{
protected:
    // Its own struct, so that the connection is open before the fixture's next member is built.
    // The directory is declared first and thus outlives the database and connection placed in it.
    struct Banco
    {
        Banco()
        {
            TestPresenter::global().reset();
            conexao = std::make_unique<TDmConexao>(dir.path());
            // The server has to be set before Conectar, which opens the connection.
            if (banco.servidor())
                conexao->DefinirServidor(banco.endereco());
            conexao->Conectar();
        }
        TempDir dir;
        BancoTeste banco{dir};
        std::unique_ptr<TDmConexao> conexao;
    };

    // A list as one text, for readable failures.
    static std::string J(const QStringList &linhas) { return linhas.join(QLatin1Char('\n')).toStdString(); }

    // Runs the statement; each row as its columns' texts joined by "|".
    QStringList consulta(const QString &sql)
    {
        // A failed statement is recorded with EXPECT, as ASSERT cannot be used in a function that
        // returns a value; the test goes on with no rows.
        QSqlQuery q(conexao.ADOConnection.database());
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << " " << sql.toStdString();
        QStringList linhas;
        while (q.next()) {
            QStringList valores;
            for (int i = 0; i < q.record().count(); ++i)
                valores.append(q.isNull(i) ? QString() : q.value(i).toString());
            linhas.append(valores.join(QLatin1Char('|')));
        }
        return linhas;
    }

    void executar(const QString &sql)
    {
        // ASSERT leaves only this function: after a failed statement the calling test still
        // continues.
        QSqlQuery q(conexao.ADOConnection.database());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << " " << sql.toStdString();
    }

    // Makes the database refuse a change (see Recusa).
    void recusar(const Recusa &recusa)
    {
        for (const QString &sql : ComandosRecusa(conexao.ADOConnection.engine(), recusa))
            executar(sql);
    }

    // The attempt as the import window ends it: confirmed when the writing
    // gave yes, cancelled otherwise.
    bool importar(int fase, const ArquivoDux &arquivo)
    {
        // Critique and writing run even if the reading failed, and the writing runs whatever the
        // critique found.
        EXPECT_TRUE(leitura.LerArquivo(fase, arquivo.gravar(pasta))) << erros.join(QLatin1Char('\n')).toStdString();
        bool gravou = false;
        if (fase == 1) {
            critica.CriticarFase1();
            gravou = gravacao.GravarFase1();
        } else if (fase == 2) {
            critica.CriticarFase2();
            gravou = gravacao.GravarFase2();
        } else {
            critica.CriticarFase3();
            gravou = gravacao.GravarFase3();
        }
        // A yes must leave the transaction open for the commit below; a no must already have
        // closed it.
        EXPECT_EQ(gravou, conexao.ADOConnection.inTransaction());
        if (gravou)
            conexao.ConfirmarTransacao();
        else
            conexao.CancelarTransacao();
        return gravou;
    }

    QString faseImportada(int fase)
    {
        // value(0) gives an empty text, not an invalid access, when the phase has no control row.
        return consulta(QStringLiteral("select lg_info_criticar from TB_CONTROLE where id_tipo_info = %1").arg(fase))
            .value(0);
    }

    Banco banco;
    // Bound to the object Banco's constructor created, so banco must stay above it.
    TDmConexao &conexao = *banco.conexao;
    TempDir pasta;
    TdmLookup lookup{conexao};
    TdmMunicipio municipio{conexao};
    TdmPlanoAntigo planoAntigo{conexao, lookup};
    TdmEstabSaude estabSaude{conexao, municipio};
    TdmImportacao dm{conexao, lookup};
    ListaErros erros;
    ListaErros adiadas;
    LeituraImportacao leitura{dm.cdsImportacao, erros};
    CargaImportacao carga{dm, conexao, erros};
    CriticaImportacao critica{dm, carga, {lookup, planoAntigo, estabSaude, municipio}, erros, adiadas};
    GravacaoImportacao gravacao{dm, carga, conexao, {lookup, planoAntigo, estabSaude, municipio}, erros};
};
