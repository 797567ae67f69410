// The command-line entry: backup and restore of the database that duno.ini
// beside the program points to (found as at start-up), with the same code and messages as the
// window. Usage: duno-cli [--sim] backup ARQUIVO | restore ARQUIVO
#include "BackupRestore.h"
#include "ConsolePresenter.h"
#include "DeliveryError.h"
#include "UDmConexao.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

constexpr int SaidaFalha = 1;
constexpr int SaidaUso = 2;

int uso()
{
    std::fprintf(stderr, "uso: duno-cli [--sim] backup ARQUIVO\n"
                         "     duno-cli [--sim] restore ARQUIVO\n"
                         "  --sim  responde \"Sim\" às perguntas (sem ela, a resposta é \"Não\")\n");
    return SaidaUso;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList argumentos = app.arguments().mid(1);
    const bool respostaSim = argumentos.removeAll(QStringLiteral("--sim")) > 0;
    if (argumentos.size() != 2)
        return uso();
    const QString operacao = argumentos[0];
    const QString arquivo = argumentos[1];
    if (operacao != QLatin1String("backup") && operacao != QLatin1String("restore"))
        return uso();

    ConsolePresenter console(respostaSim);
    setPresenter(&console);

    // The same search as at start-up, without the folder dialog.
    TDmConexao localizacao;
    if (!localizacao.LocalizarBanco()) {
        std::fprintf(stderr, "duno-cli: nenhuma base de dados encontrada: o %s desta pasta não aponta para um "
                             "diretório com %s, e não há %s junto ao programa.\n",
                     qUtf8Printable(TDmConexao::NomeArquivoIni), qUtf8Printable(TDmConexao::NomeArquivoBanco),
                     qUtf8Printable(TDmConexao::NomeArquivoBanco));
        return SaidaFalha;
    }
    TBackupRestore copia(localizacao.ADOConnection, localizacao.CaminhoBanco());
    try {
        const bool sucesso = operacao == QLatin1String("backup") ? copia.Backup(arquivo) : copia.Restore(arquivo);
        return sucesso ? 0 : SaidaFalha;
    } catch (const std::exception &erro) {
        console.errorBox(errorMessage(erro));
        return SaidaFalha;
    }
}
