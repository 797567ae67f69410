// copiar-para-servidor and copiar-do-servidor: a registry moved from a SQLite
// file to a PostgreSQL server, and the server's back into a new file. The
// server is the one --servidor names, else the installation's ([Servidor]
// in instalacao.ini), whatever engine the installation uses now: a server is
// filled before the desktops are moved to it.
#include "AtualizacaoEsquema.h"
#include "ComandosCli.h"
#include "ConsolePresenter.h"
#include "UDmConexao.h"
#include "db/DatabaseCopy.h"
#include "db/DatabaseFile.h"
#include "db/DbError.h"
#include "settings/InstallationSettings.h"

#include <QFileInfo>
#include <cstdio>

namespace {

ServerAddress servidorDe(const ContextoCli &contexto)
{
    return contexto.servidor ? *contexto.servidor : InstallationSettings::servidor();
}

int falha(const QString &mensagem)
{
    std::fprintf(stderr, "duno-cli: %s\n", qUtf8Printable(mensagem));
    return SaidaFalha;
}

} // namespace

int ExecutarCopiarParaServidor(ContextoCli &contexto)
{
    if (!contexto.argumentos.isEmpty())
        return SaidaUso;
    if (contexto.banco.isEmpty())
        return falha(QStringLiteral("informe com --banco o arquivo de dados a copiar para o servidor."));
    const QString arquivo = QFileInfo(contexto.banco).absoluteFilePath();
    if (!QFileInfo(arquivo).isFile())
        return falha(QStringLiteral("o arquivo de dados '%1' não existe ou não é um arquivo.").arg(arquivo));
    if (!DatabaseFile::missingTables(arquivo, TDmConexao::TabelasDoSistema).isEmpty())
        return falha(QStringLiteral("o arquivo '%1' não é um banco de dados do DUNO.").arg(arquivo));
    const ServerAddress endereco = servidorDe(contexto);
    try {
        {
            // No other copy of the program may use the database while it is filled.
            Connection servidor(QStringLiteral("copia-para-servidor"));
            servidor.setServer(endereco);
            servidor.setShareMode(Connection::ShareMode::Exclusive);
            servidor.open();
            DatabaseCopy::fileToServer(arquivo, servidor);
        }
        // The structure brought up to this version of the program, as every
        // start does, by the role that made it and may change it.
        TDmConexao sessao;
        sessao.DefinirServidor(endereco);
        DmConexao = &sessao;
        sessao.Conectar();
        AtualizarEsquema(sessao);
        DmConexao = nullptr;
        std::printf("Banco de dados %s preenchido com o arquivo '%s'.\n", qUtf8Printable(sessao.DescricaoBanco()),
                    qUtf8Printable(arquivo));
    } catch (const DbError &erro) {
        DmConexao = nullptr;
        return falha(erro.message());
    }
    return SaidaSucesso;
}

int ExecutarCopiarDoServidor(ContextoCli &contexto)
{
    if (contexto.argumentos.size() != 1)
        return SaidaUso;
    const QString arquivo = QFileInfo(contexto.argumentos.first()).absoluteFilePath();
    try {
        Connection servidor(QStringLiteral("copia-do-servidor"));
        servidor.setServer(servidorDe(contexto));
        servidor.open();
        DatabaseCopy::serverToFile(servidor, arquivo);
        std::printf("Banco de dados %s copiado para o arquivo '%s'.\n", qUtf8Printable(servidor.displayName()),
                    qUtf8Printable(arquivo));
    } catch (const DbError &erro) {
        return falha(erro.message());
    }
    return SaidaSucesso;
}
