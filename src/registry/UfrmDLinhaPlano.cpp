/*
 * Runs a detail window over one child set of the plan, handed in by the derived class, and changes
 * its rows in memory. The first show puts the set in the state the mode asks for; LinhaPreparada
 * then lets the derived class adjust its controls, and Focar places the cursor. The actions reach
 * their handlers through ExecutarAcao; a handler posts, cancels or removes the row, then closes
 * the window or prepares a row again in that same order.
 */
#include "UfrmDLinhaPlano.h"

#include "TratamentoErros.h"
#include "data/DataSource.h"

#include <QAction>

TfrmDLinhaPlano::TfrmDLinhaPlano(ClientDataSet &linhas, QWidget *parent) : TfrmModDetalhe(parent), m_linhas(linhas)
{
    UsarModeloPadrao(false);
    DefinirDataSetDetalhe(&linhas);
    // The set is the list the navigation buttons walk.
    DefinirDataSetLista(&linhas);
    Ligar(actConfirmar, &TfrmDLinhaPlano::ConfirmarLinha);
    Ligar(actNovo, &TfrmDLinhaPlano::ConfirmarENovaLinha);
    Ligar(actCancelar, &TfrmDLinhaPlano::CancelarLinha);
    Ligar(actDesfazer, &TfrmDLinhaPlano::DesfazerLinha);
    Ligar(actExcluir, &TfrmDLinhaPlano::ExcluirLinha);
    Ligar(actLimpar, &TfrmDLinhaPlano::LimparLinha);
    connect(actPrimeiro, &QAction::triggered, this, [this] { ExecutarAcao([this] { m_linhas.first(); }); });
    connect(actAnterior, &QAction::triggered, this, [this] { ExecutarAcao([this] { m_linhas.prior(); }); });
    connect(actProximo, &QAction::triggered, this, [this] { ExecutarAcao([this] { m_linhas.next(); }); });
    connect(actUltimo, &QAction::triggered, this, [this] { ExecutarAcao([this] { m_linhas.last(); }); });
}

void TfrmDLinhaPlano::Ligar(QAction *acao, void (TfrmDLinhaPlano::*tratador)())
{
    connect(acao, &QAction::triggered, this, [this, tratador] { ExecutarAcao([this, tratador] { (this->*tratador)(); }); });
}

void TfrmDLinhaPlano::showEvent(QShowEvent *event)
{
    TfrmModDetalhe::showEvent(event);
    // A window hidden and shown again gets another showEvent; preparing twice would append a
    // second row or restart the edit.
    if (m_preparada)
        return;
    m_preparada = true;
    ExecutarAcao([this] {
        switch (Modo()) {
        case ModoNovo:
            m_linhas.append();
            break;
        case ModoAlterar:
            m_linhas.edit();
            break;
        default:
            m_linhas.setReadOnly(true);
            // The controls see the set anew, read-only.
            dtsDetalhe->setDataSet(nullptr);
            dtsDetalhe->setDataSet(&m_linhas);
            break;
        }
        LinhaPreparada();
        Focar();
    });
}

void TfrmDLinhaPlano::Focar()
{
    if (QWidget *controle = ControleInicial(); controle && controle->isEnabled())
        controle->setFocus(Qt::TabFocusReason);
    else
        FocarPrimeiroControle();
}

void TfrmDLinhaPlano::GravarLinha()
{
    if (m_linhas.state() == DataSetState::Insert)
        m_linhas.post();
    else
        m_linhas.checkBrowseMode();
}

void TfrmDLinhaPlano::ConfirmarLinha()
{
    // Taking the focus away first lets the box being typed in hand its text to the row before the
    // row is written. When the focus cannot be released, the window stays open and nothing is
    // posted.
    if (!TirarFocoDoFormulario())
        return;
    if (Modo() != ModoConsultar)
        GravarLinha();
    done(QDialog::Accepted);
}

void TfrmDLinhaPlano::ConfirmarENovaLinha()
{
    if (!TirarFocoDoFormulario())
        return;
    GravarLinha();
    m_linhas.append();
    LinhaPreparada();
    Focar();
}

void TfrmDLinhaPlano::CancelarLinha()
{
    m_linhas.cancel();
    done(QDialog::Rejected);
}

void TfrmDLinhaPlano::DesfazerLinha()
{
    m_linhas.cancel();
    // cancel() ends the edit, so Alterar has to reopen it before the controls are prepared for
    // typing.
    if (Modo() == ModoAlterar)
        m_linhas.edit();
    LinhaPreparada();
    Focar();
}

void TfrmDLinhaPlano::ExcluirLinha()
{
    // showEvent made the set read-only for Excluir, so this has to be lifted before the row can be
    // removed.
    m_linhas.setReadOnly(false);
    m_linhas.remove();
    done(QDialog::Accepted);
}

void TfrmDLinhaPlano::LimparLinha()
{
    m_linhas.cancel();
    m_linhas.append();
    LinhaPreparada();
    Focar();
}

void TfrmDLinhaPlano::reject()
{
    // Triggering the action gives Esc the same path, error handling included, as the button. The
    // handlers end in done(), not reject(), so this is not entered again.
    QAction *acao = Modo() == ModoConsultar ? actConfirmar : actCancelar;
    if (acao->isEnabled())
        acao->trigger();
    else
        TfrmModDetalhe::reject();
}
