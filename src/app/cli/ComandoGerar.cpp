// gerar [--fase N] [--pasta PASTA]: the generation window's confirmation
// without the transmission: the checks, the submission file written into
// the folder and named on standard output, the phases recorded. The file
// stays for the operator to send.
#include "ComandosCli.h"
#include "ConsolePresenter.h"
#include "EscolhaFases.h"
#include "GeracaoCli.h"
#include "MessageError.h"
#include "UdmExportacao.h"
#include "interaction/MyMessageDlg.h"

#include <QDateTime>
#include <QFile>
#include <cstdio>

int ExecutarGerar(ContextoCli &contexto)
{
    GeracaoCli geracao(contexto);
    if (!geracao.LerOpcoes(true))
        return SaidaUso;
    if (!geracao.Abrir())
        return SaidaFalha;
    const EscolhaFases fases = geracao.Fases();
    const QDateTime agora = QDateTime::currentDateTime();
    const QString arquivo = geracao.dm().NomeArquivo(fases.Fase(), agora);
    if (!geracao.Criticar(fases)) {
        MyMessageDlg(QStringLiteral("Não foi possível gerar o arquivo"), MsgDlgType::Error, MsgDlgBtn::Ok);
        return SaidaFalha;
    }
    try {
        geracao.dm().Exportar(fases, arquivo, agora.date());
    } catch (const std::exception &erro) {
        contexto.console.errorBox(errorMessage(erro));
        return SaidaFalha;
    }
    // A file whose phases are not recorded as generated is not handed over.
    QString falha;
    if (!geracao.dm().RegistrarFases(fases, &falha)) {
        QFile::remove(arquivo);
        MyMessageDlg(TdmExportacao::TextoFalhaRegistro(arquivo, falha), MsgDlgType::Error, MsgDlgBtn::Ok);
        return SaidaFalha;
    }
    std::fprintf(stdout, "%s\n", qUtf8Printable(arquivo));
    std::fflush(stdout);
    return SaidaSucesso;
}
