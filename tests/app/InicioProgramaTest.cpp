/*
 * Runs the program's start from beginning to end against a temporary folder and checks how it
 * finishes. Most tests first put some duno.mdb in the folder (a good copy, an older layout, plain
 * text, zero bytes), then build InicioPrograma on that folder and call Executar. The outcome is
 * read from the return value, codigoSaida, the splash and main window pointers, the global data
 * module pointers and the messages that TestPresenter recorded. A callback for a modal window has
 * to be registered before the call that opens it, because that call does not return until the
 * window closes.
 */
#include "FrmApresentacao.h"
#include "InicioPrograma.h"
#include "ModalDriver.h"
#include "QtPrinters.h"
#include "ModMenuPrincipal.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "UDmConexao.h"
#include "UDmMunicipio.h"
#include "UdmControle.h"
#include "UdmEstabSaude.h"
#include "UdmLookup.h"
#include "UdmPlanoAntigo.h"
#include "UdmPlanoEstabSaude.h"
#include "UfrmDlgConfigDirBanco.h"
#include "UfrmMenuPrincipal.h"
#include "UfrmZivAvisoVersao.h"
#include "UfrmPreviewQR.h"
#include "report/Report.h"
#include "report/ReportPreview.h"
#include "settings/InstallationSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Gives each test its own folder and its own installation settings. The presenter and the settings
// file are shared by the whole process, so SetUp and TearDown have to put both back, or one test's
// messages and paths would reach the next.
class InicioProgramaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Several tests require an exact count of messages or error boxes, so records left by an
        // earlier test have to go first.
        TestPresenter::global().reset();
        // Only the path is worked out here and written into the settings. A test that wants the
        // version check to find something writes DUNO.xml at this same path before calling
        // Executar.
        versao = dir.file(QStringLiteral("DUNO.xml"));
        // No version file: the check gives up at once and the start goes on.
        InstallationSettings::useFile(dir.write(QStringLiteral("instalacao.ini"),
                                                "[Instalacao]\nEnderecoVersao=" + QUrl::fromLocalFile(versao).toEncoded() + "\n"));
    }

    // The ini file lives in dir, which is destroyed after TearDown, so the settings must stop
    // pointing at it here.
    void TearDown() override { InstallationSettings::useFile(QString()); }

    // A file that cannot be opened gives an empty array, the same as an empty file. The comparison
    // with the original bytes stays meaningful because those bytes are not empty.
    QByteArray ler(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Prepares a database through a separate connection before the program opens it. The return
    // type is void because the ASSERT macros leave the function with a plain return. SQLite
    // creates the file if it does not exist, so this also serves to make a new database.
    static void executarNoBanco(const QString &path, std::initializer_list<const char *> comandos)
    {
        {
            // The connection has a name of its own, so Qt's default connection is not touched. The
            // inner block destroys both db and q before removeDatabase runs; Qt expects no handle
            // or query to be using a connection when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("preparar"));
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const char *sql : comandos)
                ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("preparar"));
    }

    TempDir dir;
    QString versao;
};

} // namespace

