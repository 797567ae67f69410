/*
 * Drives the import window through its own widgets and actions and checks what the user is shown
 * and what state the window is left in. Messages and file dialogs are answered by TestPresenter,
 * and the modal error list by a whenModal handler. Triggering actConfirmar runs the import to its
 * end before returning, so answers and handlers have to be set before it. The outcome is then read
 * from the recorded messages, the dialog's result, the widgets and, for a written phase, the
 * database.
 */
#include "ImportacaoFixture.h"
#include "LeituraFixture.h"
#include "ModalDriver.h"
#include "QtPrinters.h"
#include "db/DbError.h"
#include "UfrmDlgImportaArq.h"
#include "UfrmErrosGenericos.h"

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>

namespace {

class DlgImportaArq : public ImportacaoFixture
{
protected:
    // Gives each error as its number, a space and its message. It walks the list's own dataset and
    // leaves it at the end, so it is meant for a list that is about to be closed.
    static QStringList linhasErros(TfrmErrosGenericos *erros)
    {
        QStringList linhas;
        ClientDataSet &cds = erros->cdsErros;
        for (cds.first(); !cds.eof(); cds.next())
            linhas << cds.fieldByName(QStringLiteral("Numero")).asString() + QLatin1Char(' ')
                          + cds.fieldByName(QStringLiteral("Mensagem")).asString();
        return linhas;
    }

