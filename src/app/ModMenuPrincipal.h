#pragma once

#include "ModBase.h"

class QMdiArea;

// Base of the main window: the area for the child windows and the
// confirmation asked before the program ends.
class TfrmModMenuPrincipal : public TfrmModBase
{
    Q_OBJECT

public:
    explicit TfrmModMenuPrincipal(QWidget *parent = nullptr);

    QMdiArea *mdiArea = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    // Escape does not close the main window.
    void reject() override {}
};
