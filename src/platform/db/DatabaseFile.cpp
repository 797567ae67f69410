#include "DatabaseFile.h"

#include "DbError.h"
#include "ShareLock.h"
#include "SqlFunctions.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

bool vacuumInto(const QString &path, const QString &target, QString *error)
{
    const QString name = QStringLiteral("duno-compact");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        if (!db.open()) {
            fail(error, db.lastError().text());
        } else {
            try {
                // The copy's indexes are built anew, in the order of this
                // connection's NOCASE: it must be the program's.
                registerSqlFunctions(db);
                QSqlQuery q(db);
                q.prepare(QStringLiteral("VACUUM INTO ?"));
                q.addBindValue(target);
                ok = q.exec() || fail(error, q.lastError().databaseText());
            } catch (const DbError &e) {
                fail(error, e.message());
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

namespace DatabaseFile {

bool compact(const QString &path, const std::function<void(int)> &progress, QString *error)
{
    const auto step = [&](int value) {
        if (progress)
            progress(value);
    };

    ShareLock lock(path);
    if (lock.acquire(ShareLock::Mode::Exclusive) != ShareLock::Result::Acquired)
        return fail(error, QStringLiteral("em uso por outra cópia do programa"));
    if (!QFileInfo::exists(path))
        return fail(error, QStringLiteral("arquivo inexistente"));
    step(20);

    const QString target = path + QLatin1Char('x');
    // A copy left by an interrupted run is ours to discard.
    if (QFileInfo(target).isFile() && !QFile::remove(target))
        return fail(error, QStringLiteral("cópia anterior não pôde ser removida"));

    if (!vacuumInto(path, target, error)) {
        if (QFileInfo(target).isFile())
            QFile::remove(target);
        return false;
    }
    step(40);
    if (!replace(target, path, error)) {
        QFile::remove(target);
        return false;
    }
    step(60);
    return true;
}

bool replace(const QString &source, const QString &target, QString *error)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    if (std::rename(from.constData(), to.constData()) != 0)
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

} // namespace DatabaseFile
