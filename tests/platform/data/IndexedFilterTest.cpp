// A filter asking an indexed field for one value is served from the index:
// the view it gives must be the one the walk of every row gives.
#include "MemoryDataSet.h"

#include <gtest/gtest.h>

namespace {

// The same rows twice: "indexed" has an index led by id, "plain" none. Ids
// repeat and come out of order, so that the index's order is not the rows'.
class IndexedFilter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QList<QVariantList> rows = {
            {3, QStringLiteral("Bauru"), QStringLiteral("SP"), 9.0},  {1, QStringLiteral("recife"), QStringLiteral("PE"), 5.0},
            {3, QStringLiteral("Olinda"), QStringLiteral("PE"), 1.0}, {2, QStringLiteral("Santos"), QStringLiteral("SP"), 2.0},
            {1, QStringLiteral("Caruaru"), QStringLiteral("PE"), 7.0}, {3, QStringLiteral("Assis"), QStringLiteral("SP"), 4.0},
            {QVariant(), QStringLiteral("natal"), QStringLiteral("RN"), 3.0},
        };
        fillCities(indexed, rows);
        fillCities(plain, rows);
        indexed.addIndex(QStringLiteral("IdxIdNome"), QStringLiteral("id;nome"), IndexOption::Descending);
    }

    // Both datasets under the filter show the same rows in the same order.
    void expectSameView(const QString &filter)
    {
        for (ClientDataSet *ds : {&indexed, &plain}) {
            ds->setFilter(filter);
            ds->setFiltered(true);
        }
        EXPECT_EQ(column(indexed, QStringLiteral("nome")), column(plain, QStringLiteral("nome"))) << qPrintable(filter);
    }

    ClientDataSet indexed;
    ClientDataSet plain;
};

} // namespace

TEST_F(IndexedFilter, GivesTheRowsAndOrderOfAWalkOfEveryRow)
{
    const char *filters[] = {"id = 3", "3 = id", "id = 1 and uf = 'PE'", "uf = 'SP' and id = 3", "id = 7",
                             "id = 'x'", "id = 3 or id = 1", "id IS NULL", "id <> 3", "id = 2.5"};
    for (const char *filter : filters)
        expectSameView(QString::fromUtf8(filter));
    expectSameView(QStringLiteral("id = 3"));
    EXPECT_EQ(column(indexed, QStringLiteral("nome")),
              (QStringList{QStringLiteral("Bauru"), QStringLiteral("Olinda"), QStringLiteral("Assis")}));
}

TEST_F(IndexedFilter, FollowsEditsAndKeepsTheCursorOnItsRow)
{
    expectSameView(QStringLiteral("id = 1"));
    indexed.last();
    EXPECT_EQ(indexed.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Caruaru"));

    // The filter changes under the cursor: a row still shown keeps it.
    for (ClientDataSet *ds : {&indexed, &plain}) {
        ds->setFilter(QStringLiteral("id = 3"));
        ds->locate(QStringLiteral("nome"), QStringLiteral("Olinda"));
        ds->setFilter(QStringLiteral("id = 3 and valor < 5"));
    }
    EXPECT_EQ(indexed.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Olinda"));
    EXPECT_EQ(indexed.recNo(), plain.recNo());

    // A row moved into the value, a new one and a deleted one, in both.
    for (ClientDataSet *ds : {&indexed, &plain}) {
        ds->setFiltered(false);
        ds->locate(QStringLiteral("nome"), QStringLiteral("Santos"));
        ds->edit();
        ds->fieldByName(QStringLiteral("id")).setValue(3);
        ds->post();
        ds->append();
        ds->fieldByName(QStringLiteral("id")).setValue(3);
        ds->fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("Marilia"));
        ds->post();
        ds->locate(QStringLiteral("nome"), QStringLiteral("Bauru"));
        ds->remove();
    }
    expectSameView(QStringLiteral("id = 3"));
    EXPECT_EQ(column(indexed, QStringLiteral("nome")),
              (QStringList{QStringLiteral("Olinda"), QStringLiteral("Santos"), QStringLiteral("Assis"),
                           QStringLiteral("Marilia")}));

    // Walked with the cursor, and edited while filtered.
    indexed.first();
    indexed.next();
    indexed.edit();
    indexed.fieldByName(QStringLiteral("id")).setValue(1);
    indexed.post();
    EXPECT_EQ(column(indexed, QStringLiteral("nome")),
              (QStringList{QStringLiteral("Olinda"), QStringLiteral("Assis"), QStringLiteral("Marilia")}));
    indexed.setFilter(QStringLiteral("id = 1"));
    EXPECT_EQ(column(indexed, QStringLiteral("nome")),
              (QStringList{QStringLiteral("recife"), QStringLiteral("Santos"), QStringLiteral("Caruaru")}));
}
