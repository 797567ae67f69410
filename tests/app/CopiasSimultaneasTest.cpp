/*
 * Checks how copies of the program share one database: which locks an idle copy holds, who wins
 * when two save the same record, and what a user is told when another program is writing. The
 * fixture builds a database with sample plans in a temporary folder and writes the settings file
 * that leads the copies to it, so both must exist before a copy starts. A test then starts other
 * copies or command-line runs as child processes, and may make its own process a copy too. The
 * order of a conflict is fixed by waiting for the other copy's answer before this one goes on.
 * Results are read from windows, from the recorded messages and by direct queries on the database.
 */
#include "BancoTeste.h"
#include "ConsultaBanco.h"
#include "CopiaDuno.h"
#include "InicioPrograma.h"
#include "ModalDriver.h"
#include "QtPrinters.h"
#include "PlanosExemplo.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "UfrmDClaImpFinanc.h"
#include "UfrmDFaixaEtaria.h"
#include "UfrmDPlanoAntigo.h"
#include "UfrmLPlanoAntigo.h"
#include "UfrmMenuPrincipal.h"
#include "UfrmTratarErroClientDataSet.h"
#include "settings/InstallationSettings.h"
#include "ui_UfrmDClaImpFinanc.h"
#include "ui_UfrmDFaixaEtaria.h"
#include "ui_UfrmDPlanoAntigo.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

// Several copies of the program on one database (a file, or a database on
// the tests' server), each in a process of its own as on an operator's
// desktops: the test process is one copy, the others are
// tests/helpers/copia-duno driven through their windows.

namespace {

// The tests' CopiaDuno objects are locals of the test body, so those copies have ended before
// TearDown runs; the copy in this process lives in `inicio` and goes later, with the fixture.
class CopiasSimultaneas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The presenter is shared by the whole process. Later checks such as an empty message list
        // count from here, so what an earlier test left must go first.
        TestPresenter::global().reset();
        base = std::make_unique<BancoTeste>(pasta);
        banco = base->arquivo();
        if (!base->servidor())
            QFile::setPermissions(banco, QFile::ReadOwner | QFile::WriteOwner);
        // The sample plans, complete enough for the plan window to save P001
        // and for phase 1 to pass its checks.
        base->executar(SqlPlanosExemplo()
                       << QStringLiteral("UPDATE TB_PLANO_ANTIGO SET id_indice_reajuste = "
                                         "(SELECT MIN(id_indice_reajuste) FROM TA_INDICE_REAJUSTE) WHERE id_plano_antigo = 1")
                       << QStringLiteral("UPDATE TB_PLANO_ANTIGO SET dt_inic_comerc = '199001', dt_fim_comerc = '199812' "
                                         "WHERE id_plano_antigo = 2")
                       << QStringLiteral("UPDATE TB_PLANO_ANTIGO SET lg_plano_reembolso = 'S' WHERE id_plano_antigo = 3"));
        // No version file to read; on the server, the copies go as the
        // tests' user, whom the server lets in without a password.
        InstallationSettings::useFile(pasta.write(
            QStringLiteral("instalacao.ini"),
            (QStringLiteral("[Instalacao]\nEnderecoVersao=%1\n")
                 .arg(QString::fromLatin1(QUrl::fromLocalFile(pasta.file(QStringLiteral("DUNO.xml"))).toEncoded()))
             + base->configuracao())
                .toUtf8()));
        // The PostgreSQL client library takes its user name from PGUSER when none is given. Child
        // processes inherit the environment as it is when they start, so it must be set before a
        // test starts the first copy.
        if (base->servidor())
            qputenv("PGUSER", "duno_teste");
    }

    void TearDown() override
    {
        // Both settings belong to the process and not to the fixture, so they would carry over
        // into the next test. The folder and the database still exist here, as the members are
        // destroyed after TearDown.
        InstallationSettings::useFile(QString());
        qunsetenv("PGUSER");
    }

    // The tests' queries yield one text column, so a row is one string of the list. Where several
    // values are wanted, the SQL joins them with || first.
    QStringList consultar(const QString &sql) { return base->consultar(sql); }

    QString nomeDoPlano(int id)
    {
        // value(0) gives an empty string when no row has this number, so a missing plan fails the
        // caller's comparison instead of reading past the end of the list.
        return consultar(QStringLiteral("SELECT nm_comercial_plano FROM TB_PLANO_ANTIGO WHERE id_plano_antigo = %1").arg(id))
            .value(0);
    }

    // A copy waiting for its user holds nothing of the database: no lock on
    // the file, or, on the server, no lock but the share mode's and no open
    // transaction.
    void semTravas(const CopiaDuno &copia)
    {
        // The server is asked about the database and not about one process, so `copia` counts only
        // in the file branch. On the server, a lock kept by another copy open at the same time
        // fails this check too.
        if (base->servidor()) {
            EXPECT_EQ(ServidorTeste::travas(base->endereco().database), QStringList());
        } else {
            EXPECT_EQ(TravasNoArquivo(copia.pid(), banco), QStringList());
        }
    }

    // This process's copy: started as the program starts, on the same folder.
    TfrmMenuPrincipal *iniciarEstaCopia()
    {
        // The member keeps the started program alive, and the menu window returned depends on it.
        // A second call in one test would replace the first program and leave its menu pointer
        // dangling.
        inicio = std::make_unique<InicioPrograma>(pasta.path());
        // ASSERT_TRUE cannot be used in a function that returns a value. The failure is therefore
        // only recorded, and callers check the pointer with ASSERT_NE before using it.
        EXPECT_TRUE(inicio->Executar());
        return inicio->menuPrincipal();
    }

    // Opens the plan in this copy's plan window in that mode, from its list,
    // and runs `usuario` on it.
    void naJanelaDoPlano(TfrmMenuPrincipal *menu, int id, QAction *TfrmLPlanoAntigo::*acao,
                         const std::function<void(TfrmDPlanoAntigo *)> &usuario)
    {
        menu->actPlanosAntigos->trigger();
        // A failed ASSERT here leaves only this helper. `usuario` has then not run, and the
        // calling test goes on to its own checks.
        ASSERT_FALSE(frmLPlanoAntigo.isNull());
        // The action works on the list's current row, so the cursor must be on the plan before the
        // action is triggered.
        ASSERT_TRUE(frmLPlanoAntigo->cdsLista.locate(QStringLiteral("id_plano_antigo"), id));
        bool abriu = false;
        // The handler must be in place before the action is triggered: the trigger does not return
        // until the modal window has closed, and the handler runs meanwhile. That is also why it
        // may capture the locals by reference.
        whenModal<TfrmDPlanoAntigo>([&](TfrmDPlanoAntigo *janela) {
            abriu = true;
            usuario(janela);
            // A window that `usuario` left open would keep the trigger from returning. Closing it
            // here turns a hang into a reported failure.
            if (janela->isVisible()) {
                ADD_FAILURE() << "the plan window stayed open";
                janela->done(QDialog::Rejected);
            }
        });
        (frmLPlanoAntigo->*acao)->trigger();
        // Without this check a window that did not open would go unnoticed, since the expectations
        // inside `usuario` would simply not run.
        EXPECT_TRUE(abriu);
    }

    static void digitar(QLineEdit *edit, const QString &texto)
    {
        // The keys go through the widget as a user's would. With the old text selected, the first
        // key replaces it; otherwise the new text would be added to the old.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, texto);
    }

    // Members are destroyed in reverse order, so the folder goes last, after the program and the
    // database that use files in it. Keep it declared first.
    TempDir pasta;
    std::unique_ptr<BancoTeste> base;
    QString banco;
    std::unique_ptr<InicioPrograma> inicio;
};

} // namespace

