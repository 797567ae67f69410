/*
 * Drives the dialog that asks for the database folder through its own widgets and actions: a path
 * is typed or browsed, then confirmed or cancelled. Error messages and the file chooser go through
 * TestPresenter, so nothing waits for a user. Refused input must leave the dialog open with one
 * error, and accepted input must close it with the folder in DiretorioEscolhido().
 */
#include "TempDir.h"
#include "TestPresenter.h"
#include "UfrmDlgConfigDirBanco.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

class DlgConfigDirBanco : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPresenter::global().reset();
        // One byte is enough: Confirm accepts this folder in a test below, so it does not look for
        // a real database inside.
        dir.write(QStringLiteral("duno.mdb"), "x");
        dialogo.DefinirNomeArquivo(QStringLiteral("duno.mdb"));
        dialogo.show();
    }

    TempDir dir;
    TfrmDlgConfigDirBanco dialogo{QStringLiteral("/opt/duno/")};
};

TEST_F(DlgConfigDirBanco, ConfirmRefusesAnEmptyPathAndAFolderWithoutTheFile)
{
    // Three blanks count as an empty path, because the text is trimmed before it is judged.
    const std::pair<QString, QString> casos[] = {
        {"   ", "Informe o diretório onde se encontra a base de dados"},
        {"/nao/existe", "O arquivo de dados duno.mdb não existe no diretório especificado"},
    };
    for (const auto &[caminho, mensagem] : casos) {
        // Cleared for each case, so the count of one belongs to this input alone.
        TestPresenter::global().reset();
        dialogo.edtCaminho->setText(caminho);
        dialogo.actConfirmar->trigger();
        ASSERT_EQ(TestPresenter::global().messages().size(), 1);
        EXPECT_EQ(TestPresenter::global().messages().first().text, mensagem);
        EXPECT_EQ(TestPresenter::global().messages().first().type, MsgDlgType::Error);
        EXPECT_TRUE(dialogo.isVisible()) << "the dialog closed on bad input";
    }
}

TEST_F(DlgConfigDirBanco, AFolderThatDunoIniCannotHoldIsRefusedWithAMessage)
{
    const QString pasta = dir.file(QStringLiteral("dados-数据-Ω"));
    QDir().mkpath(pasta);
    // The folder does contain duno.mdb, so its characters are the only reason left for refusing
    // it. The message names just 数据Ω, without the hyphen between them.
    QFile(dir.file(QStringLiteral("duno.mdb"))).copy(pasta + QStringLiteral("/duno.mdb"));
    dialogo.edtCaminho->setText(pasta);
    dialogo.actConfirmar->trigger();
    ASSERT_EQ(TestPresenter::global().messages().size(), 1);
    const auto &m = TestPresenter::global().messages().first();
    EXPECT_EQ(m.text, QStringLiteral("O caminho contém caracteres que não podem ser gravados no arquivo de configuração "
                                     "duno.ini: 数据Ω\nEscolha uma pasta cujo caminho não tenha esses caracteres."));
    EXPECT_EQ(m.type, MsgDlgType::Error);
    EXPECT_TRUE(dialogo.isVisible()) << "the dialog closed";
    EXPECT_TRUE(dialogo.DiretorioEscolhido().isEmpty());
}

TEST_F(DlgConfigDirBanco, ConfirmTrimsAndAddsTheSeparator)
{
    // With dir.path() as "/tmp/a", the text "  /tmp/a  " must come out as "/tmp/a/".
    dialogo.edtCaminho->setText("  " + dir.path() + "  ");
    dialogo.actConfirmar->trigger();
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
    EXPECT_EQ(dialogo.result(), QDialog::Accepted);
    EXPECT_EQ(dialogo.DiretorioEscolhido(), dir.path() + '/');
}

TEST_F(DlgConfigDirBanco, BrowsePutsTheChosenFilesFolderInThePath)
{
    // The answer has to be queued before the click, which asks for the file at once. Only its
    // folder reaches the field, without a final slash; Confirm adds that.
    TestPresenter::global().answerFile(dir.file(QStringLiteral("duno.mdb")));
    dialogo.SpeedButton1->click();
    EXPECT_EQ(dialogo.edtCaminho->text(), dir.path());
}

TEST_F(DlgConfigDirBanco, CancelClosesWithCancel)
{
    dialogo.actCancelar->trigger();
    EXPECT_EQ(dialogo.result(), QDialog::Rejected);
    EXPECT_FALSE(dialogo.isVisible());
}
