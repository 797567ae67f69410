// The detail window's frame: actions, modes, showing, loading by key,
// navigation through the list, keys and what happens when it goes.
#include "ModDetalhe.h"

#include "Icones.h"

#include "SilentAbort.h"
#include "TratamentoErros.h"
#include "data/DataSource.h"
#include "data/Field.h"
#include "interaction/MyMessageDlg.h"
#include "ui_ModDetalhe.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Consultar and Excluir show the record in disabled controls: their text is
// darkened to stay readable (the style's grey is about 2:1 on the field).
// Only the record's panel: the window's disabled buttons stay grey.
void MostrarValoresDesabilitados(QWidget &painel)
{
    // Only the Disabled colour group changes, so enabled controls look as before. Controls placed
    // on the panel later inherit these colours.
    QPalette cores = painel.palette();
    const QColor texto(0x4a, 0x4a, 0x4a);
    for (const QPalette::ColorRole papel : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        cores.setColor(QPalette::Disabled, papel, texto);
    painel.setPalette(cores);
}

} // namespace

TfrmModDetalhe::TfrmModDetalhe(QWidget *parent) : TfrmModBase(parent), ui(std::make_unique<Ui::frmModDetalhe>())
{
    ui->setupUi(this);
    pnlDetalhe = ui->pnlDetalhe;
    MostrarValoresDesabilitados(*pnlDetalhe);
    dtsDetalhe = new DataSource(this);
    dtsDetalhe->setObjectName(QStringLiteral("dtsDetalhe"));
    ConfigurarAcoes();
}

// The datasets outlive the window, so what it changed on them is put back here. The error handler
// captures this window and goes first, but only if the window installed it. Finalizar then closes
// the detail dataset, and the read-only flag returns last to the value it had when the dataset was
// named.
TfrmModDetalhe::~TfrmModDetalhe()
{
    qApp->removeEventFilter(this);
    if (m_tratadorInstalado && m_detalhe)
        m_detalhe->onReconcileError = nullptr;
    if (m_modeloPadrao)
        ExecutarTratandoErros([this] {
            Finalizar();
            return true;
        });
    if (m_detalhe)
        m_detalhe->setReadOnly(m_detalheSomenteLeitura);
}

void TfrmModDetalhe::ConfigurarAcoes()
{
    actConfirmar = ui->actConfirmar;
    actNovo = ui->actNovo;
    actLimpar = ui->actLimpar;
    actDesfazer = ui->actDesfazer;
    actExcluir = ui->actExcluir;
    actCancelar = ui->actCancelar;
    actImprimirTela = ui->actImprimirTela;
    actPrimeiro = ui->actPrimeiro;
    actAnterior = ui->actAnterior;
    actProximo = ui->actProximo;
    actUltimo = ui->actUltimo;

    // One row ties an action to its button and icon. A new action also needs a handler connected
    // below and a place in the lists of DefinirModo.
    const struct
    {
        QAction *acao;
        QToolButton *botao;
        const char *icone;
    } barra[] = {
        {actImprimirTela, ui->spbImprimirTela, "imprimir-tela"},
        {actPrimeiro, ui->spbPrimeiro, "primeiro"},
        {actAnterior, ui->spbAnterior, "anterior"},
        {actProximo, ui->spbProximo, "proximo"},
        {actUltimo, ui->spbUltimo, "ultimo"},
        {actDesfazer, ui->spbDesfazer, "desfazer"},
        {actExcluir, ui->spbExcluir, "excluir"},
        {actLimpar, ui->spbLimpar, "limpar"},
        {actNovo, ui->spbConfirmarNovo, "confirmar-novo"},
        {actConfirmar, ui->spbConfirmar, "confirmar"},
        {actCancelar, ui->spbCancelar, "cancelar"},
    };
    for (const auto &item : barra) {
        item.acao->setIcon(Icones::icone(QString::fromLatin1(item.icone)));
        item.acao->setShortcutContext(Qt::WindowShortcut);
        // The button follows its default action's icon, text and enabled state, so the modes only
        // have to enable or disable the action.
        item.botao->setDefaultAction(item.acao);
        item.botao->setIconSize(QSize(20, 20));
        addAction(item.acao);
    }

    // Connected directly, not through Acionar, so printing the window also works with the standard
    // handling off. DefinirModo does not touch this action either.
    connect(actImprimirTela, &QAction::triggered, this, &TfrmModBase::ImprimirJanela);
    Acionar(actConfirmar, &TfrmModDetalhe::Confirmar);
    Acionar(actNovo, &TfrmModDetalhe::ConfirmarENovo);
    Acionar(actLimpar, &TfrmModDetalhe::Limpar);
    Acionar(actDesfazer, &TfrmModDetalhe::Desfazer);
    Acionar(actExcluir, &TfrmModDetalhe::Excluir);
    Acionar(actCancelar, &TfrmModDetalhe::Cancelar);
    Acionar(actPrimeiro, &TfrmModDetalhe::Primeiro);
    Acionar(actAnterior, &TfrmModDetalhe::Anterior);
    Acionar(actProximo, &TfrmModDetalhe::Proximo);
    Acionar(actUltimo, &TfrmModDetalhe::Ultimo);
}

