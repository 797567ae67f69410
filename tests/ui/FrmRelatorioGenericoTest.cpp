/*
 * Drives the report wizard window over the fixture's planos dataset and checks both what its pages
 * show and the report it hands to the preview. Most tests open the window with mostrar(), act
 * through its grid, model or actions, and read the outcome back from cdsColunas with coluna().
 * Concluding adds an entry to the fixture's previas list, whose PreparedReport the later tests
 * inspect. The column table, its current record and the grid's current row have to stay in step,
 * so many checks pair recNo, which counts from 1, with a grid row, which counts from 0.
 */
#include "ModalDriver.h"
#include "QtPrinters.h"
#include "RelatorioGenericoFixture.h"
#include "SilentAbort.h"
#include "UfrmRelatorioGenerico.h"
#include "report/ReportError.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

namespace {

// Adds to the shared report fixture a window of its own plus helpers to open it, click its grid
// and read its column table. The window is a member, so each test gets a fresh one, not yet given
// a dataset.
class Assistente : public RelatorioGenericoTeste
{
protected:
    // The column table's values of one field, in the order of Ordem.
    QVariantList coluna(const QString &nome) const
    {
        QVariantList out;
        const ClientDataSet &t = janela.cdsColunas;
        // Rows are read by position through a const reference instead of by stepping the current
        // record, so a recNo check made after this call still sees the row the test selected.
        for (int i = 0; i < t.recordCount(); ++i)
            out << t.valueAt(t.bookmarkAt(i), t.fieldByName(nome).index());
        return out;
    }

    void mostrar(bool somenteVisiveis = true)
    {
        // The dataset and the visible-fields option are both set before show(); the tests look at
        // the column table only after the window is up.
        janela.DefinirDataSet(&planos);
        janela.SomenteCamposVisiveis = somenteVisiveis;
        janela.show();
    }

    void clicar(int linha, int col)
    {
        QTableView *grade = janela.grdColunas;
        const QModelIndex indice = grade->model()->index(linha, col);
        // visualRect() answers in viewport coordinates, so the click has to be sent to the
        // viewport and not to the table view itself.
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(indice).center());
    }

    TfrmRelatorioGenerico janela;
};

// One mark for each of the three visible fields of planos, in the order coluna() returns them.
const QVariantList todosMarcados{true, true, true};

} // namespace

TEST_F(Assistente, OffersTheDatasetsFieldsInOrderAllMarkedFromTheFirstPage)
{
    mostrar();
    // On the first page there is nothing to go back to, and concluding is held off until the
    // second page is reached.
    EXPECT_EQ(janela.pgcRelatorio->currentIndex(), 0);
    EXPECT_FALSE(janela.actPagePrior->isEnabled());
    EXPECT_TRUE(janela.actPageNext->isEnabled());
    EXPECT_FALSE(janela.actConcluir->isEnabled());
    EXPECT_EQ(coluna(QStringLiteral("Campo")),
              (QVariantList{QStringLiteral("Código"), QStringLiteral("Nome do Plano"), QStringLiteral("Observação")}));
    // The editable title and width start out equal to their nmOriginal and TamOriginal copies. The
    // restore actions are tested against these same starting values further down.
    EXPECT_EQ(coluna(QStringLiteral("nmOriginal")), coluna(QStringLiteral("Campo")));
    EXPECT_EQ(coluna(QStringLiteral("Tamanho")), (QVariantList{20, 60, 10}));
    EXPECT_EQ(coluna(QStringLiteral("TamOriginal")), (QVariantList{20, 60, 10}));
    EXPECT_EQ(coluna(QStringLiteral("Field")), (QVariantList{QStringLiteral("cd_plano_oper"),
                                                             QStringLiteral("nm_comercial_plano"),
                                                             QStringLiteral("ds_observacao")}));
    EXPECT_EQ(coluna(QStringLiteral("Ordem")), (QVariantList{0, 1, 2}));
    EXPECT_EQ(coluna(QStringLiteral("Selecionado")), todosMarcados);
    EXPECT_EQ(janela.cdsColunas.recNo(), 1);
    EXPECT_EQ(janela.grdColunas->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("imprime"));
    EXPECT_EQ(janela.grdColunas->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("título da coluna"));
    EXPECT_EQ(janela.grdColunas->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("tamanho"));

    // The second page is the last one, so the three actions swap their states: back and conclude
    // become available, next does not.
    janela.actPageNext->trigger();
    EXPECT_EQ(janela.pgcRelatorio->currentIndex(), 1);
    EXPECT_TRUE(janela.actPagePrior->isEnabled());
    EXPECT_FALSE(janela.actPageNext->isEnabled());
    EXPECT_TRUE(janela.actConcluir->isEnabled());
    EXPECT_TRUE(janela.spbRetrato->isChecked());
    EXPECT_TRUE(janela.EdtSistema->isReadOnly());

    // Without the visible-fields option the hidden key is offered too.
    TfrmRelatorioGenerico todos;
    // SomenteCamposVisiveis is left untouched on this window, so the count of four also pins down
    // that the option is off by default.
    todos.DefinirDataSet(&planos);
    todos.show();
    EXPECT_EQ(todos.cdsColunas.recordCount(), 4);
}

