/*
 * Builds the main window's frame and manages the child windows inside its MDI area.
 * MostrarJanela() wraps a widget in a subwindow frame, and the arrangement, listing, search and
 * closing code all work from the area's current list of frames rather than a list of their own.
 * Opening, activating or destroying a frame leads to AtualizarAcoes(), which keeps the arrangement
 * actions in step. Closing the window passes through closeEvent(), which asks first and then
 * closes the children.
 */
#include "ModMenuPrincipal.h"

#include "AreaJanelas.h"
#include "Icones.h"
#include "interaction/MyMessageDlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

TfrmModMenuPrincipal::TfrmModMenuPrincipal(QWidget *parent) : TfrmModBase(parent)
{
    setObjectName(QStringLiteral("frmMenuPrincipal"));
    setWindowTitle(QStringLiteral("DUNO"));
    setWindowFlags(Qt::Window);
    resize(1024, 700);

    layoutPrincipal = new QVBoxLayout(this);
    layoutPrincipal->setContentsMargins(0, 0, 0, 0);
    layoutPrincipal->setSpacing(0);

    pnlToolBar = new QToolBar(this);
    pnlToolBar->setObjectName(QStringLiteral("pnlToolBar"));
    pnlToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    pnlToolBar->setIconSize(QSize(32, 32));
    pnlToolBar->setVisible(false);
    layoutPrincipal->addWidget(pnlToolBar);

    auto *centro = new QHBoxLayout;
    centro->setSpacing(0);
    ToolBarDUNO = new QToolBar(this);
    ToolBarDUNO->setObjectName(QStringLiteral("ToolBarDUNO"));
    ToolBarDUNO->setOrientation(Qt::Vertical);
    ToolBarDUNO->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBarDUNO->setIconSize(QSize(24, 24));
    centro->addWidget(ToolBarDUNO);
    mdiArea = new AreaJanelas(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    centro->addWidget(mdiArea, 1);
    layoutPrincipal->addLayout(centro, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layoutPrincipal->addWidget(StatusBar1);

    actSair = CriarAcao("actSair", QStringLiteral("Sair"), QStringLiteral("sair do sistema e retornar ao Windows"));
    actSair->setIcon(Icones::icone(QStringLiteral("sair")));
    // Goes through close(), so leaving by this action asks the same confirmation as the window's
    // own close button.
    connect(actSair, &QAction::triggered, this, &QWidget::close);

    actExibeToolBar = CriarAcao("actExibeToolBar", QStringLiteral("Exibe barra de atalhos"), QString());
    actExibeToolBar->setCheckable(true);
    actExibeToolBar->setChecked(true);
    // isVisibleTo() tells whether the bar would show along with the window, so the answer holds
    // even while the window itself is hidden. The click has already flipped the check mark;
    // setting it again ties it to the bar's real state, and does not emit triggered a second time.
    connect(actExibeToolBar, &QAction::triggered, this, [this] {
        ToolBarDUNO->setVisible(!ToolBarDUNO->isVisibleTo(this));
        actExibeToolBar->setChecked(ToolBarDUNO->isVisibleTo(this));
    });

    WindowCascade1 = CriarAcao("WindowCascade1", QStringLiteral("Em cascata"),
                               QStringLiteral("organiza todas as janelas em cascata"));
    connect(WindowCascade1, &QAction::triggered, mdiArea, &QMdiArea::cascadeSubWindows);
    WindowTileHorizontal1 = CriarAcao("WindowTileHorizontal1", QStringLiteral("Na horizontal"),
                                      QStringLiteral("organiza todas as janelas na horizontal"));
    connect(WindowTileHorizontal1, &QAction::triggered, this, [this] { LadoALado(Qt::Horizontal); });
    WindowTileVertical1 = CriarAcao("WindowTileVertical1", QStringLiteral("Na vertical"),
                                    QStringLiteral("organiza todas as janelas na vertical"));
    connect(WindowTileVertical1, &QAction::triggered, this, [this] { LadoALado(Qt::Vertical); });
    WindowMinimizeAll1 = CriarAcao("WindowMinimizeAll1", QStringLiteral("&Minimiza todas"),
                                   QStringLiteral("minimiza todas as janelas"));
    connect(WindowMinimizeAll1, &QAction::triggered, this, &TfrmModMenuPrincipal::MinimizarTodas);

    connect(mdiArea, &QMdiArea::subWindowActivated, this, &TfrmModMenuPrincipal::AtualizarAcoes);
    // No child window exists yet, so this first call disables the arrangement actions.
    AtualizarAcoes();
}

// The action belongs to this window and is deleted with it. With an empty hint the tooltip is not
// set, and Qt falls back to the caption.
QAction *TfrmModMenuPrincipal::CriarAcao(const char *nome, const QString &legenda, const QString &dica)
{
    auto *acao = new QAction(legenda, this);
    acao->setObjectName(QLatin1String(nome));
    if (!dica.isEmpty())
        acao->setToolTip(dica);
    return acao;
}

void TfrmModMenuPrincipal::MontarMenuJanelas(QMenu *menu)
{
    menu->addAction(WindowCascade1);
    menu->addAction(WindowTileHorizontal1);
    menu->addAction(WindowTileVertical1);
    menu->addAction(WindowMinimizeAll1);
    // The window list is rebuilt just before the menu appears, so titles and the check mark are
    // current without tracking changes in between.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { ListarJanelas(menu); });
}

void TfrmModMenuPrincipal::ListarJanelas(QMenu *menu)
{
    // Deleting an action also takes it out of the menu. The separator is in this list too, so none
    // is left behind when no window is open.
    qDeleteAll(m_itensJanelas);
    m_itensJanelas.clear();
    const QList<QMdiSubWindow *> janelas = mdiArea->subWindowList();
    if (janelas.isEmpty())
        return;
    m_itensJanelas << menu->addSeparator();
    int numero = 0;
    for (QMdiSubWindow *janela : janelas) {
        QString titulo = janela->windowTitle();
        // A single ampersand marks a shortcut letter in a menu, so those in the title are doubled.
        // A third window titled "A&B" gives "&3 A&&B", which reads "3 A&B" with 3 as its key.
        QAction *item = menu->addAction(
            QStringLiteral("&%1 %2").arg(++numero).arg(titulo.replace(QLatin1Char('&'), QStringLiteral("&&"))));
        item->setCheckable(true);
        item->setChecked(janela == mdiArea->activeSubWindow());
        // The frame is the connection's context object, so the connection ends with it and the
        // lambda cannot run on a deleted frame. A minimised window is restored before it is
        // activated.
        connect(item, &QAction::triggered, janela, [this, janela] {
            if (janela->isMinimized())
                janela->showNormal();
            mdiArea->setActiveSubWindow(janela);
        });
        m_itensJanelas << item;
    }
}

void TfrmModMenuPrincipal::AtualizarAcoes()
{
    const bool haJanelas = !mdiArea->subWindowList().isEmpty();
    for (QAction *acao : {WindowCascade1, WindowTileHorizontal1, WindowTileVertical1, WindowMinimizeAll1})
        acao->setEnabled(haJanelas);
}

void TfrmModMenuPrincipal::LadoALado(Qt::Orientation orientacao)
{
    // Hidden and minimised windows take no share of the area and stay as they are.
    QList<QMdiSubWindow *> janelas;
    for (QMdiSubWindow *janela : mdiArea->subWindowList())
        if (janela->isVisible() && !janela->isMinimized())
            janelas << janela;
    if (janelas.isEmpty())
        return;
    const QRect area = mdiArea->viewport()->rect();
    // Qt::Vertical means vertical dividing lines: the width is shared out and each window gets the
    // full height. Qt::Horizontal shares out the height.
    const bool lado = orientacao == Qt::Vertical;
    const int total = lado ? area.width() : area.height();
    const int n = int(janelas.size());
    for (int i = 0; i < n; ++i) {
        janelas[i]->showNormal();
        // A window never gets less than it needs to show all of itself: when
        // its share is too small it grows and slides back inside the area,
        // overlapping its neighbour instead of cutting off its own buttons.
        const QSize minimo = janelas[i]->minimumSizeHint();
        // Both edges come from the same formula, so rounding leaves no gaps: 1000 for three
        // windows gives starts 0, 333 and 666 and sizes 333, 333 and 334. If each needs at least
        // 400, the starts become 0, 333 and 600, and the last still ends at 1000. A minimum larger
        // than the whole area starts at 0 and runs past the far edge.
        int inicio = total * i / n;
        int tamanho = total * (i + 1) / n - inicio;
        tamanho = std::max(tamanho, lado ? minimo.width() : minimo.height());
        inicio = std::max(0, std::min(inicio, total - tamanho));
        if (lado)
            janelas[i]->setGeometry(inicio, 0, tamanho, area.height());
        else
            janelas[i]->setGeometry(0, inicio, area.width(), tamanho);
    }
}

void TfrmModMenuPrincipal::MinimizarTodas()
{
    const QList<QMdiSubWindow *> janelas = mdiArea->subWindowList();
    for (auto janela = janelas.crbegin(); janela != janelas.crend(); ++janela)
        (*janela)->showMinimized();
}

void TfrmModMenuPrincipal::FecharJanelasFilhas()
{
    // Works on a copy of the list, because closing a window can remove its frame from the area
    // during the loop.
    const QList<QMdiSubWindow *> janelas = mdiArea->subWindowList();
    for (auto janela = janelas.crbegin(); janela != janelas.crend(); ++janela)
        (*janela)->close();
}

void TfrmModMenuPrincipal::closeEvent(QCloseEvent *event)
{
    // An answer other than Yes keeps the program open. The children are closed only after the
    // confirmation, so a refusal leaves them untouched.
    if (MyMessageDlg(QStringLiteral("Você realmente quer encerrar o sistema?"), MsgDlgType::Confirmation,
                     MsgDlgBtn::Yes | MsgDlgBtn::No)
        != ModalResult::Yes) {
        event->ignore();
        return;
    }
    FecharJanelasFilhas();
    event->accept();
}

bool TfrmModMenuPrincipal::ProcurarJanela(const QString &nome) const
{
    const QList<QMdiSubWindow *> janelas = mdiArea->subWindowList();
    // A frame may hold no widget, so that is checked before its name is read. The comparison is
    // case-sensitive, and it looks at the inner widget's object name, not the frame's or the
    // title.
    for (auto janela = janelas.crbegin(); janela != janelas.crend(); ++janela)
        if ((*janela)->widget() && (*janela)->widget()->objectName() == nome)
            return true;
    return false;
}

TfrmModMenuPrincipal::~TfrmModMenuPrincipal()
{
    // The child windows' area and frames go with the base class, and tell of
    // it: this part of the window must not hear it any more.
    mdiArea->disconnect(this);
    for (QMdiSubWindow *moldura : mdiArea->subWindowList())
        moldura->disconnect(this);
}

// A widget that already has a frame gets that one back, so calling this again for an open window
// restores it instead of framing it twice. The connections and the shortcut change are made only
// the first time.
void TfrmModMenuPrincipal::MostrarJanela(QWidget *janela, const QIcon &icone)
{
    QMdiSubWindow *moldura = nullptr;
    for (QMdiSubWindow *aberta : mdiArea->subWindowList())
        if (aberta->widget() == janela)
            moldura = aberta;
    if (!moldura) {
        moldura = mdiArea->addSubWindow(janela);
        // A window that closes itself takes its frame with it.
        connect(janela, &QObject::destroyed, moldura, &QObject::deleteLater);
        // Queued, so the update runs from the event loop after the frame's destruction is over and
        // counts the windows that remain.
        connect(moldura, &QObject::destroyed, this, &TfrmModMenuPrincipal::AtualizarAcoes, Qt::QueuedConnection);
        // Inside the main window the child's F5 would clash with the main
        // window's own, and neither would start the calculator.
        if (auto *base = qobject_cast<TfrmModBase *>(janela))
            base->actCalculadora->setShortcut(QKeySequence());
    }
    moldura->setWindowIcon(icone.isNull() ? QApplication::windowIcon() : icone);
    janela->show();
    // Restores a frame that was minimised, since showing the inner widget alone would not.
    // Cascading comes after activation and repositions the other child windows as well.
    moldura->showNormal();
    mdiArea->setActiveSubWindow(moldura);
    moldura->raise();
    mdiArea->cascadeSubWindows();
    AtualizarAcoes();
}
