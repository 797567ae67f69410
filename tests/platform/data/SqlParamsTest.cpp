/*
 * Checks how :NAME parameters are found in SQL text and replaced by "?", and how Params keeps
 * their values by name.
 */
#include "data/SqlParams.h"

#include <gtest/gtest.h>

TEST(SqlParams, NamesAreFoundOutsideQuotesAndComments)
{
    const ParsedStatement p = parseStatement(QStringLiteral(
        "SELECT * FROM T -- :NOT_A_PARAM\n"
        "WHERE a = :ID_PLANO_ANTIGO AND b = ':QUOTED' AND c = 'it''s :X' /* :Y */\n"
        "  AND \"col:Z\" = :Second AND d = :id_plano_antigo AND e::text = 1"));
    // Each "?" has its entry in order, so a name used twice is listed twice, in the spelling used
    // at that place. The double colon of e::text is not a parameter.
    EXPECT_EQ(p.names, (QStringList{QStringLiteral("ID_PLANO_ANTIGO"), QStringLiteral("Second"),
                                     QStringLiteral("id_plano_antigo")}));
    EXPECT_TRUE(p.sql.contains(QLatin1String("a = ? AND b = ':QUOTED'")));
    EXPECT_TRUE(p.sql.contains(QLatin1String("'it''s :X' /* :Y */")));
    EXPECT_TRUE(p.sql.contains(QLatin1String("d = ? AND e::text")));
    // Here a name differing only in case is merged into the first.
    EXPECT_EQ(paramNames(QStringLiteral("x = :A or y = :a or z = :B")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST(SqlParams, ValuesAreKeptByNameIgnoringCase)
{
    Params params;
    // The leading colon is not part of the name, so this and the next line set the same parameter.
    params.setValue(QStringLiteral(":ID"), 3);
    params.setValue(QStringLiteral("id"), 4);
    params.setValue(QStringLiteral("Other"), QStringLiteral("x"));
    EXPECT_EQ(params.count(), 2);
    EXPECT_EQ(params.value(QStringLiteral("ID")), QVariant(4));
    // The new list replaces the old one: "other" keeps its value, "id" is dropped, and NEW starts
    // as null.
    params.assignNames({QStringLiteral("NEW"), QStringLiteral("other")});
    EXPECT_EQ(params.names(), (QStringList{QStringLiteral("NEW"), QStringLiteral("other")}));
    EXPECT_EQ(params.value(QStringLiteral("OTHER")), QVariant(QStringLiteral("x")));
    EXPECT_TRUE(params.value(QStringLiteral("NEW")).isNull());
}
