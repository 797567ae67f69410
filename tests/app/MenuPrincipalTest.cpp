/*
 * Exercises the main window's menus, shortcut bars, list windows and dialogs on a fresh copy of
 * the delivered database. A test first changes the file or the published version if it needs to,
 * then calls conectar, and only then builds TfrmMenuPrincipal, which reads both while it is
 * constructed. List windows live inside mdiArea and are also reachable through global guarded
 * pointers, which become null when the window is really deleted. Callbacks for modal dialogs and
 * answers to questions are prepared before the action that needs them, because that action waits
 * for them.
 */
#include "AreaJanelas.h"
#include "DataGrid.h"
#include "EstiloDuno.h"
#include "ModalDriver.h"
#include "ModulosRegistro.h"
#include "PlanosExemplo.h"
#include "TempDir.h"
#include "TestPresenter.h"
#include "UFrameFiltro.h"
#include "UDmConexao.h"
#include "UfrmBackupRestore.h"
#include "UfrmDlgGerarArq.h"
#include "UfrmDlgImportaArq.h"
#include "UfrmDlgPlanoEstabSaude.h"
#include "UfrmDlgRelatorioPlanoAntigo.h"
#include "UfrmLEstabSaude.h"
#include "UfrmLPlanoAntigo.h"
#include "UfrmLMunicipio.h"
#include "UfrmMenuPrincipal.h"
#include "UfrmSobreDUNO.h"
#include "UfrmZivAvisoVersao.h"
#include "settings/InstallationSettings.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Changes the database file before the program opens it, one statement at a time, stopping at the
// first that fails. An empty list only opens and closes the file, which the table-driven tests use
// for their unmodified case.
void executarNoBanco(const QString &path, const QStringList &comandos)
{
    {
        // Lives in a block of its own so that the query and the handle are gone before
        // removeDatabase drops the connection's name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("preparar"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const QString &sql : comandos)
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("preparar"));
}

// The version file ZIV publishes, listing DUNO at the given version.
QByteArray arquivoVersao(const char *versao, const char *permiteAntiga)
{
    // Both values go into one arg() call, which replaces %1 and %2 in a single pass, so a percent
    // sign in the version could not be taken for another marker. The text is UTF-8, as XML assumes
    // when no encoding is declared.
    return QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                          "<FIELD attrname=\"Sistema\" fieldtype=\"string\" WIDTH=\"20\"/>"
                          "<FIELD attrname=\"Versao\" fieldtype=\"string\" WIDTH=\"20\"/>"
                          "<FIELD attrname=\"PermiteExecVersaoAntiga\" fieldtype=\"string\" WIDTH=\"1\"/>"
                          "<FIELD attrname=\"LinkDownload\" fieldtype=\"string\" WIDTH=\"200\"/>"
                          "</FIELDS><PARAMS/></METADATA><ROWDATA>"
                          "<ROW Sistema=\"DUNO\" Versao=\"%1\" PermiteExecVersaoAntiga=\"%2\" "
                          "LinkDownload=\"http://www.ziv.gov.br/duno/setup.exe\"/></ROWDATA></DATAPACKET>")
        .arg(QLatin1String(versao), QLatin1String(permiteAntiga))
        .toUtf8();
}

// Turns a menu into strings that can be compared in one go, keeping the order and the & of the
// access keys. A separator becomes "-", and a hidden item stays in the list with " (oculto)" after
// its text, so a test notices an item that appears or disappears.
QStringList itens(const QMenu *menu)
{
    QStringList textos;
    for (const QAction *item : menu->actions())
        textos << (item->isSeparator() ? QStringLiteral("-")
                                       : item->text() + (item->isVisible() ? QString() : QStringLiteral(" (oculto)")));
    return textos;
}

// The caption without its access key.
QString semTecla(QString texto)
{
    // After a removal the index still moves on, so the character that slid into the gap is kept.
    // "C&onsultas" gives "Consultas", and a doubled && leaves one &, which is how Qt shows it.
    for (qsizetype i = 0; i < texto.size(); ++i)
        if (texto.at(i) == QLatin1Char('&'))
            texto.remove(i, 1);
    return texto;
}

// Finds a top menu by its caption without the access key. The whole caption has to match,
// including the trailing spaces that some titles carry, as in "Cadastros" followed by seven
// spaces. Returns null when no title matches, so callers check before using the result.
QMenu *menuDe(const TfrmMenuPrincipal &janela, const QString &titulo)
{
    for (QAction *item : janela.MainMenu->actions())
        if (semTecla(item->text()) == titulo)
            return item->menu();
    return nullptr;
}

