/*
 * Exercises in-place compaction of an SQLite file: a success must shrink it and keep its rows, a
 * refusal must leave it exactly as it was. The tests build a padded database in a temporary
 * directory, run DatabaseFile::compact on it and compare the file's state before and after. The
 * working copy is expected at the database path with an "x" appended, so the tests look there for
 * leftovers or plant obstacles there. Rows are counted through Connection, which shows that the
 * result still opens the way the program opens it.
 */
#include "OutroUsuario.h"
#include "QtPrinters.h"
#include "TempDir.h"
#include "db/Connection.h"
#include "db/DatabaseFile.h"
#include "db/SqlQuery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A database with deleted rows, so compaction has something to reclaim.
QString bancoComEspacoLivre(const TempDir &dir)
{
    const QString path = dir.file(QStringLiteral("duno.mdb"));
    {
        // The handle and the query live in this inner block because Qt wants no live object on a
        // connection when removeDatabase drops its name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE T (id INTEGER PRIMARY KEY, texto TEXT)"));
        // The 2000 rows of 500 digits come to about 1 MB. Deleting all but ids 1 to 10 frees
        // nearly every page, and SQLite by default keeps freed pages in the file, so the size
        // stays large until compaction.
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

struct stat estado(const QString &path)
{
    // Uses lstat, which describes a link itself and not its target. A failed call records a test
    // failure and returns a zeroed struct.
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

QByteArray ler(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, the same as one of zero length.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file was not touched: same inode, bytes and mode, and no copy beside it.
void deixadoComoEstava(const QString &path, const struct stat &antes, const QByteArray &bytes, const char *caso)
{
    const struct stat depois = estado(path);
    // A copy renamed over the original could hold the same bytes, but its inode number would
    // differ.
    EXPECT_EQ(depois.st_ino, antes.st_ino) << caso << ": the file was replaced";
    EXPECT_EQ(depois.st_mode, antes.st_mode) << caso;
    EXPECT_EQ(depois.st_uid, antes.st_uid) << caso;
    EXPECT_EQ(ler(path), bytes) << caso;
    EXPECT_FALSE(QFileInfo::exists(path + "x")) << caso;
}

} // namespace

TEST(DatabaseFile, CompactionShrinksTheFileKeepsTheDataAndLeavesNoCopy)
{
    TempDir dir;
    const QString path = bancoComEspacoLivre(dir);
    const qint64 antes = QFileInfo(path).size();
    QList<int> passos;
    EXPECT_TRUE(DatabaseFile::compact(path, [&](int v) { passos << v; }));
    // A new QFileInfo is built for each look because one object caches the size it has read.
    EXPECT_LT(QFileInfo(path).size(), antes);
    // The callback must get exactly these values in this order, so adding or renumbering a
    // progress step means changing this list.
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
    // A directory that is not empty can be neither unlinked nor opened as a database file, so the
    // copy cannot be made.
    EXPECT_FALSE(DatabaseFile::compact(path, {}, &erro));
    EXPECT_FALSE(erro.isEmpty());
    // Opening again goes by name, so this reads whatever stands at the path now.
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
        // The open connection keeps its share of the database until the block ends, so the
        // compaction inside must fail and the one after it can succeed.
        Connection outraCopia(QStringLiteral("other"));
        outraCopia.setDatabasePath(path);
        outraCopia.open();
        EXPECT_FALSE(DatabaseFile::compact(path));
    }
    EXPECT_TRUE(DatabaseFile::compact(path));
    EXPECT_FALSE(QFileInfo::exists(path + "x"));
    EXPECT_EQ(contarLinhas(path), 10);
}

TEST(DatabaseFile, TheCompactedFileKeepsTheModeOwnerAndGroupOfTheOriginal)
{
    TempDir dir;
    const QString path = bancoComEspacoLivre(dir);
    const QByteArray nativo = QFile::encodeName(path);
    // As root the file can belong to anyone; otherwise it is this user's, in this user's group.
    const uid_t dono = rodandoComoRoot() ? kUsuarioAlheio : ::geteuid();
    const gid_t grupo = rodandoComoRoot() ? kGrupoAlheio : ::getegid();
    ASSERT_EQ(::chown(nativo.constData(), dono, grupo), 0);
    // 0640 gives others nothing, so a copy left with the common default of 0644 would show up
    // below.
    ASSERT_EQ(::chmod(nativo.constData(), 0640), 0);
    const struct stat antes = estado(path);

    QString erro;
    ASSERT_TRUE(DatabaseFile::compact(path, {}, &erro)) << erro.toStdString();
    const struct stat depois = estado(path);
    // Here the inode has to change: a successful compaction puts the copy in the original's place,
    // which is why mode, owner and group must be carried over.
    EXPECT_NE(depois.st_ino, antes.st_ino) << "not compacted";
    EXPECT_LT(depois.st_size, antes.st_size);
    // The mask drops the file type bits: a regular file's 0100640 becomes 0640.
    EXPECT_EQ(depois.st_mode & 07777, 0640u);
    EXPECT_EQ(depois.st_uid, dono);
    EXPECT_EQ(depois.st_gid, grupo);
    EXPECT_EQ(contarLinhas(path), 10);
}

TEST(DatabaseFile, ASymlinkedDatabaseIsCompactedWhereItLiesAndStaysALink)
{
    TempDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("dados"));
    const QString real = dir.file(QStringLiteral("dados/duno.mdb"));
    // The helper creates duno.mdb in the top directory; moving it into dados frees that name for
    // the link.
    ASSERT_TRUE(QFile::rename(bancoComEspacoLivre(dir), real));
    const QString link = dir.file(QStringLiteral("duno.mdb"));
    // The target is relative and resolves from the link's own directory, not from the current one.
    ASSERT_TRUE(QFile::link(QStringLiteral("dados/duno.mdb"), link));
    const qint64 antes = QFileInfo(real).size();

    QString erro;
    ASSERT_TRUE(DatabaseFile::compact(link, {}, &erro)) << erro.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link was replaced by a file";
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    EXPECT_LT(QFileInfo(real).size(), antes);
    EXPECT_FALSE(QFileInfo::exists(real + "x"));
    EXPECT_FALSE(QFileInfo::exists(link + "x"));
    EXPECT_EQ(contarLinhas(link), 10);
}

TEST(DatabaseFile, AFileThatCannotBeRecreatedIdenticallyIsLeftAsItWas)
{
    struct Caso
    {
        const char *nome;
        // Receives the directory as well as the path, because the hard link case needs a second
        // name in it.
        std::function<void(const TempDir &, const QString &)> preparar;
    };
    // For root a 0444 file still opens for writing, so the read-only refusal cannot rest on a
    // failed open alone. With a hard link, replacing one name would leave the other on the old
    // contents.
    const Caso casos[] = {
        {"read-only", [](const TempDir &, const QString &path) { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther); }},
        {"empty", [](const TempDir &, const QString &path) { QFile::resize(path, 0); }},
        {"hard-linked", [](const TempDir &dir, const QString &path) {
             ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.file(QStringLiteral("outro-nome.mdb"))).constData()), 0);
         }},
    };
    for (const Caso &c : casos) {
        TempDir dir;
        const QString path = bancoComEspacoLivre(dir);
        c.preparar(dir, path);
        // Taken after preparar, so the baseline includes the changed mode, size or link count.
        const struct stat antes = estado(path);
        const QByteArray bytes = ler(path);
        QString erro;
        EXPECT_FALSE(DatabaseFile::compact(path, {}, &erro)) << c.nome;
        EXPECT_FALSE(erro.isEmpty()) << c.nome;
        deixadoComoEstava(path, antes, bytes, c.nome);
    }
}

