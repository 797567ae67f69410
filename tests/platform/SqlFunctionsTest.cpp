/*
 * Checks the NOCASE collation that a Connection puts in place of SQLite's own, which folds ASCII
 * letters only. Most checks go through comparar, which lets the engine compare two texts, so they
 * test the collation as SQL sees it. It is held against fixed cases, against nocaseKey and against
 * the built-in collation of a plain Qt connection. The last test makes sure that compaction leaves
 * a text index in the order this collation expects.
 */
#include "TempDir.h"
#include "db/Connection.h"
#include "db/DatabaseFile.h"
#include "db/SqlFunctions.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

QString criarBanco(const TempDir &dir)
{
    const QString path = dir.file(QStringLiteral("duno.mdb"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE T (codigo VARCHAR(20) COLLATE NOCASE PRIMARY KEY)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    return path;
}

// -1, 0 or 1: how the connection's NOCASE orders a and b.
int comparar(const QSqlDatabase &db, const QString &a, const QString &b)
{
    QSqlQuery q(db);
    // Each name appears twice but is bound once. Equality is tried first, so the ELSE branch is
    // reached only when a sorts after b.
    q.prepare(QStringLiteral("SELECT CASE WHEN :a = :b COLLATE NOCASE THEN 0 "
                             "WHEN :a < :b COLLATE NOCASE THEN -1 ELSE 1 END"));
    q.bindValue(QStringLiteral(":a"), a);
    q.bindValue(QStringLiteral(":b"), b);
    EXPECT_TRUE(q.exec() && q.next()) << a.toStdString() << " / " << b.toStdString();
    return q.value(0).toInt();
}

} // namespace

TEST(SqlFunctions, TextEqualityIgnoresTheCaseOfAccentedLettersToo)
{
    TempDir dir;
    Connection c(QStringLiteral("nocase1"));
    c.setDatabasePath(criarBanco(dir));
    c.open();
    const QSqlDatabase db = c.database();
    // The last row depends on folding: "Ö" (U+00D6) sorts before "×" (U+00D7), but folded to "ö"
    // (U+00F6) it sorts after, hence 1. A trailing blank counts, so "AÇÃO" is a shorter prefix of
    // "ação " and sorts first.
    const std::tuple<const char *, const char *, int> casos[] = {
        {"AÇÃO", "ação", 0},
        {"SÃO PAULO", "são paulo", 0},
        {"ÁÀÂÃÄÉÊÍÓÔÕÖÚÜÇÑ", "áàâãäéêíóôõöúüçñ", 0},
        {"Plano Ômega", "PLANO ômega", 0},
        {"ação", "acao", 1},
        {"AÇÃO", "ação ", -1},
        {"Öx", "×", 1},
    };
    for (const auto &[a, b, esperado] : casos)
        EXPECT_EQ(comparar(db, QString::fromUtf8(a), QString::fromUtf8(b)), esperado) << a << " / " << b;

    // The schema's declaration is what equality and uniqueness follow.
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO T VALUES ('AÇÃO')")));
    // The primary key's index uses the column's NOCASE, so both spellings are one key.
    EXPECT_FALSE(q.exec(QStringLiteral("INSERT INTO T VALUES ('ação')"))) << "a second code equal but for case was accepted";
    // No COLLATE is written here, so the comparison takes the one declared for the column.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM T WHERE codigo = 'Ação'")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

TEST(SqlFunctions, TextsHaveEqualKeysExactlyWhenNocaseCallsThemEqual)
{
    TempDir dir;
    Connection c(QStringLiteral("nocase4"));
    c.setDatabasePath(criarBanco(dir));
    c.open();
    // Accents, a trailing blank, letters whose folding is not their lower
    // case (sharp s, Kelvin sign, long s, final sigma, dotted capital I,
    // the title-case digraph) and letters outside the 16-bit range.
    const QStringList textos{QString::fromUtf8("AÇÃO"), QString::fromUtf8("ação"), QStringLiteral("acao"),
                             QStringLiteral("P1"), QStringLiteral("p1"), QStringLiteral("P1 "),
                             QString::fromUtf8("ß"), QString::fromUtf8("ẞ"), QStringLiteral("SS"),
                             QStringLiteral("K"), QString::fromUtf8("\u212A"), QString::fromUtf8("ſ"),
                             QStringLiteral("s"), QString::fromUtf8("Σ"), QString::fromUtf8("σ"),
                             QString::fromUtf8("ς"), QString::fromUtf8("İ"), QStringLiteral("i"),
                             QString::fromUtf8("ǅ"), QString::fromUtf8("ǆ"), QString::fromUtf8("Ǆ"),
                             QString::fromUtf8("𐐀"), QString::fromUtf8("𐐨"), QString::fromUtf8("")};
    // Takes each pair in both directions and each text with itself. Only equality is compared,
    // because the keys need not sort like the collation.
    for (const QString &a : textos)
        for (const QString &b : textos)
            EXPECT_EQ(nocaseKey(a) == nocaseKey(b), comparar(c.database(), a, b) == 0)
                << "'" << a.toStdString() << "' / '" << b.toStdString() << "'";
}

TEST(SqlFunctions, CaseInsensitiveOrderAgreesWithTheEngineOnAsciiText)
{
    TempDir dir;
    Connection c(QStringLiteral("nocase2"));
    c.setDatabasePath(criarBanco(dir));
    c.open();
    // Opened without Connection, so NOCASE here is still the one built into SQLite.
    QSqlDatabase engine = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("engine"));
    engine.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(engine.open());

    // Letters beside the punctuation that sits between the two alphabets,
    // prefixes, blanks and controls; and accented letters already in lower
    // case, which both orders leave as they are.
    const QStringList textos{QString(), QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("ab"), QStringLiteral("aB"),
                             QStringLiteral("Ab "), QStringLiteral("_"), QStringLiteral("["), QStringLiteral("`"),
                             QStringLiteral("@"), QStringLiteral("{"), QStringLiteral("~"), QStringLiteral("Z"),
                             QStringLiteral("z"), QStringLiteral("a_b"), QStringLiteral("aZ"), QStringLiteral("A1"),
                             QStringLiteral("a\tb"), QStringLiteral("\x7f"), QString::fromUtf8("ação"),
                             QString::fromUtf8("acao"), QString::fromUtf8("é"), QString::fromUtf8("f")};
    // This fixes the direction of folding: "_" (0x5F) lies between "Z" (0x5A) and "a" (0x61), so
    // it sorts before "A" when letters fold to lower case and would sort after it if they folded
    // to upper case.
    for (const QString &a : textos)
        for (const QString &b : textos)
            EXPECT_EQ(comparar(c.database(), a, b), comparar(engine, a, b))
                << "'" << a.toStdString() << "' / '" << b.toStdString() << "'";
    engine.close();
    // The variable is still in scope, so it is emptied by hand before its connection name is
    // removed.
    engine = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("engine"));
}

TEST(SqlFunctions, CompactionKeepsTextIndexesInTheProgramsOrder)
{
    TempDir dir;
    const QString path = criarBanco(dir);
    const auto integridade = [&] {
        Connection c(QStringLiteral("nocase3"));
        c.setDatabasePath(path);
        c.open();
        QSqlQuery q(c.database());
        EXPECT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
        return q.value(0).toString();
    };
    {
        Connection c(QStringLiteral("nocase3"));
        c.setDatabasePath(path);
        c.open();
        QSqlQuery q(c.database());
        // Built-in and folded orders disagree on these keys.
        ASSERT_TRUE(q.exec(QString::fromUtf8("INSERT INTO T VALUES ('Éa'), ('ea'), ('ez'), ('Öx'), ('×')")));
    }
    ASSERT_EQ(integridade(), QStringLiteral("ok"));
    QString erro;
    // If the index were rebuilt in the built-in order, "Öx" would come before "×", and the check
    // below, which expects it after, would not return "ok".
    ASSERT_TRUE(DatabaseFile::compact(path, {}, &erro)) << erro.toStdString();
    EXPECT_EQ(integridade(), QStringLiteral("ok"));
}
