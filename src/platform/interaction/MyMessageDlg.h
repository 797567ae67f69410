#pragma once

#include "Presenter.h"

// The program's message dialog: every message to the user goes through it.
ModalResult MyMessageDlg(const QString &message, MsgDlgType type, MsgDlgButtons buttons,
                         const QString &title = QString(), const QImage &picture = QImage());

// The window title of each kind of message: "CUIDADO", "E R R O",
// "Informação", "Confirme"; none for the custom kind.
QString TituloDoTipo(MsgDlgType type);