// The idle copy has plan 3 open and this one saves plan 1, so there is no conflict over a record:
// a refused save could only come from something the idle copy holds on the database as a whole.
TEST_F(CopiasSimultaneas, AnIdleCopyHoldsNoLockOnTheFileAndAnotherCopySavesBesideIt)
{
    CopiaDuno ociosa(pasta.path());
    ociosa({QStringLiteral("planos")});
    ociosa({QStringLiteral("localizar"), QStringLiteral("id_plano_antigo"), QStringLiteral("3")});
    EXPECT_EQ(CopiaDuno::janela(ociosa({QStringLiteral("acao"), QStringLiteral("actAlterar")})),
              QStringLiteral("TfrmDPlanoAntigo"));
    // The whole answer is compared, so the plan window must be the one thing reported, and its
    // caption shows that it is open for changing and not just for viewing.
    EXPECT_EQ(ociosa({QStringLiteral("atividade")}),
              QStringList{QStringLiteral("janela\tTfrmDPlanoAntigo\tPlano Antigo [Alterar]")});
    // Checked before this process starts its own copy, so that on the server, where the check
    // covers the whole database, the idle copy is the only one it can be about.
    semTravas(ociosa);

    TfrmMenuPrincipal *menu = iniciarEstaCopia();
    ASSERT_NE(menu, nullptr);
    naJanelaDoPlano(menu, 1, &TfrmLPlanoAntigo::actAlterar, [&](TfrmDPlanoAntigo *janela) {
        digitar(janela->ui->DBEdtNome, QStringLiteral("Zeta Renovado"));
        janela->actConfirmar->trigger();
    });
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty()) << TestPresenter::global().messageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty()) << TestPresenter::global().errorBoxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(nomeDoPlano(1), QStringLiteral("Zeta Renovado"));
}