void apagarJanelasFechadas()
{
    // The window goes, then its frame, then the actions see it gone.
    for (int i = 0; i < 3; ++i) {
        // Outside a running event loop, processEvents leaves deferred deletions waiting, so they
        // are sent explicitly. Each round can schedule the next one's work, hence the repetition;
        // without it the guarded pointers and the window list would still show closed windows.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// Holds the connection and the data modules that the window expects to find through the global
// DmConexao. Tests that go through several cases call novoBanco at the top of the loop, when the
// previous case's window has already left its scope.
class MenuPrincipalTest : public ::testing::Test
{
protected:
    // The settings and the database file are ready when a test begins, but nothing is connected
    // yet. That leaves room to alter the file or publish a version before conectar.
    void SetUp() override
    {
        TestPresenter::global().reset();
        usarVersaoPublicada(QByteArray());
        novoBanco();
    }

    // Building the main window changes the process-wide default locale, and one test sets an
    // American one itself, so a fixed locale is put back here. The test's own window is a local
    // and has gone before the modules and the connection are released.
    void TearDown() override
    {
        InstallationSettings::useFile(QString());
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        desconectar();
    }

    // A fresh copy of the delivered database, for the next case of a table.
    void novoBanco()
    {
        // The open connection has to let go of the file before it is replaced. The old file is
        // then removed because QFile::copy refuses to overwrite; on the first call there is
        // nothing to remove, and that result is ignored.
        desconectar();
        QFile::remove(pasta.file(QStringLiteral("duno.mdb")));
        ASSERT_TRUE(QFile::copy(deliveredDatabasePath(), pasta.file(QStringLiteral("duno.mdb"))));
    }

    void desconectar()
    {
        // The modules were built on the connection, so they go first. The global pointer is
        // cleared before the object it refers to is destroyed, so that nothing can reach it
        // halfway. Calling this when nothing is connected does no harm, since both resets then
        // have nothing to free.
        modulos.reset();
        DmConexao = nullptr;
        conexao.reset();
    }

    // The version check reads this document; none at all when it is empty.
    // The calculator leaves a mark in the folder.
    void usarVersaoPublicada(const QByteArray &documento)
    {
        const QString versao = pasta.file(QStringLiteral("DUNO.xml"));
        if (!documento.isEmpty())
            pasta.write(QStringLiteral("DUNO.xml"), documento);
        // Writes a small shell script that creates the mark file, in place of a real calculator.
        // The path stands in single quotes, so a space in the folder's name does not split it.
        const QString calculadora = pasta.write(
            QStringLiteral("calc.sh"), QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marcaCalculadora()).toUtf8());
        // Adds the owner's execute bit to the permissions the file already has; without it the
        // system would refuse to run the script as a command.
        QFile::setPermissions(calculadora, QFile::permissions(calculadora) | QFileDevice::ExeOwner);
        // The three settings the main window needs in these tests go into one ini: where the
        // version document is, the maker's address for the about window and the calculator's
        // command. They are written again on each call, with the same paths within a test.
        InstallationSettings::useFile(pasta.write(
            QStringLiteral("instalacao.ini"),
            "[Instalacao]\nEnderecoVersao=" + QUrl::fromLocalFile(versao).toEncoded()
                + "\nSitioFabricante=http://fabricante.teste/duno\nComandoCalculadora=" + calculadora.toUtf8() + "\n"));
    }

    QString marcaCalculadora() const { return pasta.file(QStringLiteral("calculadora-aberta")); }

    // The calculator is a separate process, so its mark may appear some time after the key press
    // returns. The loop looks up to 100 times with 20 ms between looks, about two seconds, and
    // ends as soon as the file exists. A mark left from an earlier launch would satisfy it at
    // once.
    bool calculadoraAberta() const
    {
        for (int i = 0; i < 100 && !QFileInfo::exists(marcaCalculadora()); ++i)
            QTest::qWait(20);
        return QFileInfo::exists(marcaCalculadora());
    }

    // Opens the database and publishes the connection through the global pointer before the
    // modules are created on it. The callback handed to ModulosRegistro takes a number and ignores
    // it here. Call this before building a main window and after any change to the file.
    void conectar()
    {
        conexao = std::make_unique<TDmConexao>(pasta.path());
        conexao->Conectar();
        DmConexao = conexao.get();
        modulos = std::make_unique<ModulosRegistro>(*conexao, [](int) {});
    }

    // Declared first and therefore destroyed last, so the folder outlives the connection that has
    // a file open in it. For the same reason modulos comes after conexao.
    TempDir pasta;
    std::unique_ptr<TDmConexao> conexao;
    std::unique_ptr<ModulosRegistro> modulos;
};

} // namespace

TEST_F(MenuPrincipalTest, TheMenusAreReachedFromTheKeyboardAlone)
{
    conectar();
    // QApplication takes ownership of the style, so it is not deleted here, and it stays in force
    // for tests that run later in the same process.
    QApplication::setStyle(new EstiloDuno);
    TfrmMenuPrincipal menu;
    menu.resize(1600, 1000);
    menu.show();
    // Key events depend on an active window. The test stops here if activation does not come,
    // since the checks below would then fail for a reason that has nothing to do with the menus.
    QApplication::setActiveWindow(&menu);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&menu));
    // Gives the caption of the highlighted menu title, or an empty string when the menu bar has
    // none, so one comparison covers both states.
    const auto ativo = [&] {
        return menu.MainMenu->activeAction() ? semTecla(menu.MainMenu->activeAction()->text()) : QString();
    };

    // The key goes to whatever has the focus, as a real one would, and to the window itself when
    // nothing has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &menu, Qt::Key_F10);
    EXPECT_EQ(ativo(), QStringLiteral("Arquivo")) << "F10";
    // Escape takes the bar back to having no active title. Without that step the test of Alt alone
    // could succeed on the state F10 left behind.
    QTest::keyClick(menu.MainMenu, Qt::Key_Escape);
    EXPECT_EQ(ativo(), QString());

    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &menu, Qt::Key_Alt);
    EXPECT_EQ(ativo(), QStringLiteral("Arquivo")) << "Alt alone";
    QTest::keyClick(menu.MainMenu, Qt::Key_Escape);

    // Alt+C opens "Cadastros", P its "Planos Antigos".
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &menu, Qt::Key_C, Qt::AltModifier);
    // The popup may open only after events have been processed, so the test waits up to two
    // seconds for it and then checks that it is the expected menu before typing into it.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    EXPECT_EQ(QApplication::activePopupWidget(), menuDe(menu, QStringLiteral("Cadastros       ")));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_P);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.mdiArea->activeSubWindow() != nullptr; }, 2000));
    EXPECT_NE(qobject_cast<TfrmLPlanoAntigo *>(menu.mdiArea->activeSubWindow()->widget()), nullptr);
    // The list opens on most of the main window's area.
    EXPECT_GE(menu.mdiArea->activeSubWindow()->width(), menu.mdiArea->viewport()->width() * 7 / 10);
    // Seven tenths of the area in whole numbers: multiplying first gives 900 * 7 / 10 = 630, while
    // 7 / 10 by itself would be 0 and the check would accept anything.
    EXPECT_GE(menu.mdiArea->activeSubWindow()->height(), menu.mdiArea->viewport()->height() * 7 / 10);

    // The shortcut bar's buttons take the focus from Tab.
    for (QAction *acao : menu.ToolBarDUNO->actions())
        EXPECT_EQ(menu.ToolBarDUNO->widgetForAction(acao)->focusPolicy(), Qt::TabFocus)
            << acao->objectName().toStdString();
    // The list is closed and deleted while the main window and the connection still exist.
    menu.mdiArea->closeAllSubWindows();
    apagarJanelasFechadas();
}