// The complete good start: database opened, data modules created, main window shown, and the
// splash still present when Executar returns. It goes away later, by itself, once events are
// processed.
TEST_F(InicioProgramaTest, StartsOnTheDeliveredDatabaseAndTheSplashClosesItselfAtOneHundred)
{
    // The start works on a copy, since it may write to the database and the other tests need the
    // delivered file unchanged.
    ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), dir.file(QStringLiteral("duno.mdb"))));
    // Clearing the preview handler first makes the last check count: a handler left by another
    // test could otherwise open the window, and the start would get the credit.
    ReportPreview::setHandler({});
    InicioPrograma inicio(dir.path());
    ASSERT_TRUE(inicio.Executar());

    ASSERT_NE(inicio.splash(), nullptr);
    EXPECT_EQ(inicio.splash()->ProgressBar1->value(), 100);
    EXPECT_EQ(inicio.splash()->RxLblSistemaVersao->text(), QStringLiteral("versão: 1.1.5"));
    ASSERT_NE(inicio.menuPrincipal(), nullptr);
    EXPECT_TRUE(inicio.menuPrincipal()->isVisible());
    EXPECT_TRUE(inicio.menuPrincipal()->isMaximized());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_TRUE(DmConexao->ADOConnection.isOpen());
    ASSERT_NE(dmControle, nullptr);
    EXPECT_NE(dmLookup, nullptr);
    EXPECT_NE(dmPlanoAntigo, nullptr);
    EXPECT_NE(dmEstabSaude, nullptr);
    EXPECT_NE(dmPlanoEstabSaude, nullptr);
    EXPECT_NE(dmMunicipio, nullptr);
    EXPECT_FALSE(dmControle->FaseCriticada(1));
    // SetUp wrote nothing but instalacao.ini and the test added duno.mdb, so a duno.ini found now
    // was created by the start. No duno.mdbx may appear next to the database.
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("duno.ini"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("duno.mdbx"))));
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());

    // qWait keeps the event loop running, which lets the splash's timer fire. One full
    // verification interval plus 200 ms of slack is enough for it to notice the full bar and
    // close, and splash() must then give null instead of an old pointer.
    QTest::qWait(TFrmSplach::IntervaloVerificacaoMs + 200);
    EXPECT_EQ(inicio.splash(), nullptr) << "the splash is still there";

    // Every report's preview opens the program's preview window.
    bool previewAberto = false;
    // Registered before preview() is called, because the preview window is modal. Closing it
    // inside the callback is what lets preview() return to the test.
    whenModal<TfrmPreviewQR>([&](TfrmPreviewQR *preview) {
        previewAberto = true;
        preview->close();
    });
    Report relatorio;
    relatorio.preview();
    EXPECT_TRUE(previewAberto);
}

// Cancelling the folder dialog is the user's choice and not a failure, so Executar returns false
// with exit code 0 and without any message. The failed starts below end with 1 instead.
TEST_F(InicioProgramaTest, NoDatabaseAnywhereAndTheUserCancelsEndsTheProgramQuietly)
{
    bool dialogoVisto = false;
    whenModal<TfrmDlgConfigDirBanco>([&](TfrmDlgConfigDirBanco *dialogo) {
        dialogoVisto = true;
        dialogo->spbCancelar->click();
    });
    InicioPrograma inicio(dir.path());
    EXPECT_FALSE(inicio.Executar());
    EXPECT_TRUE(dialogoVisto);
    EXPECT_EQ(inicio.codigoSaida(), 0);
    EXPECT_FALSE(DmConexao->ADOConnection.isOpen());
    // The pointer is global and outlives a test. When the tests share a process, null here also
    // requires that an earlier start cleared it on its way out.
    EXPECT_EQ(dmPlanoAntigo, nullptr) << "data modules created without a database";
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
    EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty());
    // A cancelled choice must not be saved: with no folder picked, the start leaves no duno.ini
    // behind.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("duno.ini"))));
}

TEST_F(InicioProgramaTest, AFileThatIsNotADatabaseStopsWithTheEnginesMessageAndIsLeftAsItWas)
{
    // The text has an accented letter and a CRLF ending, so the byte comparison at the end would
    // notice a re-encoding or a line ending conversion as well as an overwrite.
    const QByteArray conteudo("DUNO 1999 - planilha exportada, não um banco\r\n");
    dir.write(QStringLiteral("duno.mdb"), conteudo);
    InicioPrograma inicio(dir.path());
    EXPECT_FALSE(inicio.Executar());
    EXPECT_EQ(inicio.codigoSaida(), 1);
    ASSERT_EQ(TestPresenter::global().errorBoxes().size(), 1);
    const QString erro = TestPresenter::global().errorBoxes().first();
    // The beginning and the end of the message are checked apart, which leaves whatever stands
    // between them open. The ending is SQLite's own wording for a file whose header it does not
    // recognise.
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Não foi possível abrir o banco de dados '%1': o arquivo não é um banco "
                                               "de dados ou está danificado.")
                                    .arg(dir.file(QStringLiteral("duno.mdb")))))
        << erro.toStdString();
    EXPECT_TRUE(erro.endsWith(QStringLiteral("\nDetalhe: file is not a database"))) << erro.toStdString();
    // This start stops before the main window is created. A version that may not run stops later,
    // when the window exists but has not been shown.
    EXPECT_EQ(inicio.menuPrincipal(), nullptr);
    EXPECT_EQ(ler(dir.file(QStringLiteral("duno.mdb"))), conteudo);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("duno.mdbx"))));
}

