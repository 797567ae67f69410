/*
 * Tests the grid on a data set of four records, joined through a data source. The cursor of the
 * data set and the current row of the grid drive each other, and the column titles, formats,
 * widths and sort marks are derived from the fields and the index in use. Grid rows count from 0
 * but recNo() from 1, so the two differ by one throughout.
 */
#include "DataGrid.h"
#include "DataGridModel.h"
#include "data/DataSource.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class Grid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.addField({.name = QStringLiteral("id"), .type = FieldType::Integer, .displayLabel = QStringLiteral("Código")});
        ds.addField({.name = QStringLiteral("nome"), .type = FieldType::String, .size = 20,
                     .displayLabel = QStringLiteral("Nome")});
        ds.addField({.name = QStringLiteral("pc"), .type = FieldType::Float, .displayFormat = QStringLiteral("##0.00")});
        // An invisible field gets no column by default, but can still be named in setColumns().
        ds.addField({.name = QStringLiteral("oculto"), .type = FieldType::String, .size = 5, .visible = false});
        ds.createDataSet();
        for (int i = 1; i <= 4; ++i) {
            ds.append();
            ds.fieldByName(QStringLiteral("id")).setValue(i);
            // Names run against the ids: id 1 is "nome 4" and id 4 is "nome 1". Sorting by name
            // therefore reverses the rows, which makes a re-sort easy to detect.
            ds.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("nome %1").arg(5 - i));
            ds.fieldByName(QStringLiteral("pc")).setValue(i * 1.5);
            ds.post();
        }
        ds.first();
        grid.setDataSource(&source);
    }

    // The grid is declared last and so destroyed first, before the source and the data set it
    // uses.
    ClientDataSet ds;
    DataSource source{&ds};
    DataGrid grid;
};

} // namespace

TEST_F(Grid, ModelShowsVisibleFieldsWithLabelsAndFormats)
{
    DataGridModel *model = grid.gridModel();
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    // pc has no display label, so its field name serves as the title.
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("pc"));
    // Row 1 is id 2, whose pc is 2 * 1.5 = 3, shown with two decimals and a comma.
    EXPECT_EQ(model->data(model->index(1, 2)).toString(), QStringLiteral("3,00"));
    EXPECT_EQ(model->data(model->index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight);
    EXPECT_EQ(model->data(model->index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft,
              Qt::AlignLeft);
    model->setColumns({QStringLiteral("nome"), QStringLiteral("oculto")});
    EXPECT_EQ(model->columnCount(), 2);
    // Without a set width, a text column is sized by its field: 20 characters of average width
    // plus 8 pixels.
    EXPECT_EQ(grid.columnWidth(0), 20 * grid.fontMetrics().averageCharWidth() + 8);
    // The windows' pixel widths are for a font whose characters were 6
    // pixels wide on average: they grow with the font in use.
    grid.setColumnPixelWidth(QStringLiteral("nome"), 200);
    // With an average of 9 pixels the 200 become 300; with 5 they stay 200, since the factor is
    // never below 1.
    EXPECT_EQ(grid.columnWidth(0), qRound(200 * qMax(1.0, grid.fontMetrics().averageCharWidth() / 6.0)));
}

TEST_F(Grid, CurrentRowAndCursorMoveTogether)
{
    // First the data set moves the grid, then the grid moves the data set.
    ds.last();
    EXPECT_EQ(grid.currentIndex().row(), 3);
    grid.setCurrentIndex(grid.gridModel()->index(1, 0));
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("id")).asInteger(), 2);
    // Id 2 is "nome 3", so it goes from the second to the third place: recNo() becomes 3 and the
    // grid's row 2.
    ds.setIndexFieldNames(QStringLiteral("nome")); // re-sort: the row keeps the cursor
    EXPECT_EQ(ds.fieldByName(QStringLiteral("id")).asInteger(), 2);
    EXPECT_EQ(grid.currentIndex().row(), ds.recNo() - 1);
    EXPECT_EQ(grid.gridModel()->data(grid.currentIndex().siblingAtColumn(0)).toString(), QStringLiteral("2"));
    // An edit of the current record shows at once.
    ds.edit();
    // The record is not posted yet, so the grid must read the values being edited.
    ds.fieldByName(QStringLiteral("pc")).setValue(9);
    EXPECT_EQ(grid.gridModel()->data(grid.currentIndex().siblingAtColumn(2)).toString(), QStringLiteral("9,00"));
    ds.cancel();
}

TEST_F(Grid, TitlesReportClicksAndShowTheOrder)
{
    QSignalSpy clicks(&grid, &DataGrid::titleClicked);
    emit grid.horizontalHeader()->sectionClicked(1);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).toString(), QStringLiteral("nome"));
    // A click is only reported: the grid does not sort by itself, and no mark appears until the
    // data set has an order.
    EXPECT_FALSE(grid.horizontalHeader()->isSortIndicatorShown());

    ds.addIndex(QStringLiteral("Idxnome"), QStringLiteral("nome"), IndexOption::CaseInsensitive | IndexOption::Descending);
    ds.setIndexName(QStringLiteral("Idxnome"));
    EXPECT_TRUE(grid.horizontalHeader()->isSortIndicatorShown());
    // The header draws its ascending order as a down arrow and its
    // descending order as an up arrow: a descending column gets the former.
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    // Plain field names sort ascending, so the mark is the opposite of the one above and moves to
    // the column of pc.
    ds.setIndexFieldNames(QStringLiteral("pc"));
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), 2);
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_FALSE(grid.gridModel()->sortMarker(0).has_value());
}

TEST_F(Grid, SelectedRowsComeInTheOrderPicked)
{
    QItemSelectionModel *selection = grid.selectionModel();
    // Select adds the row to those already selected, where a plain click would replace them.
    auto pick = [&](int row) {
        selection->select(grid.gridModel()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    pick(2);
    pick(0);
    pick(3);
    selection->select(grid.gridModel()->index(0, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // Dropping row 0 must leave the other two in the order they were picked.
    EXPECT_EQ(grid.selectedBookmarks(), (QList<Bookmark>{ds.bookmarkAt(2), ds.bookmarkAt(3)}));
    grid.selectAllRows();
    EXPECT_EQ(grid.selectedBookmarks().size(), 4);
    grid.clearRowSelection();
    EXPECT_TRUE(grid.selectedBookmarks().isEmpty());
}

TEST_F(Grid, HiddenColumnsStayListedAndHiddenWhenTheDataIsReadAgain)
{
    grid.gridModel()->setColumns({QStringLiteral("id"), QStringLiteral("nome"), QStringLiteral("oculto")});
    ASSERT_EQ(grid.gridColumnCount(), 3);
    EXPECT_EQ(grid.columnTitle(0), QStringLiteral("Código"));
    EXPECT_EQ(grid.columnFieldName(2), QStringLiteral("oculto"));
    grid.setColumnVisible(1, false);
    // Closing and creating the data set again makes the grid rebuild its columns, where a hidden
    // one could easily come back.
    ds.close();
    ds.createDataSet();
    EXPECT_FALSE(grid.isColumnVisible(1));
    // The grid's own answer and the state of the underlying Qt view must agree.
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_TRUE(grid.isColumnVisible(0));
    EXPECT_EQ(grid.gridColumnCount(), 3);
    grid.setColumnVisible(1, true);
    ds.close();
    ds.createDataSet();
    EXPECT_TRUE(grid.isColumnVisible(1));
    // Qt gives a hidden column a width of 0, so this shows that the column really came back.
    EXPECT_GT(grid.columnWidth(1), 0);
}
