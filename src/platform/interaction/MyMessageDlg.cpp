#include "MyMessageDlg.h"

ModalResult MyMessageDlg(const QString &message, MsgDlgType type, MsgDlgButtons buttons,
                         const QString &title, const QImage &picture)
{
    return presenter().messageDlg(message, type, buttons, title, picture);
}
