/*
 * Connects a suite once to a database copy in a temporary directory and gives each test its own
 * staging module, error list and reader on that shared connection. A test writes the bytes of a
 * file with gravar and hands the path to verificar, which runs the reading and the checks and
 * returns the error list; linhasGuardadas then shows which lines were staged. The two functions at
 * the end build a phase-1 and a phase-2 file to feed into that path.
 */
#pragma once

#include "ArquivoDux.h"
#include "BancoTeste.h"
#include "LeituraImportacao.h"
#include "MessageError.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "UDmConexao.h"
#include "UTOperadora.h"
#include "UdmImportacao.h"
#include "UdmLookup.h"
#include "data/Field.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

// The reading of an import file against the operator of a copy of the
// delivered database, connected once per suite.
class LeituraFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Each object is built from the ones above it, so this order is fixed.
        pasta = std::make_unique<TempDir>();
        banco = std::make_unique<BancoTeste>(*pasta);
        conexao = std::make_unique<TDmConexao>(pasta->path());
        // The server address has to be known before Conectar; without a server the connection
        // keeps the directory it was built with.
        if (banco->servidor())
            conexao->DefinirServidor(banco->endereco());
        conexao->Conectar();
        ASSERT_TRUE(conexao->ADOConnection.isOpen());
        // verificar dereferences Operadora(), so a missing operator stops the suite here.
        ASSERT_NE(Operadora(), nullptr);
        lookup = std::make_unique<TdmLookup>(*conexao);
    }

    static void TearDownTestSuite()
    {
        // Released in the reverse order of creation, since the lookup refers to the connection;
        // being static, they would otherwise live until the program ends.
        lookup.reset();
        conexao.reset();
        banco.reset();
        pasta.reset();
    }

    void SetUp() override
    {
        // Both are shared by the whole process: an error message left by an earlier test would
        // take the place of the exception's own text in verificar.
        TestPresenter::global().reset();
        DefinirUltimaMensagemErro(QString());
    }

    QString gravar(const QByteArray &conteudo) const { return dir.write(QStringLiteral("arquivo.dux"), conteudo); }

    // Reading, header and trailer as an import attempt runs them, up to the
    // loading of the records: the list the attempt would show.
    QStringList verificar(int fase, const QString &arquivo)
    {
        try {
            // When LerArquivo returns false the header and trailer are not checked, and the list
            // holds just what the reading added.
            if (leitura.LerArquivo(fase, arquivo)) {
                leitura.CriticarHeader(fase, *Operadora());
                leitura.CriticarTrailler(fase);
            }
        } catch (const std::exception &erro) {
            erros.append(LinhaErroVerificacao(UltimaMensagemErro().isEmpty() ? errorMessage(erro)
                                                                               : UltimaMensagemErro()));
        }
        return erros;
    }

    QStringList linhasGuardadas()
    {
        // This moves the cursor of cdsImportacao and leaves it at the end, so set the record
        // number again before reading from a given line.
        QStringList linhas;
        LinhasImportacao &cds = dm.cdsImportacao;
        for (cds.first(); !cds.eof(); cds.next())
            linhas.append(cds.linha());
        return linhas;
    }

    inline static std::unique_ptr<TempDir> pasta;
    inline static std::unique_ptr<BancoTeste> banco;
    inline static std::unique_ptr<TDmConexao> conexao;
    inline static std::unique_ptr<TdmLookup> lookup;
    TempDir dir;
    // Members are initialised in the order written: leitura refers to dm and erros and has to come
    // after them.
    TdmImportacao dm{*conexao, *lookup};
    ListaErros erros;
    LeituraImportacao leitura{dm.cdsImportacao, erros};
};

// A phase-1 file with every record type of the phase.
inline ArquivoDux Fase1Completo()
{
    ArquivoDux arquivo(1);
    // The text of 150 characters is longer than one piece of 100, so it takes two lines of the
    // file.
    arquivo.plano({.codigo = QStringLiteral("P1")})
        .clausulaReajuste(1, 1, 2, QStringLiteral("Reajuste anual pelo índice"))
        .clausula(QStringLiteral("PA14"), 1, 1, QString(150, QLatin1Char('a')))
        .clausula(QStringLiteral("PA14"), 2, 1, QStringLiteral("Carência"))
        .clausula(QStringLiteral("PA15"), 1, 1, QStringLiteral("Rescisão"))
        .clausula(QStringLiteral("PA16"), 1, 1, QStringLiteral("Faixas"))
        .faixaEtaria(0, 17, 0)
        .faixaEtaria(18, 99, 3000)
        .plano({.codigo = QStringLiteral("P2")})
        .faixaEtaria(0, 99, 0);
    return arquivo;
}

// A phase-2 file with every record type of the phase.
inline ArquivoDux Fase2Completo()
{
    ArquivoDux arquivo(2);
    arquivo.planoReferencia(7, QStringLiteral("P1"), QStringLiteral("Plano 1"))
        .clausulaAssistencial(QStringLiteral("PA23"), 1, QStringLiteral("Cobre consultas"))
        .clausulaAssistencial(QStringLiteral("PA24"), 1, QStringLiteral("Exclui estética"))
        .exclusao({.sequencial = 1, .item = 28, .tipo = 2, .quantidade = 3, .outrosItens = QStringLiteral("Outros")})
        .outrasExclusoes(1, QStringLiteral("Outras exclusões"))
        .atendimentoExcluido(1, 2)
        .especialidadeExcluida(1, 123)
        .diagnosticoExcluido(1, QStringLiteral("A00"));
    return arquivo;
}
