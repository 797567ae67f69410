/*
 * Support for tests that run a whole import. The display double puts the start and end of the
 * reading, each load message and the close of the import into one list, so a test can compare
 * their order, and it keeps the latest line count and error list beside it. The fixture adds the
 * registry modules to the base fixture's connection and clears the last error message and the
 * global presenter, which outlive a single test.
 */
#pragma once

#include "ArquivoDux.h"
#include "ConexaoFixture.h"
#include "ExibicaoImportacao.h"
#include "ModulosRegistro.h"
#include "RotinasDUNO.h"
#include "UdmControle.h"

#include <memory>

// What an import showed, step by step, and the error list it was given.
class ExibicaoGravada : public ExibicaoImportacao
{
public:
    void IniciarLeitura() override { passos.append(QStringLiteral("leitura")); }
    void LinhasLidas(int linhasLidas) override
    {
        ultimaLinhaLida = linhasLidas;
        // Both hooks are optional, and calling an empty std::function would throw.
        if (aoLerLinha)
            aoLerLinha(linhasLidas);
    }
    void EncerrarLeitura() override
    {
        passos.append(QStringLiteral("fim leitura"));
        if (aoEncerrarLeitura)
            aoEncerrarLeitura();
    }
    void IniciarCarga(const QString &mensagem, int) override { passos.append(mensagem); }
    void ImportacaoEncerrada() override { passos.append(QStringLiteral("encerrada")); }
    void ExibirErros(const QString &tituloErros, const ListaErros &linhas) override
    {
        titulo = tituloErros;
        erros = linhas;
    }

    QStringList passos;
    int ultimaLinhaLida = 0;
    std::function<void(int)> aoLerLinha;
    std::function<void()> aoEncerrarLeitura;
    QString titulo;
    ListaErros erros;
};

// An import on a copy of the delivered database of its own, with the
// registry's modules created as the program creates them.
class ImportacaoFixture : public BancoEntregueFixture
{
protected:
    void SetUp() override
    {
        BancoEntregueFixture::SetUp();
        modulos = std::make_unique<ModulosRegistro>(*conexao, [](int) {});
        DefinirUltimaMensagemErro(QString());
        TestPresenter::global().reset();
    }

    void TearDown() override
    {
        // The modules were built on *conexao, so they go before the base fixture takes its part
        // down.
        modulos.reset();
        BancoEntregueFixture::TearDown();
    }

    void marcarFases(bool fase1, bool fase2, bool fase3)
    {
        // A failed ASSERT leaves only this helper: the later phases stay unmarked and the calling
        // test goes on.
        ASSERT_TRUE(dmControle->MarcarFaseCriticada(1, fase1));
        ASSERT_TRUE(dmControle->MarcarFaseCriticada(2, fase2));
        ASSERT_TRUE(dmControle->MarcarFaseCriticada(3, fase3));
    }

    int planosGravados() { return contar(QStringLiteral("select count(*) as N from TB_PLANO_ANTIGO")); }

    std::unique_ptr<ModulosRegistro> modulos;
};