namespace {

// A finished command-line run. The code is -1 for a run that crashed or did not end in time, so it
// cannot be taken for the 0 of success or the 1 of a refusal that the tests expect.
struct SaidaCli
{
    int codigo;
    QString padrao;
    QString erros;
};

SaidaCli rodarCli(const BancoTeste &banco, const QStringList &argumentos)
{
    QProcess p;
    // The options naming the database go before the subcommand and its arguments, so the run works
    // on the same database as the open copies.
    p.start(QStringLiteral(DUNO_CLI), banco.opcaoCli() + argumentos);
    // QProcess collects both outputs while it waits, so nothing is lost by reading them after the
    // end. After two minutes the run counts as hung, and is killed so that the test can report it
    // and go on.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "duno-cli " << argumentos.join(QLatin1Char(' ')).toStdString() << " did not end";
        return {-1, {}, {}};
    }
    // exitCode means something only after a normal exit, hence the test for a crash first.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// The same commands that work alone must work, with the same result, while two other copies sit
// with windows open. Only the two that replace data wholesale are to be turned away, and with a
// message that names the reason.
TEST_F(CopiasSimultaneas, TheCommandLineWorksBesideIdleCopiesAndOnlyImportAndRestoreAreRefused)
{
    TempDir saida;
    // This backup is taken before the other copies start, and serves at the end as the file that
    // the restore is offered.
    const QString copiaAntes = saida.file(QStringLiteral("antes.bkp"));
    ASSERT_EQ(rodarCli(*base, {QStringLiteral("backup"), copiaAntes}).codigo, 0);
    // The reference run, with nobody else on the database. Its output is compared in full with
    // that of the run beside the open copies, so the ASSERT makes sure first that the reference
    // itself succeeded.
    const SaidaCli criticaSozinha = rodarCli(*base, {QStringLiteral("criticar")});
    ASSERT_EQ(criticaSozinha.codigo, 0) << criticaSozinha.padrao.toStdString() << criticaSozinha.erros.toStdString();

    // One copy in a plan it is changing, another in the establishment list
    // and the generation window: everything an operator leaves open.
    CopiaDuno noPlano(pasta.path());
    noPlano({QStringLiteral("planos")});
    noPlano({QStringLiteral("localizar"), QStringLiteral("id_plano_antigo"), QStringLiteral("1")});
    ASSERT_EQ(CopiaDuno::janela(noPlano({QStringLiteral("acao"), QStringLiteral("actAlterar")})),
              QStringLiteral("TfrmDPlanoAntigo"));
    CopiaDuno naGeracao(pasta.path());
    naGeracao({QStringLiteral("estabelecimentos")});
    ASSERT_EQ(CopiaDuno::janela(naGeracao({QStringLiteral("acao"), QStringLiteral("actArqGerar")})),
              QStringLiteral("TfrmDlgGerarArq"));
    // The list holds pointers because a CopiaDuno cannot be copied.
    for (const CopiaDuno *copia : {&noPlano, &naGeracao})
        semTravas(*copia);

    const SaidaCli critica = rodarCli(*base, {QStringLiteral("criticar")});
    EXPECT_EQ(critica.codigo, 0) << critica.erros.toStdString();
    EXPECT_EQ(critica.padrao, criticaSozinha.padrao);

    const SaidaCli geracao = rodarCli(*base, {QStringLiteral("gerar"), QStringLiteral("--fase"), QStringLiteral("1"),
                                              QStringLiteral("--pasta"), saida.path()});
    EXPECT_EQ(geracao.codigo, 0) << geracao.erros.toStdString();
    // The command prints the path of the file it wrote; the line break after it must go before the
    // path can be looked up.
    EXPECT_TRUE(QFile::exists(geracao.padrao.trimmed())) << geracao.padrao.toStdString();
    EXPECT_EQ(consultar(QStringLiteral("SELECT lg_gerar_arq FROM TB_CONTROLE WHERE id_tipo_info = 1")),
              QStringList{QStringLiteral("S")});

    const QString copia = saida.file(QStringLiteral("copia.bkp"));
    const SaidaCli backup = rodarCli(*base, {QStringLiteral("backup"), copia});
    EXPECT_EQ(backup.codigo, 0) << backup.erros.toStdString();
    EXPECT_TRUE(QFile::exists(copia));

    const QString pdf = saida.file(QStringLiteral("planos.pdf"));
    const SaidaCli relatorio = rodarCli(*base, {QStringLiteral("relatorio-planos"), pdf});
    EXPECT_EQ(relatorio.codigo, 0) << relatorio.erros.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));

    // Holding the database alone is what the import and the restore need:
    // both are told that the others must close the program.
    const QString arquivoDux = saida.write(QStringLiteral("fase1.dux"), QByteArray("qualquer\r\n"));
    // The file's content is not meant to be importable, so exit code 1 alone would not tell why
    // the import was turned away. The message checked below does.
    const SaidaCli importacao =
        rodarCli(*base, {QStringLiteral("--sim"), QStringLiteral("importar"), QStringLiteral("1"), arquivoDux});
    EXPECT_EQ(importacao.codigo, 1);
    EXPECT_TRUE(importacao.erros.contains(QStringLiteral("todos os usuários fechem o"))) << importacao.erros.toStdString();
    // The backup is older than the generation above, so a restore that went through would take the
    // open copies' database back to an earlier state.
    const SaidaCli restauracao = rodarCli(*base, {QStringLiteral("--sim"), QStringLiteral("restore"), copiaAntes});
    EXPECT_EQ(restauracao.codigo, 1);
    EXPECT_TRUE(restauracao.erros.contains(QStringLiteral("sendo utilizada por algum outro usuário")))
        << restauracao.erros.toStdString();
    EXPECT_EQ(consultar(QStringLiteral("SELECT lg_gerar_arq FROM TB_CONTROLE WHERE id_tipo_info = 1")),
              QStringList{QStringLiteral("S")})
        << "the database the copies have open is still the one they opened";
}

