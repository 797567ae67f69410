/*
 * Carries out the program's requests to the user with real Qt windows, placed over whichever
 * window is active. Text and file prompts turn a cancelled dialog into an empty optional. Failures
 * to open a document are reported through the class's own messageDlg. The override cursor is
 * shared state: setBusy adds or removes one level of it, while messageDlg clears all levels once
 * its dialog closes.
 */
#include "WidgetPresenter.h"

#include "ControlRegistry.h"
#include "UMyMessageDlg.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace {
// Qt stacks override cursors, so a single restore would only uncover the one beneath; this pops
// until none is left.
void restaurarPonteiro()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

bool enderecoWeb(const QString &caminho)
{
    // Only a leading http or https counts, in any letter case; everything else is later treated as
    // a local path.
    return caminho.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || caminho.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}
}

ModalResult WidgetPresenter::messageDlg(const QString &message, MsgDlgType type, MsgDlgButtons buttons,
                                        const QString &title, const QImage &picture)
{
    TfrmMyMessageDlg dialogo(message, type, buttons, title, picture, QApplication::activeWindow());
    dialogo.exec();
    // Drops the wait cursor however many setBusy(true) calls are open. A caller that goes on
    // working has to set it again.
    restaurarPonteiro();
    return dialogo.resultado();
}

void WidgetPresenter::errorBox(const QString &message)
{
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), message);
}

void WidgetPresenter::warningBox(const QString &message)
{
    QMessageBox::warning(QApplication::activeWindow(), QApplication::applicationDisplayName(), message);
}

std::optional<QString> WidgetPresenter::inputBox(const QString &caption, const QString &prompt,
                                                 const QString &defaultValue)
{
    bool ok = false;
    const QString value = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                                                QLineEdit::Normal, defaultValue, &ok);
    // The flag, not the text, tells OK from Cancel: an empty text that was accepted is still
    // returned as a value.
    return ok ? std::optional<QString>(value) : std::nullopt;
}

std::optional<QString> WidgetPresenter::openFileName(const FileDialogRequest &request)
{
    const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), request.caption,
                                                      request.directory, request.filter);
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

std::optional<QString> WidgetPresenter::saveFileName(const FileDialogRequest &request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.caption, request.directory, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Qt's option is a negative one, hence the inversion of confirmOverwrite.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

void WidgetPresenter::processEvents()
{
    QApplication::processEvents();
}

void WidgetPresenter::setBusy(bool busy)
{
    // A messageDlg shown in between may already have emptied the cursor stack, so the matching
    // setBusy(false) first checks that something is left to restore.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void WidgetPresenter::focusField(const ClientDataSet &dataSet, const QString &fieldName)
{
    ControlRegistry::focusControl(dataSet, fieldName);
}

void WidgetPresenter::openDocument(const QString &path)
{
    if (enderecoWeb(path)) {
        if (!QDesktopServices::openUrl(QUrl(path)))
            messageDlg(QStringLiteral("Não foi possível abrir o endereço \"%1\" com o navegador do sistema.").arg(path),
                       MsgDlgType::Error, MsgDlgBtn::Ok, {}, {});
        return;
    }
    // fromLocalFile keeps characters such as '#' as part of the path, where parsing it as a URL
    // would cut it there. The message says the file was written, so callers must save it before
    // calling.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        messageDlg(QStringLiteral("Não foi possível abrir o arquivo \"%1\" com o programa padrão do sistema. "
                                  "O arquivo foi gravado e pode ser aberto por outro programa.")
                       .arg(QDir::toNativeSeparators(path)),
                   MsgDlgType::Error, MsgDlgBtn::Ok, {}, {});
}
