/*
 * Builds the common frame of a modal dialog and settles how the keyboard drives it. The
 * constructor creates three actions, then lays out the coloured panels and the buttons that show
 * those actions, so button, Enter key and code all go through the same QAction. Enter triggers
 * actConfirmar, which reaches the virtual Confirmar and by default accepts the dialog. On each
 * show the focus is moved into pnlFundo unless it is already there.
 */
#include "ModDialogo.h"

#include "TratamentoErros.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget *painelColorido(QWidget *pai, const char *nome, const QColor &cor)
{
    auto *painel = new QWidget(pai);
    painel->setObjectName(QLatin1String(nome));
    // A plain child widget lets its parent's background show through; without this the Window
    // colour set below would not be painted.
    painel->setAutoFillBackground(true);
    QPalette p = painel->palette();
    p.setColor(QPalette::Window, cor);
    painel->setPalette(p);
    return painel;
}

QToolButton *botaoDaBarra(QWidget *barra, QAction *acao, const char *nome)
{
    auto *botao = new QToolButton(barra);
    botao->setObjectName(QLatin1String(nome));
    botao->setDefaultAction(acao);
    botao->setToolButtonStyle(Qt::ToolButtonIconOnly);
    botao->setAutoRaise(true);
    botao->setIconSize(QSize(24, 24));
    return botao;
}

} // namespace

TfrmModDialogo::TfrmModDialogo(QWidget *parent) : TfrmModBase(parent)
{
    actConfirmar = new QAction(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Confirmar"), this);
    actConfirmar->setObjectName(QStringLiteral("actConfirmar"));
    actConfirmar->setToolTip(QStringLiteral("Confirmar"));
    actCancelar = new QAction(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancelar"), this);
    actCancelar->setObjectName(QStringLiteral("actCancelar"));
    actCancelar->setToolTip(QStringLiteral("Cancelar"));
    actImprimeTela = new QAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Imprime a tela"), this);
    actImprimeTela->setObjectName(QStringLiteral("actImprimeTela"));
    actImprimeTela->setToolTip(QStringLiteral("Imprime a tela"));
    // The lambda calls Confirmar when the action fires, not now, so a derived dialog's override is
    // reached even though the connection is made in the base constructor.
    connect(actConfirmar, &QAction::triggered, this, [this] { ExecutarAcao([this] { Confirmar(); }); });
    connect(actCancelar, &QAction::triggered, this, &QDialog::reject);
    connect(actImprimeTela, &QAction::triggered, this, &TfrmModBase::ImprimirJanela);

    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    auto *centro = new QHBoxLayout;
    centro->setSpacing(0);
    pnlEsquerdo = painelColorido(this, "pnlEsquerdo", QColor(200, 220, 245));
    pnlEsquerdo->setFixedWidth(72);
    imgDialogo = new QLabel(pnlEsquerdo);
    imgDialogo->setObjectName(QStringLiteral("imgDialogo"));
    imgDialogo->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));
    // Centred across the strip: 12 + 48 + 12 gives the fixed width of 72.
    imgDialogo->setGeometry(12, 12, 48, 48);
    pnlFundo = painelColorido(this, "pnlFundo", Qt::white);
    centro->addWidget(pnlEsquerdo);
    centro->addWidget(pnlFundo, 1);
    raiz->addLayout(centro, 1);

    pnlBottom = painelColorido(this, "pnlBottom", QColor(0, 32, 96));
    pnlBottom->setFixedHeight(40);
    auto *barra = new QHBoxLayout(pnlBottom);
    barra->setContentsMargins(6, 2, 6, 2);
    spbImprimeTela = botaoDaBarra(pnlBottom, actImprimeTela, "spbImprimeTela");
    spbConfirmar = botaoDaBarra(pnlBottom, actConfirmar, "spbConfirmar");
    spbCancelar = botaoDaBarra(pnlBottom, actCancelar, "spbCancelar");
    barra->addWidget(spbImprimeTela);
    barra->addStretch(1);
    barra->addWidget(spbConfirmar);
    barra->addWidget(spbCancelar);
    raiz->addWidget(pnlBottom);
}

void TfrmModDialogo::Confirmar()
{
    accept();
}

void TfrmModDialogo::keyPressEvent(QKeyEvent *event)
{
    // The Enter key of the numeric pad carries KeypadModifier, so that bit is masked out before
    // the test; Ctrl+Enter or Shift+Enter do not confirm.
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
                       && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    QWidget *foco = focusWidget();
    // With no focused widget both casts give null, so Enter still confirms.
    const bool variasLinhas = qobject_cast<QPlainTextEdit *>(foco) || qobject_cast<QTextEdit *>(foco);
    if (enter && !variasLinhas && actConfirmar->isEnabled() && actConfirmar->isVisible()) {
        actConfirmar->trigger();
        return;
    }
    TfrmModBase::keyPressEvent(event);
}

void TfrmModDialogo::showEvent(QShowEvent *event)
{
    TfrmModBase::showEvent(event);
    QWidget *foco = focusWidget();
    if (foco && pnlFundo->isAncestorOf(foco))
        return;
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // pnlFundo, and widgets outside the panel, such as the bar's buttons, are skipped. The first
    // match in tab order wins; if no field can take the focus, it stays where it was.
    for (QWidget *w = pnlFundo->nextInFocusChain(); w && w != pnlFundo; w = w->nextInFocusChain()) {
        if (pnlFundo->isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}