namespace {

// The other copy opens the plan in its window, types a new name and saves.
void renomearNaOutraCopia(CopiaDuno &outra, int id, const QString &nome)
{
    // Each command waits for its answer, so the other copy's save has ended when this function
    // returns. Tests rely on that to make this process the second to save.
    outra({QStringLiteral("planos")});
    outra({QStringLiteral("localizar"), QStringLiteral("id_plano_antigo"), QString::number(id)});
    outra({QStringLiteral("acao"), QStringLiteral("actAlterar")});
    outra({QStringLiteral("digitar"), QStringLiteral("DBEdtNome"), nome});
    const QStringList gravou = outra({QStringLiteral("acao"), QStringLiteral("actConfirmar")});
    EXPECT_EQ(CopiaDuno::mensagens(gravou), QStringList());
    EXPECT_EQ(CopiaDuno::janela(gravou), QStringLiteral("-")) << "the other copy's plan window closed on saving";
}

// Answers the next save-error window with the choice, keeping its text.
void escolherNoTratamento(const char *opcao, QString *texto)
{
    // The handler runs after this function has returned, so it captures by value; references to
    // the parameters would dangle. What `texto` points to must live until the window has appeared.
    // `opcao` must be the object name of a radio button there, since findChild gives null for an
    // unknown name.
    whenModal<TfrmTratarErroClientDataSet>([=](TfrmTratarErroClientDataSet *tela) {
        *texto = tela->findChild<QPlainTextEdit *>(QStringLiteral("memErro"))->toPlainText();
        tela->findChild<QRadioButton *>(QString::fromLatin1(opcao))->setChecked(true);
        tela->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
}

// Compared character by character with the window's text, so the two blanks before the parenthesis
// count. The part in parentheses is the database's message, which TextoErro keeps after its own
// sentence.
const QString NaoEncontrado = QStringLiteral("Este registro não foi encontrado ou foi modificado por outro usuário  "
                                             "(Record not found or changed by another user)");

// One choice in the save-error window and what must follow from it. When janelaFecha is true the
// test ends with the window, and nomeNaTela and confirmarDeNovo are not looked at.
struct CasoSegundoAGravar
{
    const char *opcao;
    bool janelaFecha;
    const char *nomeNaTela;  // after the choice, while the window stays open
    bool confirmarDeNovo;    // else the window is cancelled
    const char *nomeNoBanco; // at the end
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Failures then name the choice instead of showing the struct's bytes.
void PrintTo(const CasoSegundoAGravar &caso, std::ostream *saida)
{
    *saida << caso.opcao;
}

// The base fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base. Each case gets a database
// of its own from SetUp.
class SegundoAGravar : public CopiasSimultaneas, public ::testing::WithParamInterface<CasoSegundoAGravar>
{
};

} // namespace

TEST_P(SegundoAGravar, GetsTheSaveErrorWindowAndItsChoiceDecidesWhatIsKept)
{
    const CasoSegundoAGravar &caso = GetParam();
    CopiaDuno outra(pasta.path());
    TfrmMenuPrincipal *menu = iniciarEstaCopia();
    ASSERT_NE(menu, nullptr);
    QString texto;
    // This copy must have read the plan before the other one saves. Opened afterwards, it would
    // already hold the new name and there would be no conflict.
    naJanelaDoPlano(menu, 1, &TfrmLPlanoAntigo::actAlterar, [&](TfrmDPlanoAntigo *janela) {
        // Both copies have the plan open; the other one saves first.
        renomearNaOutraCopia(outra, 1, QStringLiteral("Zeta da outra copia"));
        digitar(janela->ui->DBEdtNome, QStringLiteral("Zeta desta copia"));
        // Registered before the confirmation, because the save-error window is modal and appears
        // while that confirmation is still running.
        escolherNoTratamento(caso.opcao, &texto);
        janela->actConfirmar->trigger();
        EXPECT_EQ(janela->isVisible(), !caso.janelaFecha);
        // The choice that gives the change up has closed the window already, so there is no field
        // to read and no second action to take.
        if (!janela->isVisible())
            return;
        EXPECT_EQ(janela->ui->DBEdtNome->text(), QString::fromUtf8(caso.nomeNaTela));
        // Gives Yes as the answer to a question the second action may ask, such as one about
        // leaving without saving.
        TestPresenter::global().answer(ModalResult::Yes);
        (caso.confirmarDeNovo ? janela->actConfirmar : janela->actCancelar)->trigger();
    });
    // The text stays empty if the save-error window did not appear, so this also proves that it
    // was shown.
    EXPECT_EQ(texto, NaoEncontrado);
    EXPECT_EQ(nomeDoPlano(1), QString::fromUtf8(caso.nomeNoBanco));
    EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty());
}

// With rbRetornar the typed name stays on screen, the window is cancelled and the other copy's
// name remains. With rbAtualizar the screen takes the other copy's name, and confirming keeps it.
// With rbCombinar the typed name stays, and the second confirmation stores it over the other's.
// With rbCancelar the window closes at once and the other copy's name remains.
INSTANTIATE_TEST_SUITE_P(
    Escolhas, SegundoAGravar,
    ::testing::Values(
        CasoSegundoAGravar{"rbRetornar", false, "Zeta desta copia", false, "Zeta da outra copia"},
        CasoSegundoAGravar{"rbAtualizar", false, "Zeta da outra copia", true, "Zeta da outra copia"},
        CasoSegundoAGravar{"rbCombinar", false, "Zeta desta copia", true, "Zeta desta copia"},
        CasoSegundoAGravar{"rbCancelar", true, "", false, "Zeta da outra copia"}));

namespace {

// Runs `usuario` on the modal window of type W the action opens.
template <typename W>
void naJanela(QAction *acao, const std::function<void(W *)> &usuario)
{
    // Unlike naJanelaDoPlano, this does not close a window left open: `usuario` must end it, or
    // the trigger will not return.
    bool abriu = false;
    whenModal<W>([&](W *janela) {
        abriu = true;
        usuario(janela);
    });
    acao->trigger();
    EXPECT_TRUE(abriu);
}

} // namespace

// Bands and clauses are edited in windows of their own but reach the database with the plan's
// save. Conflicts over them must therefore show up when the plan is confirmed, and not when the
// smaller windows are.
TEST_F(CopiasSimultaneas, ABandTheOtherCopyDeletedAndAClauseItChangedMeetTheSecondSaverAtTheSave)
{
    CopiaDuno outra(pasta.path());
    TfrmMenuPrincipal *menu = iniciarEstaCopia();
    ASSERT_NE(menu, nullptr);
    QStringList textos;
    naJanelaDoPlano(menu, 1, &TfrmLPlanoAntigo::actAlterar, [&](TfrmDPlanoAntigo *janela) {
        Ui::frmDPlanoAntigo *ui = janela->ui.get();
        // The other copy deletes the band from 30 years of age and rewrites
        // the first financial-impact clause, and saves.
        outra({QStringLiteral("planos")});
        outra({QStringLiteral("localizar"), QStringLiteral("id_plano_antigo"), QStringLiteral("1")});
        outra({QStringLiteral("acao"), QStringLiteral("actAlterar")});
        // Rows count from 0: the bands are 0-17, 18-29 and the one from 30, so row 2 is the last.
        outra({QStringLiteral("linha"), QStringLiteral("grdFaixaEtaria"), QStringLiteral("2")});
        outra({QStringLiteral("acao"), QStringLiteral("actFaixaExcluir")});
        outra({QStringLiteral("linha"), QStringLiteral("grdClaImpFinanc"), QStringLiteral("0")});
        outra({QStringLiteral("acao"), QStringLiteral("actClaImpFinancAlterar")});
        outra({QStringLiteral("digitar"), QStringLiteral("memClausula"), QStringLiteral("Carencia da outra copia")});
        // The same action name goes to whichever window is in front: this one ends the clause
        // window, and the next one saves the plan and closes its window.
        outra({QStringLiteral("acao"), QStringLiteral("actConfirmar")});
        const QStringList gravou = outra({QStringLiteral("acao"), QStringLiteral("actConfirmar")});
        EXPECT_EQ(CopiaDuno::mensagens(gravou), QStringList());
        EXPECT_EQ(CopiaDuno::janela(gravou), QStringLiteral("-"));

        // This copy changes the same band and the same clause.
        ui->grdFaixaEtaria->setCurrentIndex(ui->grdFaixaEtaria->model()->index(2, 0));
        // The other copy has deleted this band already, but this window still shows what it read
        // on opening. The check makes sure that row 2 is the same band in both copies.
        EXPECT_EQ(ui->grdFaixaEtaria->model()->index(2, 0).data().toString(), QStringLiteral("30"));
        naJanela<TfrmDFaixaEtaria>(janela->actFaixaAlterar, [](TfrmDFaixaEtaria *faixa) {
            digitar(faixa->ui->edtReajuste, QStringLiteral("50"));
            faixa->actConfirmar->trigger();
        });
        ui->grdClaImpFinanc->setCurrentIndex(ui->grdClaImpFinanc->model()->index(0, 0));
        naJanela<TfrmDClaImpFinanc>(janela->actClaImpFinancAlterar, [](TfrmDClaImpFinanc *clausula) {
            // The clause is a multi-line editor, which `digitar` does not take, so its steps are
            // repeated here.
            clausula->ui->memClausula->setFocus();
            clausula->ui->memClausula->selectAll();
            QTest::keyClicks(clausula->ui->memClausula, QStringLiteral("Carencia desta copia"));
            clausula->actConfirmar->trigger();
        });

        // One save-error window for each record the other copy got to first;
        // taking the database's records leaves nothing to send.
        auto atualizar = [&] {
            // One registration serves one window, so it must be made anew before each confirmation
            // that is expected to fail.
            whenModal<TfrmTratarErroClientDataSet>([&](TfrmTratarErroClientDataSet *tela) {
                textos << tela->findChild<QPlainTextEdit *>(QStringLiteral("memErro"))->toPlainText();
                tela->findChild<QRadioButton *>(QStringLiteral("rbAtualizar"))->setChecked(true);
                tela->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
            });
        };
        // Three confirmations are needed. The first two each meet one record the other copy got to
        // first, take the database's version and leave the plan window open; the third finds
        // nothing in dispute and closes it.
        atualizar();
        janela->actConfirmar->trigger();
        // A failed ASSERT leaves only this lambda; naJanelaDoPlano then closes the plan window if
        // it is still open.
        ASSERT_TRUE(janela->isVisible());
        atualizar();
        janela->actConfirmar->trigger();
        ASSERT_TRUE(janela->isVisible());
        EXPECT_EQ(ui->grdFaixaEtaria->model()->rowCount(), 2) << "the band the other copy deleted is gone here too";
        QStringList primeiraClausula;
        // Gathers the whole row, so that the check does not depend on which column shows the
        // clause's text.
        for (int coluna = 0; coluna < ui->grdClaImpFinanc->model()->columnCount(); ++coluna)
            primeiraClausula << ui->grdClaImpFinanc->model()->index(0, coluna).data().toString();
        EXPECT_TRUE(primeiraClausula.contains(QStringLiteral("Carencia da outra copia")))
            << primeiraClausula.join(QLatin1Char('|')).toStdString();
        janela->actConfirmar->trigger();
    });
    EXPECT_EQ(textos, (QStringList{NaoEncontrado, NaoEncontrado}));
    // The percentages in tenths: a whole number reads the same on every engine.
    EXPECT_EQ(consultar(QStringLiteral("SELECT nr_idade_inicial || '-' || nr_idade_final || '=' || "
                                       "CAST(pc_reajuste * 10 AS INTEGER) FROM TB_FAIXA_ETARIA WHERE id_plano_antigo = 1 "
                                       "ORDER BY 1")),
              (QStringList{"0-17=0", "18-29=125"}));
    EXPECT_EQ(consultar(QStringLiteral("SELECT de_clau_financ FROM TB_CLAUSULA_IMPAC_FINANC "
                                                   "WHERE id_plano_antigo = 1 ORDER BY id_clau_impa_financ")),
              (QStringList{"Carencia da outra copia", "Franquia de 30 reais por consulta"}));
}

TEST_F(CopiasSimultaneas, TwoCopiesCreatingFiftyPlansEachAtOnceKeepAllOfThem)
{
    CopiaDuno primeira(pasta.path());
    CopiaDuno segunda(pasta.path());
    // Gives the whole run of one copy as a list: one command to open the plan list, then 14 for
    // each plan, so 1 + 50 * 14 = 701 commands. The prefix keeps the codes of the two copies
    // apart.
    auto planos = [](const QString &prefixo) {
        QList<QStringList> comandos{{QStringLiteral("planos")}};
        for (int i = 1; i <= 50; ++i) {
            const QString codigo = prefixo + QString::number(i);
            comandos << QStringList{QStringLiteral("acao"), QStringLiteral("actNovo")}
                     << QStringList{QStringLiteral("digitar"), QStringLiteral("DBEdtCodigo"), codigo}
                     << QStringList{QStringLiteral("digitar"), QStringLiteral("DBEdtNome"), QStringLiteral("Plano ") + codigo};
            // The first pair is written out so that the type of the list can be deduced; the other
            // braces are converted to it.
            for (const auto &[combo, valor] : {std::pair{"cmbSegmentacao", "2"}, {"cmbAbrangencia", "1"},
                                               {"cmbContratacao", "2"}, {"cmbModFinanc", "1"}})
                comandos << QStringList{QStringLiteral("escolher"), QLatin1String(combo), QLatin1String(valor)};
            comandos << QStringList{QStringLiteral("digitar"), QStringLiteral("mskInicio"), QStringLiteral("071998")}
                     << QStringList{QStringLiteral("digitar"), QStringLiteral("mskTermino"), QStringLiteral("121998")}
                     << QStringList{QStringLiteral("clicar"), QStringLiteral("rbRedeNao")};
            for (const char *combo : {"cmbTipoReajuste", "cmbTipoRescisao", "cmbTipoFaixaEtaria"})
                comandos << QStringList{QStringLiteral("escolher"), QLatin1String(combo), QStringLiteral("0")};
            comandos << QStringList{QStringLiteral("acao"), QStringLiteral("actConfirmar")};
        }
        return comandos;
    };
    const QList<QStringList> deA = planos(QStringLiteral("A"));
    const QList<QStringList> deB = planos(QStringLiteral("B"));
    // Sending does not wait, so both copies are at work together. Running the commands one by one
    // through operator() would make them take turns, and the saves would hardly meet.
    primeira.enviar(deA);
    segunda.enviar(deB);
    // The number awaited must be the number sent, or answers would be left unread or waited for in
    // vain.
    QStringList mensagens = CopiaDuno::mensagens(primeira.aguardar(int(deA.size())))
                          + CopiaDuno::mensagens(segunda.aguardar(int(deB.size())));
    // This question is expected from plans filled in like these. Whatever remains after its
    // removal, such as a notice that the database was busy, fails the test.
    mensagens.removeAll(QStringLiteral("confirmacao\tConfirma Plano operado exclusivamente por livre escolha de prestadores?"));
    EXPECT_EQ(mensagens, QStringList());

    QStringList esperados;
    for (const char *prefixo : {"A", "B"})
        for (int i = 1; i <= 50; ++i)
            esperados << QStringLiteral("%1%2|Plano %1%2").arg(QLatin1String(prefixo)).arg(i);
    // Sorted by character code: "A10|Plano A10" comes before "A1|Plano A1", because '0' is lower
    // than '|'. The query's ORDER BY must give the same order for the lists to match.
    esperados.sort();
    EXPECT_EQ(consultar(QStringLiteral("SELECT cd_plano_oper || '|' || nm_comercial_plano FROM TB_PLANO_ANTIGO "
                                                   "WHERE id_plano_antigo > 3 ORDER BY 1")),
              esperados);
    // Three sample plans and twice fifty new ones make 103. With the distinct numbers, the rows
    // and the highest number all equal, no number was given twice and none was skipped.
    EXPECT_EQ(consultar(QStringLiteral("SELECT count(DISTINCT id_plano_antigo) || '/' || count(*) || '/' || "
                                                   "max(id_plano_antigo) FROM TB_PLANO_ANTIGO")),
              QStringList{QStringLiteral("103/103/103")});
    if (!base->servidor()) {
        EXPECT_EQ(consultar(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    }
}

TEST_F(CopiasSimultaneas, AListSeesTheOtherCopysChangesWhenRefreshedAndARecordItDeletedIsSaidToBeGone)
{
    TfrmMenuPrincipal *menu = iniciarEstaCopia();
    ASSERT_NE(menu, nullptr);
    menu->actPlanosAntigos->trigger();
    ASSERT_FALSE(frmLPlanoAntigo.isNull());
    TfrmLPlanoAntigo &lista = *frmLPlanoAntigo;
    ASSERT_EQ(lista.cdsLista.recordCount(), 3);

    CopiaDuno outra(pasta.path());
    renomearNaOutraCopia(outra, 2, QStringLiteral("Alfa da outra copia"));
    // The list was loaded before the other copy's change, so it needs this refresh to show the new
    // name.
    lista.actAtualizarLista->trigger();
    ASSERT_TRUE(lista.cdsLista.locate(QStringLiteral("id_plano_antigo"), 2));
    EXPECT_EQ(lista.cdsLista.fieldByName(QStringLiteral("nm_comercial_plano")).asString(),
              QStringLiteral("Alfa da outra copia"));

    outra({QStringLiteral("localizar"), QStringLiteral("id_plano_antigo"), QStringLiteral("3")});
    // The action is sent twice, and only after the second time must no window be left in front.
    // The query then proves that the row itself is gone.
    outra({QStringLiteral("acao"), QStringLiteral("actExcluir")});
    EXPECT_EQ(CopiaDuno::janela(outra({QStringLiteral("acao"), QStringLiteral("actExcluir")})), QStringLiteral("-"));
    ASSERT_EQ(consultar(QStringLiteral("SELECT count(*) FROM TB_PLANO_ANTIGO WHERE id_plano_antigo = 3")),
              QStringList{QStringLiteral("0")});

    // This copy's list still shows the plan; opening it says it is gone,
    // shows no window and refreshes the list.
    TestPresenter::global().reset();
    // The plan is still found here because the list has not been refreshed since it was deleted;
    // that is the state this part needs.
    ASSERT_TRUE(lista.cdsLista.locate(QStringLiteral("id_plano_antigo"), 3));
    bool abriu = false;
    // No window is expected. Should one open after all, done() ends it so that the trigger can
    // return and the check on `abriu` can fail.
    whenModal<TfrmDPlanoAntigo>([&](TfrmDPlanoAntigo *janela) {
        abriu = true;
        janela->done(QDialog::Rejected);
    }, 500);
    lista.actAlterar->trigger();
    // Waits longer than the 500 given to whenModal, so the watch is over before `abriu`, which its
    // handler refers to, is checked and goes out of scope.
    QTest::qWait(600);
    EXPECT_FALSE(abriu);
    EXPECT_EQ(TestPresenter::global().messageTexts(), QStringList{QStringLiteral("O registro não foi encontrado")});
    // Down from three rows without a refresh from the test: the failed opening has reloaded the
    // list.
    EXPECT_EQ(lista.cdsLista.recordCount(), 2);
    EXPECT_FALSE(lista.cdsLista.locate(QStringLiteral("id_plano_antigo"), 3));
}

TEST_F(CopiasSimultaneas, ASaveWhileAnotherCopyWritesWaitsThenSaysSoAndKeepsWhatWasTypedForTheRetry)
{
    TfrmMenuPrincipal *menu = iniciarEstaCopia();
    ASSERT_NE(menu, nullptr);
    // Another program in the middle of a long write: of the file, or on the
    // server of the plan's row.
    QProcess outra;
    if (base->servidor()) {
        const ServerAddress endereco = base->endereco();
        outra.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), endereco.host,
                                             QStringLiteral("-p"), QString::number(endereco.port), QStringLiteral("-U"),
                                             endereco.user, QStringLiteral("-d"), endereco.database});
        ASSERT_TRUE(outra.waitForStarted());
        // Setting the name to itself changes no value but locks the row until the transaction
        // ends. The SELECT prints its word after the UPDATE, as a sign that the lock is held.
        outra.write("BEGIN;\nUPDATE TB_PLANO_ANTIGO SET nm_comercial_plano = nm_comercial_plano "
                    "WHERE id_plano_antigo = 1;\nSELECT 'gravando';\n");
    } else {
        outra.start(QStringLiteral("sqlite3"), {banco});
        ASSERT_TRUE(outra.waitForStarted());
        // BEGIN IMMEDIATE takes SQLite's write lock at once, and that lock is for the whole file.
        // Another table will do for the UPDATE, and other programs can still read, so the plan
        // window can open.
        outra.write("BEGIN IMMEDIATE;\nUPDATE TB_ESTAB_SAUDE SET lg_novo = 'S';\nSELECT 'gravando';\n");
    }
    // Saving before the word arrives could succeed, since the other program might not hold its
    // lock yet. Ten seconds without output end the test.
    while (!outra.readAllStandardOutput().contains("gravando"))
        ASSERT_TRUE(outra.waitForReadyRead(10000));

    naJanelaDoPlano(menu, 1, &TfrmLPlanoAntigo::actAlterar, [&](TfrmDPlanoAntigo *janela) {
        digitar(janela->ui->DBEdtNome, QStringLiteral("Zeta Persistente"));
        janela->actConfirmar->trigger();
        EXPECT_TRUE(janela->isVisible());
        EXPECT_EQ(janela->ui->DBEdtNome->text(), QStringLiteral("Zeta Persistente"));
        // An ASSERT, because first() below must not be called on an empty list.
        ASSERT_EQ(TestPresenter::global().messages().size(), 1);
        const TestPresenter::Message &aviso = TestPresenter::global().messages().first();
        EXPECT_EQ(aviso.type, MsgDlgType::Error);
        // The two engines are busy at different points: on the server it is the write to the row
        // that fails, on the file already the start of the write. The server's detail is left
        // open, while SQLite's is a fixed text.
        if (base->servidor()) {
            EXPECT_TRUE(aviso.text.startsWith(QStringLiteral("Não foi possível gravar no banco de dados: outra cópia do "
                                                             "programa está gravando nele neste momento. Aguarde alguns "
                                                             "instantes e tente novamente.\nDetalhe: ")))
                << aviso.text.toStdString();
        } else {
            EXPECT_EQ(aviso.text, QStringLiteral("Não foi possível iniciar a gravação no banco de dados: outra cópia do "
                                                 "programa está gravando nele neste momento. Aguarde alguns instantes e "
                                                 "tente novamente.\nDetalhe: database is locked"));
        }
        EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty());

        // The other write ends; the same confirmation saves what was typed.
        outra.write("COMMIT;\n");
        // With its input closed, the other program ends after running the COMMIT. Waiting for its
        // end makes sure that the lock is gone before the second confirmation.
        outra.closeWriteChannel();
        EXPECT_TRUE(outra.waitForFinished(10000));
        janela->actConfirmar->trigger();
    });
    EXPECT_EQ(nomeDoPlano(1), QStringLiteral("Zeta Persistente"));
}

