/*
 * Drives a list window built on TfrmModLista through its real widgets and actions, then compares
 * rows, statements, titles, messages and an exported spreadsheet with expected values. The fixture
 * creates and fills a six-row table over the inherited database connection, and mostrar() builds
 * and shows a ListaTeste that reads it. Tests then act through helpers that click titles, type a
 * filter or read a column in its current order. Failures and opened documents are observed through
 * the global TestPresenter, while detail openings are collected in the list's own modos. The
 * windows hold objects built on the shared connection, so setup must run before the first one and
 * teardown closes them before the base fixture finishes.
 */
#include "ClientDataSetSort.h"
#include "DataGrid.h"
#include "DataGridModel.h"
#include "ConexaoFixture.h"
#include "ModLista.h"
#include "UFrameFiltro.h"
#include "XlsxContents.h"
#include "db/SqlQuery.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QToolBar>

namespace {

// The last empty entry matters: joining the lines with a newline leaves the statement ending in
// one. The expected texts below therefore read "TST", newline, " WHERE ...", and they change if
// this entry is dropped.
const QStringList SqlTeste{QStringLiteral("SELECT"), QStringLiteral("  TST.*"), QStringLiteral("FROM"),
                           QStringLiteral("  TB_LISTA_TESTE TST"), QString()};
// Has 31 characters, so "Idx" plus the name makes 34 and exceeds the 30 that an index name keeps.
// A shorter name, of 27 characters or fewer, would no longer exercise the cut.
const QString CampoComprido = QStringLiteral("nm_campo_de_nome_bem_comprido_x");

// A concrete list as the registers declare theirs: a query, fields with a
// lookup, settings, and the detail modes it was asked to open.
class ListaTeste : public TfrmModLista
{
public:
    // Needs DmConexao to exist already, because the query and the segment provider are both built
    // on its connection. Construct it only after the fixture's SetUp.
    explicit ListaTeste(const QStringList &sql, const QString &comando = QString())
        : ADOQuery(DmConexao->ADOConnection)
    {
        setWindowTitle(QStringLiteral("Lista de teste"));
        cdsSegmentacao.setProvider(&dspSegmentacao);
        dspSegmentacao.setSql(QStringLiteral("SELECT id_tipo_segm, de_tipo_segm FROM TA_SEGMENTACAO"));
        cdsLista.addField({.name = QStringLiteral("id_teste"), .type = FieldType::Integer,
                           .displayLabel = QStringLiteral("Código")});
        cdsLista.addField({.name = QStringLiteral("nm_teste"), .type = FieldType::String, .size = 60,
                           .displayLabel = QStringLiteral("Nome")});
        // The key stays hidden yet must be declared, since the lookup field below finds its text
        // through it. The spreadsheet test also relies on it being invisible.
        cdsLista.addField({.name = QStringLiteral("id_tipo_segm"), .type = FieldType::Integer, .visible = false});
        // Not a column of the table: the row's id_tipo_segm is matched with the same field in
        // cdsSegmentacao, and de_tipo_segm is the text shown. Being a lookup, it is the column
        // used to show that some titles do not sort.
        cdsLista.addField({.name = QStringLiteral("Segmentacao"), .type = FieldType::String, .size = 60,
                           .kind = FieldKind::Lookup, .displayLabel = QStringLiteral("Segmentação"),
                           .lookup = {&cdsSegmentacao, QStringLiteral("id_tipo_segm"),
                                      QStringLiteral("id_tipo_segm"), QStringLiteral("de_tipo_segm")}});
        cdsLista.addField({.name = CampoComprido, .type = FieldType::String, .size = 10,
                           .displayLabel = QStringLiteral("Comprido")});
        // Statement and command text are both in place before CriarLista runs. SqlBase() and any
        // message about a lacking statement are expected as soon as the constructor ends, without
        // the window being shown.
        ADOQuery.sql() = sql;
        cdsLista.setCommandText(comando);
        CriarLista(&ADOQuery);
        // Sets the function name that appears in the filter conditions, as in UCASE(nm_teste) LIKE
        // 'A%' for a typed "a". The expected statements depend on this exact spelling.
        FrameFiltro1->DefinirFuncaoMaiusculas(QStringLiteral("UCASE"));
        // Makes showing the window enough to run the statement, so the tests never open cdsLista
        // themselves.
        DefinirAbrirAoExibir(true);
        DefinirCampoFiltroInicial(QStringLiteral("nm_teste"));
        DefinirCampoOrdemInicial(QStringLiteral("nm_teste"));
    }