void TfrmModDetalhe::Acionar(QAction *acao, void (TfrmModDetalhe::*tratador)())
{
    // With the standard handling off the concrete window connects its own.
    connect(acao, &QAction::triggered, this, [this, tratador] {
        if (m_modeloPadrao)
            ExecutarAcao([this, tratador] { (this->*tratador)(); });
    });
}

void TfrmModDetalhe::DefinirDataSetLista(ClientDataSet *dataSetLista)
{
    m_lista = dataSetLista;
}

void TfrmModDetalhe::DefinirDataSetDetalhe(ClientDataSet *dataSetDetalhe)
{
    // When the dataset is replaced, the old one gets its own read-only flag back before the flag
    // of the new one is remembered. Preparar may change that flag, and the destructor restores it.
    if (m_detalhe)
        m_detalhe->setReadOnly(m_detalheSomenteLeitura);
    m_detalhe = dataSetDetalhe;
    if (m_detalhe)
        m_detalheSomenteLeitura = m_detalhe->isReadOnly();
    dtsDetalhe->setDataSet(dataSetDetalhe);
}

// Everything is switched off first and then only what the mode lists is switched on, so nothing
// remains from an earlier mode. An unknown mode leaves the record actions disabled, their panels
// hidden and the caption without a suffix. The list must be set before this call, because the view
// mode shows the navigation only when there is one.
void TfrmModDetalhe::DefinirModo(int modo)
{
    m_modo = modo;
    const QList<QAction *> registro{actPrimeiro, actAnterior, actProximo, actUltimo, actDesfazer,
                                    actExcluir,  actLimpar,   actNovo,    actConfirmar, actCancelar};
    for (QAction *acao : registro)
        acao->setEnabled(false);
    const QList<QWidget *> paineis{ui->pnlDesfazer,      ui->pnlExcluir,   ui->pnlLimpar,
                                   ui->pnlConfirmarNovo, ui->pnlConfirmar, ui->pnlCancelar};
    QList<QWidget *> visiveis;
    QList<QAction *> habilitadas;
    QString sufixo;
    bool navegacaoVisivel = true;
    switch (modo) {
    case ModoNovo:
        sufixo = QStringLiteral(" [Novo]");
        visiveis = {ui->pnlLimpar, ui->pnlConfirmarNovo, ui->pnlConfirmar, ui->pnlCancelar};
        habilitadas = {actLimpar, actNovo, actConfirmar, actCancelar};
        break;
    case ModoConsultar:
        sufixo = QStringLiteral(" [Consultar]");
        visiveis = {ui->pnlConfirmar};
        habilitadas = {actConfirmar, actPrimeiro, actAnterior, actProximo, actUltimo};
        navegacaoVisivel = m_lista != nullptr;
        break;
    case ModoAlterar:
        sufixo = QStringLiteral(" [Alterar]");
        visiveis = {ui->pnlDesfazer, ui->pnlConfirmar, ui->pnlCancelar};
        habilitadas = {actDesfazer, actConfirmar, actCancelar};
        break;
    case ModoExcluir:
        sufixo = QStringLiteral(" [Excluir]");
        visiveis = {ui->pnlExcluir, ui->pnlCancelar};
        habilitadas = {actExcluir, actCancelar};
        break;
    default:
        break;
    }
    for (QWidget *painel : paineis)
        painel->setVisible(visiveis.contains(painel));
    for (QAction *acao : habilitadas)
        acao->setEnabled(true);
    for (QAction *acao : {actPrimeiro, actAnterior, actProximo, actUltimo})
        acao->setVisible(navegacaoVisivel);
    for (QWidget *botao : {ui->spbPrimeiro, ui->spbAnterior, ui->spbProximo, ui->spbUltimo})
        botao->setVisible(navegacaoVisivel);

    // A second call replaces the suffix of the first.
    QString titulo = windowTitle();
    // Going from Alterar to Consultar, "X [Alterar]" loses its last 10 characters and becomes "X
    // [Consultar]". If the title was changed in between and no longer ends with the old suffix,
    // nothing is cut.
    if (!m_sufixo.isEmpty() && titulo.endsWith(m_sufixo))
        titulo.chop(m_sufixo.size());
    m_sufixo = sufixo;
    setWindowTitle(titulo + sufixo);
}