TEST_F(CopiasSimultaneas, TheProgramItselfStartedTwiceOnOneFileRunsIdleWithoutALockOnIt)
{
    // The program takes its folder from where it lies: a copy of it here.
    const QString programa = pasta.file(QStringLiteral("duno"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DUNO_PROGRAMA), programa));
    // The copy must be executable, and writable so that the folder can be cleared like the rest of
    // its files.
    QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess copias[2];
    for (QProcess &copia : copias) {
        copia.setProcessChannelMode(QProcess::ForwardedChannels);
        // The offscreen platform lets the windows exist without a display.
        copia.start(programa, {QStringLiteral("-platform"), QStringLiteral("offscreen")});
        ASSERT_TRUE(copia.waitForStarted());
    }
    // Each copy is up once it holds its shared lock (beside the database, or
    // on the server) and has gone back to waiting for the user.
    const QString trava = pasta.file(QStringLiteral("duno.ldb"));
    // Counts the granted shared advisory locks of this database alone; pg_locks lists those of the
    // whole server, other databases included.
    const auto compartilhadas = [&] {
        return consultar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND mode = 'ShareLock' "
                                        "AND granted AND database = (SELECT oid FROM pg_database "
                                        "WHERE datname = current_database())"))
            .value(0);
    };
    // Looks up to 300 times, 100 ms apart, so for about 30 seconds. Running out of time is no
    // failure here; the checks after the loop decide.
    for (int espera = 0; espera < 300; ++espera) {
        if (base->servidor() ? compartilhadas() == QLatin1String("2")
                                   && ServidorTeste::travas(base->endereco().database).isEmpty()
                             : !TravasNoArquivo(copias[0].processId(), trava).isEmpty()
                                   && !TravasNoArquivo(copias[1].processId(), trava).isEmpty())
            break;
        QTest::qWait(100);
    }
    // Gives the idle copies two more seconds, so that one that ends, or takes a lock after
    // starting up, is caught by the checks below.
    QTest::qWait(2000);
    for (QProcess &copia : copias) {
        EXPECT_EQ(copia.state(), QProcess::Running);
        if (!base->servidor()) {
            // The shared lock lies on duno.ldb, beside the database, so the database file itself
            // must show none.
            EXPECT_EQ(TravasNoArquivo(copia.processId(), trava).size(), 1);
            EXPECT_EQ(TravasNoArquivo(copia.processId(), banco), QStringList());
        }
    }
    if (base->servidor()) {
        EXPECT_EQ(compartilhadas(), QStringLiteral("2"));
        EXPECT_EQ(ServidorTeste::travas(base->endereco().database), QStringList());
    }
    // A write from outside while both copies are still running, to show that their shared locks do
    // not keep others from writing.
    base->executar({QStringLiteral("UPDATE TB_CONTROLE SET lg_transmitir_arq = 'N'")});
    for (QProcess &copia : copias) {
        // Asks the copy to end and waits for it, so that it is gone before its folder and database
        // are removed.
        copia.terminate();
        copia.waitForFinished();
    }
}
