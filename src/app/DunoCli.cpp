// The command-line entry: backup and restore of the database that duno.ini
// beside the program points to, with the same code and messages as the
// window. Usage: duno-cli [--sim] backup ARQUIVO | restore ARQUIVO
#include "BackupRestore.h"
#include "ConfiguracaoDuno.h"
#include "ConsolePresenter.h"
#include "DeliveryError.h"
#include "UDmConexao.h"
#include "db/Connection.h"

#include <QCoreApplication>
#include <QDir>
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

    const QString ini = QDir(QCoreApplication::applicationDirPath()).filePath(TDmConexao::NomeArquivoIni);
    QString diretorio = ConfiguracaoDuno::LerDiretorioBase(ini);
    if (diretorio.isEmpty()) {
        std::fprintf(stderr, "duno-cli: %s não informa o diretório da base de dados (DiretorioBase).\n", qUtf8Printable(ini));
        return SaidaFalha;
    }
    if (!diretorio.endsWith(QLatin1Char('/')))
        diretorio += QLatin1Char('/');

    const QString banco = diretorio + TDmConexao::NomeArquivoBanco;
    Connection conexao(QStringLiteral("duno-cli"));
    conexao.setDatabasePath(banco);
    TBackupRestore copia(conexao, banco);
    try {
        const bool sucesso = operacao == QLatin1String("backup") ? copia.Backup(arquivo) : copia.Restore(arquivo);
        return sucesso ? 0 : SaidaFalha;
    } catch (const std::exception &erro) {
        console.errorBox(errorMessage(erro));
        return SaidaFalha;
    }
}