    // Modes passed to AbrirDetalhe, in call order. A gesture that opens nothing leaves no entry,
    // so the whole list is compared rather than its last value.
    QList<int> modos;
    SqlQuery ADOQuery;
    // Declared before cdsSegmentacao, which keeps a pointer to it. Members are destroyed in
    // reverse order, so the dataset goes first.
    DataSetProvider dspSegmentacao{DmConexao->ADOConnection};
    ClientDataSet cdsSegmentacao{QStringLiteral("cdsSegmentacao")};

protected:
    // Records the request instead of opening a detail window, which keeps the tests free of a
    // second form.
    void AbrirDetalhe(int modo) override { modos << modo; }
};

class ModLista : public BancoEntregueFixture
{
protected:
    void SetUp() override
    {
        BancoEntregueFixture::SetUp();
        // The long column name is inserted from CampoComprido, so table and field declaration
        // cannot drift apart.
        definir(QStringLiteral("CREATE TABLE TB_LISTA_TESTE (id_teste INTEGER PRIMARY KEY, "
                            "nm_teste VARCHAR(60) COLLATE NOCASE, id_tipo_segm INT, %1 VARCHAR(10))")
                 .arg(CampoComprido));
        // Chosen to tell orderings apart: a lower-case initial, accented initials and an
        // apostrophe. Plain byte order would give Ana, D'Ávila, Zélia, bruno, Álvaro, Élcio,
        // unlike the order the list is expected to show. Adding or renaming a row changes counts
        // and orders throughout the tests.
        const char *nomes[] = {"bruno", "Álvaro", "Ana", "D'Ávila", "Zélia", "Élcio"};
        int id = 0;
        for (const char *nome : nomes) {
            ++id;
            // The same query object serves each insert, so it is closed before its statement and
            // parameters are set again.
            conexao->qryGeneric.close();
            conexao->qryGeneric.setSql(
                QStringLiteral("INSERT INTO TB_LISTA_TESTE VALUES (:ID, :NOME, :SEGM, :COMPRIDO)"));
            conexao->qryGeneric.setParam(QStringLiteral("ID"), id);
            conexao->qryGeneric.setParam(QStringLiteral("NOME"), QString::fromUtf8(nome));
            // Cycles through 2, 3, 1, 2, 3, 1 for ids 1 to 6, so the codes stay between 1 and 3.
            conexao->qryGeneric.setParam(QStringLiteral("SEGM"), id % 3 + 1);
            // Runs against the id: 1 gets "g", 2 gets "f", down to 6 with "b". Sorting by this
            // column thus reverses insertion order, and an ignored sort cannot pass unnoticed.
            conexao->qryGeneric.setParam(QStringLiteral("COMPRIDO"), QString(QChar(u'a' + (7 - id))));
            conexao->qryGeneric.execSQL();
        }
    }

    // Replaces the pointer without closing the window it pointed to, so a test that calls it
    // repeatedly closes each one first. Waiting for exposure matters because later clicks and
    // measurements need a window that is really on screen.
    ListaTeste *mostrar(const QStringList &sql = SqlTeste, const QString &comando = QString())
    {
        lista = new ListaTeste(sql, comando);
        lista->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(lista));
        return lista;
    }