    // Holds the files the tests import; a name in it that was not written serves as the missing
    // file.
    TempDir arquivos;
};

TEST_F(DlgImportaArq, OpensOnPhaseOneWithItsProgressHidden)
{
    TfrmDlgImportaArq janela;
    // The window has to be shown first: children of a window that is not shown report isVisible()
    // as false, and the last check would pass whatever their state.
    janela.show();

    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Importação de arquivos"));
    EXPECT_EQ(janela.rgrTipoArq->title(), QStringLiteral("Tipo de informações do arquivo"));
    QStringList itens;
    for (QAbstractButton *item : janela.grpTipoArq->buttons())
        itens << item->text();
    EXPECT_EQ(itens, (QStringList{QStringLiteral("Econômico-financeiras (Fase 1)"),
                                  QStringLiteral("Assistenciais (Fase 2)"),
                                  QStringLiteral("Rede de entidades hospitalares (Fase 3)")}));
    EXPECT_EQ(janela.FaseEscolhida(), 1);
    // Button ids start at 0 and phases at 1, so button 2 is phase 3.
    janela.grpTipoArq->button(2)->click();
    EXPECT_EQ(janela.FaseEscolhida(), 3);
    EXPECT_EQ(janela.Label1->text(), QStringLiteral("Nome do arquivo"));
    EXPECT_EQ(janela.SpdBtnBuscaArq->toolTip(), QStringLiteral("busca o arquivo"));
    // The casts give the list's elements one common type, which the braces need to be looped over.
    for (QWidget *oculto : {static_cast<QWidget *>(janela.ProgressBar), static_cast<QWidget *>(janela.lblMensagem),
                            static_cast<QWidget *>(janela.lblPorcentagem), static_cast<QWidget *>(janela.lblMensagem1),
                            static_cast<QWidget *>(janela.lblMensagem2), static_cast<QWidget *>(janela.imgGravando)})
        EXPECT_FALSE(oculto->isVisible()) << oculto->objectName().toStdString();
}

TEST_F(DlgImportaArq, TheFileButtonPutsTheChosenDuxFileInTheField)
{
    TfrmDlgImportaArq janela;
    // The click opens the dialog and waits for it, so the answer must be ready beforehand.
    TestPresenter::global().answerFile(QStringLiteral("/dados/PLANOS.DUX"));

    janela.SpdBtnBuscaArq->click();

    ASSERT_EQ(TestPresenter::global().fileDialogs().size(), 1);
    EXPECT_TRUE(TestPresenter::global().fileDialogs().first().filter.contains(QLatin1String("*.dux")));
    EXPECT_EQ(janela.edtNomeArq->text(), QStringLiteral("/dados/PLANOS.DUX"));

    // An empty name stands for a cancelled dialog.
    TestPresenter::global().answerFile(QString());
    janela.SpdBtnBuscaArq->click();
    EXPECT_EQ(janela.edtNomeArq->text(), QStringLiteral("/dados/PLANOS.DUX")) << "cancelling keeps the name";
}

// The missing file is told before any import begins: the dialog is not finished, its result is
// still 0, and the focus returns to the name to be corrected.
TEST_F(DlgImportaArq, AMissingFileKeepsTheWindowOpenOnTheName)
{
    TfrmDlgImportaArq janela;
    janela.show();
    janela.edtNomeArq->setText(arquivos.file(QStringLiteral("nenhum.dux")));

    janela.actConfirmar->trigger();

    EXPECT_EQ(TestPresenter::global().messageTexts(),
              QStringList{QStringLiteral("O arquivo \"%1\" não foi encontrado").arg(janela.edtNomeArq->text())});
    EXPECT_TRUE(janela.isVisible());
    EXPECT_EQ(janela.result(), 0);
    // focusWidget() gives the child that last asked for the focus, so the check does not depend on
    // the window being active.
    EXPECT_EQ(janela.focusWidget(), janela.edtNomeArq);
}

// Follows a refusal from the confirmation to the closing: the outcome message, checked while the
// window is still locked, then the error list, then the window closing by itself.
TEST_F(DlgImportaArq, ARefusedFileShowsItsErrorListAndClosesTheWindow)
{
    TfrmDlgImportaArq janela;
    janela.show();
    janela.edtNomeArq->setText(Fase1Completo().semHeader().semTrailler().gravar(arquivos));
    bool bloqueada = false;
    bool fechouDuranteImportacao = false;
    // This handler gets both the confirmation, answered with Yes, and the outcome message, where
    // the window's state is checked.
    TestPresenter::global().onMessage([&](const TestPresenter::Message &mensagem) {
        if (mensagem.type == MsgDlgType::Confirmation)
            return ModalResult::Yes;
        // The outcome is told while the import still holds the window.
        bloqueada = !janela.actConfirmar->isEnabled() && !janela.actCancelar->isEnabled()
                    && !janela.edtNomeArq->isEnabled() && !janela.rgrTipoArq->isEnabled();
        // Tries both ways out. A disabled action ignores trigger(), but reject(), which the Escape
        // key also calls, does not pass through the action, so the window itself has to refuse it
        // during the import.
        janela.actCancelar->trigger();
        janela.reject();
        fechouDuranteImportacao = !janela.isVisible();
        EXPECT_TRUE(janela.edtNomeArq->text().isEmpty()) << "the name is cleared once the phase is over";
        return ModalResult::Ok;
    });
    QStringList erros;
    QString titulo;
    // Registered before the import starts, because the list blocks inside actConfirmar until it is
    // closed. Its rows and title are copied while it is open.
    whenModal<TfrmErrosGenericos>([&](TfrmErrosGenericos *lista) {
        erros = linhasErros(lista);
        titulo = lista->findChild<QLabel *>(QStringLiteral("lblTitulo"))->text();
        lista->close();
    });

    janela.actConfirmar->trigger();

    EXPECT_TRUE(bloqueada);
    EXPECT_FALSE(fechouDuranteImportacao);
    EXPECT_EQ(TestPresenter::global().messageTexts().last(), QStringLiteral("Não foi possível realizar a importação"));
    // The records are still checked: their lines follow.
    ASSERT_GT(erros.size(), 2);
    // The two errors about the file as a whole come first, numbered from 1, ahead of those found
    // in the records.
    EXPECT_EQ(erros.mid(0, 2), (QStringList{QStringLiteral("1 Arquivo sem a linha Header"),
                                            QStringLiteral("2 Arquivo sem a linha Trailler")}));
    EXPECT_EQ(titulo.trimmed(), QStringLiteral("Erros ocorridos na crítica/importação dos dados da Fase 1"));
    // Accepted means that the import ran to its end, not that it wrote anything.
    EXPECT_EQ(janela.result(), QDialog::Accepted);
    EXPECT_FALSE(janela.isVisible());
    EXPECT_TRUE(janela.actConfirmar->isEnabled());
    // The window is closed by now, so isVisible() would be false for every child; isHidden() tells
    // whether the widget itself was hidden.
    for (QWidget *oculto : {static_cast<QWidget *>(janela.ProgressBar), static_cast<QWidget *>(janela.lblMensagem1),
                            static_cast<QWidget *>(janela.lblMensagem2), static_cast<QWidget *>(janela.lblPorcentagem)})
        EXPECT_TRUE(oculto->isHidden()) << oculto->objectName().toStdString();
}

// VerificarAcessoExclusivo both tests and takes the exclusive access, and the window's destruction
// gives it back. A second connection to the same database plays another running copy.
TEST_F(DlgImportaArq, HoldsTheDatabaseAloneUntilItGoes)
{
    Connection outraCopia(QStringLiteral("outra-copia"));
    banco->configurar(outraCopia);
    {
        // The inner scope destroys the window, which is what lets the other connection open
        // afterwards.
        TfrmDlgImportaArq janela;
        ASSERT_TRUE(janela.VerificarAcessoExclusivo());
        EXPECT_THROW(outraCopia.open(), DbError);
    }
    EXPECT_NO_THROW(outraCopia.open());
    EXPECT_EQ(conexao->ADOConnection.shareMode(), Connection::ShareMode::DenyNone);

    // The other connection is still open from the check above, so this window cannot have the
    // database alone: it answers false and shows one message.
    TfrmDlgImportaArq janela;
    EXPECT_FALSE(janela.VerificarAcessoExclusivo());
    EXPECT_EQ(TestPresenter::global().messages().size(), 1);
}

// The plan has the clauses it needs and one band over all ages, 0 to 99, so nothing is rejected
// and the error list stays empty.
TEST_F(DlgImportaArq, AWrittenPhaseIsToldAndTheWindowCloses)
{
    TfrmDlgImportaArq janela;
    janela.show();
    ArquivoDux arquivo(1);
    arquivo.plano({.codigo = QStringLiteral("P1"), .modalidade = 1})
        .clausulaReajuste(1, 1, 2, QStringLiteral("Reajuste anual"))
        .clausula(QStringLiteral("PA15"), 1, 1, QStringLiteral("Rescisão"))
        .clausula(QStringLiteral("PA16"), 1, 1, QStringLiteral("Faixas"))
        .faixaEtaria(0, 99, 0);
    janela.edtNomeArq->setText(arquivo.gravar(arquivos));
    // Answers the confirmation; without a Yes the phase would not be written.
    TestPresenter::global().answer(ModalResult::Yes);

    janela.actConfirmar->trigger();

    EXPECT_EQ(TestPresenter::global().messageTexts().last(), QStringLiteral("A importação foi concluída com sucesso"));
    EXPECT_EQ(TestPresenter::global().messages().last().type, MsgDlgType::Information);
    EXPECT_EQ(janela.result(), QDialog::Accepted);
    EXPECT_FALSE(janela.frmErros->PossuiErros());
    EXPECT_EQ(planosGravados(), 1);
    EXPECT_TRUE(dmControle->FaseCriticada(1));
    for (QWidget *oculto : {static_cast<QWidget *>(janela.ProgressBar), static_cast<QWidget *>(janela.lblMensagem),
                            static_cast<QWidget *>(janela.imgGravando)})
        EXPECT_TRUE(oculto->isHidden()) << oculto->objectName().toStdString();
}

} // namespace
