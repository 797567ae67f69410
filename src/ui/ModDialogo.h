#pragma once

#include "ModBase.h"

class QAction;
class QKeyEvent;
class QLabel;
class QShowEvent;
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

    // Enter confirms (Esc cancels, as in every dialog), except in a box
    // that takes several lines.
    void keyPressEvent(QKeyEvent *event) override;
    // The cursor starts in the first field of the dialog's area, not on the
    // bar's buttons, unless the dialog has put it somewhere there itself.
    void showEvent(QShowEvent *event) override;
};
