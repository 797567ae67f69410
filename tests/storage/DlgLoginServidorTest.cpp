/*
 * Drives the login window as a user would, with key events and the confirm action, and reads the
 * outcome from its widgets, its result and the presenter's messages. One test starts with a known
 * user name and confirms at once; the other starts without one, is refused, and confirms again
 * after typing it.
 */
#include "TestPresenter.h"
#include "UfrmDlgLoginServidor.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString Motivo = QStringLiteral("Não foi possível conectar ao banco de dados duno em servidor:5432: o servidor pede "
                                      "a senha do usuário 'maria'.");

} // namespace

TEST(DlgLoginServidor, TheUserTypesThePasswordWhereTheCursorWaitsAndTheWindowSaysWhy)
{
    TestPresenter::global().reset();
    TfrmDlgLoginServidor dialogo(QStringLiteral("duno em servidor:5432"), QStringLiteral("maria"), Motivo);
    dialogo.show();
    // Qt reports a focus widget only for the active window, so the checks of where the cursor
    // waits depend on this.
    QApplication::setActiveWindow(&dialogo);
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Entrar no servidor de banco de dados"));
    EXPECT_EQ(dialogo.lblMotivo->text(), Motivo);
    EXPECT_EQ(dialogo.edtUsuario->text(), QStringLiteral("maria"));
    EXPECT_EQ(dialogo.edtSenha->echoMode(), QLineEdit::Password) << "the password is never shown";
    EXPECT_EQ(QApplication::focusWidget(), dialogo.edtSenha);

    // Key by key, as typed; a letter beyond ASCII as its own key event.
    QTest::keyClicks(dialogo.edtSenha, QStringLiteral("s3nh@ "));
    QTest::sendKeyEvent(QTest::KeyAction::Click, dialogo.edtSenha, Qt::Key_unknown, QStringLiteral("ç"), Qt::NoModifier);
    dialogo.actConfirmar->trigger();
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_EQ(dialogo.Usuario(), QStringLiteral("maria"));
    // The space typed before the ç is still there: the password comes back exactly as typed.
    EXPECT_EQ(dialogo.Senha(), QStringLiteral("s3nh@ ç"));
}

TEST(DlgLoginServidor, AnEmptyUserNameIsRefusedAndTheWindowStays)
{
    TestPresenter::global().reset();
    TfrmDlgLoginServidor dialogo(QStringLiteral("duno em servidor"), QString(), Motivo);
    dialogo.show();
    QApplication::setActiveWindow(&dialogo);
    EXPECT_EQ(QApplication::focusWidget(), dialogo.edtUsuario) << "with no name known, the cursor starts in the name";
    // Spaces alone must count as no name, so the refusal cannot rest on the field being empty.
    QTest::keyClicks(dialogo.edtUsuario, QStringLiteral("   "));
    dialogo.actConfirmar->trigger();
    EXPECT_EQ(TestPresenter::global().messageTexts(), QStringList{QStringLiteral("Informe o nome do usuário no servidor.")});
    EXPECT_TRUE(dialogo.isVisible());
    QTest::keyClicks(dialogo.edtUsuario, QStringLiteral("joao"));
    dialogo.actConfirmar->trigger();
    // Three spaces were typed before the name, yet the name comes back without them.
    EXPECT_EQ(dialogo.Usuario(), QStringLiteral("joao"));
    // Only the name is required; an empty password is accepted.
    EXPECT_TRUE(dialogo.Senha().isEmpty());
}