// One whole task by keys only: the plan list from the menu, a filter, a
// plan opened and closed, the list closed.
TEST_F(MenuPrincipalTest, APlanIsFoundOpenedAndClosedWithoutTheMouse)
{
    conectar();
    for (const QString &sql : SqlPlanosExemplo())
        ASSERT_TRUE(QSqlQuery(conexao->ADOConnection.database()).exec(sql)) << sql.toStdString();
    QApplication::setStyle(new EstiloDuno);
    TfrmMenuPrincipal menu;
    menu.show();
    QApplication::setActiveWindow(&menu);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&menu));
    // Looks up the focus anew at each use, because nearly every key in this test moves it. The
    // second helper names the focused widget in failure messages and copes with there being none.
    const auto foco = [] { return QApplication::focusWidget(); };
    const auto nomeDoFoco = [&] { return foco() ? foco()->objectName().toStdString() : std::string("(nenhum)"); };

    QTest::keyClick(foco() ? foco() : &menu, Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_P);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.mdiArea->activeSubWindow() != nullptr; }, 2000));
    auto *lista = qobject_cast<TfrmLPlanoAntigo *>(menu.mdiArea->activeSubWindow()->widget());
    ASSERT_NE(lista, nullptr);
    // Focus reaches the list only after its window has been activated, so typing straight away
    // could send the first letters elsewhere.
    ASSERT_TRUE(QTest::qWaitFor([&] { return foco() && lista->isAncestorOf(foco()); }, 2000)) << nomeDoFoco();
    // At least three plans are needed for the filter to mean something: "Alfa" has to bring the
    // count down to one, which would prove nothing if one plan were all there was.
    const int todos = lista->cdsLista.recordCount();
    ASSERT_GE(todos, 3);

    // Opening the list puts the cursor in the filter's text box, so the operator can type at once.
    // Ctrl+F then applies what was typed.
    EXPECT_EQ(foco(), lista->FrameFiltro1->EdtString) << nomeDoFoco();
    QTest::keyClicks(foco(), QStringLiteral("Alfa"));
    QTest::keyClick(foco(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(lista->cdsLista.recordCount(), 1);

    // Tab to the list, Enter opens the plan, Esc closes it.
    for (int i = 0; i < 20 && foco() != lista->RxDBGridLista; ++i)
        QTest::keyClick(foco(), Qt::Key_Tab);
    // At most 20 Tabs are tried above, so a tab order that skips the grid ends in a failure here
    // and not in an endless loop.
    ASSERT_EQ(foco(), lista->RxDBGridLista) << nomeDoFoco();
    QWidget *planoAberto = nullptr;
    // Asks for any modal QWidget, as the test does not care about the plan window's class. It must
    // be in place before Return is pressed, because that key opens the window and waits for it.
    // Escape goes to the focused field inside the window, or to the window if the focus is
    // elsewhere.
    whenModal<QWidget>([&](QWidget *plano) {
        planoAberto = plano;
        QTest::keyClick(foco() && plano->isAncestorOf(foco()) ? foco() : plano, Qt::Key_Escape);
    });
    QTest::keyClick(foco(), Qt::Key_Return);
    // The pointer only tells that the callback ran. It must not be followed, since the window it
    // points to has been closed by now.
    ASSERT_NE(planoAberto, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 2000));
    // Opening a plan and leaving it unchanged must not raise a question about saving.
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());

    // Back in the list, Ctrl+F4 closes it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return foco() && lista->isAncestorOf(foco()); }, 2000)) << nomeDoFoco();
    QTest::keyClick(foco() ? foco() : lista, Qt::Key_F4, Qt::ControlModifier);
    apagarJanelasFechadas();
    EXPECT_TRUE(menu.mdiArea->subWindowList().isEmpty());
}

