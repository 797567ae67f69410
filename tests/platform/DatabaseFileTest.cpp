#include "TempDir.h"
#include "db/Connection.h"
#include "db/DatabaseFile.h"
#include "db/SqlQuery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// A database with deleted rows, so compaction has something to reclaim.
QString bancoComEspacoLivre(const TempDir &dir)
{
    const QString path = dir.file(QStringLiteral("duno.mdb"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE T (id INTEGER PRIMARY KEY, texto TEXT)"));
        q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                              "INSERT INTO T SELECT i, printf('%0500d', i) FROM n"));
        q.exec(QStringLiteral("DELETE FROM T WHERE id > 10"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return path;
}

int contarLinhas(const QString &path)
{
    Connection c(QStringLiteral("count"));
    c.setDatabasePath(path);
    c.open();
    SqlQuery q(c);
    q.setSql(QStringLiteral("SELECT count(*) AS N FROM T"));
    q.open();
    return q.asInteger(QStringLiteral("N"));
}

} // namespace

TEST(DatabaseFile, CompactionShrinksTheFileKeepsTheDataAndLeavesNoCopy)
{
    TempDir dir;
    const QString path = bancoComEspacoLivre(dir);
    const qint64 antes = QFileInfo(path).size();
    QList<int> passos;
    EXPECT_TRUE(DatabaseFile::compact(path, [&](int v) { passos << v; }));
    EXPECT_LT(QFileInfo(path).size(), antes);
    EXPECT_EQ(passos, (QList<int>{20, 40, 60}));
    EXPECT_FALSE(QFileInfo::exists(path + "x"));
    EXPECT_EQ(contarLinhas(path), 10);
}

TEST(DatabaseFile, AFailedCopyLeavesTheOriginalUntouched)
{
    TempDir dir;
    const QString path = bancoComEspacoLivre(dir);
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    // Something that is not our leftover copy stands where the copy would go.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("duno.mdbx/occupied")));

    QString erro;
    EXPECT_FALSE(DatabaseFile::compact(path, {}, &erro));
    EXPECT_FALSE(erro.isEmpty());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), bytes);
    EXPECT_EQ(contarLinhas(path), 10);
}

TEST(DatabaseFile, CompactionWaitsForExclusiveUseAndDiscardsAStaleCopy)
{
    TempDir dir;
    const QString path = bancoComEspacoLivre(dir);
    dir.write(QStringLiteral("duno.mdbx"), "copy left by an interrupted start");
    {
        Connection outraCopia(QStringLiteral("other"));
        outraCopia.setDatabasePath(path);
        outraCopia.open();
        EXPECT_FALSE(DatabaseFile::compact(path));
    }
    EXPECT_TRUE(DatabaseFile::compact(path));
    EXPECT_FALSE(QFileInfo::exists(path + "x"));
    EXPECT_EQ(contarLinhas(path), 10);
}