    // Reads display texts by bookmark in the dataset's current order, with no navigation call. The
    // first test checks recNo() right after using it and still expects record 1.
    QStringList coluna(const QString &campo) const
    {
        QStringList valores;
        ClientDataSet &cds = lista->cdsLista;
        for (int i = 0; i < cds.recordCount(); ++i)
            valores << cds.displayTextAt(cds.bookmarkAt(i), cds.fieldByName(campo).index());
        return valores;
    }

    // Searches by field name because grid positions shift with hidden fields. The result is -1
    // when the grid has no such column, and the callers pass it on unchecked, so give them only
    // fields the grid shows.
    int colunaDoCampo(const QString &campo) const
    {
        for (int i = 0; i < lista->RxDBGridLista->gridColumnCount(); ++i)
            if (lista->RxDBGridLista->columnFieldName(i) == campo)
                return i;
        return -1;
    }

    void clicarTitulo(const QString &campo)
    {
        QHeaderView *titulos = lista->RxDBGridLista->horizontalHeader();
        const int coluna = colunaDoCampo(campo);
        // Clicks five pixels inside the section's left edge, at mid height. On the border itself a
        // press could start a column resize instead of a sort.
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                          QPoint(titulos->sectionViewportPosition(coluna) + 5, titulos->height() / 2));
    }

    // Asks the grid's model rather than the painted header, so the bold font and the sort marker
    // can be checked as values. An invalid variant means the title has no such mark.
    QVariant titulo(const QString &campo, int papel) const
    {
        return lista->RxDBGridLista->gridModel()->headerData(colunaDoCampo(campo), Qt::Horizontal, papel);
    }

    // Follows the user's path: choose the name field, type, then trigger the filter action. The
    // text goes into EdtString, the input for string fields, so the field is selected first.
    void filtrarTexto(const QString &texto)
    {
        lista->FrameFiltro1->SelecionarCampo(QStringLiteral("nm_teste"));
        lista->FrameFiltro1->EdtString->setText(texto);
        lista->actFiltroExec->trigger();
    }

    void TearDown() override
    {
        // Closing alone may only post a deletion, and no event loop is running here to carry it
        // out. The posted deletions are therefore delivered by hand before the base fixture tears
        // down.
        QApplication::closeAllWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BancoEntregueFixture::TearDown();
    }

    // Does not own the window and turns null once it is destroyed, so it never dangles after a
    // close.
    QPointer<ListaTeste> lista;
};

} // namespace

TEST_F(ModLista, ShowingOpensTheListOnItsInitialSortWithTheCountAndThePresetFilterField)
{
    mostrar();
    // Case and accents do not split the order: "Álvaro" comes before "Ana" because l precedes n,
    // and "bruno" falls between A and D.
    EXPECT_EQ(coluna(QStringLiteral("nm_teste")),
              (QStringList{"Álvaro", "Ana", "bruno", "D'Ávila", "Élcio", "Zélia"}));
    EXPECT_EQ(lista->cdsLista.recNo(), 1);
    EXPECT_EQ(lista->cdsLista.indexName(), QStringLiteral("Idxnm_teste"));
    EXPECT_EQ(lista->lblQuantidade->text(), QStringLiteral("6 registros"));
    EXPECT_TRUE(lista->lblQuantidade->font().bold());
    EXPECT_EQ(lista->FrameFiltro1->CampoAtual(), QStringLiteral("nm_teste"));
    EXPECT_EQ(lista->SqlBase(), SqlTeste.join(QLatin1Char('\n')));
    // The initial sort adds no ORDER BY: it works through an index on the fetched rows, and the
    // command text stays equal to the base statement.
    EXPECT_EQ(lista->cdsLista.commandText(), lista->SqlBase());
    EXPECT_TRUE(TestPresenter::global().messages().isEmpty());

    // Escape does not close a list.
    QTest::keyClick(lista->RxDBGridLista, Qt::Key_Escape);
    EXPECT_TRUE(lista->isVisible());

    // The initial sort happens once per window.
    lista->hide();
    // Sorts by another field while hidden, so a second run of the initial sort would be visible as
    // a return to Idxnm_teste.
    clicarTitulo(QStringLiteral("id_teste"));
    lista->show();
    EXPECT_EQ(lista->cdsLista.indexName(), QStringLiteral("Idxid_teste"));
}