TEST_F(MenuPrincipalTest, MenuShortcutBarsAndCaptionAsTheOperatorSeesThem)
{
    conectar();
    TfrmMenuPrincipal menu;
    EXPECT_EQ(menu.windowTitle(), QStringLiteral("DUNO - Dunoval       versão 1.1.5"));
    EXPECT_EQ(menu.minimumSize(), QSize(400, 300));

    QStringList menus;
    for (QAction *item : menu.MainMenu->actions())
        menus << item->text();
    // Each menu and item has its access key: the caption's own, or one
    // chosen without clashes.
    EXPECT_EQ(menus, (QStringList{"&Arquivo", "&Cadastros       ", "C&onsultas      ", "&Relatórios", "&Ferramentas",
                                  "&Janelas", "Aj&uda"}));
    // The titles include their trailing spaces, because menuDe compares the whole caption. Items
    // are listed as itens writes them, so a change in order, access key or visibility shows up as
    // a difference.
    const std::pair<const char *, QStringList> esperados[] = {
        {"Arquivo", {"&Importar", "&Gerar e enviar para ZIV", "&Enviar arquivos (oculto)", "-", "&Sair"}},
        {"Cadastros       ", {"&Planos Antigos", "&Estabelecimentos de Saúde", "&Rede hospitalar (em lote)"}},
        {"Consultas      ", {"&Municípios"}},
        {"Relatórios", {"&Relatório de Planos Antigos"}},
        {"Ferramentas", {"&Calculadora (oculto)", "&Backup", "&Restore", "-", "&Exibe barra de atalhos"}},
        {"Janelas", {"&Em cascata", "&Na horizontal", "Na &vertical", "&Minimiza todas"}},
        {"Ajuda", {"&Sobre o sistema..."}},
    };
    for (const auto &[titulo, esperado] : esperados) {
        // The titles are plain char pointers holding UTF-8, so they are decoded explicitly;
        // "Relatórios" would not match if read as Latin-1.
        const QMenu *itensMenu = menuDe(menu, QString::fromUtf8(titulo));
        ASSERT_NE(itensMenu, nullptr) << titulo;
        EXPECT_EQ(itens(itensMenu), esperado) << titulo;
    }

    const std::pair<QAction *, const char *> dicas[] = {
        {menu.actArqImportar, "importar para o sistema, arquivos gerados pela operadora"},
        {menu.actArqGerar, "gera arquivo para ZIV"},
        {menu.EnviarArquivos1, "enviar arquivos gerados para a ZIV"},
        {menu.actPlanosAntigos, "cadastro de planos antigos"},
        {menu.actEstabSaude, "cadastro de estabelecimentos de saúde"},
        {menu.actMunicipios, "consulta o cadastro de municípios"},
        {menu.actRelPlanos, "imprime relatório com TODOS os planos antigos"},
        {menu.actBackup, "realiza cópias de segurança dos arquivos de dados do sistema"},
        {menu.actRestore, "restaura cópias de segurança dos arquivos de dados do sistema, realizadas no processo de backup"},
        {menu.actSair, "sair do sistema e retornar ao Windows"},
        {menu.WindowCascade1, "organiza todas as janelas em cascata"},
        {menu.WindowTileHorizontal1, "organiza todas as janelas na horizontal"},
        {menu.WindowTileVertical1, "organiza todas as janelas na vertical"},
        {menu.WindowMinimizeAll1, "minimiza todas as janelas"},
    };
    for (const auto &[acao, dica] : dicas)
        EXPECT_EQ(acao->toolTip(), QString::fromUtf8(dica)) << acao->objectName().toStdString();
    // The calculator's item is hidden in the Ferramentas menu above, yet the action keeps its key,
    // which is how the operator still reaches it.
    EXPECT_EQ(menu.actCalculadora->shortcut(), QKeySequence(Qt::Key_F5));

    // Compares the actions themselves and their order. Since they are the same objects the menus
    // use, enabling or triggering one acts on the menu item and the button together.
    EXPECT_EQ(menu.ToolBarDUNO->actions(), (QList<QAction *>{menu.actPlanosAntigos, menu.actEstabSaude,
                                                             menu.actMunicipios, menu.actArqGerar, menu.actBackup}));
    EXPECT_EQ(menu.ToolBarDUNO->toolButtonStyle(), Qt::ToolButtonIconOnly);
    for (QAction *acao : menu.ToolBarDUNO->actions())
        EXPECT_FALSE(acao->icon().isNull()) << acao->objectName().toStdString();
    EXPECT_EQ(menu.pnlToolBar->actions(), (QList<QAction *>{menu.actPlanosAntigos, menu.actArqImportar, menu.actSair}));
    // Qt reports a child as not visible until its window is shown, so the bars can be told apart
    // only from here on. pnlToolBar has its actions but stays hidden.
    menu.show();
    EXPECT_TRUE(menu.ToolBarDUNO->isVisible());
    EXPECT_FALSE(menu.pnlToolBar->isVisible());
    EXPECT_TRUE(menu.mdiArea->PossuiImagemFundo());

    // The toggle shows and hides the shortcut bar, its mark following.
    EXPECT_TRUE(menu.actExibeToolBar->isChecked());
    // trigger() flips the check mark the way a click would, and the bar has to follow. Doing it
    // twice proves both directions and ends in the initial state.
    menu.actExibeToolBar->trigger();
    EXPECT_FALSE(menu.ToolBarDUNO->isVisible());
    EXPECT_FALSE(menu.actExibeToolBar->isChecked());
    menu.actExibeToolBar->trigger();
    EXPECT_TRUE(menu.ToolBarDUNO->isVisible());
    EXPECT_TRUE(menu.actExibeToolBar->isChecked());
}

