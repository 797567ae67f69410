/*
 * Hands message requests to the installed presenter, and separately maps message kinds to titles;
 * an empty title is passed on unchanged, not filled in from the type.
 */
#include "MyMessageDlg.h"

ModalResult MyMessageDlg(const QString &message, MsgDlgType type, MsgDlgButtons buttons,
                         const QString &title, const QImage &picture)
{
    return presenter().messageDlg(message, type, buttons, title, picture);
}

QString TituloDoTipo(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::Warning:
        return QStringLiteral("CUIDADO");
    case MsgDlgType::Error:
        return QStringLiteral("E R R O");
    case MsgDlgType::Information:
        return QStringLiteral("Informação");
    case MsgDlgType::Confirmation:
        return QStringLiteral("Confirme");
    // Leaves the switch for the empty string below.
    case MsgDlgType::Custom:
        break;
    }
    return {};
}
