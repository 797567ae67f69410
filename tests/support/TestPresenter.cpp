/*
 * Plays the user for the code under test: each request is recorded first, then answered from a
 * queue the test filled, or by a default when the queue is empty. Tests and program share one
 * instance, registered at start-up, so records and scripts outlive a test until reset() is called.
 */
#include "TestPresenter.h"

#include "db/Connection.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// Not owned; setGlobal must run before global(), which dereferences it unchecked.
TestPresenter *g_presenter = nullptr;

// The table's order decides, not the order in which the caller combined the flags: No with Cancel
// gives No. YesToAll answers All and NoToAll plain No; an empty set gives None.
ModalResult firstButtonResult(MsgDlgButtons buttons)
{
    const std::pair<MsgDlgBtn, ModalResult> order[] = {
        {MsgDlgBtn::Yes, ModalResult::Yes},       {MsgDlgBtn::No, ModalResult::No},
        {MsgDlgBtn::Ok, ModalResult::Ok},         {MsgDlgBtn::Cancel, ModalResult::Cancel},
        {MsgDlgBtn::Abort, ModalResult::Abort},   {MsgDlgBtn::Retry, ModalResult::Retry},
        {MsgDlgBtn::Ignore, ModalResult::Ignore}, {MsgDlgBtn::All, ModalResult::All},
        {MsgDlgBtn::NoToAll, ModalResult::No},    {MsgDlgBtn::YesToAll, ModalResult::All},
    };
    for (const auto &[button, result] : order)
        if (buttons.testFlag(button))
            return result;
    return ModalResult::None;
}
} // namespace

TestPresenter &TestPresenter::global()
{
    return *g_presenter;
}

void TestPresenter::setGlobal(TestPresenter *presenter)
{
    g_presenter = presenter;
}

void TestPresenter::reset()
{
    m_messages.clear();
    m_onProcessEvents = nullptr;
    m_errorBoxes.clear();
    m_warningBoxes.clear();
    m_inputRequests.clear();
    m_fileRequests.clear();
    m_focused.clear();
    m_opened.clear();
    m_answers.clear();
    m_inputs.clear();
    m_files.clear();
    m_handler = nullptr;
    m_busy = 0;
}

QStringList TestPresenter::messageTexts() const
{
    QStringList texts;
    for (const Message &m : m_messages)
        texts << m.text;
    return texts;
}

// The message is recorded before the handler runs, so a handler can already find it in messages().
// While a handler is set, the scripted answers stay in their queue.
ModalResult TestPresenter::messageDlg(const QString &message, MsgDlgType type, MsgDlgButtons buttons,
                                      const QString &title, const QImage &)
{
    const Message m{message, type, buttons, title};
    m_messages << m;
    m_busy = 0; // the pointer is the normal arrow after every message
    if (m_handler)
        return m_handler(m);
    if (!m_answers.empty()) {
        const ModalResult r = m_answers.front();
        m_answers.pop_front();
        return r;
    }
    return firstButtonResult(buttons);
}

void TestPresenter::errorBox(const QString &message)
{
    m_errorBoxes << message;
}

void TestPresenter::warningBox(const QString &message)
{
    m_warningBoxes << message;
}

std::optional<QString> TestPresenter::inputBox(const QString &caption, const QString &prompt,
                                               const QString &defaultValue)
{
    m_inputRequests << Input{caption, prompt, defaultValue};
    if (m_inputs.empty())
        return defaultValue;
    // Null means cancelled, while an empty but non-null text is passed on as typed input.
    const QString v = m_inputs.front();
    m_inputs.pop_front();
    return v.isNull() ? std::nullopt : std::optional<QString>(v);
}

std::optional<QString> TestPresenter::openFileName(const FileDialogRequest &request)
{
    m_fileRequests << request;
    // Without a script a file dialog is cancelled, unlike inputBox, which accepts its default.
    if (m_files.empty())
        return std::nullopt;
    const QString v = m_files.front();
    m_files.pop_front();
    return v.isNull() ? std::nullopt : std::optional<QString>(v);
}

std::optional<QString> TestPresenter::saveFileName(const FileDialogRequest &request)
{
    // Save dialogs draw on the same queue and record as open dialogs, so script both in the order
    // they will appear.
    return openFileName(request);
}

void TestPresenter::processEvents()
{
    QCoreApplication::processEvents();
    if (m_onProcessEvents)
        m_onProcessEvents();
}

void TestPresenter::setBusy(bool busy)
{
    // Stops at zero because a message clears the depth: busy gives 1, a message 0, and the
    // caller's later setBusy(false) must not reach -1.
    m_busy = busy ? m_busy + 1 : std::max(0, m_busy - 1);
}

void TestPresenter::focusField(const ClientDataSet &, const QString &fieldName)
{
    m_focused << fieldName;
}

void TestPresenter::openDocument(const QString &path)
{
    m_opened << path;
}

void TestPresenter::actionEnded()
{
    for (const QString &name : QSqlDatabase::connectionNames()) {
        // The false keeps Qt from opening a closed connection merely to inspect it.
        const QStringList activity = databaseActivity(QSqlDatabase::database(name, false));
        if (!activity.isEmpty())
            ADD_FAILURE() << "after an action, connection '" << name.toStdString()
                          << "' still holds the database: " << activity.join(QStringLiteral("; ")).toStdString();
    }
}