// The operator's fields are filled while the window is built, so each case needs its own database,
// connection and window. Deleting the operator's row leaves the table empty, and the window must
// then open with blank fields and no error.
TEST_F(MenuPrincipalTest, OperatorBandShowsTheDisplayFormsOrNothingWithoutAnOperator)
{
    struct Caso
    {
        const char *nome;
        QStringList comandos;
        QStringList campos;
    };
    const Caso casos[] = {
        {"delivered operator",
         {},
         {"12345-6", "Operadora Demonstração de Planos de Saúde Ltda", "11.222.333/0001-81"}},
        {"no operator", {QStringLiteral("DELETE FROM TB_OPERADORA")}, {"", "", ""}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        novoBanco();
        // Runs between the fresh copy and the connection: the copy would undo an earlier change,
        // and the window would not see a later one.
        executarNoBanco(pasta.file(QStringLiteral("duno.mdb")), c.comandos);
        conectar();
        TfrmMenuPrincipal menu;
        EXPECT_EQ((QStringList{menu.edtRegistroZiv->text(), menu.edtRazaoSocial->text(), menu.edtCNPJ->text()}),
                  c.campos);
        // The name is for display only, with or without an operator in the database.
        EXPECT_TRUE(menu.edtRazaoSocial->isReadOnly());
    }
}

TEST_F(MenuPrincipalTest, NumbersUseDotForThousandsAndCommaForDecimalsWhateverTheSystemSays)
{
    // A different default is set on purpose before the window is built. Under it the number would
    // come out as 1,234,567.89, so the expected text proves that the window replaced the system's
    // choice.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    conectar();
    TfrmMenuPrincipal menu;
    EXPECT_EQ(QLocale().toString(1234567.891, 'f', 2), QStringLiteral("1.234.567,89"));
    bool ok = false;
    // Reading has to follow the same rule as writing: "1.234,5" is 1234.5, the dot only grouping
    // thousands. The American locale would reject this text and leave ok false.
    EXPECT_DOUBLE_EQ(QLocale().toDouble(QStringLiteral("1.234,5"), &ok), 1234.5);
    EXPECT_TRUE(ok);
}

// Two runs with the same published version 9.0.0, differing only in whether older copies may run.
// With S the notice appears and the window carries on; with N it asks for the end and leaves the
// database as it was.
TEST_F(MenuPrincipalTest, AnOutdatedCopyIsToldAndEndsOnlyWhenOlderCopiesMayNotRun)
{
    struct Caso
    {
        const char *permiteAntiga;
        bool encerra;
    };
    for (const Caso &c : {Caso{"S", false}, Caso{"N", true}}) {
        SCOPED_TRACE(c.permiteAntiga);
        novoBanco();
        // Has to precede the window, whose constructor reads the published document and compares
        // it with the program's 1.1.5.
        usarVersaoPublicada(arquivoVersao("9.0.0", c.permiteAntiga));
        // A database still without the price index: the upgrade must not run on the forbidden copy.
        executarNoBanco(pasta.file(QStringLiteral("duno.mdb")),
                        {QStringLiteral("DROP INDEX id_indice_reajuste"),
                         QStringLiteral("CREATE TABLE velho AS SELECT id_plano_antigo, cd_plano_oper FROM TB_PLANO_ANTIGO"),
                         QStringLiteral("DROP TABLE TB_PLANO_ANTIGO"),
                         QStringLiteral("ALTER TABLE velho RENAME TO TB_PLANO_ANTIGO")});
        conectar();
        bool avisado = false;
        // The notice opens inside the constructor of the main window, so the callback is
        // registered before menu is declared; the constructor returns only when the notice has
        // been dismissed.
        whenModal<TfrmZivAvisoVersao>([&](TfrmZivAvisoVersao *aviso) {
            avisado = true;
            aviso->btnOk->click();
        });
        TfrmMenuPrincipal menu;
        EXPECT_TRUE(avisado);
        EXPECT_EQ(menu.EncerramentoSolicitado(), c.encerra);
        const bool atualizado =
            conexao->ADOConnection.columnNames(QStringLiteral("TB_PLANO_ANTIGO")).contains(QStringLiteral("id_indice_reajuste"));
        // The upgrade must run exactly when the copy may go on. For S the column is there after
        // construction, for N it is still absent.
        EXPECT_EQ(atualizado, !c.encerra);
        // A bare caption and an empty registration field show that construction stopped before the
        // version text and the operator's data were set.
        EXPECT_EQ(menu.windowTitle(), c.encerra ? QStringLiteral("DUNO") : QStringLiteral("DUNO - Dunoval       versão 1.1.5"));
        EXPECT_EQ(menu.edtRegistroZiv->text(), c.encerra ? QString() : QStringLiteral("12345-6"));
    }
}

TEST_F(MenuPrincipalTest, AListWindowOpensOnceAndAfterClosingOpensAfresh)
{
    conectar();
    {
        // The inner block lets the main window be destroyed before the last checks, which look at
        // what remains in the global pointers.
        TfrmMenuPrincipal menu;
        menu.show();
        menu.actMunicipios->trigger();
        // A guarded pointer of the test's own, so it can later tell the first window's deletion
        // from the opening of a second one.
        QPointer<TfrmLMunicipio> primeira = frmLMunicipio.data();
        ASSERT_TRUE(primeira);
        EXPECT_TRUE(menu.ProcurarJanela(QStringLiteral("frmLMunicipio")));
        // Minimised first, so that the second trigger has something to do: it has to restore and
        // activate the existing window, and opening another would make the count two.
        primeira->parentWidget()->showMinimized();
        menu.actMunicipios->trigger();
        EXPECT_EQ(menu.mdiArea->subWindowList().size(), 1);
        EXPECT_EQ(frmLMunicipio.data(), primeira.data());
        EXPECT_FALSE(primeira->parentWidget()->isMinimized());
        EXPECT_EQ(menu.mdiArea->activeSubWindow()->widget(), primeira.data());

        primeira->close();
        // Closing only schedules the deletion. Until these events are handled the window still
        // counts in mdiArea and the guarded pointer is not null.
        apagarJanelasFechadas();
        EXPECT_TRUE(menu.mdiArea->subWindowList().isEmpty());
        EXPECT_TRUE(primeira.isNull());
        EXPECT_FALSE(menu.ProcurarJanela(QStringLiteral("frmLMunicipio")));
        menu.actMunicipios->trigger();
        ASSERT_TRUE(frmLMunicipio);
        // The reopened list is a new window that loaded its data again, with all 5571 records of
        // the delivered database, instead of an empty shell of the first.
        EXPECT_EQ(frmLMunicipio->cdsLista.recordCount(), 5571);
        EXPECT_EQ(menu.mdiArea->subWindowList().size(), 1);

        // The establishment list is another single child, beside it.
        menu.actEstabSaude->trigger();
        QPointer<TfrmLEstabSaude> estabelecimentos = frmLEstabSaude.data();
        ASSERT_TRUE(estabelecimentos);
        menu.actEstabSaude->trigger();
        EXPECT_EQ(frmLEstabSaude.data(), estabelecimentos.data());
        EXPECT_EQ(menu.mdiArea->subWindowList().size(), 2);
        EXPECT_EQ(menu.mdiArea->activeSubWindow()->widget(), estabelecimentos.data());
        EXPECT_EQ(estabelecimentos->lblQuantidade->text(), QStringLiteral("Nenhum registro selecionado"));

        // The batch network dialog is modal and goes when closed.
        QPointer<TfrmDlgPlanoEstabSaude> lote;
        QString legenda;
        whenModal<TfrmDlgPlanoEstabSaude>([&](TfrmDlgPlanoEstabSaude *dialogo) {
            lote = dialogo;
            legenda = dialogo->windowTitle();
            dialogo->actCancelar->trigger();
        });
        menu.actRedeHospLote->trigger();
        EXPECT_EQ(legenda, QStringLiteral("Cadastramento de rede hospitalar em lote"));
        EXPECT_TRUE(lote.isNull());
        // Modal dialogs are not children of mdiArea, so the two lists remain the only windows
        // counted there. The same check follows the other dialogs below.
        EXPECT_EQ(menu.mdiArea->subWindowList().size(), 2);

        // The plan list is a single child too.
        menu.actPlanosAntigos->trigger();
        QPointer<TfrmLPlanoAntigo> planos = frmLPlanoAntigo.data();
        ASSERT_TRUE(planos);
        menu.actPlanosAntigos->trigger();
        EXPECT_EQ(frmLPlanoAntigo.data(), planos.data());
        EXPECT_EQ(menu.mdiArea->subWindowList().size(), 3);
        planos->close();
        apagarJanelasFechadas();
        EXPECT_EQ(menu.mdiArea->subWindowList().size(), 2);

        // So is the generation of the submission file.
        QString geracao;
        whenModal<TfrmDlgGerarArq>([&](TfrmDlgGerarArq *dialogo) {
            geracao = dialogo->windowTitle();
            dialogo->actCancelar->trigger();
        });
        menu.actArqGerar->trigger();
        EXPECT_EQ(geracao, QStringLiteral("Gerar os arquivos para envio para ZIV"));
        EXPECT_EQ(menu.mdiArea->subWindowList().size(), 2);

        // And the report of every plan.
        QString plano;
        whenModal<TfrmDlgRelatorioPlanoAntigo>([&](TfrmDlgRelatorioPlanoAntigo *dialogo) {
            plano = dialogo->lblPlano->text();
            dialogo->actCancelar->trigger();
        });
        menu.actRelPlanos->trigger();
        // Started from the menu, the report covers all plans, and its dialog says so where a
        // single plan would otherwise be named.
        EXPECT_EQ(plano, QStringLiteral("TODOS"));
        EXPECT_EQ(menu.mdiArea->subWindowList().size(), 2);

        // Closing the main window asks for confirmation, so the Yes has to be ready. The deferred
        // deletions are then sent before the window goes out of scope.
        TestPresenter::global().answer(ModalResult::Yes);
        menu.close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(frmLMunicipio.isNull());
    EXPECT_TRUE(frmLEstabSaude.isNull());
    EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty());
}

TEST_F(MenuPrincipalTest, TheWindowMenuArrangesAndListsTheOpenChildWindows)
{
    conectar();
    TfrmMenuPrincipal menu;
    menu.resize(1000, 700);
    menu.show();
    // The four arrangement commands make sense only with a child window open, so they are followed
    // as a group: disabled now, enabled with the lists, disabled again after the last one closes.
    const QList<QAction *> arranjos{menu.WindowCascade1, menu.WindowTileHorizontal1, menu.WindowTileVertical1,
                                    menu.WindowMinimizeAll1};
    for (QAction *acao : arranjos)
        EXPECT_FALSE(acao->isEnabled()) << acao->objectName().toStdString();

    menu.actMunicipios->trigger();
    menu.actEstabSaude->trigger();
    for (QAction *acao : arranjos)
        EXPECT_TRUE(acao->isEnabled()) << acao->objectName().toStdString();

    QMenu *janelas = menuDe(menu, QStringLiteral("Janelas"));
    ASSERT_NE(janelas, nullptr);
    // The list of windows is built in response to this signal. Emitting it by hand updates the
    // menu without opening a popup that would take the keyboard and wait.
    emit janelas->aboutToShow();
    EXPECT_EQ(itens(janelas), (QStringList{"&Em cascata", "&Na horizontal", "Na &vertical", "&Minimiza todas", "-",
                                           "&1 Consulta de Municípios", "&2 " + frmLEstabSaude->windowTitle()}));
    // Four commands and a separator take positions 0 to 4, so the windows are at 5 and 6. The
    // establishment list was opened last and is therefore the active, checked one.
    EXPECT_FALSE(janelas->actions().at(5)->isChecked());
    EXPECT_TRUE(janelas->actions().at(6)->isChecked());
    janelas->actions().at(5)->trigger();
    EXPECT_EQ(menu.mdiArea->activeSubWindow()->widget(), frmLMunicipio.data());
    // Listed afresh each time the menu opens.
    emit janelas->aboutToShow();
    // Four commands, one separator and two windows make 7. If the earlier entries were not removed
    // first, the second opening would give 10.
    EXPECT_EQ(janelas->actions().size(), 7);

    // The list form sits inside a QMdiSubWindow, and it is that frame which is moved, resized and
    // minimised, so the geometry is read from the parent.
    QWidget *municipios = frmLMunicipio->parentWidget();
    QWidget *estabelecimentos = frmLEstabSaude->parentWidget();
    // Wide enough for both halves to be larger than a list's minimum size, so the exact split can
    // be checked.
    menu.resize(1600, 1000);
    QRect area = menu.mdiArea->viewport()->rect();
    menu.WindowTileVertical1->trigger();
    EXPECT_EQ(municipios->geometry(), QRect(0, 0, area.width() / 2, area.height()));
    // The second window takes what is left after the first, so an odd size loses no pixel: a width
    // of 1001 gives 500 and 501.
    EXPECT_EQ(estabelecimentos->geometry(), QRect(area.width() / 2, 0, area.width() - area.width() / 2, area.height()));
    menu.WindowTileHorizontal1->trigger();
    EXPECT_EQ(municipios->geometry(), QRect(0, 0, area.width(), area.height() / 2));
    EXPECT_EQ(estabelecimentos->geometry(), QRect(0, area.height() / 2, area.width(), area.height() - area.height() / 2));

    // On a small screen the halves are narrower than a list needs: each window
    // keeps all of itself inside the area, the last one ending at its edge.
    menu.resize(1024, 768);
    // The viewport has changed with the resize, so the rectangle has to be read again before it is
    // compared.
    area = menu.mdiArea->viewport()->rect();
    for (QAction *arranjo : {menu.WindowTileVertical1, menu.WindowTileHorizontal1}) {
        arranjo->trigger();
        for (QWidget *janela : {municipios, estabelecimentos}) {
            EXPECT_TRUE(area.contains(janela->geometry())) << arranjo->objectName().toStdString();
            EXPECT_GE(janela->width(), janela->minimumSizeHint().width()) << arranjo->objectName().toStdString();
            EXPECT_GE(janela->height(), janela->minimumSizeHint().height()) << arranjo->objectName().toStdString();
        }
        // The windows may overlap here, but the first still starts at the top left corner and the
        // last ends exactly at the bottom right.
        EXPECT_EQ(municipios->geometry().topLeft(), QPoint(0, 0));
        EXPECT_EQ(estabelecimentos->geometry().bottomRight(), area.bottomRight());
    }
    // Confirms the premise of the loop above: at this size half the area really is narrower than
    // the establishment list needs. If a layout change made the list smaller, the small screen
    // case would no longer be tested and this line would say so.
    EXPECT_GT(frmLEstabSaude->minimumWidth(), area.width() / 2);
    menu.WindowMinimizeAll1->trigger();
    EXPECT_TRUE(municipios->isMinimized());
    EXPECT_TRUE(estabelecimentos->isMinimized());
    menu.WindowCascade1->trigger();
    EXPECT_EQ(menu.mdiArea->subWindowList().size(), 2);

    menu.FecharJanelasFilhas();
    apagarJanelasFechadas();
    EXPECT_TRUE(menu.mdiArea->subWindowList().isEmpty());
    for (QAction *acao : arranjos)
        EXPECT_FALSE(acao->isEnabled()) << acao->objectName().toStdString();
    emit janelas->aboutToShow();
    // Only the four commands remain. The separator goes together with the window entries, so the
    // menu does not end in a stray line.
    EXPECT_EQ(janelas->actions().size(), 4);
}

TEST_F(MenuPrincipalTest, F5StartsTheCalculatorFromTheMainWindowAndFromAListInsideIt)
{
    conectar();
    TfrmMenuPrincipal menu;
    menu.show();
    menu.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&menu));
    // Sent to the area inside the window and not to the menu, so the shortcut has to be picked up
    // by the window as a whole.
    QTest::keyClick(menu.mdiArea, Qt::Key_F5);
    EXPECT_TRUE(calculadoraAberta()) << "from the main window";

    // The mark of the first launch has to be removed, or the second check would succeed without a
    // calculator being started.
    QFile::remove(marcaCalculadora());
    menu.actMunicipios->trigger();
    // The grid gets the focus first, because a child window or its grid could take F5 for itself
    // before the main window's shortcut sees it.
    frmLMunicipio->RxDBGridLista->setFocus();
    QTest::keyClick(frmLMunicipio->RxDBGridLista, Qt::Key_F5);
    EXPECT_TRUE(calculadoraAberta()) << "from the list inside it";
}

