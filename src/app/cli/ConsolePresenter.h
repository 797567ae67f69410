#pragma once

#include "interaction/Presenter.h"

// Talks to the user of the command line: messages go to standard error,
// questions are answered from the command line's options, nothing is chosen
// in a dialog.
class ConsolePresenter : public Presenter
{
public:
    // respostaSim: the answer to every yes-or-no question.
    explicit ConsolePresenter(bool respostaSim = false) : m_respostaSim(respostaSim) {}

    ModalResult messageDlg(const QString &message, MsgDlgType type, MsgDlgButtons buttons,
                           const QString &title, const QImage &picture) override;
    void errorBox(const QString &message) override;
    void warningBox(const QString &message) override;
    std::optional<QString> inputBox(const QString &caption, const QString &prompt,
                                    const QString &defaultValue) override;
    std::optional<QString> openFileName(const FileDialogRequest &request) override;
    std::optional<QString> saveFileName(const FileDialogRequest &request) override;
    void processEvents() override;
    void setBusy(bool busy) override;
    void focusField(const ClientDataSet &dataSet, const QString &fieldName) override;
    void openDocument(const QString &path) override;

private:
    bool m_respostaSim;
};