TEST(DatabaseFile, AFileWhoseOwnerOrGroupThisUserCannotGiveIsLeftAsItWas)
{
    if (!rodandoComoRoot())
        GTEST_SKIP() << "only root can make a file that belongs to someone else";
    struct Caso
    {
        const char *nome;
        uid_t dono;
        gid_t grupo;
    };
    // Each row has one id the ordinary user cannot assign: giving a file to another owner takes
    // privilege, and so does giving it to a group one is not in.
    const Caso casos[] = {
        {"another owner", kUsuarioAlheio, kGrupoComum},
        {"a group the user is not in", kUsuarioComum, kGrupoAlheio},
    };
    for (const Caso &c : casos) {
        TempDir dir;
        const QString path = bancoComEspacoLivre(dir);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), c.dono, c.grupo), 0);
        // Comes before the baseline is read, so any change it makes is not blamed on compact.
        abrirParaTodos(dir.path(), path);
        const struct stat antes = estado(path);
        const QByteArray bytes = ler(path);
        // The outcome leaves the lambda as a number, and the assertion on it is made outside,
        // under the original user.
        const int resultado = comoUsuarioComum([&] {
            QString erro;
            return DatabaseFile::compact(path, {}, &erro) ? 1 : erro.isEmpty() ? 2 : 0;
        });
        EXPECT_EQ(resultado, 0) << c.nome << " (1: compacted; 2: refused without a reason)";
        deixadoComoEstava(path, antes, bytes, c.nome);
    }
}