TEST_F(ModLista, TheBaseStatementComesFromTheListsCommandTextOrTheQueryAndItsFaultsAreToldToTheDeveloper)
{
    const struct
    {
        QStringList sql;
        QString comando;
        QString base;
        QString mensagem;
    } casos[] = {
        {SqlTeste, QString(), SqlTeste.join(QLatin1Char('\n')), QString()},
        {SqlTeste, QStringLiteral("SELECT * FROM TB_LISTA_TESTE WHERE id_teste < 4"),
         QStringLiteral("SELECT * FROM TB_LISTA_TESTE WHERE id_teste < 4"), QString()},
        {{QStringLiteral("  "), QString()}, QString(), QString(),
         QStringLiteral("Caro DESENVOLVEDOR...\rVc precisa especificar a consulta SQL (query) na propriedade "
                        "CommandText do ClientDataSet cdsLista")},
    };
    for (const auto &caso : casos) {
        // Messages gather in a global object, so each case starts from none and the count of
        // exactly one refers to that case alone.
        TestPresenter::global().reset();
        // Never shown, so what is checked comes from construction alone.
        ListaTeste janela(caso.sql, caso.comando);
        EXPECT_EQ(janela.SqlBase(), caso.base);
        if (caso.mensagem.isEmpty()) {
            EXPECT_TRUE(TestPresenter::global().messages().isEmpty());
        } else {
            ASSERT_EQ(TestPresenter::global().messages().size(), 1);
            EXPECT_EQ(TestPresenter::global().messages().first().text, caso.mensagem);
            EXPECT_EQ(TestPresenter::global().messages().first().type, MsgDlgType::Error);
        }
    }
}

TEST_F(ModLista, FilteringSplicesTheConditionWithWhereOrAndAndAnEmptyConditionRunsTheBaseStatement)
{
    const struct
    {
        QStringList sql;
        QString texto;
        QString comando;
        // Typed text matches only at the start of the name: "a" finds just "Ana", as "Álvaro"
        // begins with a different letter. "á" finds "Álvaro", which has id 2 and so also passes
        // the existing id_teste > 1.
        int linhas;
    } casos[] = {
        {SqlTeste, QStringLiteral("a"), SqlTeste.join('\n') + " WHERE UCASE(nm_teste) LIKE 'A%'", 1},
        {SqlTeste, QStringLiteral("   "), SqlTeste.join('\n'), 6},
        {{"SELECT * FROM TB_LISTA_TESTE", "wHeRe id_teste > 1"}, QStringLiteral("á"),
         "SELECT * FROM TB_LISTA_TESTE\nwHeRe id_teste > 1 and UCASE(nm_teste) LIKE 'Á%'", 1},
        {{"SELECT * FROM TB_LISTA_TESTE TST", "ORDER BY nm_teste"}, QString(),
         "SELECT * FROM TB_LISTA_TESTE TST\nORDER BY nm_teste", 6},
        {SqlTeste, QStringLiteral("d'á"), SqlTeste.join('\n') + " WHERE UCASE(nm_teste) LIKE 'D''Á%'", 1},
    };
    for (const auto &caso : casos) {
        mostrar(caso.sql);
        filtrarTexto(caso.texto);
        EXPECT_EQ(lista->cdsLista.commandText(), caso.comando);
        EXPECT_EQ(lista->cdsLista.recordCount(), caso.linhas) << caso.comando.toStdString();
        EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty());
        // Closes the window before the next pass makes another and overwrites the pointer.
        lista->close();
    }
}

