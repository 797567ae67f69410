/*
 * Opens the database for one command and publishes it through the global DmConexao while the
 * session lives. Abrir locates the database, connects, updates the schema and only then builds the
 * modules, which work on that connection.
 */
#include "SessaoCli.h"

#include "AtualizacaoEsquema.h"
#include "ModulosRegistro.h"
#include "db/DbError.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

SessaoCli::SessaoCli(const ContextoCli &contexto) : m_contexto(contexto)
{
    if (!contexto.banco.isEmpty())
        conexao.DefinirArquivoBanco(contexto.banco);
    if (contexto.servidor)
        conexao.DefinirServidor(*contexto.servidor);
}

SessaoCli::~SessaoCli()
{
    // The modules were built on conexao, so they go before it.
    m_modulos.reset();
    // Cleared only if it still points here, so another session's connection is left alone.
    if (DmConexao == &conexao)
        DmConexao = nullptr;
}

bool SessaoCli::Localizar()
{
    if (conexao.LocalizarBanco())
        return true;
    if (!m_contexto.banco.isEmpty())
        std::fprintf(stderr, "duno-cli: o arquivo de dados '%s' não existe ou não é um arquivo.\n",
                     qUtf8Printable(m_contexto.banco));
    else
        std::fprintf(stderr, "duno-cli: nenhuma base de dados encontrada: o %s não aponta para um diretório com %s, "
                             "e não há %s junto ao programa.\n",
                     qUtf8Printable(QDir::toNativeSeparators(conexao.CaminhoIni())),
                     qUtf8Printable(TDmConexao::NomeArquivoBanco), qUtf8Printable(TDmConexao::NomeArquivoBanco));
    return false;
}

bool SessaoCli::Abrir()
{
    if (!Localizar())
        return false;
    // Set before connecting; after a failure it stays set until the destructor runs.
    DmConexao = &conexao;
    try {
        conexao.Conectar();
        if (!conexao.ADOConnection.isOpen())
            return false;
        AtualizarEsquema(conexao);
        m_modulos = std::make_unique<ModulosRegistro>(conexao, [](int) {});
    } catch (const DbError &erro) {
        std::fprintf(stderr, "duno-cli: %s\n", qUtf8Printable(erro.message()));
        return false;
    }
    return true;
}
