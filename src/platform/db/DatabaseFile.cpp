/*
 * Compacts a SQLite file by building a second file beside it and renaming that over the first, and
 * separately reports which expected tables a file lacks. The order in compact protects the
 * original: lock, examine, copy, give the copy the original's identity, flush it, and only then
 * rename. Until the rename succeeds, a failure costs nothing but the copy. Failures travel as
 * false plus an optional text, so the helpers chain with "||" and the first failure ends the work.
 */
#include "DatabaseFile.h"

#include "DbError.h"
#include "DbErrorText.h"
#include "ShareLock.h"
#include "SqlFunctions.h"
#include "text/FailureText.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The constant false lets a caller record the reason and fail in one expression, as in "return
// fail(...)" or "ok = q.exec() || fail(...)". A null error pointer just drops the text.
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// The error number is a parameter so that it is read at the failing call, before any later system
// call can overwrite errno.
bool failSystem(QString *error, const QString &sentence, int errorNumber)
{
    return fail(error, FailureText::withDetail(FailureText::joinCause(sentence, FailureText::systemCause(errorNumber)),
                                               FailureText::systemDetail(errorNumber)));
}

bool memberOf(gid_t group)
{
    // The effective group is tested apart because POSIX does not promise that getgroups lists it.
    if (group == ::getegid())
        return true;
    // With size 0, getgroups writes nothing and returns only how many groups there are.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // If this second call fails it returns -1, the loop does not run and the answer is false.
    const int read = ::getgroups(count, groups.data());
    for (int i = 0; i < read; ++i)
        if (groups[static_cast<std::size_t>(i)] == group)
            return true;
    return false;
}

// Why the file cannot be given back exactly as it is after a copy; empty
// when it can. Only the superuser gives a file away; others can give it
// their own groups.
QString cannotRecreate(const QString &path, const struct stat &st)
{
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("não é um arquivo comum");
    if (st.st_size == 0)
        return QStringLiteral("o arquivo está vazio");
    // Both tests are needed: access succeeds for the superuser even on a file of mode 0444, which
    // only the mode bits then reveal as read-only (0444 & 0222 is 0).
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return QStringLiteral("o arquivo é somente leitura");
    // A rename moves one name to the new file, while any other hard link goes on pointing to the
    // old one.
    if (st.st_nlink > 1)
        return QStringLiteral("o arquivo tem outros nomes (ligações físicas) que ficariam com o conteúdo antigo");
    if (::geteuid() != 0 && (st.st_uid != ::geteuid() || !memberOf(st.st_gid)))
        return QStringLiteral("o arquivo pertence a outro usuário ou grupo, que a cópia compactada não teria");
    return {};
}