TEST_F(Assistente, TheColumnTableTakesNoNewOrDeletedRowsAndOnlyTheMarkTogglesByClick)
{
    mostrar();
    QTableView *grade = janela.grdColunas;
    // The table refuses rows at the dataset level by throwing SilentAbort, so code that bypasses
    // the grid is stopped as well.
    EXPECT_THROW(janela.cdsColunas.append(), SilentAbort);
    EXPECT_THROW(janela.cdsColunas.remove(), SilentAbort);
    grade->setFocus();
    // The same rule by keyboard: Ctrl+Delete must not remove a row, and Down pressed after
    // Ctrl+End must not append one below the last. The count stays at 3.
    QTest::keyClick(grade, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(grade, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(grade, Qt::Key_Down);
    EXPECT_EQ(janela.cdsColunas.recordCount(), 3);

    // Clicks on the title and width cells of row 1 make that row current (recNo 2) but leave the
    // marks alone; a click in column 0 is what toggles, once off and once on again.
    clicar(1, 1);
    clicar(1, 2);
    EXPECT_EQ(coluna(QStringLiteral("Selecionado")), todosMarcados);
    EXPECT_EQ(janela.cdsColunas.recNo(), 2);
    clicar(1, 0);
    EXPECT_EQ(coluna(QStringLiteral("Selecionado")), (QVariantList{true, false, true}));
    clicar(1, 0);
    EXPECT_EQ(coluna(QStringLiteral("Selecionado")), todosMarcados);

    // The title and the width are typed in; a title over 55 characters or a width
    // below one character is refused.
    QAbstractItemModel *modelo = grade->model();
    EXPECT_TRUE(modelo->setData(modelo->index(2, 1), QStringLiteral("Obs.")));
    EXPECT_TRUE(modelo->setData(modelo->index(2, 2), 30));
    EXPECT_FALSE(modelo->setData(modelo->index(2, 2), 0));
    // The mark column refuses a value set through the model even though a click toggles it, so the
    // closing check still finds three marks.
    EXPECT_FALSE(modelo->setData(modelo->index(2, 0), false));
    // 56 characters is the first length past the limit. The refused title and the refused width of
    // 0 must leave "Obs." and 30 in place, which the next checks read back.
    EXPECT_FALSE(modelo->setData(modelo->index(2, 1), QString(56, QLatin1Char('x'))));
    EXPECT_EQ(coluna(QStringLiteral("Campo")).at(2), QStringLiteral("Obs."));
    EXPECT_EQ(coluna(QStringLiteral("Tamanho")).at(2), 30);
    EXPECT_EQ(coluna(QStringLiteral("Selecionado")), todosMarcados);
}

TEST_F(Assistente, MovingAColumnSwapsItsPlaceExceptPastTheEnds)
{
    const QVariantList original{QStringLiteral("cd_plano_oper"), QStringLiteral("nm_comercial_plano"),
                                QStringLiteral("ds_observacao")};
    // Start row, step, expected field order and the row the cursor ends on. Moving row 1 up turns
    // codes, names, notes into names, codes, notes and leaves the cursor on row 0, following the
    // moved column; at either end the order and the cursor stay as they were.
    const struct
    {
        int linha;
        int passo;
        QVariantList ordem;
        int linhaDepois;
    } casos[] = {
        {0, -1, original, 0},
        {2, 1, original, 2},
        {1, -1, {original[1], original[0], original[2]}, 0},
        {1, 1, {original[0], original[2], original[1]}, 2},
    };
    mostrar();
    for (const auto &caso : casos) {
        // The label is unique per case: row 0 up gives -1, row 2 down 21, row 1 up 9 and row 1
        // down 11.
        SCOPED_TRACE(caso.linha * 10 + caso.passo);
        // Selecting the grid row must also move the dataset's record, because the move actions
        // work on the current column. The assertion stops the test if the two are out of step.
        janela.grdColunas->setCurrentIndex(janela.grdColunas->model()->index(caso.linha, 1));
        ASSERT_EQ(janela.cdsColunas.recNo(), caso.linha + 1);
        (caso.passo < 0 ? janela.actColunaParaCima : janela.actColunaParaBaixo)->trigger();
        EXPECT_EQ(coluna(QStringLiteral("Field")), caso.ordem);
        EXPECT_EQ(janela.cdsColunas.recNo(), caso.linhaDepois + 1);
        EXPECT_EQ(janela.grdColunas->currentIndex().row(), caso.linhaDepois);
        // Put it back for the next case.
        if (caso.ordem != original)
            (caso.passo < 0 ? janela.actColunaParaBaixo : janela.actColunaParaCima)->trigger();
        // After a move the column is still the current one, so the opposite action brings it back.
        // Without this check a failed restore would show up as a false failure in the next case.
        ASSERT_EQ(coluna(QStringLiteral("Field")), original);
    }
}

TEST_F(Assistente, TheContextMenuRestoresTheFieldsOwnTitleAndWidth)
{
    mostrar();
    QAbstractItemModel *modelo = janela.grdColunas->model();
    // Setting a cell through the model also makes its row current, as the recNo assertion
    // confirms. The restore actions below depend on that, since they take no row of their own.
    modelo->setData(modelo->index(1, 1), QStringLiteral("Plano"));
    modelo->setData(modelo->index(1, 2), 12);
    ASSERT_EQ(janela.cdsColunas.recNo(), 2);
    EXPECT_TRUE(janela.grdColunas->actions().contains(janela.actRestaurarTitulo));
    EXPECT_EQ(janela.actRestaurarTitulo->text(), QStringLiteral("restaura o título padrão"));
    EXPECT_EQ(janela.actRestaurarTamanho->text(), QStringLiteral("restaura o tamanho padrão"));
    janela.actRestaurarTitulo->trigger();
    EXPECT_EQ(coluna(QStringLiteral("Campo")).at(1), QStringLiteral("Nome do Plano"));
    // Each action restores one value: putting the title back leaves the typed width of 12, and
    // only the second action returns it to 60.
    EXPECT_EQ(coluna(QStringLiteral("Tamanho")).at(1), 12);
    janela.actRestaurarTamanho->trigger();
    EXPECT_EQ(coluna(QStringLiteral("Tamanho")).at(1), 60);
}

TEST_F(Assistente, APortraitPageTooNarrowWarnsAndStaysLandscapePreviews)
{
    // The callback is registered before the window is opened, and it ends by cancelling the window
    // so that AbrirRelatorioGenerico can return to the checks below.
    whenModal<TfrmRelatorioGenerico>([this](TfrmRelatorioGenerico *w) {
        // Row 2 is made current first, so that unmarking and marking all columns can be seen to
        // return to record 3 instead of ending up wherever a walk over the table stops.
        w->grdColunas->setCurrentIndex(w->grdColunas->model()->index(2, 1));
        w->actColunasDesmarcarTodos->trigger();
        EXPECT_EQ(w->cdsColunas.recNo(), 3);
        w->actColunasMarcarTodos->trigger();
        EXPECT_EQ(w->cdsColunas.recNo(), 3); // the current row is kept
        // Unmarks the third column, which leaves Código and Nome do Plano, 20 and 60 characters
        // wide, for the report.
        QTest::mouseClick(w->grdColunas->viewport(), Qt::LeftButton, {},
                          w->grdColunas->visualRect(w->grdColunas->model()->index(2, 0)).center());
        w->actPageNext->trigger();
        EXPECT_EQ(w->EdtTitulo->text(), QStringLiteral("ZIV - Zivalta"));
        EXPECT_EQ(w->EdtSubtitulo->text(), QStringLiteral("Planos Antigos"));
        EXPECT_EQ(w->EdtSistema->text(), QStringLiteral("DUNO - Dunoval"));
        EXPECT_TRUE(w->chkSepararLinhas->isChecked());
        EXPECT_TRUE(w->chkSepararCor->isChecked());
        // In portrait the two columns do not fit: the width warning is the one message, no preview
        // is made and the window stays open so the user can change the page.
        w->actConcluir->trigger();
        EXPECT_EQ(TestPresenter::global().messageTexts(), QStringList{avisoLargura()});
        EXPECT_TRUE(previas.empty());
        EXPECT_TRUE(w->isVisible());
        // The orientation buttons exclude each other, so choosing landscape releases portrait.
        // Concluding again then gives the single preview checked after the window closes.
        QTest::mouseClick(w->spbPaisagem, Qt::LeftButton);
        EXPECT_FALSE(w->spbRetrato->isChecked());
        w->actConcluir->trigger();
        w->actCancelar->trigger();
    });
    AbrirRelatorioGenerico(nullptr, &planos, QStringLiteral("ZIV - Zivalta"), QStringLiteral("DUNO - Dunoval"),
                           QStringLiteral("Planos Antigos"));
    ASSERT_EQ(previas.size(), 1u);
    const PreparedReport &r = *previas[0];
    EXPECT_EQ(r.orientation, QPageLayout::Landscape);
    const auto titulos = itens(r, BandKind::ColumnHeader, PageItem::Kind::Text);
    // Two titles remain because the third column was unmarked by the click.
    ASSERT_EQ(titulos.size(), 2u);
    EXPECT_EQ(pixels(titulos[0].rect.width()) + 2 + pixels(titulos[1].rect.width()), 722);
    // Both separation boxes were found checked above, and the detail band accordingly carries
    // rules as well as filled boxes.
    EXPECT_FALSE(itens(r, BandKind::Detail, PageItem::Kind::Rule).empty());
    EXPECT_FALSE(itens(r, BandKind::Detail, PageItem::Kind::Box).empty());
}

TEST_F(Assistente, WithEveryColumnUncheckedTheReportHoldsOnlyTheCount)
{
    mostrar();
    // With no column marked the wizard still concludes and previews: the header and detail bands
    // have no text, while the summary goes on counting the three records of planos.
    janela.actColunasDesmarcarTodos->trigger();
    EXPECT_EQ(coluna(QStringLiteral("Selecionado")), (QVariantList{false, false, false}));
    janela.actPageNext->trigger();
    janela.actConcluir->trigger();
    ASSERT_EQ(previas.size(), 1u);
    const PreparedReport &r = *previas[0];
    EXPECT_TRUE(itens(r, BandKind::ColumnHeader, PageItem::Kind::Text).empty());
    EXPECT_TRUE(itens(r, BandKind::Detail, PageItem::Kind::Text).empty());
    const auto resumo = itens(r, BandKind::Summary, PageItem::Kind::Text);
    ASSERT_EQ(resumo.size(), 1u);
    EXPECT_EQ(resumo[0].text, QStringLiteral("3 registro(s)"));
}

TEST_F(Assistente, AfterTheReportTheListIsOnItsRowWithItsOwnWidthsAlsoWhenThePreviewFails)
{
    const struct
    {
        const char *nome;
        bool falha;
    } casos[] = {{"preview closed", false}, {"preview failed", true}};
    mostrar();
    QAbstractItemModel *modelo = janela.grdColunas->model();
    // A width of 15, unlike the field's own 60, makes it visible whether the report borrows the
    // dataset's display width and gives it back.
    modelo->setData(modelo->index(1, 2), 15);
    janela.actPageNext->trigger();
    janela.spbPaisagem->setChecked(true);
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Messages and previews pile up between cases, so both are emptied before each run; the
        // same window is then concluded a second time.
        TestPresenter::global().reset();
        previas.clear();
        int larguraDurante = 0;
        // Runs while the report is being previewed. It captures the display width at that moment
        // and, in the second case, throws to play a preview that fails.
        aoVisualizar = [&](PreparedReport &) {
            larguraDurante = planos.fieldByName(QStringLiteral("nm_comercial_plano")).displayWidth();
            if (caso.falha)
                throw ReportError(QStringLiteral("Impressora indisponível"));
        };
        // Starting on row 2 tells apart the row the report begins from, 1, and the row the list
        // must return to.
        planos.setRecNo(2);
        janela.actConcluir->trigger();
        ASSERT_EQ(previas.size(), 1u);
        EXPECT_EQ(linhaDuranteAPrevia, 1); // the report starts from the first row
        EXPECT_EQ(larguraDurante, 15);
        EXPECT_EQ(planos.recNo(), 2);
        // The row and the width of 60 must come back on both paths, so the restoring has to happen
        // even when an exception leaves the preview.
        EXPECT_EQ(planos.fieldByName(QStringLiteral("nm_comercial_plano")).displayWidth(), 60);
        EXPECT_EQ(TestPresenter::global().errorBoxes(),
                  caso.falha ? QStringList{QStringLiteral("Impressora indisponível")} : QStringList{});
    }
}

TEST_F(Assistente, WithoutADatasetItDoesNotOpen)
{
    TfrmRelatorioGenerico semDados;
    // exec() comes back by itself with Rejected, so no modal callback is needed; the user sees one
    // error box instead of an empty wizard.
    EXPECT_EQ(semDados.exec(), QDialog::Rejected);
    EXPECT_EQ(TestPresenter::global().errorBoxes(), QStringList{QStringLiteral("A propriedade DataSet não foi informada")});
}
