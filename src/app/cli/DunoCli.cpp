// The command-line entry: the program's operations without windows, on the
// database that duno.ini beside the program points to (or the server the
// installation settings name), or the one --banco or --servidor names, with
// the same code and messages as the windows.
#include "ComandoCli.h"
#include "ComandosCli.h"
#include "ConsolePresenter.h"
#include "UVersaoAplicacao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const ComandoCli Comandos[] = {
    {"backup", "backup ARQUIVO", ExecutarBackup},
    {"restore", "restore ARQUIVO", ExecutarRestore},
    {"importar", "importar FASE ARQUIVO   (FASE: 1, 2 ou 3)", ExecutarImportar},
    {"criticar", "criticar [--fase N]", ExecutarCriticar},
    {"gerar", "gerar [--fase N] [--pasta PASTA]", ExecutarGerar},
    {"relatorio-planos", "relatorio-planos [--plano CODIGO] ARQUIVO.pdf", ExecutarRelatorioPlanos, true},
    {"copiar-para-servidor", "copiar-para-servidor", ExecutarCopiarParaServidor},
    {"copiar-do-servidor", "copiar-do-servidor ARQUIVO", ExecutarCopiarDoServidor},
};

void EscreverUso(std::FILE *saida)
{
    std::fputs("uso:\n", saida);
    for (const ComandoCli &comando : Comandos)
        std::fprintf(saida, "  duno-cli [--sim] [--banco ARQUIVO | --servidor ENDERECO] %s\n", comando.uso);
    std::fputs("  duno-cli --help | -h | --version\n"
               "  --sim       responde \"Sim\" às perguntas (sem ela, a resposta é \"Não\")\n"
               "  --banco     usa este arquivo de dados em vez do indicado no duno.ini\n"
               "  --servidor  usa este banco de dados num servidor PostgreSQL em vez do indicado no\n"
               "              instalacao.ini (\"host=servidor dbname=duno\" ou \"postgresql://servidor/duno\";\n"
               "              a senha vem de ~/.pgpass ou de PGPASSWORD)\n"
               "  --help, -h  mostra este texto\n"
               "  --version   mostra a versão do programa\n",
               saida);
}

// Wrong arguments: the usage on standard error.
int uso()
{
    EscreverUso(stderr);
    return SaidaUso;
}

// Drawing needs the user's runtime folder, which a session opened without a
// login (cron, a service) lacks; Qt would then make one of its own and say
// so, in English, on standard error. The same private folder is made here.
void PrepararPastaExecucao()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray pasta = QFile::encodeName(QDir::tempPath()) + "/runtime-duno-" + QByteArray::number(getuid());
    struct stat estado;
    if (::mkdir(pasta.constData(), 0700) != 0 && errno != EEXIST)
        return;
    // A folder left by someone else, or open to others, is not used.
    if (::lstat(pasta.constData(), &estado) != 0 || !S_ISDIR(estado.st_mode) || estado.st_uid != getuid()
        || (estado.st_mode & 0077) != 0)
        return;
    qputenv("XDG_RUNTIME_DIR", pasta);
}

} // namespace

int main(int argc, char **argv)
{
    QStringList argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);

    if (argumentos.size() == 1 && (argumentos.first() == QLatin1String("--help") || argumentos.first() == QLatin1String("-h"))) {
        EscreverUso(stdout);
        return SaidaSucesso;
    }
    if (argumentos.size() == 1 && argumentos.first() == QLatin1String("--version")) {
        std::printf("duno-cli %s\n", qPrintable(VersaoAplicacao()));
        return SaidaSucesso;
    }

    bool respostaSim = false;
    QString banco;
    std::optional<ServerAddress> servidor;
    while (!argumentos.isEmpty() && argumentos.first().startsWith(QLatin1String("--"))) {
        const QString opcao = argumentos.takeFirst();
        if (opcao == QLatin1String("--sim")) {
            respostaSim = true;
        } else if (opcao == QLatin1String("--banco") && !argumentos.isEmpty() && banco.isEmpty()) {
            banco = argumentos.takeFirst();
        } else if (opcao == QLatin1String("--servidor") && !argumentos.isEmpty() && !servidor) {
            ServerAddress endereco;
            QString erro;
            if (!ServerAddress::parse(argumentos.takeFirst(), &endereco, &erro)) {
                std::fprintf(stderr, "duno-cli: %s.\n", qUtf8Printable(erro));
                return SaidaUso;
            }
            servidor = endereco;
        } else {
            return uso();
        }
    }
    if (argumentos.isEmpty())
        return uso();

    const QString nome = argumentos.takeFirst();
    const auto comando = std::find_if(std::begin(Comandos), std::end(Comandos),
                                      [&nome](const ComandoCli &c) { return nome == QLatin1String(c.nome); });
    if (comando == std::end(Comandos))
        return uso();

    std::unique_ptr<QCoreApplication> app;
    if (comando->desenha) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        PrepararPastaExecucao();
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    ConsolePresenter console(respostaSim);
    setPresenter(&console);
    ContextoCli contexto{console, respostaSim, banco, servidor, argumentos};
    const int saida = comando->executar(contexto);
    return saida == SaidaUso ? uso() : saida;
}
