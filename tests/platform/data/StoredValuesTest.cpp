// Values as the database holds them, whatever wrote them: dates in the
// Brazilian time zone, values that are not what the column says, empty texts.
#include "TestDatabase.h"
#include "data/FieldFormat.h"

#include <gtest/gtest.h>

namespace {

const QStringList schema{
    QStringLiteral("CREATE TABLE TB_V (id INT NOT NULL PRIMARY KEY, nome VARCHAR(20), dt DATETIME, ini DATE)"),
};

// The members stand in the order they depend on each other: connection, provider, data set.
class StoredValues : public ::testing::Test
{
protected:
    StoredValues() : db(schema), provider(db.connection())
    {
        provider.setSql(QStringLiteral("SELECT * FROM TB_V ORDER BY id"));
        cds.setProvider(&provider);
    }

    TestDatabase db;
    DataSetProvider provider;
    ClientDataSet cds{QStringLiteral("cdsV")};
};

} // namespace

// On 11/10/1998 the clocks of São Paulo went from 23:59 straight to 01:00.
TEST_F(StoredValues, DatesWhoseMidnightWasSkippedAreDatesAllTheSame)
{
    // A precondition, not the test itself: in a zone that skips this midnight, Qt gives an invalid
    // or a shifted time. Elsewhere the test would pass without proving anything, so it stops.
    const QDateTime localMidnight(QDate(1998, 10, 11), QTime(0, 0));
    ASSERT_FALSE(localMidnight.isValid() && localMidnight.time() == QTime(0, 0))
        << "the tests run with TZ=America/Sao_Paulo";
    db.exec(QStringLiteral("INSERT INTO TB_V VALUES (1, 'a', '1998-10-11', '1998-10-11'), "
                           "(2, 'b', '1998-10-11 14:20:00', NULL)"));
    cds.open();
    EXPECT_EQ(cds.recordCount(), 2);
    EXPECT_EQ(cds.fieldByName(QStringLiteral("dt")).asDate(), QDate(1998, 10, 11));
    // A date without a time is shown as the date alone, not with a 00:00 or the 01:00 to which the
    // clocks jumped.
    EXPECT_EQ(cds.fieldByName(QStringLiteral("dt")).asString(), QStringLiteral("11/10/1998"));
    EXPECT_EQ(cds.fieldByName(QStringLiteral("ini")).asDate(), QDate(1998, 10, 11));

    // Typed, as a date or as text, the date is stored as that date.
    cds.edit();
    cds.fieldByName(QStringLiteral("dt")).setAsString(QStringLiteral("11/10/1998"));
    cds.fieldByName(QStringLiteral("ini")).setValue(QDate(1998, 10, 11));
    cds.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("mudado"));
    cds.post();
    cds.next();
    cds.edit();
    cds.fieldByName(QStringLiteral("ini")).setAsString(QStringLiteral("11/10/1998"));
    cds.post();
    cds.append();
    cds.fieldByName(QStringLiteral("id")).setValue(3);
    // 00:30 also falls in the skipped hour. Marked as UTC it is a valid time, and it must be
    // stored as 00:30:00 without conversion to local time.
    cds.fieldByName(QStringLiteral("dt")).setValue(QDateTime(QDate(1998, 10, 11), QTime(0, 30), Qt::UTC));
    cds.post();
    ASSERT_EQ(cds.applyUpdates(0), 0);
    // Row 2 keeps its 14:20:00, since only its ini was edited.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT id, dt, ini FROM TB_V ORDER BY id")),
              (QStringList{"1|1998-10-11|1998-10-11", "2|1998-10-11 14:20:00|1998-10-11", "3|1998-10-11 00:30:00|null"}));
}

TEST_F(StoredValues, AValueTheFieldCannotHoldOpensAsNullAndTheRestLoads)
{
    // SQLite stores these texts in date columns as they are. One is a word and the other a day
    // that February lacks, so neither can become a date.
    db.exec(QStringLiteral("INSERT INTO TB_V VALUES (1, 'a', 'ontem', '31/02/1999'), (2, 'b', '2001-02-03', NULL)"));
    cds.open();
    ASSERT_EQ(cds.recordCount(), 2);
    // One unreadable value must not stop the load: it reads as null, and row 2 still comes with
    // its date.
    EXPECT_TRUE(cds.fieldByName(QStringLiteral("dt")).isNull());
    EXPECT_TRUE(cds.fieldByName(QStringLiteral("ini")).isNull());
    cds.next();
    EXPECT_EQ(cds.fieldByName(QStringLiteral("dt")).asDate(), QDate(2001, 2, 3));

    // The row is still found to be changed, and what it held is left alone.
    cds.first();
    cds.edit();
    cds.fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("mudado"));
    cds.post();
    // Memory holds null where the table holds text, so a comparison with null would miss the row.
    // The update must find it all the same.
    ASSERT_EQ(cds.applyUpdates(0), 0);
    // Only the edited nome is written; sending the nulls from memory would have wiped out both
    // texts.
    EXPECT_EQ(db.rows(QStringLiteral("SELECT nome, dt, ini FROM TB_V WHERE id = 1")),
              QStringList{"mudado|ontem|31/02/1999"});
}

// An empty text reads as null in the field but is not null in the table, so both the update of row
// 1 and the delete of row 2 must match a stored ''.
TEST_F(StoredValues, ARowHoldingEmptyTextCanBeChangedAndDeleted)
{
    db.exec(QStringLiteral("INSERT INTO TB_V VALUES (1, '', NULL, NULL), (2, '', NULL, NULL)"));
    cds.open();
    EXPECT_TRUE(cds.fieldByName(QStringLiteral("nome")).isNull());
    cds.edit();
    cds.fieldByName(QStringLiteral("ini")).setValue(QDate(2000, 1, 1));
    cds.post();
    cds.next();
    cds.remove();
    EXPECT_EQ(cds.applyUpdates(0), 0);
    // Nothing stands between the bars because nome is still an empty text; rows() would print a
    // null as "null".
    EXPECT_EQ(db.rows(QStringLiteral("SELECT id, nome, ini FROM TB_V")), QStringList{"1||2000-01-01"});
}
