#pragma once

#include "FrmApresentacao.h"
#include "interaction/Presenter.h"

#include <QPointer>
#include <memory>

// Hides the splash, which stays on top of every window, for as long as it
// lives; shows it again in front afterwards.
class AfastarApresentacao
{
public:
    explicit AfastarApresentacao(TFrmSplach *splash);
    ~AfastarApresentacao();
    AfastarApresentacao(const AfastarApresentacao &) = delete;
    AfastarApresentacao &operator=(const AfastarApresentacao &) = delete;

private:
    QPointer<TFrmSplach> m_splash;
    bool m_estavaVisivel = false;
};

// Steps the splash aside whenever a modal window of its own shows (the
// version check's notice, say) for as long as it lives, so that no such
// window hides under it; the splash comes back when the window goes.
class AfastarApresentacaoDosDialogos : public QObject
{
public:
    explicit AfastarApresentacaoDosDialogos(TFrmSplach *splash);
    ~AfastarApresentacaoDosDialogos() override;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QPointer<TFrmSplach> m_splash;
    QPointer<QWidget> m_dialogo;
    std::unique_ptr<AfastarApresentacao> m_afastada;
};

// The presenter in force while the program starts: passes every call on to
// the program's presenter, with the splash stepped aside while a dialog is
// up, so that no message hides under it. Installs itself for as long as it
// lives and puts the previous presenter back afterwards.
class StartupPresenter : public Presenter
{
public:
    explicit StartupPresenter(TFrmSplach *splash);
    ~StartupPresenter() override;
    StartupPresenter(const StartupPresenter &) = delete;
    StartupPresenter &operator=(const StartupPresenter &) = delete;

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
    Presenter &m_programa;
    QPointer<TFrmSplach> m_splash;
};
