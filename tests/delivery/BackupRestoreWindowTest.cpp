/*
 * Drives the backup and restore window against a small SQLite database in a temporary folder, with
 * a test presenter answering the message boxes and file choosers in place of a user. The fixture
 * writes the database and opens a connection to it; the tests then build windows through one
 * helper, trigger their actions and read the widgets directly. The presenter is global state
 * shared by the tests, so it is reset before each one, and a test that installs its own has to put
 * the global one back.
 */
#include "DefinicoesTeste.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "UfrmBackupRestore.h"
#include "db/Connection.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Records which file chooser the window asked for.
class PresenterDeArquivos : public TestPresenter
{
public:
    std::optional<QString> openFileName(const FileDialogRequest &pedido) override
    {
        // The prefix records which chooser was called and the rest its filter, so one list
        // comparison checks the kind, the filter and the order of the requests.
        pedidos << QStringLiteral("abrir:") + pedido.filter;
        return resposta;
    }
    std::optional<QString> saveFileName(const FileDialogRequest &pedido) override
    {
        pedidos << QStringLiteral("salvar:") + pedido.filter;
        return resposta;
    }
    QStringList pedidos;
    // Handed back by both choosers as a chosen name. Even when unset it is a filled optional,
    // which is not the same as a cancelled dialog.
    QString resposta;
};

class BackupRestoreJanela : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPresenter::global().reset();
        // The tables that make a file the program's database, and one more.
        DefinicoesTeste::criarBanco(banco(), {QStringLiteral("CREATE TABLE TB_OPERADORA (nr_reg_oper TEXT)"),
                                              QStringLiteral("CREATE TABLE TB_CONTROLE (id_tipo_info INT)"),
                                              QStringLiteral("CREATE TABLE TB_PLANO_ANTIGO (id_plano_antigo INT)"),
                                              QStringLiteral("CREATE TABLE dados (id INT)"),
                                              QStringLiteral("INSERT INTO dados VALUES (1)")});
        // The connection is opened after the file has been built, so it finds the tables already
        // in place.
        conexao.setDatabasePath(banco());
        conexao.open();
    }

    QString banco() const { return dir.file(QStringLiteral("duno.mdb")); }
    QString pasta() const { return dir.path() + QLatin1Char('/'); }

    // With arquivoBanco given, the window is pointed at another file while the connection stays on
    // the fixture's database. That is how a test gets a missing database without closing anything.
    std::unique_ptr<TfrmBackupRestore> janela(TModoBackupRestore modo, const QString &arquivoBanco = QString())
    {
        auto j = std::make_unique<TfrmBackupRestore>(modo, conexao, arquivoBanco.isEmpty() ? banco() : arquivoBanco,
                                                     QStringLiteral("DUNO"), pasta());
        j->show();
        return j;
    }

    // Declared before conexao, so it is destroyed after it: the connection goes away while the
    // folder still exists.
    TempDir dir;
    Connection conexao{QStringLiteral("backup-janela")};
};

} // namespace

TEST_F(BackupRestoreJanela, EachModeHasItsCaptionAndBackupProposesADatedName)
{
    auto backup = janela(TModoBackupRestore::Backup);
    EXPECT_EQ(backup->windowTitle(), "Criação de uma cópia de segurança - Backup");
    EXPECT_EQ(backup->lblNomeArquivo->text(), "Nome do arquivo de backup");
    // The folder is escaped because a path may hold characters that mean something in a pattern,
    // such as a dot. After it come DUNO, exactly twelve digits and .bkp, so DUNO123456789012.bkp
    // matches and a name with eleven digits does not.
    const QRegularExpression nome(QLatin1Char('^') + QRegularExpression::escape(pasta()) + QStringLiteral("DUNO\\d{12}\\.bkp$"));
    EXPECT_TRUE(nome.match(backup->edtNomeArquivo->text()).hasMatch()) << backup->edtNomeArquivo->text().toStdString();
    EXPECT_FALSE(backup->pgbProgresso->isVisible());

    auto restore = janela(TModoBackupRestore::Restore);
    EXPECT_EQ(restore->windowTitle(), "Recuperar uma cópia de segurança - Restore");
    EXPECT_TRUE(restore->edtNomeArquivo->text().isEmpty());
    EXPECT_FALSE(restore->pgbProgresso->isVisible());
}

TEST_F(BackupRestoreJanela, DoubleQuotesAreRemovedAsTheNameIsTyped)
{
    auto j = janela(TModoBackupRestore::Restore);
    // setText emits textChanged but not textEdited, so this covers text set by code as well as
    // keystrokes.
    j->edtNomeArquivo->setText(QStringLiteral("\"/tmp/minha copia.bkp\""));
    EXPECT_EQ(j->edtNomeArquivo->text(), "/tmp/minha copia.bkp");
}

