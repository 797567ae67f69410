#pragma once

#include "ModBase.h"

#include <QList>

class AreaJanelas;
class QAction;
class QIcon;
class QMenu;
class QStatusBar;
class QToolBar;
class QVBoxLayout;

// Base of the main window: the area for the child windows with the exit,
// window-arrangement and shortcut-bar actions, the list of open windows and
// the confirmation asked before the program ends.
class TfrmModMenuPrincipal : public TfrmModBase
{
    Q_OBJECT

public:
    explicit TfrmModMenuPrincipal(QWidget *parent = nullptr);
    ~TfrmModMenuPrincipal() override;

    AreaJanelas *mdiArea = nullptr;
    // Shortcut bar down the left edge, icons only.
    QToolBar *ToolBarDUNO = nullptr;
    // The larger shortcut panel, captions under the icons; hidden unless a
    // main window shows it.
    QToolBar *pnlToolBar = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    QAction *actSair = nullptr;
    QAction *actExibeToolBar = nullptr;
    QAction *WindowCascade1 = nullptr;
    QAction *WindowTileHorizontal1 = nullptr;
    QAction *WindowTileVertical1 = nullptr;
    QAction *WindowMinimizeAll1 = nullptr;

    // Whether a child window of exactly this name is open.
    bool ProcurarJanela(const QString &nome) const;
    // Shows the window as a child of the main window, restored and in front,
    // with the icon (the application's when null), and cascades the child
    // windows.
    void MostrarJanela(QWidget *janela, const QIcon &icone);
    // Closes every child window, from the last opened to the first.
    void FecharJanelasFilhas();

protected:
    // Fills a "Janelas" menu: the arrangement actions, then, each time it
    // opens, one item per open child window.
    void MontarMenuJanelas(QMenu *menu);
    void closeEvent(QCloseEvent *event) override;
    // Escape does not close the main window.
    void reject() override {}

    // Band, shortcut bar with the child windows' area, status bar.
    QVBoxLayout *layoutPrincipal = nullptr;

private:
    QAction *CriarAcao(const char *nome, const QString &legenda, const QString &dica);
    void AtualizarAcoes();
    // Child windows side by side (Qt::Vertical) or one above the other (Qt::Horizontal).
    void LadoALado(Qt::Orientation orientacao);
    void MinimizarTodas();
    void ListarJanelas(QMenu *menu);

    QList<QAction *> m_itensJanelas;
};
