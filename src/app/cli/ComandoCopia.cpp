// backup ARQUIVO and restore ARQUIVO: the same code and messages as the
// backup and restore window.
#include "BackupRestore.h"
#include "ComandosCli.h"
#include "ConsolePresenter.h"
#include "DeliveryError.h"
#include "SessaoCli.h"

namespace {

// Runs either command, which differ only in the final call. Anything but exactly one argument is a
// usage error, found before the session is created.
int copiar(ContextoCli &contexto, bool backup)
{
    if (contexto.argumentos.size() != 1)
        return SaidaUso;
    SessaoCli sessao(contexto);
    // Localizar is used here, not the Abrir of the commands that work on the records.
    if (!sessao.Localizar())
        return SaidaFalha;
    TBackupRestore copia(sessao.conexao.ADOConnection, sessao.conexao.CaminhoBanco());
    try {
        const QString &arquivo = contexto.argumentos.first();
        // A false result gives the failure status without a further message from here; only an
        // exception is reported below.
        const bool sucesso = backup ? copia.Backup(arquivo) : copia.Restore(arquivo);
        return sucesso ? SaidaSucesso : SaidaFalha;
    } catch (const std::exception &erro) {
        contexto.console.errorBox(errorMessage(erro));
        return SaidaFalha;
    }
}

} // namespace

int ExecutarBackup(ContextoCli &contexto)
{
    return copiar(contexto, true);
}

int ExecutarRestore(ContextoCli &contexto)
{
    return copiar(contexto, false);
}
