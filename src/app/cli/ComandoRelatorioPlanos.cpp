// relatorio-planos [--plano CODIGO] ARQUIVO.pdf: the plan report with every
// section, of every plan by code or of one plan, written to a PDF file.
#include "ComandosCli.h"
#include "ConsolePresenter.h"
#include "MessageError.h"
#include "SessaoCli.h"
#include "UdmPlanoAntigo.h"
#include "UqrpPlanoAntigo.h"
#include "interaction/MyMessageDlg.h"
#include "report/ReportExport.h"

#include <cstdio>
#include <optional>

namespace {

// Finds the internal id for an operator's plan code, or nothing if no row has it. The query object
// is shared, so it is closed and its old parameters cleared before the new text is set. The code
// is bound as a parameter, so quotes in it need no treatment.
std::optional<int> IdDoPlano(TDmConexao &conexao, const QString &codigo)
{
    SqlQuery &q = conexao.qryGeneric;
    q.close();
    q.clearParams();
    q.setSql(QStringLiteral("SELECT ID_PLANO_ANTIGO FROM TB_PLANO_ANTIGO WHERE CD_PLANO_OPER = :CODIGO"));
    q.setParam(QStringLiteral("CODIGO"), codigo);
    q.open();
    if (q.eof())
        return std::nullopt;
    return q.asInteger(QStringLiteral("ID_PLANO_ANTIGO"));
}

} // namespace

int ExecutarRelatorioPlanos(ContextoCli &contexto)
{
    QStringList argumentos = contexto.argumentos;
    std::optional<QString> codigo;
    // With "--plano 123 x.pdf" the option and its value are taken off and x.pdf remains. "--plano
    // x.pdf" has only two arguments, skips this step and is refused below.
    if (argumentos.size() == 3 && argumentos.first() == QLatin1String("--plano")) {
        argumentos.removeFirst();
        codigo = argumentos.takeFirst();
    }
    if (argumentos.size() != 1 || argumentos.first().startsWith(QLatin1String("--")))
        return SaidaUso;
    const QString arquivo = argumentos.first();

    SessaoCli sessao(contexto);
    if (!sessao.Abrir())
        return SaidaFalha;
    try {
        const OpcoesRelatorioPlano opcoes;
        // Both branches open the data in dmPlanoAntigo, which the report then reads, so one of
        // them has to succeed before the report is created.
        if (codigo) {
            const std::optional<int> id = IdDoPlano(sessao.conexao, *codigo);
            if (!id) {
                MyMessageDlg(QStringLiteral("Plano de código \"%1\" não cadastrado.").arg(*codigo), MsgDlgType::Error,
                             MsgDlgBtn::Ok);
                return SaidaFalha;
            }
            AbrirPlanoRelatorio(*dmPlanoAntigo, *id);
        } else if (!AbrirPlanosRelatorio(*dmPlanoAntigo, opcoes, OrdemPlanos::Codigo)) {
            return SaidaFalha;
        }
        TqrpPlanoAntigo relatorio(*dmPlanoAntigo, opcoes);
        ReportExport::toPdf(*relatorio.prepare(), arquivo);
    } catch (const std::exception &erro) {
        contexto.console.errorBox(errorMessage(erro));
        return SaidaFalha;
    }
    // The path is printed only after the PDF has been written, so a script can take a printed name
    // as a finished report.
    std::printf("%s\n", qUtf8Printable(arquivo));
    return SaidaSucesso;
}
