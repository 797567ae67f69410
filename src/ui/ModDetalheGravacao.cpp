// The detail window's record work: required fields, confirming, saving,
// the save-error window, clearing, undoing, deleting and cancelling.
#include "ModDetalhe.h"

#include "SilentAbort.h"
#include "UfrmTratarErroClientDataSet.h"
#include "data/Field.h"
#include "data/FieldFormat.h"
#include "db/DbError.h"
#include "interaction/MyMessageDlg.h"
#include "ui_ModDetalhe.h"

#include <QPointer>

namespace {

// Delphi's zero date-time, which the program's data takes for "no date".
const QDate DataZero(1899, 12, 30);

bool Vazio(const Field &field)
{
    const QVariant valor = field.value();
    if (valor.isNull())
        return true;
    switch (field.dataType()) {
    case FieldType::String:
    case FieldType::Memo:
        return valor.toString().trimmed().isEmpty();
    case FieldType::Date:
        return valor.toDate() == DataZero;
    case FieldType::DateTime:
        return valor.toDateTime() == dateTimeValue(DataZero);
    default:
        return false;
    }
}

// Sends the pending changes; the records the database refuses have been
// through the save-error window. A failure of the whole batch (the file held
// by another copy's write past the busy wait, say) is told in the message
// dialog and stops the operation: `desfazer` runs first, and whatever it
// leaves pending stays on screen for the user to try again.
int EnviarAlteracoes(ClientDataSet &ds, const std::function<void()> &desfazer = nullptr)
{
    try {
        return ds.applyUpdates(0);
    } catch (const DbError &erro) {
        if (desfazer)
            desfazer();
        MyMessageDlg(erro.message(), MsgDlgType::Error, MsgDlgBtn::Ok);
        throw SilentAbort();
    }
}

} // namespace

bool TfrmModDetalhe::TirarFocoDoFormulario()
{
    // Leaving the control writes what is being typed; a control that refuses
    // the value has said why and keeps the focus.
    QWidget *foco = focusWidget();
    if (!foco || !pnlDetalhe->isAncestorOf(foco))
        return true;
    ui->pnlBotoes->setFocus(Qt::OtherFocusReason);
    foco = focusWidget();
    return !foco || !pnlDetalhe->isAncestorOf(foco);
}

void TfrmModDetalhe::VerificarCamposObrigatorios()
{
    ClientDataSet &ds = Detalhe();
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const Field &field = ds.field(i);
        if (!field.isRequired() || !Vazio(field))
            continue;
        MyMessageDlg(QStringLiteral("O campo \"%1\" deve ser preenchido").arg(field.displayLabel()),
                     MsgDlgType::Error, MsgDlgBtn::Ok);
        presenter().focusField(ds, field.fieldName());
        throw SilentAbort();
    }
}

void TfrmModDetalhe::Gravar()
{
    ClientDataSet &ds = Detalhe();
    if (ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert)
        ds.post();
    if (ds.changeCount() > 0 && EnviarAlteracoes(ds) > 0)
        throw SilentAbort();
    AtualizarLista();
}

ReconcileAction TfrmModDetalhe::ReconcileErrorPadrao(const UpdateError &erro)
{
    TfrmTratarErroClientDataSet janela(erro.message, this);
    janela.exec();
    const ReconcileAction acao = janela.AcaoEscolhida();
    if (acao == ReconcileAction::Cancel) {
        m_canceladaNoTratamento = true;
        QDialog::done(QDialog::Rejected);
    }
    return acao;
}

void TfrmModDetalhe::Confirmar()
{
    const bool digitacaoGravada = TirarFocoDoFormulario();
    switch (m_modo) {
    case ModoNovo:
    case ModoAlterar:
        if (!digitacaoGravada)
            throw SilentAbort();
        VerificarCamposObrigatorios();
        Gravar();
        DepoisDeGravar();
        QDialog::done(QDialog::Accepted);
        break;
    case ModoConsultar:
        QDialog::done(QDialog::Accepted);
        break;
    default:
        break;
    }
}

void TfrmModDetalhe::ConfirmarENovo()
{
    if (!TirarFocoDoFormulario())
        throw SilentAbort();
    VerificarCamposObrigatorios();
    Gravar();
    DepoisDeGravar();
    Detalhe().append();
    FocarPrimeiroControle();
}

void TfrmModDetalhe::Limpar()
{
    ClientDataSet &ds = Detalhe();
    ds.cancel();
    if (ds.isActive())
        ds.cancelUpdates();
    ds.append();
    FocarPrimeiroControle();
}

void TfrmModDetalhe::Desfazer()
{
    ClientDataSet &ds = Detalhe();
    ds.cancel();
    if (ds.isActive())
        ds.cancelUpdates();
    CarregarRegistro();
    // Declared or not, the key fields stay as the change mode wants them.
    ProtegerChave(true);
    if (ds.isActive() && !ds.isEmpty())
        ds.edit();
    FocarPrimeiroControle();
}

void TfrmModDetalhe::Excluir()
{
    ClientDataSet &ds = Detalhe();
    if (!ds.isActive() || ds.isEmpty()) {
        presenter().warningBox(QStringLiteral("Não foi possivel excluir o registro"));
        return;
    }
    ds.setReadOnly(false);
    try {
        ds.remove();
    } catch (...) {
        ds.setReadOnly(true);
        throw;
    }
    // A refusal has been through the save-error window; the window closes
    // all the same.
    if (ds.changeCount() > 0) {
        // Not deleted: the record comes back, ready to be deleted again.
        EnviarAlteracoes(ds, [&ds] {
            ds.cancelUpdates();
            ds.setReadOnly(true);
        });
    }
    AtualizarLista();
    if (!m_canceladaNoTratamento)
        QDialog::done(QDialog::Accepted);
}

void TfrmModDetalhe::Cancelar()
{
    ClientDataSet *ds = m_detalhe;
    if ((m_modo == ModoNovo || m_modo == ModoAlterar) && ds && ds->isActive()) {
        const QPointer<QWidget> controle = focusWidget();
        const bool digitacaoPendente = !TirarFocoDoFormulario();
        if ((digitacaoPendente || ds->isModified() || ds->changeCount() > 0)
            && MyMessageDlg(QStringLiteral("Deseja realmente abandonar as alterações realizadas ?"),
                            MsgDlgType::Confirmation, MsgDlgBtn::Yes | MsgDlgBtn::No)
                   != ModalResult::Yes) {
            // Back where the user was typing.
            if (controle)
                controle->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (ds) {
        ds->cancel();
        ds->close();
    }
    QDialog::done(QDialog::Rejected);
}