bool vacuumInto(const QString &path, const QString &target, QString *error)
{
    const QString name = QStringLiteral("duno-compact");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // The path is percent-encoded so that a "?" or "#" in a folder name is not read as the
        // start of the URI's parameters. With mode=rw SQLite opens an existing file but never
        // creates one.
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        const QString sentence = QStringLiteral("a cópia compactada não pôde ser gravada");
        if (!db.open()) {
            fail(error, FailureText::withDetail(FailureText::joinCause(sentence, DbErrorText::engineCause(db.lastError(), Engine::SQLite)),
                                                DbErrorText::engineDetail(db.lastError())));
        } else {
            try {
                // The copy's indexes are built anew, in the order of this
                // connection's NOCASE: it must be the program's.
                registerSqlFunctions(db);
                QSqlQuery q(db);
                q.prepare(QStringLiteral("VACUUM INTO ?"));
                q.addBindValue(target);
                ok = q.exec()
                     || fail(error, FailureText::withDetail(FailureText::joinCause(sentence, DbErrorText::engineCause(q.lastError(), Engine::SQLite)),
                                                            DbErrorText::engineDetail(q.lastError())));
                q.finish();
            } catch (const DbError &e) {
                fail(error, FailureText::withDetail(sentence, e.message()));
            }
            // The inner block ends right after this, destroying the query and the connection
            // object before removeDatabase, which requires that no copy of the connection remains.
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Gives the copy the original's owner, group and mode, and puts it on disk
// before it takes the original's place.
bool takeIdentity(const QString &copy, const struct stat &original, QString *error)
{
    // A read-only descriptor is enough, since changing the owner and mode and flushing act on the
    // file itself and not through writes.
    const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failSystem(error, QStringLiteral("a cópia compactada não pôde ser aberta"), errno);
    bool ok = true;
    // The owner goes before the mode because a change of owner can clear the setuid and setgid
    // bits, which fchmod then restores. The mask drops the file type: 0100640 & 07777 gives 0640.
    if (::fchown(fd, original.st_uid, original.st_gid) != 0)
        ok = failSystem(error, QStringLiteral("a cópia compactada não pôde receber o dono e o grupo do original"), errno);
    else if (::fchmod(fd, original.st_mode & 07777) != 0)
        ok = failSystem(error, QStringLiteral("a cópia compactada não pôde receber as permissões do original"), errno);
    else if (::fsync(fd) != 0)
        ok = failSystem(error, QStringLiteral("a cópia compactada não pôde ser gravada no disco"), errno);
    ::close(fd);
    return ok;
}

// A rename changes the folder's entry, which flushing the file does not cover. Errors are ignored
// because the replacement has already happened by then.
void syncFolder(const QString &file)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

namespace DatabaseFile {

bool compact(const QString &path, const std::function<void(int)> &progress, QString *error)
{
    const auto step = [&](int value) {
        if (progress)
            progress(value);
    };

    // The file itself, wherever a symlink leads: the link stays as it is.
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        return fail(error, QStringLiteral("o arquivo não existe"));
    ShareLock lock(file);
    if (lock.acquire(ShareLock::Mode::Exclusive) != ShareLock::Result::Acquired)
        return fail(error, QStringLiteral("o banco de dados está em uso por outra cópia do programa"));

    // Taken before the copy exists, this one record serves both the refusal test and the identity
    // given to the copy.
    struct stat original;
    if (::stat(QFile::encodeName(file).constData(), &original) != 0)
        return failSystem(error, QStringLiteral("o arquivo não pôde ser examinado"), errno);
    const QString reason = cannotRecreate(file, original);
    if (!reason.isEmpty())
        return fail(error, reason);
    step(20);

    // The copy lies in the same folder, hence on the same file system, as rename needs:
    // "/dados/base.db" is copied to "/dados/base.dbx". VACUUM INTO refuses a target that already
    // has content, so a leftover must go first.
    const QString target = file + QLatin1Char('x');
    // A copy left by an interrupted run is ours to discard.
    if (QFileInfo(target).isFile() && !QFile::remove(target))
        return fail(error, QStringLiteral("a cópia deixada por uma compactação interrompida não pôde ser removida"));

    // The copy gets its identity only once it is fully written. Either failure discards what there
    // is of it.
    if (!vacuumInto(file, target, error) || !takeIdentity(target, original, error)) {
        if (QFileInfo(target).isFile())
            QFile::remove(target);
        return false;
    }
    step(40);
    if (!replace(target, file, error)) {
        QFile::remove(target);
        return false;
    }
    syncFolder(file);
    step(60);
    return true;
}

// The rename switches the name in one step, so whoever opens target finds either the old file or
// the new one. It fails when the two paths are on different file systems.
bool replace(const QString &source, const QString &target, QString *error)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    if (std::rename(from.constData(), to.constData()) != 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

} // namespace DatabaseFile

namespace DatabaseFile {

QStringList missingTables(const QString &path, const QStringList &tables)
{
    const QString name = QStringLiteral("duno-tables-%1").arg(reinterpret_cast<quintptr>(&path));
    QStringList present;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // With immutable=1 SQLite takes no locks and ignores any journal, on the premise that
        // nothing changes the file while it is read.
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro&immutable=1"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        // A failed open or query leaves the list empty, so every requested table counts as
        // missing.
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT upper(name) FROM sqlite_master WHERE type = 'table'")))
                while (query.next())
                    present << query.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    QStringList missing;
    // Both sides are compared in upper case, so "Clientes" matches a table created as "CLIENTES",
    // but the caller's own spelling is what is returned.
    for (const QString &table : tables)
        if (!present.contains(table.toUpper()))
            missing << table;
    return missing;
}

}
