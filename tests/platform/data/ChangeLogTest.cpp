/*
 * Pins down how a dataset's change log folds the edits of a row into one entry, and what undoing,
 * merging or switching off the log leaves behind. The fixture loads three rows, and the tests
 * count on starting at Recife with nothing logged. Each then posts changes to the current row and
 * reads back its status, its old value and the number of changes. The last test builds its own
 * dataset, because logging is turned off there before the rows go in.
 */
#include "MemoryDataSet.h"

#include <gtest/gtest.h>

namespace {

// Runs a whole edit and post on the current row, so two calls in a row are two separate posts. The
// cursor must already stand on the row meant.
void setName(ClientDataSet &ds, const QString &name)
{
    ds.edit();
    ds.fieldByName(QStringLiteral("nome")).setValue(name);
    ds.post();
}

class ChangeLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillCities(ds, {{1, QStringLiteral("Recife"), QStringLiteral("PE"), 1.0},
                        {2, QStringLiteral("Santos"), QStringLiteral("SP"), 2.0},
                        {3, QStringLiteral("Natal"), QStringLiteral("RN"), 3.0}});
    }
    QString name() const { return ds.fieldByName(QStringLiteral("nome")).asString(); }
    ClientDataSet ds;
};

} // namespace

TEST_F(ChangeLog, InsertThenEditStaysAnInsert)
{
    ds.append();
    ds.fieldByName(QStringLiteral("id")).setValue(4);
    ds.post();
    // The appended row is still current after its post, so this renames row 4 and not Recife.
    setName(ds, QStringLiteral("Olinda"));
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Inserted);
    EXPECT_EQ(ds.changeCount(), 1);
    // An inserted row has no loaded value behind it, so the old value stays null even after a
    // second post.
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("nome")).oldValue().isNull());
}

TEST_F(ChangeLog, InsertThenDeleteVanishes)
{
    ds.append();
    ds.fieldByName(QStringLiteral("id")).setValue(4);
    ds.post();
    ds.remove();
    // The insert and the delete cancel out: the count goes from 1 back to 0, not up to 2.
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.recordCount(), 3);
}

TEST_F(ChangeLog, SecondEditKeepsTheFirstOriginals)
{
    setName(ds, QStringLiteral("Recife Velho"));
    setName(ds, QStringLiteral("Recife Novo"));
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(ds.changeCount(), 1);
    // The loaded name, not "Recife Velho", which was current just before the second edit.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("nome")).oldValue(), QVariant(QStringLiteral("Recife")));
}

TEST_F(ChangeLog, EditThenDeleteKeepsTheFirstOriginals)
{
    setName(ds, QStringLiteral("Recife Velho"));
    // Taken before the delete, since the row leaves the view and is asked about below by its
    // bookmark.
    const Bookmark recife = ds.bookmark();
    ds.remove();
    EXPECT_EQ(ds.changeCount(), 1);
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.updateStatusAt(recife), UpdateStatus::Deleted);
    // Undoing the delete brings back the row as it was first loaded.
    ds.cancelUpdates();
    EXPECT_EQ(ds.recordCount(), 3);
    ds.gotoBookmark(recife);
    EXPECT_EQ(name(), QStringLiteral("Recife"));
}

TEST_F(ChangeLog, PostingAnUnchangedEditLogsNothing)
{
    ds.edit();
    ds.post();
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST_F(ChangeLog, RevertRecordUndoesOnlyTheCurrentRow)
{
    setName(ds, QStringLiteral("Recife Velho"));
    ds.next();
    setName(ds, QStringLiteral("Santos Dumont"));
    ds.append();
    ds.fieldByName(QStringLiteral("id")).setValue(9);
    ds.post();
    // Two edited rows and one inserted row.
    EXPECT_EQ(ds.changeCount(), 3);

    ds.revertRecord(); // the insert vanishes
    EXPECT_EQ(ds.changeCount(), 2);
    EXPECT_EQ(ds.recordCount(), 3);
    // Moves to Santos by id, so the test does not depend on where the cursor lands once the insert
    // is gone.
    ds.locate(QStringLiteral("id"), 2);
    ds.revertRecord();
    EXPECT_EQ(name(), QStringLiteral("Santos"));
    ds.first();
    EXPECT_EQ(name(), QStringLiteral("Recife Velho"));
    EXPECT_EQ(ds.changeCount(), 1);
}

TEST_F(ChangeLog, ChangeIndexShowsChangedRowsInTheOrderOfChange)
{
    // Natal is changed before Recife, against their row order, so the list below can tell the
    // order of change from the order of rows.
    ds.last();
    setName(ds, QStringLiteral("Natal Sul"));
    ds.first();
    setName(ds, QStringLiteral("Recife Sul"));
    ds.setIndexName(ClientDataSet::ChangeIndex);
    EXPECT_EQ(column(ds, QStringLiteral("nome")), (QStringList{QStringLiteral("Natal Sul"), QStringLiteral("Recife Sul")}));
    ds.setIndexName(ClientDataSet::DefaultOrder);
    EXPECT_EQ(ds.recordCount(), 3);
}

TEST_F(ChangeLog, MergeChangeLogAcceptsEverything)
{
    setName(ds, QStringLiteral("Recife Velho"));
    ds.last();
    ds.remove();
    ds.mergeChangeLog();
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.recordCount(), 2);
    ds.first();
    // Merging turns the current values into the new originals, so the old value is now the edited
    // name.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("nome")).oldValue(), QVariant(QStringLiteral("Recife Velho")));
}

TEST(ChangeLogOff, PostsAndDeletesAreFinalWithNothingToUndo)
{
    ClientDataSet ds;
    ds.setLogChanges(false);
    fillCities(ds, {{1, QStringLiteral("Recife"), QStringLiteral("PE"), 1.0},
                    {2, QStringLiteral("Santos"), QStringLiteral("SP"), 2.0}});
    ds.append();
    ds.fieldByName(QStringLiteral("id")).setValue(3);
    ds.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("Natal"));
    ds.post();
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Unmodified);
    ds.first();
    setName(ds, QStringLiteral("Recife Velho"));
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Unmodified);
    // With no log there is no earlier value to show, so the old value equals the current one.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("nome")).oldValue(), QVariant(QStringLiteral("Recife Velho")));
    ds.next();
    ds.remove();
    EXPECT_EQ(ds.changeCount(), 0);

    // Nothing was logged, so the rename, the delete of Santos and the added Natal all stand.
    ds.cancelUpdates();
    EXPECT_EQ(column(ds, QStringLiteral("nome")), QStringList({QStringLiteral("Recife Velho"), QStringLiteral("Natal")}));
}
