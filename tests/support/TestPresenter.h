#pragma once

#include "interaction/Presenter.h"

#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <optional>

// Records every call the program makes to talk to the user and answers from
// a script. A message dialog without a scripted answer gets the result of
// its first button, as if the user pressed Enter.
class TestPresenter : public Presenter
{
public:
    struct Message
    {
        QString text;
        MsgDlgType type;
        MsgDlgButtons buttons;
        QString title;
    };
    struct Input
    {
        QString caption;
        QString prompt;
        QString defaultValue;
    };

    static TestPresenter &global();
    static void setGlobal(TestPresenter *presenter);

    // Clears the record and the script (call from each test's set-up).
    void reset();

    void answer(ModalResult result) { m_answers.push_back(result); }
    // A null QString stands for the user cancelling.
    void answerInput(const QString &value) { m_inputs.push_back(value); }
    void answerFile(const QString &path) { m_files.push_back(path); }
    // Runs instead of a scripted answer for the next message dialogs, e.g. to
    // drive a window that is open while the message shows.
    void onMessage(std::function<ModalResult(const Message &)> handler) { m_handler = std::move(handler); }
    // Runs each time the code under test lets pending events through, e.g.
    // to act on a window in the middle of a long run.
    void onProcessEvents(std::function<void()> handler) { m_onProcessEvents = std::move(handler); }

    const QList<Message> &messages() const { return m_messages; }
    const QStringList &errorBoxes() const { return m_errorBoxes; }
    const QStringList &warningBoxes() const { return m_warningBoxes; }
    const QList<Input> &inputs() const { return m_inputRequests; }
    // Open and save dialogs, in the order they were asked for.
    const QList<FileDialogRequest> &fileDialogs() const { return m_fileRequests; }
    QStringList messageTexts() const;
    int busyDepth() const { return m_busy; }
    const QStringList &focusedFields() const { return m_focused; }
    // The files the program asked the desktop to open, in order.
    const QStringList &openedDocuments() const { return m_opened; }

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
    // Fails the running test when a database connection of the process still
    // has a statement stepping or a transaction open: between two actions a
    // copy of the program holds no lock on the database file.
    void actionEnded() override;

private:
    QList<Message> m_messages;
    QStringList m_errorBoxes;
    QStringList m_warningBoxes;
    QList<Input> m_inputRequests;
    QList<FileDialogRequest> m_fileRequests;
    QStringList m_focused;
    QStringList m_opened;
    std::deque<ModalResult> m_answers;
    std::deque<QString> m_inputs;
    std::deque<QString> m_files;
    std::function<ModalResult(const Message &)> m_handler;
    std::function<void()> m_onProcessEvents;
    int m_busy = 0;
};