TEST_F(InicioProgramaTest, AnOlderDatabaseIsUpgradedAtStart)
{
    // The delivered file as it was before the price index existed.
    ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), dir.file(QStringLiteral("duno.mdb"))));
    {
        // Takes the copy back to the older layout by hand, under a connection name of its own, and
        // closes it before the start opens the same file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("antigo"));
        db.setDatabaseName(dir.file(QStringLiteral("duno.mdb")));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // CREATE TABLE AS SELECT keeps only the two chosen columns, so the renamed table has no
        // id_indice_reajuste. Order matters: the index is dropped while it still exists, since
        // SQLite would remove it along with its table, and the old table has to go before velho
        // can take its name.
        for (const char *sql : {"DROP INDEX id_indice_reajuste",
                                "CREATE TABLE velho AS SELECT id_plano_antigo, cd_plano_oper FROM TB_PLANO_ANTIGO",
                                "DROP TABLE TB_PLANO_ANTIGO", "ALTER TABLE velho RENAME TO TB_PLANO_ANTIGO",
                                "DROP TABLE TA_INDICE_REAJUSTE"})
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("antigo"));
    InicioPrograma inicio(dir.path());
    ASSERT_TRUE(inicio.Executar());
    // Asked through the program's own connection after the start, so the column can only be there
    // because Executar added it.
    EXPECT_TRUE(DmConexao->ADOConnection.columnNames(QStringLiteral("TB_PLANO_ANTIGO")).contains(QStringLiteral("id_indice_reajuste")));
    ASSERT_NE(dmPlanoAntigo, nullptr);
    // The old file had no TA_INDICE_REAJUSTE when the start began, yet the data set opens with six
    // records. The upgrade therefore has to supply the rows as well as the structure.
    dmPlanoAntigo->cdsIndiceReajuste.open();
    EXPECT_EQ(dmPlanoAntigo->cdsIndiceReajuste.recordCount(), 6);
}

// With TB_OPERADORA present but empty, the start gets past reading the operator and stops one step
// later, when the tables are loaded. That is why the message differs from the one for a database
// that has no operator table.
TEST_F(InicioProgramaTest, ADatabaseWithoutTheCodeTablesStopsWithTheEnginesMessage)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("incompleto"));
        db.setDatabaseName(dir.file(QStringLiteral("duno.mdb")));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE TB_OPERADORA (nr_reg_oper VARCHAR(6), cd_cnpj_oper VARCHAR(14), nm_razao_social_oper TEXT)"));
        q.exec(QStringLiteral("CREATE TABLE TB_PLANO_ANTIGO (id_plano_antigo INT NOT NULL PRIMARY KEY)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("incompleto"));
    InicioPrograma inicio(dir.path());
    EXPECT_FALSE(inicio.Executar());
    EXPECT_EQ(inicio.codigoSaida(), 1);
    ASSERT_EQ(TestPresenter::global().errorBoxes().size(), 1);
    const QString erro = TestPresenter::global().errorBoxes().first();
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Não foi possível carregar as tabelas do banco de dados '%1': o arquivo "
                                               "não tem a estrutura do DUNO ou está danificado.")
                                    .arg(dir.file(QStringLiteral("duno.mdb")))))
        << erro.toStdString();
    // Only the beginning of the engine's text is required, without a table name, so the test does
    // not depend on which table is loaded first.
    EXPECT_TRUE(erro.contains(QStringLiteral("\nDetalhe: no such table"))) << erro.toStdString();
}

// The file is a valid SQLite database that merely holds something else. Opening it succeeds, and
// the first thing to fail is the read of TB_OPERADORA, which the detail line has to name.
TEST_F(InicioProgramaTest, ADatabaseWithoutTheOperatorStopsNamingWhatIsMissing)
{
    executarNoBanco(dir.file(QStringLiteral("duno.mdb")), {"CREATE TABLE planilha (x INT)"});
    InicioPrograma inicio(dir.path());
    EXPECT_FALSE(inicio.Executar());
    EXPECT_EQ(inicio.codigoSaida(), 1);
    ASSERT_EQ(TestPresenter::global().errorBoxes().size(), 1);
    EXPECT_EQ(TestPresenter::global().errorBoxes().first(),
              QStringLiteral("Não foi possível ler os dados da operadora no banco de dados '%1': o arquivo não tem a "
                             "estrutura do DUNO ou está danificado.\nDetalhe: no such table: TB_OPERADORA")
                  .arg(dir.file(QStringLiteral("duno.mdb"))));
}

