/*
 * Runs the generation window from its check boxes to the final message and checks what a run
 * leaves behind: the phase flags, the messages and the .DUX files in the program's folder.
 * Confirming either stops at the error list or goes on to the transmission window. Both are modal,
 * so a test registers its answer before it triggers the action. What can be seen only while such a
 * window is open is copied out by the handler and checked afterwards.
 */
#include "GeracaoFixture.h"
#include "JuxSimulado.h"
#include "ModalDriver.h"
#include "UfrmDlgGerarArq.h"
#include "UfrmDlgTransmissaoArq.h"
#include "UfrmErrosGenericos.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

// The generation window driven as a user drives it, with the transmission
// window answered by the stand-in JUX or given up.

namespace {

class DlgGerarArq : public GeracaoFixture
{
protected:
    // Shown without a modal loop, so the test keeps control. A child widget counts as visible only
    // inside a shown window, which the checks on panels and labels depend on.
    std::unique_ptr<TfrmDlgGerarArq> janela()
    {
        auto j = std::make_unique<TfrmDlgGerarArq>(regras(), nullptr);
        j->show();
        return j;
    }

    // Files of the program's folder that a run left behind.
    QStringList arquivosDux() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("*.DUX")}, QDir::Files);
    }

    // Error boxes are kept in a separate list by the presenter, so an error that reaches the
    // general display does not turn up here.
    QStringList mensagens() const
    {
        QStringList textos;
        for (const auto &m : TestPresenter::global().messages())
            textos << m.text;
        return textos;
    }

    // Confirms and answers the transmission window: sends with the stand-in
    // JUX, or gives up; records the file it was given.
    void confirmarTransmitindo(TfrmDlgGerarArq &j, bool enviar)
    {
        // Must be registered before the action is triggered, because the trigger does not return
        // until the modal window has been answered.
        whenModal<TfrmDlgTransmissaoArq>([this, enviar](TfrmDlgTransmissaoArq *t) {
            arquivoTransmitido = t->Arquivo();
            // Looked up while the window is open, as the file is deleted by the time the run ends.
            existiaNaTransmissao = QFile::exists(t->Arquivo());
            if (enviar) {
                t->edSenha->setText(QStringLiteral("senha"));
                t->actConfirmar->trigger();
            } else {
                t->actCancelar->trigger();
            }
        });
        j.actConfirmar->trigger();
    }

    QString arquivoTransmitido;
    bool existiaNaTransmissao = false;
};

} // namespace

TEST_F(DlgGerarArq, ShowsItsTextsWithTheNoteHidden)
{
    auto j = janela();
    EXPECT_EQ(j->windowTitle(), "Gerar os arquivos para envio para ZIV");
    EXPECT_EQ(j->grpFases->title(), "Tipo de informações do arquivo");
    EXPECT_EQ(j->cbxFase1->text(), "Econômico-financeiras (Fase 1)");
    EXPECT_EQ(j->cbxFase2->text(), "Assistenciais (Fase 2)");
    EXPECT_EQ(j->cbxFase3->text(), "Rede de entidades hospitalares (Fase 3)");
    QStringList textos;
    // The notes are searched among all labels of the window, so neither their order nor their
    // object names matter.
    for (const QLabel *rotulo : j->findChildren<QLabel *>())
        textos << rotulo->text();
    for (const char *nota : {"Os planos antigos que foram excluídos no sistema DUNO não serão considerados, de nenhuma "
                             "forma, no envio dos dados para a ZIV.",
                             "Os planos que necessitarem de exclusão deverão ser solicitados à ZIV por correspondência.",
                             "Para base com grande volume de dados, este", "processo poderá ser demorado."})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(nota))) << nota;
    EXPECT_FALSE(j->pnlMensagemGeracao->isVisible());
}

