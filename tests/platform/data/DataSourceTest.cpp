/*
 * Checks how a DataSource passes a dataset's events on to whatever is bound to it. Signal spies
 * count the notices for scrolling, field changes, state changes and general changes, while update
 * handlers run during a post and can stop it by throwing. Notices are held back while controls are
 * disabled, and the source forgets its dataset when that is destroyed.
 */
#include "MemoryDataSet.h"
#include "data/DataSource.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(DataSource, TellsBoundControlsWhatChanged)
{
    ClientDataSet ds;
    fillCities(ds, {{1, QStringLiteral("Recife"), QStringLiteral("PE"), 1.0},
                    {2, QStringLiteral("Santos"), QStringLiteral("SP"), 2.0}});
    DataSource source(&ds);
    QSignalSpy changed(&source, &DataSource::dataSetChanged);
    QSignalSpy scrolled(&source, &DataSource::dataSetScrolled);
    QSignalSpy record(&source, &DataSource::recordChanged);
    QSignalSpy state(&source, &DataSource::stateChanged);
    int updates = 0;
    QObject owner;
    source.addUpdateRecordHandler(&owner, [&] { ++updates; });

    ds.next();
    EXPECT_EQ(scrolled.count(), 1);
    ds.edit();
    EXPECT_EQ(state.count(), 1);
    ds.fieldByName(QStringLiteral("uf")).setValue(QStringLiteral("RJ"));
    ASSERT_EQ(record.count(), 1);
    // The signal carries the address of the changed field itself, so pointers are compared.
    EXPECT_EQ(record.at(0).at(0).value<const Field *>(), &ds.fieldByName(QStringLiteral("uf")));
    ds.post();
    EXPECT_EQ(updates, 1);
    // One change from Browse to Edit and one back on the post.
    EXPECT_EQ(state.count(), 2);
    // Only a lower bound: how many general notices a post sends is left open.
    EXPECT_GE(changed.count(), 1);
    // A handler that refuses stops the post.
    QObject refuser;
    source.addUpdateRecordHandler(&refuser, [] { throw DataSetError(QStringLiteral("no")); });
    ds.edit();
    ds.fieldByName(QStringLiteral("uf")).setValue(QStringLiteral("BA"));
    EXPECT_THROW(ds.post(), DataSetError);
    // The handler's exception comes out of post, and the row stays in Edit, so it can still be
    // corrected or cancelled.
    EXPECT_EQ(ds.state(), DataSetState::Edit);
}

TEST(DataSource, DisabledControlsGetOneNoticeAtTheEnd)
{
    ClientDataSet ds;
    fillCities(ds, {{1, QStringLiteral("Recife"), QStringLiteral("PE"), 1.0},
                    {2, QStringLiteral("Santos"), QStringLiteral("SP"), 2.0}});
    DataSource source(&ds);
    QSignalSpy changed(&source, &DataSource::dataSetChanged);
    QSignalSpy scrolled(&source, &DataSource::dataSetScrolled);
    {
        DisableControlsGuard outer(ds);
        {
            // The guards nest: the end of this one leaves the controls disabled, and only the end
            // of the outer one sends the notice.
            DisableControlsGuard inner(ds);
            ds.last();
            ds.remove();
            ds.append();
            ds.fieldByName(QStringLiteral("id")).setValue(3);
            ds.post();
        }
        EXPECT_TRUE(ds.controlsDisabled());
        EXPECT_EQ(changed.count(), 0);
    }
    EXPECT_FALSE(ds.controlsDisabled());
    EXPECT_EQ(changed.count(), 1);
    // Moves made meanwhile are not replayed as scrolls; the one general notice stands for them.
    EXPECT_EQ(scrolled.count(), 0);
    ds.enableControls(); // one too many does no harm
    EXPECT_EQ(changed.count(), 1);
}

TEST(DataSource, OutlivesOrFollowsItsDataSet)
{
    DataSource source;
    {
        ClientDataSet ds;
        source.setDataSet(&ds);
        EXPECT_EQ(source.dataSet(), &ds);
    }
    // The source must drop its pointer when the dataset goes out of scope, or it would be left
    // dangling.
    EXPECT_EQ(source.dataSet(), nullptr);
}
