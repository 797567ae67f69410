/*
 * Keeps the splash from covering dialogs during startup, by two routes that share one
 * hide-and-show guard. StartupPresenter puts itself in the presenter's place and holds the guard
 * on the stack around each call that asks or tells the user something.
 * AfastarApresentacaoDosDialogos watches the application's events instead and holds the guard from
 * a modal window's Show to its Hide. The guards can nest: an inner one finds the splash already
 * hidden and leaves it to the outer one to bring it back.
 */
#include "StartupPresenter.h"

#include <QApplication>
#include <QEvent>

AfastarApresentacao::AfastarApresentacao(TFrmSplach *splash) : m_splash(splash)
{
    m_estavaVisivel = m_splash && m_splash->isVisible();
    if (m_estavaVisivel)
        m_splash->hide();
}

AfastarApresentacao::~AfastarApresentacao()
{
    // The QPointer turns null if the splash was destroyed while the dialog was up; a splash that
    // was hidden from the start stays hidden.
    if (m_estavaVisivel && m_splash) {
        m_splash->show();
        m_splash->raise();
    }
}

AfastarApresentacaoDosDialogos::AfastarApresentacaoDosDialogos(TFrmSplach *splash) : m_splash(splash)
{
    QApplication::instance()->installEventFilter(this);
}

AfastarApresentacaoDosDialogos::~AfastarApresentacaoDosDialogos()
{
    QApplication::instance()->removeEventFilter(this);
}

bool AfastarApresentacaoDosDialogos::eventFilter(QObject *objeto, QEvent *evento)
{
    auto *janela = qobject_cast<QWidget *>(objeto);
    if (!janela || !janela->isWindow() || janela == m_splash)
        return false;
    // Only the first modal window is tracked, so a second one opened over it neither replaces it
    // nor brings the splash back when it closes.
    if (evento->type() == QEvent::Show && janela->isModal() && !m_dialogo) {
        m_dialogo = janela;
        m_afastada = std::make_unique<AfastarApresentacao>(m_splash);
    } else if (evento->type() == QEvent::Hide && janela == m_dialogo) {
        m_dialogo = nullptr;
        m_afastada.reset();
    }
    // False lets the event go on to its window; this filter only watches.
    return false;
}

// The initializer reads presenter() before the body installs this object; the other way round,
// m_programa would refer to this object and each call would recurse.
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