ClientDataSet &TfrmModDetalhe::Detalhe() const
{
    // Callers can use the reference without a null test: with no dataset the running action ends
    // here.
    if (!m_detalhe)
        throw SilentAbort();
    return *m_detalhe;
}

int TfrmModDetalhe::exec()
{
    // The record is loaded before the modal loop starts, so a missing record or dataset never
    // shows an empty form.
    if (m_modeloPadrao && !ExecutarTratandoErros([this] { return Preparar(); })) {
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return TfrmModBase::exec();
}

bool TfrmModDetalhe::Preparar()
{
    if (!m_detalhe) {
        MyMessageDlg(QStringLiteral("Caro DESENVOLVEDOR...\nVc precisa informar o DataSet do DataSource da tela detalhe"),
                     MsgDlgType::Error, MsgDlgBtn::Ok);
        return false;
    }
    ClientDataSet &ds = *m_detalhe;
    switch (m_modo) {
    case ModoNovo:
        AtualizarLookups(ds);
        // A new record needs no key and no search: the dataset is opened, a blank record is
        // appended, and the emptiness test at the end is skipped.
        ds.open();
        ds.append();
        return true;
    case ModoAlterar:
        CarregarRegistro();
        // Must follow the load, since ProtegerChave does nothing on a closed dataset.
        ProtegerChave(true);
        if (ds.isActive() && !ds.isEmpty())
            ds.edit();
        break;
    default:
        // View and delete modes, and any unknown one, lock the whole dataset. Excluir lifts the
        // lock just for the removal.
        ds.setReadOnly(true);
        CarregarRegistro();
        break;
    }
    // False when the key found no record; exec then returns Rejected.
    return ds.isActive() && !ds.isEmpty();
}

void TfrmModDetalhe::CarregarRegistro()
{
    ClientDataSet &ds = Detalhe();
    AtualizarLookups(ds);
    // The dataset is closed first so that the open below runs with the new key.
    ds.close();
    ds.fetchParams();
    const QStringList parametros = ds.params().names();
    // Values are matched to parameters by position, not by name: with ChaveValor {7, 3} the first
    // parameter gets 7 and the second 3. The shorter of the two lists sets the limit, so surplus
    // parameters or values are left alone.
    for (int i = 0; i < parametros.size() && i < ChaveValor.size(); ++i)
        ds.params().setValue(parametros.at(i), ChaveValor.at(i));
    {
        // The inner block limits the busy cursor to the open, so it is gone before the message
        // below can appear.
        BusyCursor aguarde;
        ds.open();
    }
    if (ds.isEmpty()) {
        MyMessageDlg(QStringLiteral("O registro não foi encontrado"), MsgDlgType::Error, MsgDlgBtn::Ok);
        AtualizarLista();
    }
}

void TfrmModDetalhe::DepoisDeGravar() {}

void TfrmModDetalhe::ProtegerChave(bool protegida)
{
    if (!m_detalhe || !m_detalhe->isActive())
        return;
    // Key names the dataset does not have are skipped.
    for (const QString &campo : ChaveCampo)
        if (Field *field = m_detalhe->findField(campo))
            field->setReadOnly(protegida);
}

void TfrmModDetalhe::AtualizarLista()
{
    // A list with pending changes of its own is not refreshed, nor is one that is closed or has no
    // provider to read from.
    if (m_lista && m_lista->isActive() && m_lista->changeCount() == 0 && m_lista->provider())
        m_lista->refresh();
}

void TfrmModDetalhe::showEvent(QShowEvent *event)
{
    TfrmModBase::showEvent(event);
    if (!m_modeloPadrao)
        return;
    // Override cursors are stacked, so every level is popped; one left by the opener would
    // otherwise cover the whole modal window.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // A handler already set by the concrete window is kept. The flag records that this one is
    // ours, so that the destructor clears no other.
    if (m_detalhe && !m_detalhe->onReconcileError) {
        m_detalhe->onReconcileError = [this](const UpdateError &erro) { return ReconcileErrorPadrao(erro); };
        m_tratadorInstalado = true;
    }
    FocarPrimeiroControle();
    // The window sees its keys before its controls do.
    qApp->installEventFilter(this);
}

void TfrmModDetalhe::hideEvent(QHideEvent *event)
{
    // The filter sits on the whole application, so it stays only while the window is shown.
    qApp->removeEventFilter(this);
    TfrmModBase::hideEvent(event);
}

void TfrmModDetalhe::FocarPrimeiroControle()
{
    // The focus chain is a ring through the whole window; coming back to the panel means no
    // control qualified, and the focus stays where it was. In view and delete modes disabled
    // controls are passed over.
    for (QWidget *controle = pnlDetalhe->nextInFocusChain(); controle != pnlDetalhe;
         controle = controle->nextInFocusChain()) {
        if (!pnlDetalhe->isAncestorOf(controle))
            continue;
        if ((controle->focusPolicy() & Qt::TabFocus) && controle->isEnabled() && controle->isVisibleTo(this)) {
            controle->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TfrmModDetalhe::reject()
{
    if (!m_modeloPadrao) {
        TfrmModBase::reject();
        return;
    }
    // Closing goes through the action so that it gets the same handling as a click, including the
    // question Cancelar asks about unsaved changes. Confirmar and Cancelar end in QDialog::done,
    // so they do not come back here. When the action is disabled, the dialog is rejected directly.
    QAction *acao = m_modo == ModoConsultar ? actConfirmar : actCancelar;
    if (acao->isEnabled())
        acao->trigger();
    else
        TfrmModBase::reject();
}

bool TfrmModDetalhe::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_modeloPadrao) {
        const auto *controle = qobject_cast<QWidget *>(watched);
        // The application filter sees the keys of all windows. Those going to another window, such
        // as a message box opened from here, have a different window() and pass through.
        if (controle && controle->window() == this && TratarTecla(*static_cast<QKeyEvent *>(event)))
            return true;
    }
    return TfrmModBase::eventFilter(watched, event);
}

bool TfrmModDetalhe::TratarTecla(const QKeyEvent &tecla)
{
    // Arrow keys on the numeric keypad carry KeypadModifier; without masking it, Ctrl+Right from
    // there would fail the exact comparisons below.
    const Qt::KeyboardModifiers modificadores = tecla.modifiers() & ~Qt::KeypadModifier;
    if ((tecla.key() == Qt::Key_Escape && modificadores == Qt::NoModifier)
        || (tecla.key() == Qt::Key_F4 && modificadores == Qt::AltModifier)) {
        reject();
        return true;
    }
    // Outside view mode the Ctrl combinations are left to the controls, which may use them for
    // editing text.
    if (m_modo != ModoConsultar || modificadores != Qt::ControlModifier)
        return false;
    QAction *acao = nullptr;
    switch (tecla.key()) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        acao = actPrimeiro;
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        acao = actUltimo;
        break;
    case Qt::Key_Left:
        acao = actAnterior;
        break;
    case Qt::Key_Right:
        acao = actProximo;
        break;
    default:
        return false;
    }
    // The key is consumed even when its action is disabled, so it does not reach the control.
    if (acao->isEnabled())
        acao->trigger();
    return true;
}

void TfrmModDetalhe::Navegar(void (ClientDataSet::*mover)())
{
    if (!m_lista)
        return;
    (m_lista->*mover)();
    // The key is collected in a separate list and assigned only when every field was found, so an
    // error leaves ChaveValor as it was. The values follow the order of ChaveCampo, which
    // CarregarRegistro then uses as parameter order.
    QVariantList valores;
    for (const QString &campo : ChaveCampo) {
        const Field *field = m_lista->findField(campo);
        if (!field) {
            MyMessageDlg(QStringLiteral("Caro DESENVOLVEDOR...\nO field ") + campo
                             + QStringLiteral(" não foi encontrado no DataSet de lista ") + m_lista->name(),
                         MsgDlgType::Error, MsgDlgBtn::Ok);
            throw SilentAbort();
        }
        valores << field->value();
    }
    ChaveValor = valores;
    CarregarRegistro();
}

void TfrmModDetalhe::Primeiro()
{
    Navegar(&ClientDataSet::first);
}

void TfrmModDetalhe::Anterior()
{
    Navegar(&ClientDataSet::prior);
}

void TfrmModDetalhe::Proximo()
{
    Navegar(&ClientDataSet::next);
}

void TfrmModDetalhe::Ultimo()
{
    Navegar(&ClientDataSet::last);
}

void TfrmModDetalhe::Finalizar()
{
    // The list is refreshed before the locate below, so that a record just created can be found in
    // it.
    AtualizarLista();
    if (!m_detalhe)
        return;
    ClientDataSet &ds = *m_detalhe;
    ds.cancel();
    if (m_modo == ModoNovo && m_lista && m_lista->isActive()) {
        // The loop below writes ChaveValor by the index of ChaveCampo, so both must have the same
        // length.
        if (ChaveCampo.size() != ChaveValor.size()) {
            MyMessageDlg(QStringLiteral("Caro DESENVOLVEDOR...\nO tamanho (quant.de elementos) de ChaveCampo esta "
                                        "diferente de ChaveValor\npor favor, verifique..."),
                         MsgDlgType::Error, MsgDlgBtn::Ok);
            return;
        }
        // The list shows the record just created.
        if (ds.isActive() && !ds.isEmpty()) {
            // The key is read from the saved record, since the opener's values do not identify a
            // new one. After Cancelar the dataset is already closed and the list keeps its
            // position.
            for (int i = 0; i < ChaveCampo.size(); ++i)
                ChaveValor[i] = ds.fieldByName(ChaveCampo.at(i)).value();
            // Several key names go in one string: fields A and B become "A;B", with the values in
            // the same order.
            m_lista->locate(ChaveCampo.join(QLatin1Char(';')), ChaveValor);
        }
    }
    // Releases the key fields locked by Preparar or Desfazer. It must come before the close,
    // because ProtegerChave ignores a closed dataset.
    if (m_modo == ModoAlterar)
        ProtegerChave(false);
    ds.close();
}