// The same question is reached in two ways, through the exit action and through close(), and the
// answer decides about the children too. After No they must still be there, after Yes they must
// have been deleted.
TEST_F(MenuPrincipalTest, NoToTheCloseQuestionKeepsEverythingAndYesClosesTheChildWindowsFirst)
{
    conectar();
    TfrmMenuPrincipal menu;
    menu.show();
    menu.actMunicipios->trigger();
    menu.actEstabSaude->trigger();

    TestPresenter::global().answer(ModalResult::No);
    menu.actSair->trigger();
    ASSERT_EQ(TestPresenter::global().messages().size(), 1);
    EXPECT_EQ(TestPresenter::global().messages().first().text, QStringLiteral("Você realmente quer encerrar o sistema?"));
    EXPECT_EQ(TestPresenter::global().messages().first().type, MsgDlgType::Confirmation);
    EXPECT_EQ(TestPresenter::global().messages().first().buttons, MsgDlgBtn::Yes | MsgDlgBtn::No);
    // Handles pending deletions after the No. A child that had been closed too early would vanish
    // here and be noticed, instead of still being counted because its deletion was waiting.
    apagarJanelasFechadas();
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.mdiArea->subWindowList().size(), 2);
    EXPECT_TRUE(frmLMunicipio && frmLMunicipio->isVisible());

    TestPresenter::global().answer(ModalResult::Yes);
    EXPECT_TRUE(menu.close());
    EXPECT_FALSE(menu.isVisible());
    // The guarded pointers become null only once the closed lists have actually been deleted.
    apagarJanelasFechadas();
    EXPECT_TRUE(frmLMunicipio.isNull());
    EXPECT_TRUE(frmLEstabSaude.isNull());
}

