/*
 * Drives the whole application in one process through its main window, and checks each step by its
 * messages, widgets, written files and database rows. A fixture gives the test its own database
 * and settings in a temporary folder. Handlers for modal windows are registered with whenModal
 * before the action that opens them is triggered, because that call returns only after the window
 * closes. The presenter is shared by the process and is reset between steps, so message lists
 * start empty. Each step builds on the data left by the one before, so their order matters.
 */
#include "ArquivoDux.h"
#include "ConsultaBanco.h"
#include "InicioPrograma.h"
#include "JuxSimulado.h"
#include "LeitorArquivoDux.h"
#include "ModalDriver.h"
#include "PlanoExemploDux.h"
#include "RelatorioPdf.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "UFrameFiltro.h"
#include "UfrmBackupRestore.h"
#include "UfrmDPlanoAntigo.h"
#include "UfrmDlgGerarArq.h"
#include "UfrmDlgImportaArq.h"
#include "UfrmDlgRelatorioPlanoAntigo.h"
#include "UfrmDlgTransmissaoArq.h"
#include "UfrmLPlanoAntigo.h"
#include "UfrmMenuPrincipal.h"
#include "UfrmPreviewQR.h"
#include "report/ReportPreview.h"
#include "settings/InstallationSettings.h"
#include "ui_UfrmDPlanoAntigo.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

// An operator's day from start-up to quit on a copy of the delivered
// database, through the main window's menu: the three phases imported from
// files, the plan found in its list and opened, its report exported to PDF,
// the submission file handed to JUX, and a backup taken and restored.

namespace {

// What the scenario writes: the registry's rows and the phase flags.
QStringList estadoBanco(const QString &banco)
{
    // Flattens the tables into one list of rows, in a fixed table order, so that two states of the
    // database compare with a single ==. Sorting by the first column keeps the comparison from
    // leaning on storage order.
    QStringList estado;
    for (const char *tabela : {"TB_PLANO_ANTIGO", "TB_CLAUSULA_IMPAC_FINANC", "TB_FAIXA_ETARIA",
                               "TB_CLAUSULA_COBERTURA_ASSISTENCIAL", "TB_CLAUSULA_EXCLUSAO", "TB_EXCLUSAO_COBERTURA",
                               "TB_ESTAB_SAUDE", "RL_PLANO_ESTAB_SAUDE", "TB_CONTROLE"})
        estado << ConsultarBanco(banco, QStringLiteral("select * from %1 order by 1").arg(QLatin1String(tabela)));
    return estado;
}

// One plan with its records of each phase and one hospital of its network.
QList<ArquivoDux> fases(const QString &registro, const QString &cnpj)
{
    QList<ArquivoDux> arquivos;
    // All three files carry the same operator; phase n sits at index n - 1.
    for (int fase = 1; fase <= 3; ++fase) {
        arquivos << ArquivoDux(fase);
        arquivos.last().operadora(registro, cnpj);
    }
    return {PlanoExemploFase1(arquivos[0]), PlanoExemploFase2(arquivos[1]), PlanoExemploFase3(arquivos[2])};
}

QStringList valoresLidos(const ArquivoLido &lido, const char *entidade, const char *coluna)
{
    // A missing entity gives an empty list. An unknown column gives index -1, for which value()
    // returns an empty string, so a wrong name shows up as a failed comparison and not as a crash.
    const EntidadeLida e = lido.entidades.value(QLatin1String(entidade));
    QStringList lista;
    for (const QStringList &r : e.registros)
        lista << r.value(e.colunas.indexOf(QLatin1String(coluna))).trimmed();
    return lista;
}

QToolButton *botao(QWidget &janela, const char *nome)
{
    // Null when the window has no tool button of that object name.
    return janela.findChild<QToolButton *>(QLatin1String(nome));
}

// Clicks the button once its window enables it, as the user waits for it;
// then runs `depois`.
void clicarQuandoHabilitado(QToolButton *botao, std::function<void()> depois)
{
    // The button is both parent and context, so the polling ends if its window is destroyed before
    // the button is enabled.
    auto *timer = new QTimer(botao);
    QObject::connect(timer, &QTimer::timeout, botao, [timer, botao, depois = std::move(depois)] {
        if (!botao->isEnabled())
            return;
        // Stopped before the click, because the click may run an event loop in which the timer
        // would fire again and click twice. The timer is deleted later, not at once, since this
        // very function is running from its signal.
        timer->stop();
        timer->deleteLater();
        botao->click();
        depois();
    });
    timer->start(10);
}

void apagarJanelasFechadas()
{
    // processEvents alone does not deliver deferred deletions, so they are sent explicitly.
    // Destroying one window may queue more work, hence several rounds.
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

class CenarioOperador : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestPresenter::global().reset();
        banco = pasta.file(QStringLiteral("duno.mdb"));
        ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), banco));
        // QFile::copy also copies the permissions, so a read-only source would give a database the
        // scenario cannot write to.
        QFile::setPermissions(banco, QFile::ReadOwner | QFile::WriteOwner);
        const QDir bin(QStringLiteral(DUNO_BIN_DIR));
        ASSERT_TRUE(QFile::copy(bin.filePath(QStringLiteral("exptdefs.dat")), pasta.file(QStringLiteral("exptdefs.dat"))));
        InstallationSettings::useFile(bin.filePath(QStringLiteral("instalacao.ini")));
        // Read while the build's settings are still the active ones; the useFile call below
        // switches to a file that has to repeat this value.
        const QString senhaDefinicoes = InstallationSettings::senhaDefinicoesExportacao();
        // No version file to read; the stand-in JUX's key; the build's password for the definitions.
        jux.registrar();
        // The address is percent-encoded, so a temporary path with spaces or accents still goes
        // into the file as plain ASCII.
        InstallationSettings::useFile(pasta.write(
            QStringLiteral("instalacao.ini"),
            QStringLiteral("[Instalacao]\nEnderecoVersao=%1\nChaveJUX=%2\nSenhaDefinicoesExportacao=%3\n")
                .arg(QString::fromLatin1(QUrl::fromLocalFile(pasta.file(QStringLiteral("DUNO.xml"))).toEncoded()),
                     JuxSimulado::Chave, senhaDefinicoes)
                .toUtf8()));
        ReportPreview::setHandler({});
    }

    void TearDown() override
    {
        // The handler and the settings file are process-wide, so they are cleared for the tests
        // that follow; the settings file itself disappears with the temporary folder.
        ReportPreview::setHandler({});
        InstallationSettings::useFile(QString());
    }

    // pasta plays the installation folder, with database, definitions and settings. arquivos holds
    // what the operator reads and writes: import files, the PDF and the backup.
    TempDir pasta;
    TempDir arquivos;
    QString banco;
    JuxSimulado jux;
};

} // namespace