TEST_F(DlgGerarArq, BoxesOpenFromTheFlagsAndFollowTheirRulesOnClicks)
{
    // One run of the boxes: the flags stored beforehand, the clicks in order, and the state before
    // and after. A state has one letter per box, S for checked and N for not.
    struct Caso
    {
        bool gerada2, gerada3;
        // Pointers to members, so the table can name boxes of a window that does not exist yet.
        QList<QCheckBox *TfrmDlgGerarArq::*> cliques;
        const char *antes;
        const char *depois;
    };
    // In the first row the click on box 3 brings box 2 with it, giving SSS. In the second, the
    // click on box 2 that follows takes box 3 off as well. In the last two, the boxes of phases
    // already generated stay checked whatever is clicked.
    const Caso casos[] = {
        {false, false, {&TfrmDlgGerarArq::cbxFase1, &TfrmDlgGerarArq::cbxFase3}, "SNN", "SSS"},
        {false, false, {&TfrmDlgGerarArq::cbxFase3, &TfrmDlgGerarArq::cbxFase2}, "SNN", "SNN"},
        {true, false, {&TfrmDlgGerarArq::cbxFase2}, "SSN", "SSN"},
        {true, true, {&TfrmDlgGerarArq::cbxFase2, &TfrmDlgGerarArq::cbxFase3}, "SSS", "SSS"},
    };
    const auto estado = [](TfrmDlgGerarArq &j) {
        QString s;
        for (QCheckBox *c : {j.cbxFase1, j.cbxFase2, j.cbxFase3})
            s += c->isChecked() ? QLatin1Char('S') : QLatin1Char('N');
        return s;
    };
    for (const Caso &c : casos) {
        definirGeradas(c.gerada2, c.gerada3);
        auto j = janela();
        EXPECT_EQ(estado(*j), c.antes);
        // click does nothing on a disabled box, so a box that is locked in that way also keeps its
        // state here.
        for (auto caixa : c.cliques)
            ((*j).*caixa)->click();
        EXPECT_EQ(estado(*j), c.depois) << c.antes;
    }
}

TEST_F(DlgGerarArq, FindingsStopTheRunWithTheErrorListAndTheWindowCloses)
{
    gravarPlanoValido(1, QStringLiteral("P1"));
    // Gives the plan a register that differs from the operator's, which produces the single
    // finding expected below.
    exec(QStringLiteral("UPDATE TB_PLANO_ANTIGO SET nr_reg_oper = '654321'"));
    auto j = janela();
    QString titulo;
    QStringList linhas;
    whenModal<TfrmErrosGenericos>([&](TfrmErrosGenericos *erros) {
        titulo = erros->findChild<QLabel *>(QStringLiteral("lblTitulo"))->text();
        // The rows are copied inside the handler, since the error window cannot be relied on once
        // the action has returned.
        for (erros->cdsErros.first(); !erros->cdsErros.eof(); erros->cdsErros.next())
            linhas << erros->cdsErros.fieldByName(QStringLiteral("Mensagem")).asString();
        // Closes the modal window; without it the trigger below would never return.
        erros->reject();
    });
    j->actConfirmar->trigger();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Não foi possível gerar o arquivo")});
    EXPECT_EQ(TestPresenter::global().messages().value(0).type, MsgDlgType::Error);
    EXPECT_TRUE(titulo.contains(QStringLiteral("Erros ocorridos na crítica dos dados"))) << titulo.toStdString();
    EXPECT_EQ(linhas, QStringList{QStringLiteral("Plano P1: Registro da Operadora inválido no Plano")});
    EXPECT_FALSE(j->isVisible());
    // The result is Accepted although nothing was generated. The flags, still NNN, show that no
    // phase was recorded.
    EXPECT_EQ(j->result(), QDialog::Accepted);
    EXPECT_EQ(geradas(), "NNN");
    EXPECT_TRUE(arquivosDux().isEmpty());
}

TEST_F(DlgGerarArq, GivingUpTheTransmissionStillRecordsThePhasesAndDeletesTheFile)
{
    gravarPlanoValido(1, QStringLiteral("P1"));
    auto j = janela();
    // Phase 1 is already checked, so this run covers phases 1 and 2, which shows in the PA2_ file
    // name and in the flags SSN.
    j->cbxFase2->click();
    confirmarTransmitindo(*j, false);
    EXPECT_TRUE(existiaNaTransmissao);
    EXPECT_TRUE(QFileInfo(arquivoTransmitido).fileName().startsWith(QStringLiteral("PA2_123456")))
        << arquivoTransmitido.toStdString();
    EXPECT_EQ(QFileInfo(arquivoTransmitido).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("O arquivo não foi enviado para a ZIV")});
    EXPECT_EQ(TestPresenter::global().messages().value(0).type, MsgDlgType::Warning);
    // The flags follow the generation of the file, not its sending, so they are set although the
    // transmission was cancelled.
    EXPECT_EQ(geradas(), "SSN");
    EXPECT_TRUE(arquivosDux().isEmpty());
    EXPECT_FALSE(j->pnlMensagemGeracao->isVisible());
    EXPECT_FALSE(j->isVisible());
}