TEST_F(MenuPrincipalTest, BackupAndRestoreCloseEveryChildWindowFirst)
{
    conectar();
    TfrmMenuPrincipal menu;
    menu.show();
    // Both commands share one window class and differ in its mode, so the same steps run for each
    // pair, with both lists opened again at the start of each round.
    for (const auto &[acao, modo] : {std::pair{menu.actBackup, TModoBackupRestore::Backup},
                                     std::pair{menu.actRestore, TModoBackupRestore::Restore}}) {
        SCOPED_TRACE(acao->objectName().toStdString());
        menu.actMunicipios->trigger();
        menu.actEstabSaude->trigger();
        // Starts at -1 so that a window that never opened cannot be mistaken for one that opened
        // over zero visible children. modoAberto is empty for the same reason.
        int filhasVisiveis = -1;
        std::optional<TModoBackupRestore> modoAberto;
        whenModal<TfrmBackupRestore>([&](TfrmBackupRestore *janela) {
            modoAberto = janela->Modo();
            filhasVisiveis = 0;
            // Counts visible windows and not the length of the list, because a closed child can
            // remain in mdiArea until its deferred deletion is handled, and that happens after the
            // dialog.
            for (QMdiSubWindow *filha : menu.mdiArea->subWindowList())
                filhasVisiveis += filha->isVisible() ? 1 : 0;
            janela->actCancelar->trigger();
        });
        acao->trigger();
        EXPECT_EQ(modoAberto, modo);
        EXPECT_EQ(filhasVisiveis, 0);
        apagarJanelasFechadas();
        EXPECT_TRUE(frmLMunicipio.isNull());
        EXPECT_TRUE(frmLEstabSaude.isNull());
    }
    EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty());
}