TEST_F(BackupRestoreJanela, ChooserSavesInBackupAndOpensInRestore)
{
    PresenterDeArquivos gravador;
    gravador.resposta = dir.file(QStringLiteral("escolhido.bkp"));
    setPresenter(&gravador);
    auto backup = janela(TModoBackupRestore::Backup);
    backup->spbProcurar->click();
    EXPECT_EQ(backup->edtNomeArquivo->text(), gravador.resposta);
    auto restore = janela(TModoBackupRestore::Restore);
    restore->spbProcurar->click();
    // The recorder is a local object, so the global presenter must be back before this test
    // returns, or later tests would reach a destroyed one.
    setPresenter(&TestPresenter::global());

    EXPECT_EQ(gravador.pedidos, (QStringList{"salvar:Arquivo de backup (*.bkp);;All files (*.*)",
                                             "abrir:Arquivo de backup (*.bkp);;All files (*.*)"}));
}

TEST_F(BackupRestoreJanela, ConfirmClosesTheWindowAfterFailureAndAfterSuccess)
{
    // The database file does not exist, so the copy has to fail although the connection is open.
    auto semBanco = janela(TModoBackupRestore::Backup, dir.file(QStringLiteral("falta.mdb")));
    semBanco->actConfirmar->trigger();
    EXPECT_FALSE(semBanco->isVisible());
    // The dialog result is Accepted after a failure too, so a caller cannot learn from it whether
    // the copy was made. The message type tells.
    EXPECT_EQ(semBanco->result(), QDialog::Accepted);
    EXPECT_EQ(TestPresenter::global().messages().first().type, MsgDlgType::Error);

    // Drops the error of the first half, so the list compared below holds the success text alone.
    TestPresenter::global().reset();
    auto backup = janela(TModoBackupRestore::Backup);
    backup->edtNomeArquivo->setText(dir.file(QStringLiteral("copia.bkp")));
    backup->actConfirmar->trigger();
    EXPECT_FALSE(backup->isVisible());
    EXPECT_EQ(TestPresenter::global().messageTexts(), QStringList{"Cópia de segurança criada com sucesso"});
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("copia.bkp"))));
    EXPECT_EQ(TestPresenter::global().busyDepth(), 0);
    // The window works on a connection owned by others and must leave it open when a backup ends.
    EXPECT_TRUE(conexao.isOpen());
}

TEST_F(BackupRestoreJanela, RestoreShowsTheBarOnlyWhileItExpands)
{
    // A real backup is made first, so that the restore has a valid copy to expand.
    auto backup = janela(TModoBackupRestore::Backup);
    backup->edtNomeArquivo->setText(dir.file(QStringLiteral("copia.bkp")));
    backup->actConfirmar->trigger();

    TestPresenter::global().reset();
    auto restore = janela(TModoBackupRestore::Restore);
    bool barraVisivel = false;
    int valor = -1;
    // Answers Yes to the confirmation so the restore goes on, and uses the message that follows to
    // sample the bar. That message arrives while the action is still running, which is the moment
    // the test can see the bar filled. The locals are captured by reference and are valid only
    // during this test.
    TestPresenter::global().onMessage([&](const TestPresenter::Message &mensagem) {
        if (mensagem.type == MsgDlgType::Confirmation)
            return ModalResult::Yes;
        barraVisivel = restore->pgbProgresso->isVisible();
        valor = restore->pgbProgresso->value();
        return ModalResult::Ok;
    });
    restore->edtNomeArquivo->setText(dir.file(QStringLiteral("copia.bkp")));
    restore->actConfirmar->trigger();

    EXPECT_EQ(TestPresenter::global().messageTexts(),
              (QStringList{QStringLiteral("A base de dados atual será substituída pela cópia de segurança ")
                               + dir.file(QStringLiteral("copia.bkp")) + QStringLiteral(". Deseja continuar?"),
                           "Restauração concluída com sucesso"}));
    EXPECT_TRUE(barraVisivel);
    EXPECT_EQ(valor, 100);
    // isVisible would be false merely because the window has closed. isHidden looks at the bar's
    // own state, so it proves that the bar itself was hidden again.
    EXPECT_TRUE(restore->pgbProgresso->isHidden());
    EXPECT_EQ(restore->pgbProgresso->value(), 0);
    EXPECT_FALSE(restore->isVisible());
}