TEST_F(DlgGerarArq, SentFileIsAnnouncedAndDeleted)
{
    // Read before the settings are switched to the new file, which has to carry this password
    // along or the definitions could not be deciphered.
    const QString senha = InstallationSettings::senhaDefinicoesExportacao();
    JuxSimulado simulado;
    simulado.registrar();
    // The stand-in's key for the parameter file, the build's password for the definitions.
    InstallationSettings::useFile(dir.write(QStringLiteral("instalacao.ini"),
                                            QStringLiteral("[Instalacao]\nChaveJUX=%1\nSenhaDefinicoesExportacao=%2\n")
                                                .arg(JuxSimulado::Chave, senha)
                                                .toUtf8()));
    gravarPlanoValido(1, QStringLiteral("P1"), QStringLiteral("S"));
    // With the flags of phases 2 and 3 set, the window opens with all boxes checked and no clicks
    // are needed.
    definirGeradas(true, true);
    auto j = janela();
    confirmarTransmitindo(*j, true);
    EXPECT_TRUE(existiaNaTransmissao);
    EXPECT_TRUE(simulado.relatorio(QStringLiteral("linha")).contains(arquivoTransmitido))
        << simulado.relatorio(QStringLiteral("linha")).toStdString();
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("O arquivo foi enviado com sucesso para a ZIV. ")});
    EXPECT_EQ(geradas(), "SSS");
    EXPECT_TRUE(arquivosDux().isEmpty());
}

TEST_F(DlgGerarArq, EngineErrorReachesTheGeneralDisplayDeletesTheFileAndWritesNoFlag)
{
    gravarPlanoValido(1, QStringLiteral("P1"));
    // Leaves one byte of the definitions, which is the header that decryption drops, so there is
    // no database content to connect to.
    ASSERT_TRUE(QFile::resize(dir.file(QStringLiteral("exptdefs.dat")), 1));
    auto j = janela();
    j->actConfirmar->trigger();
    // Has to hold before first is called on the list below.
    ASSERT_EQ(TestPresenter::global().errorBoxes().size(), 1);
    EXPECT_TRUE(TestPresenter::global().errorBoxes().first().startsWith(QStringLiteral("Impossível conectar-se ao arquivo")))
        << TestPresenter::global().errorBoxes().first().toStdString();
    EXPECT_TRUE(mensagens().isEmpty());
    // An error in the middle of the run must leave the flags as they were.
    EXPECT_EQ(geradas(), "NNN");
    EXPECT_TRUE(arquivosDux().isEmpty());
    EXPECT_FALSE(j->isVisible());
}

TEST_F(DlgGerarArq, ProgressShowsThePlansAndASecondConfirmationDoesNotStartAnotherRun)
{
    for (int id = 1; id <= 3; ++id)
        gravarPlanoValido(id, QStringLiteral("P%1").arg(id), QStringLiteral("S"));
    exec(QStringLiteral("UPDATE TB_PLANO_ANTIGO SET nr_reg_oper = '654321'"));
    auto j = janela();
    QStringList vistos;
    int confirmacoesDentro = 0;
    // Called whenever the run lets events through. The first call triggers the action again from
    // inside the run, as an impatient user would; the counter keeps later calls from doing the
    // same.
    TestPresenter::global().onProcessEvents([&] {
        // Joins both labels with a bar and leaves the second part empty while its label is hidden,
        // so one string shows what was on screen at that moment.
        vistos << j->lblPlanos->text() + QLatin1Char('|') + (j->lblCritica->isVisible() ? j->lblCritica->text() : QString());
        if (confirmacoesDentro++ == 0)
            j->actConfirmar->trigger();
    });
    int linhas = 0;
    whenModal<TfrmErrosGenericos>([&linhas](TfrmErrosGenericos *erros) {
        linhas = erros->QuantidadeErros();
        erros->reject();
    });
    j->actConfirmar->trigger();
    // One message and three findings, one for each plan, show that a single run took place. A
    // second one would have added a message of its own.
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("Não foi possível gerar o arquivo")});
    EXPECT_EQ(linhas, 3);
    // The double spaces and the trailing ones belong to the label text, so the comparison is
    // exact.
    EXPECT_TRUE(vistos.contains(QStringLiteral("Exportando Planos Antigos  1  de  3|Fase 1   Verificando 1 de 3     ")))
        << vistos.join(QLatin1Char('\n')).toStdString();
}
