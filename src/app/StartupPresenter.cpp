#include "StartupPresenter.h"

AfastarApresentacao::AfastarApresentacao(TFrmSplach *splash) : m_splash(splash)
{
    m_estavaVisivel = m_splash && m_splash->isVisible();
    if (m_estavaVisivel)
        m_splash->hide();
}

AfastarApresentacao::~AfastarApresentacao()
{
    if (m_estavaVisivel && m_splash) {
        m_splash->show();
        m_splash->raise();
    }
}

StartupPresenter::StartupPresenter(TFrmSplach *splash) : m_programa(presenter()), m_splash(splash)
{
    setPresenter(this);
}

StartupPresenter::~StartupPresenter()
{
    setPresenter(&m_programa);
}

ModalResult StartupPresenter::messageDlg(const QString &message, MsgDlgType type, MsgDlgButtons buttons,
                                         const QString &title, const QImage &picture)
{
    AfastarApresentacao afastada(m_splash);
    return m_programa.messageDlg(message, type, buttons, title, picture);
}

void StartupPresenter::errorBox(const QString &message)
{
    AfastarApresentacao afastada(m_splash);
    m_programa.errorBox(message);
}

void StartupPresenter::warningBox(const QString &message)
{
    AfastarApresentacao afastada(m_splash);
    m_programa.warningBox(message);
}

std::optional<QString> StartupPresenter::inputBox(const QString &caption, const QString &prompt,
                                                  const QString &defaultValue)
{
    AfastarApresentacao afastada(m_splash);
    return m_programa.inputBox(caption, prompt, defaultValue);
}

std::optional<QString> StartupPresenter::openFileName(const FileDialogRequest &request)
{
    AfastarApresentacao afastada(m_splash);
    return m_programa.openFileName(request);
}

std::optional<QString> StartupPresenter::saveFileName(const FileDialogRequest &request)
{
    AfastarApresentacao afastada(m_splash);
    return m_programa.saveFileName(request);
}

void StartupPresenter::processEvents()
{
    m_programa.processEvents();
}

void StartupPresenter::setBusy(bool busy)
{
    m_programa.setBusy(busy);
}

void StartupPresenter::focusField(const ClientDataSet &dataSet, const QString &fieldName)
{
    m_programa.focusField(dataSet, fieldName);
}

void StartupPresenter::openDocument(const QString &path)
{
    m_programa.openDocument(path);
}