// SQLite accepts a zero byte file as a new, empty database and would open it without complaint.
// The start has to look at the size itself, before the engine can write a header into the file;
// the size is checked again afterwards for that reason.
TEST_F(InicioProgramaTest, AnEmptyDatabaseFileIsLeftUntouchedAndRefusedWithAClearMessage)
{
    dir.write(QStringLiteral("duno.mdb"), QByteArray());
    InicioPrograma inicio(dir.path());
    EXPECT_FALSE(inicio.Executar());
    EXPECT_EQ(inicio.codigoSaida(), 1);
    ASSERT_EQ(TestPresenter::global().errorBoxes().size(), 1);
    EXPECT_EQ(TestPresenter::global().errorBoxes().first(),
              QStringLiteral("O arquivo de dados '%1' está vazio (0 bytes) e não é um banco de dados. Ele foi deixado como "
                             "estava; restaure uma cópia de segurança.")
                  .arg(dir.file(QStringLiteral("duno.mdb"))));
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("duno.mdb"))).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("duno.mdbx"))));
}

TEST_F(InicioProgramaTest, TheWritePermissionWarningShowsWithTheSplashSteppedAside)
{
    ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), dir.file(QStringLiteral("duno.mdb"))));
    // The trigger aborts inserts into TB_OPERADORA although the file itself can be written, which
    // produces the warning without depending on folder permissions or on the user who runs the
    // tests.
    executarNoBanco(dir.file(QStringLiteral("duno.mdb")),
                    {"CREATE TRIGGER recusa BEFORE INSERT ON TB_OPERADORA BEGIN SELECT RAISE(ABORT, 'somente leitura'); END"});
    InicioPrograma inicio(dir.path());
    // Receives one entry per message, taken at the moment the message appears. The handler reads
    // inicio, so it is installed after that object exists and before Executar runs.
    QList<bool> splashVisivel;
    TestPresenter::global().onMessage([&](const TestPresenter::Message &) {
        splashVisivel << (inicio.splash() && inicio.splash()->isVisible());
        return ModalResult::Ok;
    });
    ASSERT_TRUE(inicio.Executar());
    ASSERT_EQ(TestPresenter::global().messages().size(), 1);
    EXPECT_EQ(TestPresenter::global().messages().first().text,
              QStringLiteral("Você não possui permissão para gravar dados na pasta onde o banco de dados está armazenado."));
    // A list of exactly one false means one message with no splash on view. A null splash would
    // give false too, so the next two checks require that it still exists and is visible again.
    EXPECT_EQ(splashVisivel, QList<bool>{false}) << "the message showed under the splash";
    ASSERT_NE(inicio.splash(), nullptr);
    EXPECT_TRUE(inicio.splash()->isVisible()) << "the splash did not come back";
}

// An upgrade that fails is reported but does not stop the start: one error box, exit code 0, the
// main window open and the data modules created. Compare the unreadable databases above, which end
// with 1.
TEST_F(InicioProgramaTest, AFailedSchemaUpgradeIsReportedAndTheStartGoesOn)
{
    ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), dir.file(QStringLiteral("duno.mdb"))));
    // An older database whose upgrade cannot create the column's index: a table holds its name.
    executarNoBanco(dir.file(QStringLiteral("duno.mdb")),
                    {"DROP INDEX id_indice_reajuste",
                     "CREATE TABLE velho AS SELECT id_plano_antigo, cd_plano_oper FROM TB_PLANO_ANTIGO",
                     "DROP TABLE TB_PLANO_ANTIGO", "ALTER TABLE velho RENAME TO TB_PLANO_ANTIGO",
                     "CREATE TABLE id_indice_reajuste (x INT)"});
    InicioPrograma inicio(dir.path());
    ASSERT_TRUE(inicio.Executar());
    EXPECT_EQ(inicio.codigoSaida(), 0);
    ASSERT_EQ(TestPresenter::global().errorBoxes().size(), 1);
    const QString erro = TestPresenter::global().errorBoxes().first();
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Não foi possível atualizar a estrutura do banco de dados"))) << erro.toStdString();
    // The test asks for a detail line that mentions the clashing name and leaves the engine's
    // sentence open. Tables and indexes share one set of names in SQLite, so the index cannot be
    // created while a table is called the same.
    EXPECT_TRUE(erro.contains(QStringLiteral("\nDetalhe: ")) && erro.contains(QStringLiteral("id_indice_reajuste")))
        << erro.toStdString();
    ASSERT_NE(inicio.menuPrincipal(), nullptr);
    EXPECT_TRUE(inicio.menuPrincipal()->isVisible());
    EXPECT_TRUE(DmConexao->ADOConnection.isOpen());
    EXPECT_NE(dmPlanoAntigo, nullptr);
    EXPECT_NE(dmControle, nullptr);
    EXPECT_EQ(inicio.splash()->ProgressBar1->value(), 100);
}

