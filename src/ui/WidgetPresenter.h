/*
 * Declares the on-screen form of the Presenter interface, through which callers ask for dialogs,
 * file choices and the busy pointer without dealing with widgets themselves.
 */
#pragma once

#include "interaction/Presenter.h"

// Shows the real dialogs: the program's message dialog, Qt's standard boxes
// and file choosers, the hourglass pointer.
class WidgetPresenter : public Presenter
{
public:
    ModalResult messageDlg(const QString &message, MsgDlgType type, MsgDlgButtons buttons,
                           const QString &title, const QImage &picture) override;
    void errorBox(const QString &message) override;
    void warningBox(const QString &message) override;
    // Empty when the user cancels; an accepted empty text is still a value.
    std::optional<QString> inputBox(const QString &caption, const QString &prompt,
                                    const QString &defaultValue) override;
    std::optional<QString> openFileName(const FileDialogRequest &request) override;
    std::optional<QString> saveFileName(const FileDialogRequest &request) override;
    void processEvents() override;
    // Calls with true stack up and each false removes one level.
    void setBusy(bool busy) override;
    void focusField(const ClientDataSet &dataSet, const QString &fieldName) override;
    void openDocument(const QString &path) override;
};