TEST_F(ModLista, ClearingTheFilterRestoresTheBaseStatementAndEmptiesTheInput)
{
    mostrar();
    // Matches no name, so clearing has to bring back all six rows and not merely empty the input.
    filtrarTexto(QStringLiteral("zzz"));
    EXPECT_EQ(lista->lblQuantidade->text(), QStringLiteral("Nenhum registro selecionado"));
    lista->actFiltroLimpar->trigger();
    EXPECT_EQ(lista->cdsLista.commandText(), lista->SqlBase());
    EXPECT_TRUE(lista->cdsLista.isActive());
    EXPECT_EQ(lista->cdsLista.recordCount(), 6);
    EXPECT_EQ(lista->lblQuantidade->text(), QStringLiteral("6 registros"));
    EXPECT_TRUE(lista->FrameFiltro1->EdtString->text().isEmpty());
}

TEST_F(ModLista, AStatementTheDatabaseRefusesIsReportedAndLeavesTheListClosed)
{
    // Showing the window runs the statement, so the refusal happens inside mostrar(). It must
    // yield one error box, leaving the dataset inactive and the label on the same text as an empty
    // result.
    mostrar({QStringLiteral("SELECT * FROM TABELA_QUE_NAO_EXISTE")});
    ASSERT_EQ(TestPresenter::global().errorBoxes().size(), 1);
    EXPECT_TRUE(TestPresenter::global().errorBoxes().first().contains(QStringLiteral("TABELA_QUE_NAO_EXISTE")));
    EXPECT_FALSE(lista->cdsLista.isActive());
    EXPECT_FALSE(lista->actConsultar->isEnabled());
    EXPECT_EQ(lista->lblQuantidade->text(), QStringLiteral("Nenhum registro selecionado"));
}

