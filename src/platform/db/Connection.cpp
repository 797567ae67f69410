#include "Connection.h"

#include "DbError.h"
#include "SqlFunctions.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

void execOrThrow(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(q.lastError().databaseText().isEmpty() ? q.lastError().text()
                                                              : q.lastError().databaseText());
}

} // namespace

Connection::Connection(const QString &connectionName) : m_name(connectionName) {}

Connection::~Connection()
{
    close();
}

void Connection::setDatabasePath(const QString &path)
{
    m_path = path;
}

bool Connection::setShareMode(ShareMode mode)
{
    if (isOpen())
        return false;
    m_mode = mode;
    return true;
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

void Connection::open()
{
    close();
    if (!QFileInfo::exists(m_path))
        throw DbError(QStringLiteral("Não foi possível encontrar o arquivo '%1'.").arg(m_path));

    m_lock = std::make_unique<ShareLock>(m_path);
    const bool exclusive = m_mode == ShareMode::Exclusive;
    switch (m_lock->acquire(exclusive ? ShareLock::Mode::Exclusive : ShareLock::Mode::Shared)) {
    case ShareLock::Result::Acquired:
        break;
    case ShareLock::Result::Unavailable:
        // Not even the lock file can be created there (a read-only folder):
        // shared use goes on without it; exclusive use cannot be promised.
        m_lock.reset();
        if (!exclusive)
            break;
        [[fallthrough]];
    case ShareLock::Result::Busy:
        m_lock.reset();
        throw DbError(QStringLiteral("O arquivo '%1' já está em uso.").arg(m_path));
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    try {
        if (!db.open())
            throw DbError(db.lastError().databaseText().isEmpty() ? db.lastError().text()
                                                                   : db.lastError().databaseText());
        configure();
    } catch (...) {
        close();
        throw;
    }
}

void Connection::configure()
{
    QSqlDatabase db = database();
    // Reads the header: a file that is not a database fails here, not later.
    execOrThrow(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    execOrThrow(db, QStringLiteral("PRAGMA foreign_keys = ON"));
    registerSqlFunctions(db);
}

void Connection::close()
{
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_inTransaction = false;
    m_lock.reset();
}

void Connection::beginTransaction()
{
    QSqlDatabase db = database();
    if (!db.transaction())
        throw DbError(db.lastError().text());
    m_inTransaction = true;
}

void Connection::commit()
{
    QSqlDatabase db = database();
    if (!db.commit())
        throw DbError(db.lastError().text());
    m_inTransaction = false;
}

void Connection::rollback()
{
    QSqlDatabase db = database();
    m_inTransaction = false;
    if (!db.rollback())
        throw DbError(db.lastError().text());
}

QStringList Connection::tableNames() const
{
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                               "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name")))
        throw DbError(q.lastError().text());
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList Connection::columnNames(const QString &table) const
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
    q.addBindValue(table);
    if (!q.exec())
        throw DbError(q.lastError().text());
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

TransactionGuard::TransactionGuard(Connection &connection) : m_connection(connection)
{
    m_connection.beginTransaction();
}

TransactionGuard::~TransactionGuard()
{
    if (!m_done && m_connection.inTransaction()) {
        try {
            m_connection.rollback();
        } catch (...) {
            // Nothing more can be done from a destructor; the engine drops the
            // transaction with the connection anyway.
        }
    }
}

void TransactionGuard::commit()
{
    m_connection.commit();
    m_done = true;
}
