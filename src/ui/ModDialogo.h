#pragma once

#include "ModBase.h"

class QAction;
class QLabel;
class QToolButton;
class QWidget;

// Base of every modal dialog: a white area for the dialog's controls, a
// picture on a light-blue strip at the left, and a dark-blue bar at the
// bottom with print-window, confirm and cancel.
class TfrmModDialogo : public TfrmModBase
{
    Q_OBJECT

public:
    explicit TfrmModDialogo(QWidget *parent = nullptr);

    QWidget *pnlFundo = nullptr;
    QWidget *pnlEsquerdo = nullptr;
    QLabel *imgDialogo = nullptr;
    QWidget *pnlBottom = nullptr;
    QToolButton *spbImprimeTela = nullptr;
    QToolButton *spbConfirmar = nullptr;
    QToolButton *spbCancelar = nullptr;

    QAction *actConfirmar = nullptr;
    QAction *actCancelar = nullptr;
    QAction *actImprimeTela = nullptr;

protected:
    // Closes with OK. Dialogs that check their input first override it and
    // confirm only when the input is valid.
    virtual void Confirmar();
};
