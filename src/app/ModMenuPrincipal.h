#pragma once

#include "ModBase.h"

class QIcon;
class QMdiArea;

// Base of the main window: the area for the child windows and the
// confirmation asked before the program ends.
class TfrmModMenuPrincipal : public TfrmModBase
{
    Q_OBJECT

public:
    explicit TfrmModMenuPrincipal(QWidget *parent = nullptr);

    QMdiArea *mdiArea = nullptr;

    // Whether a child window of exactly this name is open.
    bool ProcurarJanela(const QString &nome) const;
    // Shows the window as a child of the main window, in front, with the
    // icon, and cascades the child windows.
    void MostrarJanela(QWidget *janela, const QIcon &icone);

protected:
    void closeEvent(QCloseEvent *event) override;
    // Escape does not close the main window.
    void reject() override {}
};
