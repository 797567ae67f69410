/*
 * Lets code that expects dialogs run on a command line without waiting for anyone. Messages go to
 * standard error through escrever. Yes-or-no questions take the reply given at construction, and
 * requests for text or a file name come back empty. Document paths are the one thing written to
 * standard output.
 */
#include "ConsolePresenter.h"

#include "interaction/MyMessageDlg.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

void escrever(const QString &titulo, QString texto)
{
    // The pair is replaced before the lone carriage return; in the other order each "\r\n" would
    // turn into two line feeds.
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(titulo), qUtf8Printable(texto));
    std::fflush(stderr);
}

} // namespace

ModalResult ConsolePresenter::messageDlg(const QString &message, MsgDlgType type, MsgDlgButtons buttons,
                                         const QString &title, const QImage &)
{
    const QString titulo = title.isEmpty() ? TituloDoTipo(type) : title;
    escrever(titulo.isEmpty() ? QStringLiteral("DUNO") : titulo, message);
    // Tested first, so a question offering Yes, No and Cancel is also answered from the option and
    // does not fall through to Cancel.
    if (buttons.testFlag(MsgDlgBtn::Yes) && buttons.testFlag(MsgDlgBtn::No))
        return m_respostaSim ? ModalResult::Yes : ModalResult::No;
    if (buttons.testFlag(MsgDlgBtn::Ok))
        return ModalResult::Ok;
    if (buttons.testFlag(MsgDlgBtn::Abort))
        return ModalResult::Abort;
    return ModalResult::Cancel;
}

void ConsolePresenter::errorBox(const QString &message)
{
    escrever(QStringLiteral("Erro"), message);
}

void ConsolePresenter::warningBox(const QString &message)
{
    escrever(TituloDoTipo(MsgDlgType::Warning), message);
}

std::optional<QString> ConsolePresenter::inputBox(const QString &, const QString &, const QString &)
{
    return std::nullopt;
}

std::optional<QString> ConsolePresenter::openFileName(const FileDialogRequest &)
{
    return std::nullopt;
}

std::optional<QString> ConsolePresenter::saveFileName(const FileDialogRequest &)
{
    return std::nullopt;
}

void ConsolePresenter::processEvents()
{
    QCoreApplication::processEvents();
}

void ConsolePresenter::setBusy(bool) {}

void ConsolePresenter::focusField(const ClientDataSet &, const QString &) {}

void ConsolePresenter::openDocument(const QString &path)
{
    // The path stands alone on its line, so a script can capture it apart from the messages.
    std::fprintf(stdout, "%s\n", qUtf8Printable(path));
    std::fflush(stdout);
}
