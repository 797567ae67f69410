/*
 * Gives a dialog its calculator shortcut at construction and leaves the button cursors and the
 * centring on the screen to its first show. Printing hands the dialog itself to ImpressaoTela and
 * turns a false result into a message. AtualizarLookups keeps no state here and works only on the
 * dataset it receives.
 */
#include "ModBase.h"

#include "ImpressaoTela.h"
#include "data/ClientDataSet.h"
#include "data/Field.h"
#include "interaction/Presenter.h"
#include "settings/InstallationSettings.h"

#include <QAction>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

TfrmModBase::TfrmModBase(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("frmModBase - Formulário base para todos os outros modelos da hierarquia"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    actCalculadora = new QAction(this);
    actCalculadora->setObjectName(QStringLiteral("actCalculadora"));
    actCalculadora->setShortcut(Qt::Key_F5);
    actCalculadora->setShortcutContext(Qt::WindowShortcut);
    connect(actCalculadora, &QAction::triggered, this, &TfrmModBase::AbrirCalculadora);
    addAction(actCalculadora);
}

void TfrmModBase::showEvent(QShowEvent *event)
{
    if (!m_botoesApontados) {
        // Concrete windows build their buttons after this base: point them on first show.
        ApontarBotoes();
        m_botoesApontados = true;
        // Runs on the first show only, so a window the user has moved is not centred again when it
        // is hidden and shown. A form embedded in another widget keeps the place its parent gave
        // it.
        if (!parentWidget() || isWindow()) {
            if (QScreen *tela = QGuiApplication::primaryScreen())
                move(tela->availableGeometry().center() - rect().center());
        }
    }
    QDialog::showEvent(event);
}

void TfrmModBase::ApontarBotoes()
{
    const auto botoes = findChildren<QAbstractButton *>();
    for (QAbstractButton *botao : botoes) {
        // The class is compared exactly: check boxes, radio buttons and subclasses with a
        // meta-object of their own keep their cursor.
        const QMetaObject *classe = botao->metaObject();
        if (classe == &QPushButton::staticMetaObject || classe == &QToolButton::staticMetaObject)
            botao->setCursor(Qt::PointingHandCursor);
    }
}

void TfrmModBase::ImprimirJanela()
{
    if (!ImpressaoTela::ImprimirJanela(this))
        presenter().errorBox(QStringLiteral("Indisponível para impressão"));
}

void TfrmModBase::AbrirCalculadora()
{
    // Quotes hold a path with spaces together: "C:/a b/c.exe" /x gives the program C:/a b/c.exe
    // and the argument /x.
    QStringList partes = QProcess::splitCommand(InstallationSettings::comandoCalculadora());
    if (partes.isEmpty())
        return;
    const QString programa = partes.takeFirst();
    // A calculator that cannot be started is not worth a message.
    QProcess::startDetached(programa, partes);
}

void TfrmModBase::AtualizarLookups(ClientDataSet &dataSet)
{
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        const FieldDef &def = dataSet.fieldDef(i);
        ClientDataSet *origem = def.lookup.dataSet;
        if (def.kind != FieldKind::Lookup || !origem || !origem->provider())
            continue;
        // Closing makes the next test true, so the source is opened again with fresh data.
        if (origem->tag() == 0 && origem->isActive())
            origem->close();
        if (!origem->isActive())
            origem->open();
    }
}