TEST_F(CenarioOperador, FromStartUpToQuitThroughTheMainWindow)
{
    // The import files must name the operator already in the database. Each row comes back as one
    // string with its columns joined by '|', so section 0 is nr_reg_oper and section 1 is
    // cd_cnpj_oper.
    const QStringList operadora = ConsultarBanco(banco, QStringLiteral("select nr_reg_oper, cd_cnpj_oper from TB_OPERADORA"));
    ASSERT_EQ(operadora.size(), 1);
    const QList<ArquivoDux> arquivosFases =
        fases(operadora.first().section(QLatin1Char('|'), 0, 0), operadora.first().section(QLatin1Char('|'), 1, 1));

    InicioPrograma inicio(pasta.path());
    ASSERT_TRUE(inicio.Executar());
    TfrmMenuPrincipal *menu = inicio.menuPrincipal();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    TestPresenter &presenter = TestPresenter::global();
    // An ordinary start shows no message at all.
    EXPECT_TRUE(presenter.messages().isEmpty());

    // Arquivo > Importar, one phase after the other.
    for (int fase = 1; fase <= 3; ++fase) {
        SCOPED_TRACE(fase);
        presenter.reset();
        const QString arquivo = arquivosFases.at(fase - 1).gravar(arquivos, QStringLiteral("fase%1.dux").arg(fase));
        // Without this flag, a menu action that opened no window would skip the handler and its
        // steps unnoticed.
        bool janelaAberta = false;
        whenModal<TfrmDlgImportaArq>([&](TfrmDlgImportaArq *dialogo) {
            janelaAberta = true;
            // Button ids run from 0 to 2 for phases 1 to 3.
            dialogo->grpTipoArq->button(fase - 1)->click();
            dialogo->edtNomeArq->setText(arquivo);
            // Queued before confirming, because the question is asked while trigger() is still
            // running.
            presenter.answer(ModalResult::Yes);
            dialogo->actConfirmar->trigger();
        });
        menu->actArqImportar->trigger();
        ASSERT_TRUE(janelaAberta);
        // The confirmation and the success message. This has to be an assertion that stops the
        // test, since first() and last() below need a list that is not empty.
        ASSERT_EQ(presenter.messages().size(), 2) << presenter.messageTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(presenter.messages().first().type, MsgDlgType::Confirmation);
        EXPECT_EQ(presenter.messageTexts().last(), QStringLiteral("A importação foi concluída com sucesso"));
    }
    // One row per phase, each flagged by its import.
    EXPECT_EQ(ConsultarBanco(banco, QStringLiteral("select lg_info_criticar from TB_CONTROLE order by 1")),
              (QStringList{QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("S")}));

    // Cadastros > Planos Antigos: the imported plan, found by its name.
    presenter.reset();
    menu->actPlanosAntigos->trigger();
    // This window is not modal: trigger() returns while it stays open, and the global pointer
    // gives access to it.
    ASSERT_FALSE(frmLPlanoAntigo.isNull());
    TfrmLPlanoAntigo &lista = *frmLPlanoAntigo;
    EXPECT_TRUE(lista.isVisible());
    EXPECT_EQ(lista.cdsLista.recordCount(), 1);
    EXPECT_EQ(lista.FrameFiltro1->CampoAtual(), QStringLiteral("nm_comercial_plano"));
    struct Filtro
    {
        const char *texto;
        int linhas;
    };
    // "Ouro" matches nothing, while "plano" finds "Plano Um", which also shows that letter case is
    // ignored. The matching filter comes last so that the plan is the current row for the checks
    // and actions below.
    for (const Filtro &filtro : {Filtro{"Ouro", 0}, Filtro{"plano", 1}}) {
        SCOPED_TRACE(filtro.texto);
        lista.FrameFiltro1->EdtString->setText(QString::fromUtf8(filtro.texto));
        lista.actFiltroExec->trigger();
        EXPECT_EQ(lista.cdsLista.recordCount(), filtro.linhas);
        EXPECT_EQ(lista.lblQuantidade->text(), TfrmModLista::TextoQuantidade(filtro.linhas));
    }
    EXPECT_EQ(lista.cdsLista.fieldByName(QStringLiteral("cd_plano_oper")).asString(), QStringLiteral("P1"));
    EXPECT_EQ(lista.cdsLista.fieldByName(QStringLiteral("nm_comercial_plano")).asString(), QStringLiteral("Plano Um"));

    // The plan opened from the list.
    QString titulo, codigo, nome;
    // The texts are copied into locals while the window is open, as it may no longer exist once
    // the action returns.
    whenModal<TfrmDPlanoAntigo>([&](TfrmDPlanoAntigo *plano) {
        titulo = plano->windowTitle();
        codigo = plano->ui->DBEdtCodigo->text();
        nome = plano->ui->DBEdtNome->text();
        plano->actConfirmar->trigger();
    });
    lista.actConsultar->trigger();
    EXPECT_EQ(titulo, QStringLiteral("Plano Antigo [Consultar]"));
    EXPECT_EQ(codigo, QStringLiteral("P1"));
    EXPECT_EQ(nome, QStringLiteral("Plano Um"));

    // The plan's report from the list, previewed and exported to PDF.
    const QString pdf = arquivos.file(QStringLiteral("plano.pdf"));
    QString planoDoRelatorio;
    bool previewAberto = false;
    whenModal<TfrmDlgRelatorioPlanoAntigo>([&](TfrmDlgRelatorioPlanoAntigo *dialogo) {
        planoDoRelatorio = dialogo->lblPlano->text();
        // The preview opens while the dialog's actConfirmar is still running, so its handler has
        // to be registered in here, before that trigger. Once the preview closes, control returns
        // to this handler and actCancelar closes the dialog.
        whenModal<TfrmPreviewQR>([&](TfrmPreviewQR *preview) {
            previewAberto = true;
            // The file name is queued before the export button can be clicked. The button is not
            // enabled at once, so the click waits for it, and the preview closes only after the
            // click has returned.
            presenter.answerFile(pdf);
            clicarQuandoHabilitado(botao(*preview, "TlBtExportarPDF"), [preview] { preview->close(); });
        });
        dialogo->actConfirmar->trigger();
        dialogo->actCancelar->trigger();
    });
    lista.actRelatorioGenerico->trigger();
    EXPECT_EQ(planoDoRelatorio, QStringLiteral("P1 - Plano Um"));
    ASSERT_TRUE(previewAberto);
    const QString textoPdf = textoDoPdf(pdf, false);
    EXPECT_TRUE(textoPdf.contains(QStringLiteral("P1"))) << textoPdf.toStdString();
    EXPECT_TRUE(textoPdf.contains(QStringLiteral("Plano Um"))) << textoPdf.toStdString();
    // The hospital comes from the phase 3 file, so finding it shows that the network reached the
    // report along with the plan.
    EXPECT_TRUE(textoPdf.contains(QStringLiteral("Hospital Central"))) << textoPdf.toStdString();
    EXPECT_TRUE(presenter.errorBoxes().isEmpty()) << presenter.errorBoxes().join(QLatin1Char('\n')).toStdString();

    // Arquivo > Gerar e enviar para ZIV: the three phases in one file, sent with JUX.
    presenter.reset();
    QString transmitido;
    QByteArray conteudo;
    QString fasesMarcadas;
    whenModal<TfrmDlgGerarArq>([&](TfrmDlgGerarArq *dialogo) {
        // click() toggles, so it is used only when the box is still unchecked.
        if (!dialogo->cbxFase3->isChecked())
            dialogo->cbxFase3->click();
        // Records the boxes as a string such as "xx-". Phases 1 and 2 are not clicked here, so the
        // expected "xxx" also checks that the dialog ticks them by itself.
        for (const QAbstractButton *caixa : {dialogo->cbxFase1, dialogo->cbxFase2, dialogo->cbxFase3})
            fasesMarcadas += caixa->isChecked() ? QLatin1Char('x') : QLatin1Char('-');
        whenModal<TfrmDlgTransmissaoArq>([&](TfrmDlgTransmissaoArq *transmissao) {
            // The content is read while the transmission window is open, because the file is gone
            // after it has been sent.
            transmitido = transmissao->Arquivo();
            QFile arquivo(transmitido);
            if (arquivo.open(QIODevice::ReadOnly))
                conteudo = arquivo.readAll();
            transmissao->edSenha->setText(QStringLiteral("senha"));
            transmissao->actConfirmar->trigger();
        });
        dialogo->actConfirmar->trigger();
    });
    menu->actArqGerar->trigger();
    EXPECT_EQ(fasesMarcadas, QStringLiteral("xxx"));
    // An empty name means the transmission window never opened; the collected messages then tell
    // why.
    ASSERT_FALSE(transmitido.isEmpty()) << presenter.messageTexts().join(QLatin1Char('\n')).toStdString()
                                        << presenter.errorBoxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(jux.relatorio(QStringLiteral("linha")).contains(transmitido))
        << jux.relatorio(QStringLiteral("linha")).toStdString();
    EXPECT_EQ(presenter.messageTexts(), QStringList{QStringLiteral("O arquivo foi enviado com sucesso para a ZIV. ")});
    // Parses the bytes kept from before the sending and compares them with what was imported,
    // which closes the round trip from file to database to file.
    const ArquivoLido lido = lerArquivo(conteudo);
    EXPECT_TRUE(lido.erros.isEmpty()) << lido.erros.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(valoresLidos(lido, "PLANO_ANTIGO", "cd_plano_oper"), QStringList{QStringLiteral("P1")});
    EXPECT_EQ(valoresLidos(lido, "PLANO_ANTIGO", "nm_comercial_plano"), QStringList{QStringLiteral("Plano Um")});
    EXPECT_EQ(valoresLidos(lido, "CLAUSULA_COBERTURA_ASSISTENCIAL", "de_clau_cobe_assi"),
              QStringList{QStringLiteral("Cobre consultas e exames")});
    EXPECT_EQ(valoresLidos(lido, "ESTAB_SAUDE", "nm_razao_social_estab_saude"),
              QStringList{QStringLiteral("Hospital Central")});
    EXPECT_FALSE(QFile::exists(transmitido)) << "the sent file is deleted";

    // Ferramentas > Backup, then a change, then Ferramentas > Restore.
    presenter.reset();
    const QString copia = arquivos.file(QStringLiteral("copia.bkp"));
    whenModal<TfrmBackupRestore>([&](TfrmBackupRestore *janela) {
        janela->edtNomeArquivo->setText(copia);
        janela->actConfirmar->trigger();
    });
    menu->actBackup->trigger();
    EXPECT_EQ(presenter.messageTexts(), QStringList{QStringLiteral("Cópia de segurança criada com sucesso")});
    // The closed list may be already destroyed or just hidden; either is accepted.
    EXPECT_TRUE(frmLPlanoAntigo.isNull() || !frmLPlanoAntigo->isVisible()) << "the list closed for the backup";
    // Finishes the deletion of the closed list, so that opening it after the restore does not meet
    // the old window.
    apagarJanelasFechadas();
    // Taken after the backup and before the next import: this is the state the restore has to
    // bring back.
    const QStringList pontoBackup = estadoBanco(banco);

    // Another hospital network imported over the one backed up.
    ArquivoDux redeNova(3);
    redeNova.operadora(operadora.first().section(QLatin1Char('|'), 0, 0), operadora.first().section(QLatin1Char('|'), 1, 1));
    // Same operator as before, with only the hospital's name given differently.
    redeNova = PlanoExemploFase3(redeNova, QStringLiteral("Hospital Novo"));
    presenter.reset();
    whenModal<TfrmDlgImportaArq>([&](TfrmDlgImportaArq *dialogo) {
        dialogo->grpTipoArq->button(2)->click();
        dialogo->edtNomeArq->setText(redeNova.gravar(arquivos, QStringLiteral("rede-nova.dux")));
        presenter.answer(ModalResult::Yes);
        dialogo->actConfirmar->trigger();
    });
    menu->actArqImportar->trigger();
    // Index 0 is the confirmation. value(1) gives an empty string if the second message is
    // missing, so the check fails without crashing.
    EXPECT_EQ(presenter.messageTexts().value(1), QStringLiteral("A importação foi concluída com sucesso"));
    // Without a real difference here, the comparison after the restore would pass even if the
    // restore did nothing.
    ASSERT_NE(estadoBanco(banco), pontoBackup) << "the change after the backup reached the database";

    presenter.reset();
    // No answer is queued this time, so the restore question is settled by the presenter's default
    // reply, which has to let it go on.
    whenModal<TfrmBackupRestore>([&](TfrmBackupRestore *janela) {
        janela->edtNomeArquivo->setText(copia);
        janela->actConfirmar->trigger();
    });
    menu->actRestore->trigger();
    EXPECT_EQ(presenter.messageTexts(),
              (QStringList{QStringLiteral("A base de dados atual será substituída pela cópia de segurança ") + copia
                               + QStringLiteral(". Deseja continuar?"),
                           QStringLiteral("Restauração concluída com sucesso")}));
    // Every row of the compared tables is back, so the new hospital is gone and the first one has
    // returned.
    EXPECT_EQ(estadoBanco(banco), pontoBackup);

    // The restored plan is what the list shows.
    menu->actPlanosAntigos->trigger();
    // Reopening the list reads the restored database and shows that the program goes on working
    // after its data was replaced.
    ASSERT_FALSE(frmLPlanoAntigo.isNull());
    EXPECT_EQ(frmLPlanoAntigo->cdsLista.recordCount(), 1);
    EXPECT_EQ(frmLPlanoAntigo->cdsLista.fieldByName(QStringLiteral("cd_plano_oper")).asString(), QStringLiteral("P1"));

    // Arquivo > Sair, confirmed.
    presenter.reset();
    // Queued first, as the question is asked inside the trigger below.
    presenter.answer(ModalResult::Yes);
    menu->actSair->trigger();
    EXPECT_EQ(presenter.messageTexts(), QStringList{QStringLiteral("Você realmente quer encerrar o sistema?")});
    EXPECT_FALSE(menu->isVisible());
    // Windows closed by quitting are destroyed only once their deferred deletions run; after that
    // the global pointer must be null, which shows that the open list did not outlive the main
    // window's closing.
    apagarJanelasFechadas();
    EXPECT_TRUE(frmLPlanoAntigo.isNull());
}
