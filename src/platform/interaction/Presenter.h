#pragma once

#include <QFlags>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

class ClientDataSet;

// The one door through which code without widgets talks to the user.
// The program installs a presenter that shows real dialogs, the tests one
// that records every call and answers from a script, the command line one
// that prints to standard error.

enum class MsgDlgType { Warning, Error, Information, Confirmation, Custom };

// In the order the buttons are laid out, left to right.
enum class MsgDlgBtn : unsigned {
    Yes = 1u << 0,
    No = 1u << 1,
    Ok = 1u << 2,
    Cancel = 1u << 3,
    Abort = 1u << 4,
    Retry = 1u << 5,
    Ignore = 1u << 6,
    All = 1u << 7,
    NoToAll = 1u << 8,
    YesToAll = 1u << 9,
    Help = 1u << 10,
};
Q_DECLARE_FLAGS(MsgDlgButtons, MsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgDlgButtons)

enum class ModalResult { None, Ok, Cancel, Abort, Retry, Ignore, Yes, No, All };

struct FileDialogRequest
{
    QString caption;
    QString directory;
    QString filter;        // Qt filter text, e.g. "Arquivos DUX (*.dux)"; empty for all files
    QString defaultSuffix;
    // A save dialog asks before an existing file is chosen, unless the
    // program asks that itself when it writes.
    bool confirmOverwrite = true;
};

class Presenter
{
public:
    virtual ~Presenter() = default;

    virtual ModalResult messageDlg(const QString &message, MsgDlgType type, MsgDlgButtons buttons,
                                   const QString &title, const QImage &picture) = 0;
    // The platform's standard error box, with an OK button.
    virtual void errorBox(const QString &message) = 0;
    // The platform's standard warning box, with an OK button.
    virtual void warningBox(const QString &message) = 0;
    virtual std::optional<QString> inputBox(const QString &caption, const QString &prompt,
                                            const QString &defaultValue) = 0;
    virtual std::optional<QString> openFileName(const FileDialogRequest &request) = 0;
    virtual std::optional<QString> saveFileName(const FileDialogRequest &request) = 0;
    virtual void processEvents() = 0;
    virtual void setBusy(bool busy) = 0;
    // Puts the cursor on the control registered for the field, when there is one.
    virtual void focusField(const ClientDataSet &dataSet, const QString &fieldName) = 0;
    // Opens a file the program wrote (a spreadsheet, say), or a web address
    // ("http://", "https://"), with the desktop's default handler, leaving it
    // to the user.
    virtual void openDocument(const QString &path) = 0;
    // A user's action has run to its end and the program waits for the
    // next one. The test presenter checks there that nothing was left
    // holding the database file.
    virtual void actionEnded() {}
};

// Installs the presenter used from now on; the caller keeps ownership.
void setPresenter(Presenter *presenter);
Presenter &presenter();

// Shows the hourglass pointer for as long as it lives, also when the work fails.
class BusyCursor
{
public:
    BusyCursor() { presenter().setBusy(true); }
    ~BusyCursor() { presenter().setBusy(false); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};