TEST_F(ModLista, ClickingATitleSortsAscendingThenDescendingThenAscendingWithItsMarkerAndBoldTitle)
{
    mostrar();
    const QString nome = QStringLiteral("nm_teste");
    const QString codigo = QStringLiteral("id_teste");
    clicarTitulo(codigo);
    EXPECT_EQ(coluna(codigo), (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(titulo(codigo, DataGridModel::SortMarkerRole).toInt(), int(Qt::AscendingOrder));
    EXPECT_FALSE(titulo(nome, DataGridModel::SortMarkerRole).isValid());
    EXPECT_TRUE(titulo(codigo, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(titulo(nome, Qt::FontRole).isValid());

    clicarTitulo(codigo);
    EXPECT_EQ(coluna(codigo), (QStringList{"6", "5", "4", "3", "2", "1"}));
    EXPECT_EQ(titulo(codigo, DataGridModel::SortMarkerRole).toInt(), int(Qt::DescendingOrder));
    clicarTitulo(codigo);
    EXPECT_EQ(coluna(codigo), (QStringList{"1", "2", "3", "4", "5", "6"}));

    // Another title starts again ascending, and only one order is kept.
    clicarTitulo(codigo);
    // The id column was left descending by its fourth click, so an ascending result here shows
    // that the direction belongs to the title and is not carried over.
    clicarTitulo(nome);
    EXPECT_EQ(coluna(nome).first(), QStringLiteral("Álvaro"));
    // Idxid_teste has gone: beside the two built-in orders only the index of the latest sort
    // remains, so indexes do not pile up with each title clicked.
    EXPECT_EQ(lista->cdsLista.indexNames(),
              (QStringList{ClientDataSet::DefaultOrder, ClientDataSet::ChangeIndex, QStringLiteral("Idxnm_teste")}));

    // A lookup column does not sort, and the marks stay on the sorted one.
    clicarTitulo(QStringLiteral("Segmentacao"));
    EXPECT_EQ(lista->cdsLista.indexName(), QStringLiteral("Idxnm_teste"));
    EXPECT_TRUE(titulo(nome, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(titulo(QStringLiteral("Segmentacao"), Qt::FontRole).isValid());
    EXPECT_EQ(lista->RxDBGridLista->horizontalHeader()->sortIndicatorSection(), colunaDoCampo(nome));

    // A long field name sorts under an index name cut to 30 characters.
    clicarTitulo(CampoComprido);
    // Here the name becomes "Idxnm_campo_de_nome_bem_compri", which is "Idx" and the first 27
    // characters of the field.
    EXPECT_EQ(lista->cdsLista.indexName(), (QStringLiteral("Idx") + CampoComprido).left(30));
    EXPECT_EQ(coluna(CampoComprido), (QStringList{"b", "c", "d", "e", "f", "g"}));
    // A second click must still recognise the column as already sorted, although the cut index
    // name no longer contains the full field name.
    clicarTitulo(CampoComprido);
    EXPECT_EQ(coluna(CampoComprido).first(), QStringLiteral("g"));
}

TEST_F(ModLista, SortingIgnoresBlankAndUnknownFieldsAndAClosedDataset)
{
    mostrar();
    const QString antes = lista->cdsLista.indexName();
    OrdenarPorCampo(lista->cdsLista, QStringLiteral("  "));
    OrdenarPorCampo(lista->cdsLista, QStringLiteral("campo_inexistente"));
    EXPECT_EQ(lista->cdsLista.indexName(), antes);
    // Sorting a closed dataset must do nothing, which includes not opening it as a side effect.
    lista->cdsLista.close();
    OrdenarPorCampo(lista->cdsLista, QStringLiteral("id_teste"));
    EXPECT_FALSE(lista->cdsLista.isActive());
}

TEST_F(ModLista, ATallerWindowGivesItsRoomToTheListNotTheFilter)
{
    mostrar();
    auto *filtro = lista->findChild<QWidget *>(QStringLiteral("pnlFiltro"));
    ASSERT_NE(filtro, nullptr);
    const int antes = filtro->height();
    const int grade = lista->RxDBGridLista->height();
    lista->resize(lista->width(), lista->height() + 400);
    // Lets pending layout work finish before the heights are read again.
    QApplication::processEvents();
    EXPECT_EQ(filtro->height(), antes);
    // Of the 400 added pixels at least 350 must reach the grid, which leaves some slack for the
    // rest of the layout.
    EXPECT_GE(lista->RxDBGridLista->height(), grade + 350);
}

TEST_F(ModLista, AtItsSmallestTheWindowStillShowsTheWholeFilterAndItsButtons)
{
    mostrar();
    lista->resize(lista->minimumSize());
    QApplication::processEvents();
    EXPECT_EQ(lista->width(), lista->minimumWidth());
    auto *filtro = lista->findChild<QWidget *>(QStringLiteral("FrameFiltro1"));
    auto *filtrar = lista->findChild<QWidget *>(QStringLiteral("btnFiltrar"));
    ASSERT_NE(filtro, nullptr);
    ASSERT_NE(filtrar, nullptr);
    const QRect caixa = lista->findChild<QWidget *>(QStringLiteral("ChcBxQualquerParte"))->geometry();
    // The check box's geometry is relative to its parent, so the frame's x is added to compare it
    // with the button. This assumes the box sits directly in the frame, and that frame and button
    // share a parent.
    EXPECT_LE(filtro->x() + caixa.right(), filtrar->x()) << "a check box runs under the filter buttons";
    // Maps the button's right edge into window coordinates, so the test holds however deeply the
    // button is nested.
    EXPECT_LE(filtrar->mapTo(lista.data(), QPoint(filtrar->width(), 0)).x(), lista->width());
}

TEST_F(ModLista, CountTextsFollowTheRows)
{
    const struct
    {
        int registros;
        const char *texto;
    } casos[] = {{0, "Nenhum registro selecionado"}, {1, "1 registro"}, {2, "2 registros"}, {25, "25 registros"}};
    for (const auto &caso : casos)
        EXPECT_EQ(TfrmModLista::TextoQuantidade(caso.registros), QString::fromUtf8(caso.texto));
    mostrar();
    // Only "bruno" starts with b, which gives the singular text through the real label and not
    // just through the static function.
    filtrarTexto(QStringLiteral("b"));
    EXPECT_EQ(lista->lblQuantidade->text(), QStringLiteral("1 registro"));
}

TEST_F(ModLista, AnEmptyListDisablesWhatNeedsRowsButKeepsNovo)
{
    mostrar();
    EXPECT_TRUE(lista->actConsultar->isEnabled());
    // A list opens on its first record, so moving to the first is disabled and moving to the last
    // is enabled. After actUltimo the two ends swap roles.
    EXPECT_FALSE(lista->actPrimeiro->isEnabled());
    EXPECT_TRUE(lista->actUltimo->isEnabled());
    lista->actUltimo->trigger();
    EXPECT_TRUE(lista->actPrimeiro->isEnabled());
    EXPECT_FALSE(lista->actProximo->isEnabled());

    filtrarTexto(QStringLiteral("nada assim"));
    for (QAction *acao : {lista->actConsultar, lista->actAlterar, lista->actExcluir, lista->actPrimeiro,
                          lista->actAnterior, lista->actProximo, lista->actUltimo, lista->actEscolherCampos,
                          lista->actExportarExcel, lista->actRelatorioGenerico})
        EXPECT_FALSE(acao->isEnabled()) << acao->objectName().toStdString();
    // These actions need no record. The filter ones in particular must stay enabled, or the user
    // could not get out of a filter that matches nothing.
    for (QAction *acao : {lista->actNovo, lista->actAtualizarLista, lista->actImprimirTela, lista->actExibeFiltros,
                          lista->actFiltroExec, lista->actFiltroLimpar})
        EXPECT_TRUE(acao->isEnabled()) << acao->objectName().toStdString();
}

TEST_F(ModLista, RecordActionsOpenTheDetailInTheirModesAndDoubleClickAndEnterChooseAsTheUserExpects)
{
    mostrar();
    for (QAction *acao : {lista->actNovo, lista->actConsultar, lista->actAlterar, lista->actExcluir})
        acao->trigger();
    // Novo is 1, Consultar 2, Alterar 3 and Excluir 4. The trigger order above follows these
    // numbers and not the order of the context menu.
    EXPECT_EQ(lista->modos, (QList<int>{1, 2, 3, 4}));

    lista->modos.clear();
    DataGrid *grade = lista->RxDBGridLista;
    // Takes the second row, because the list opens on the first.
    const QRect celula = grade->visualRect(grade->model()->index(1, 0));
    // The test tool's first double click of a run only presses; a click first
    // puts the row under the mouse as a user's double click does.
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
    lista->actAlterar->setVisible(false);
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
    lista->actConsultar->setEnabled(false);
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, celula.center());
    lista->actConsultar->setEnabled(true);
    QTest::keyClick(grade, Qt::Key_Return);
    // Four gestures give three entries. Double click prefers Alterar (3), falls back to Consultar
    // (2) when Alterar is hidden, and does nothing when Consultar is disabled too. Enter then
    // opens Consultar (2), with Alterar still hidden.
    EXPECT_EQ(lista->modos, (QList<int>{3, 2, 2}));
}

TEST_F(ModLista, TheFilterPanelToggleAndTheContextMenuFollowEachOther)
{
    mostrar();
    QWidget *painel = lista->findChild<QWidget *>(QStringLiteral("pnlFiltro"));
    ASSERT_TRUE(painel);
    EXPECT_TRUE(painel->isVisible());
    lista->actExibeFiltros->trigger();
    EXPECT_FALSE(painel->isVisible());
    EXPECT_FALSE(lista->actExibeFiltros->isChecked());

    QStringList itens;
    for (QAction *item : lista->PopupMenuLista->actions())
        itens << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(itens, (QStringList{"&Novo", "&Alterar", "&Consultar", "&Excluir", "-", "Atualizar",
                                  "Escolher Campos", "Exportar para Excel", "Relatório genérico", "-",
                                  "Exibir filtro", "Imprimir tela"}));
    // Position 10 counts the separators at 4 and 9, which makes it "Exibir filtro". Inserting a
    // menu item above it shifts this index.
    lista->PopupMenuLista->actions().at(10)->trigger();
    EXPECT_TRUE(painel->isVisible());
    EXPECT_TRUE(lista->actExibeFiltros->isChecked());
}

TEST_F(ModLista, TheSpreadsheetHasTheTitleCellsTheColumnTitlesOnRowFiveAndTheRowsFromSix)
{
    mostrar();
    // A long caption tells the two uses apart: the sheet name is cut to 30 characters, ending in
    // "maio", while cell A3 keeps the full text.
    lista->setWindowTitle(QStringLiteral("Lista com uma legenda bem maior que trinta caracteres"));
    lista->actExportarExcel->trigger();
    EXPECT_TRUE(TestPresenter::global().errorBoxes().isEmpty()) << TestPresenter::global().errorBoxes().join("").toStdString();
    // Guards the first() below, which needs an opened document to exist.
    ASSERT_EQ(TestPresenter::global().openedDocuments().size(), 1);
    const XlsxContents planilha(TestPresenter::global().openedDocuments().first());
    EXPECT_EQ(planilha.sheetName(), QStringLiteral("Lista com uma legenda bem maio"));

    const auto a1 = planilha.cell(QStringLiteral("A1"));
    ASSERT_TRUE(a1);
    EXPECT_EQ(a1->value, QStringLiteral("ZIV - Zivalta"));
    EXPECT_EQ(a1->fontSize, 16);
    EXPECT_TRUE(a1->bold);
    const auto e2 = planilha.cell(QStringLiteral("E2"));
    ASSERT_TRUE(e2);
    // The time changes with each run, so only its day/month/year and 24-character-free layout is
    // matched, anchored at both ends.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Data/Hora: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(e2->value)
                    .hasMatch())
        << e2->value.toStdString();
    EXPECT_EQ(e2->fontSize, 8);
    const auto a3 = planilha.cell(QStringLiteral("A3"));
    ASSERT_TRUE(a3);
    EXPECT_EQ(a3->value, lista->windowTitle());
    EXPECT_EQ(a3->fontSize, 12);
    EXPECT_TRUE(a3->bold);

    // Visible fields only: the hidden code of the lookup stays out.
    EXPECT_EQ(planilha.cell(QStringLiteral("A5"))->value, QStringLiteral("Código"));
    EXPECT_EQ(planilha.cell(QStringLiteral("B5"))->value, QStringLiteral("Nome"));
    EXPECT_EQ(planilha.cell(QStringLiteral("C5"))->value, QStringLiteral("Segmentação"));
    // In the xlsx format "n" marks a numeric cell, so the code is exported as a number and not as
    // text.
    EXPECT_EQ(planilha.cell(QStringLiteral("A6"))->type, QStringLiteral("n"));
    // The rows follow the list's current sort and not insertion order: six names fill rows 6 to
    // 11, from "Álvaro" to "Zélia", and row 12 stays empty.
    EXPECT_EQ(planilha.cell(QStringLiteral("B6"))->value, QStringLiteral("Álvaro"));
    EXPECT_EQ(planilha.cell(QStringLiteral("B11"))->value, QStringLiteral("Zélia"));
    EXPECT_FALSE(planilha.cell(QStringLiteral("A12")));
}