TEST_F(MenuPrincipalTest, TheAboutWindowShowsTheVersionAndOpensTheMakersAddress)
{
    conectar();
    TfrmMenuPrincipal menu;
    // Everything worth checking is copied out while the window is open, since it is deleted on
    // closing. The guarded pointer then proves that it was.
    QPointer<TfrmSobreDUNO> aberta;
    QString titulo, versao, sitio, arquivos;
    bool tamanhoFixo = false;
    bool arquivosInteiros = false;
    whenModal<TfrmSobreDUNO>([&](TfrmSobreDUNO *sobre) {
        aberta = sobre;
        titulo = sobre->windowTitle();
        versao = sobre->RxLblSistemaVersao->text();
        sitio = sobre->lblSitioFabricante->text();
        arquivos = sobre->lblArquivos->text();
        // The label must be shown and at least as wide as its text asks for; otherwise a long
        // database path would be cut although text() still returned it whole.
        arquivosInteiros = sobre->lblArquivos->isVisible()
            && sobre->lblArquivos->width() >= sobre->lblArquivos->sizeHint().width();
        // Equal minimum and maximum sizes are how Qt expresses a window that cannot be resized.
        tamanhoFixo = sobre->minimumSize() == sobre->maximumSize();
        // Stands in for a click on the link. TestPresenter records the address that would be
        // opened, so no browser starts during the tests.
        emit sobre->lblSitioFabricante->linkActivated(QStringLiteral("http://fabricante.teste/duno"));
        sobre->btnConfirmar->click();
    });
    menu.actSobreSistema->trigger();
    EXPECT_EQ(titulo, QStringLiteral("sobre o sistema..."));
    EXPECT_EQ(versao, QStringLiteral("versão: 1.1.5"));
    // The angle brackets around the address require it as the visible text of the link, where a
    // match on the address alone would also accept one that appears only in the link's target.
    EXPECT_TRUE(sitio.contains(QStringLiteral(">http://fabricante.teste/duno<"))) << sitio.toStdString();
    EXPECT_TRUE(tamanhoFixo);
    // The program's folder can be written here: its duno.ini is not named.
    EXPECT_EQ(arquivos, QStringLiteral("base de dados: ") + QDir::toNativeSeparators(conexao->CaminhoBanco()));
    EXPECT_TRUE(arquivosInteiros) << "the database's path is cut";
    EXPECT_EQ(TestPresenter::global().openedDocuments(), QStringList{"http://fabricante.teste/duno"});
    EXPECT_TRUE(aberta.isNull()) << "the about window was kept";
}

// Importing needs the database to itself. The first half shows the dialog when nobody else has the
// file open, the second shows the warning in its place while another connection holds it.
TEST_F(MenuPrincipalTest, ImportShowsItsWindowOnlyWhenTheDatabaseCanBeHeldAlone)
{
    conectar();
    TfrmMenuPrincipal menu;
    menu.show();

    QString legenda;
    whenModal<TfrmDlgImportaArq>([&](TfrmDlgImportaArq *dialogo) {
        legenda = dialogo->windowTitle();
        dialogo->actCancelar->trigger();
    });
    menu.actArqImportar->trigger();
    EXPECT_EQ(legenda, QStringLiteral("Importação de arquivos"));
    // Cancelling has to give up the exclusive hold as well, or other copies of the program would
    // stay locked out after the dialog closed.
    EXPECT_EQ(conexao->ADOConnection.shareMode(), Connection::ShareMode::DenyNone);

    // Another copy of the program has the database open: no window, the warning.
    Connection outraCopia(QStringLiteral("outra-copia"));
    // A second connection to the same file, under another name, plays the part of another user's
    // copy. It stays open through the attempt below.
    outraCopia.setDatabasePath(conexao->CaminhoBanco());
    outraCopia.open();
    // Both the caption and the recorded messages are cleared, so what is checked next comes from
    // the second attempt alone.
    legenda.clear();
    TestPresenter::global().reset();
    // Registered although no window is expected. Should one open, it is cancelled instead of
    // blocking the test, and the caption it leaves makes the check below fail.
    whenModal<TfrmDlgImportaArq>([&](TfrmDlgImportaArq *dialogo) {
        legenda = dialogo->windowTitle();
        dialogo->actCancelar->trigger();
    });
    menu.actArqImportar->trigger();
    EXPECT_TRUE(legenda.isEmpty());
    ASSERT_EQ(TestPresenter::global().messages().size(), 1);
    EXPECT_EQ(TestPresenter::global().messages().first().text,
              QStringLiteral("Para que a importação seja realizada, é necessário que todos os usuários fechem o sistema."));
    // The failed attempt at exclusive use must leave the program connected, so the operator can go
    // on working after the warning.
    EXPECT_TRUE(conexao->ADOConnection.isOpen());
    outraCopia.close();

    // Answers the closing question in advance, so that the main window can be closed without
    // waiting for a reply.
    TestPresenter::global().answer(ModalResult::Yes);
    menu.close();
}