// Works on the window alone, without InicioPrograma or a database. QWidget::close returns false
// when the close event is refused, so its result shows whether the answer was obeyed.
TEST_F(InicioProgramaTest, ClosingTheMainWindowAsksFirst)
{
    TfrmModMenuPrincipal menu;
    menu.show();
    // The answer is given ahead of time, because close() asks the question and needs the reply
    // before it returns.
    TestPresenter::global().answer(ModalResult::No);
    EXPECT_FALSE(menu.close());
    EXPECT_TRUE(menu.isVisible());
    ASSERT_EQ(TestPresenter::global().messages().size(), 1);
    const auto &pergunta = TestPresenter::global().messages().first();
    EXPECT_EQ(pergunta.text, QStringLiteral("Você realmente quer encerrar o sistema?"));
    EXPECT_EQ(pergunta.type, MsgDlgType::Confirmation);
    EXPECT_EQ(pergunta.buttons, MsgDlgBtn::Yes | MsgDlgBtn::No);

    TestPresenter::global().answer(ModalResult::Yes);
    EXPECT_TRUE(menu.close());
    EXPECT_FALSE(menu.isVisible());
}

// The published version 9.0.0 is above the program's 1.1.5 and PermiteExecVersaoAntiga is N, so
// the start ends after the notice. It is an orderly end: exit code 0 and no error box.
TEST_F(InicioProgramaTest, AVersionCheckThatForbidsThisCopyEndsTheStartWithoutTheDataModules)
{
    ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), dir.file(QStringLiteral("duno.mdb"))));
    dir.write(QStringLiteral("DUNO.xml"),
              "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
              "<FIELD attrname=\"Sistema\" fieldtype=\"string\" WIDTH=\"20\"/>"
              "<FIELD attrname=\"Versao\" fieldtype=\"string\" WIDTH=\"20\"/>"
              "<FIELD attrname=\"PermiteExecVersaoAntiga\" fieldtype=\"string\" WIDTH=\"1\"/>"
              "<FIELD attrname=\"LinkDownload\" fieldtype=\"string\" WIDTH=\"200\"/>"
              "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW Sistema=\"DUNO\" Versao=\"9.0.0\" "
              "PermiteExecVersaoAntiga=\"N\" LinkDownload=\"http://www.ziv.gov.br/duno/setup.exe\"/>"
              "</ROWDATA></DATAPACKET>");
    bool avisado = false;
    // Starts as true so that a notice that never opened cannot pass the check below; only the
    // callback can turn it to false.
    bool splashVisivel = true;
    InicioPrograma inicio(dir.path());
    whenModal<TfrmZivAvisoVersao>([&](TfrmZivAvisoVersao *aviso) {
        avisado = true;
        splashVisivel = inicio.splash() && inicio.splash()->isVisible();
        aviso->btnOk->click();
    });
    EXPECT_FALSE(inicio.Executar());
    EXPECT_TRUE(avisado);
    EXPECT_FALSE(splashVisivel) << "the notice showed under the splash";
    EXPECT_EQ(inicio.codigoSaida(), 0);
    // The version check happens while the main window is being built, so the window exists by
    // then. It must stay hidden, and the data modules that a normal start creates must still be
    // null.
    ASSERT_NE(inicio.menuPrincipal(), nullptr);
    EXPECT_FALSE(inicio.menuPrincipal()->isVisible());
    EXPECT_EQ(dmPlanoAntigo, nullptr) << "data modules created for a copy that may not run";
    EXPECT_EQ(dmControle, nullptr);
    EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty());
}
