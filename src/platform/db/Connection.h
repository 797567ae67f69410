#pragma once

#include "ServerAddress.h"
#include "ShareLock.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <unordered_map>

class QSqlQuery;
class StatementBatch;
struct pg_conn;
struct pg_result;
struct sqlite3;

// The program's connection to its database, a SQLite file or a PostgreSQL
// server, with the semantics the system's statements rely on on both:
// case-insensitive text columns, UCASE, foreign keys enforced, an existing
// database required, and share modes.
class Connection
{
    friend class StatementBatch;

public:
    enum class ShareMode { DenyNone, Exclusive };
    // A write transaction takes the file's write lock when it begins, waiting
    // for another copy's write to end (on the server, writers wait for the
    // rows they change instead); a read transaction only keeps one
    // consistent view of the database across several statements.
    enum class TransactionKind { Write, Read };

    explicit Connection(const QString &connectionName = QStringLiteral("duno"));
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // A SQLite file.
    void setDatabasePath(const QString &path);
    QString databasePath() const { return m_path; }
    // A database on a PostgreSQL server. The password, when the user typed
    // one, is kept in memory for this run's reopenings and never written;
    // without it libpq looks in PGPASSWORD and ~/.pgpass.
    void setServer(const ServerAddress &address);
    const ServerAddress &server() const { return m_server; }
    void setPassword(const QString &password) { m_password = password; }
    Engine engine() const { return m_engine; }
    // How messages name the database: the file's path, or the server's
    // database ("duno em servidor:5432").
    QString displayName() const;

    // Only possible while closed.
    bool setShareMode(ShareMode mode);
    ShareMode shareMode() const { return m_mode; }

    // How long a shared open waits for another copy's exclusive use (a
    // compaction, say) to end; exclusive opens never wait. None by default.
    void setLockWait(std::chrono::milliseconds wait) { m_lockWait = wait; }

    // Throws DbError, a Portuguese sentence naming the cause with the
    // engine's text as a detail, when the file is missing, is not a
    // database, is held exclusively by another copy, or when its lock file
    // exists but cannot be opened: never runs without the lock that other
    // copies count on. An empty file opens as a new, empty database. On the
    // server, the failure is a ServerLoginError saying what failed.
    void open();
    void close();
    bool isOpen() const;

    bool inTransaction() const { return m_inTransaction; }
    // A savepoint keeps the original of every page it changes in a journal
    // of its own. By default that journal is memory in chunks of 64 KiB, and
    // past 64 KiB a temporary file for the rest of the transaction: two
    // writes for every page a later savepoint changes. In memory, it never
    // moves, in chunks of 1 KiB, which costs small savepoints a little more.
    // Changed only outside a transaction: false when it could not be.
    bool setSavepointJournalsInMemory(bool inMemory);

    // Throw DbError with a Portuguese sentence; a file busy with another
    // copy's write is named as such once the busy wait has run out.
    void beginTransaction(TransactionKind kind = TransactionKind::Write);
    void commit();
    void rollback();

    // Inside a write transaction, before the largest stored identifier of
    // the table is read to give a new row the next one: another copy that
    // does the same waits until this transaction ends, and then reads the
    // row written here. SQLite's write transaction already holds the whole
    // file; on the server it is a lock of the transaction on the table's
    // new identifiers (waited for as long as a row's lock). Outside a
    // transaction it does nothing.
    void lockNewKeys(const QString &table);

    // Copies the database, as one consistent state, into a file of its own
    // (created, or replaced when it exists) through the engine's online
    // backup: another copy's write in progress is waited for as long as the
    // busy wait allows, and a journal left by an interrupted write is rolled
    // back first. Throws DbError with a Portuguese sentence.
    void backupTo(const QString &target);

    // What the engine still holds on this connection (see databaseActivity).
    QStringList activity() const;

    QSqlDatabase database() const;
    QString connectionName() const { return m_name; }

    // Sends the writes a StatementBatch holds, before anything else runs on
    // the connection. Throws DbError with the engine's text when one of
    // them is refused.
    void sendPendingWrites() const;

    // A query prepared for the text on this connection, kept for the next
    // statement of the same text: preparing costs more than running a short
    // statement does. The caller runs it to its end (finish) before anything
    // else uses the connection; it goes when the connection closes. Throws
    // DbError with the engine's text.
    QSqlQuery &preparedQuery(const QString &sql);

    // User tables only, in the engine's spelling (the server's are in lower
    // case).
    QStringList tableNames() const;
    QStringList columnNames(const QString &table) const;
    QStringList indexNames() const;

    // A table's primary key, and the column the engine numbers itself when
    // an insert leaves it null: SQLite's INTEGER PRIMARY KEY (AUTOINCREMENT
    // when it never reuses a number), the server's identity column.
    struct KeyDescription
    {
        QStringList primaryKey;
        QString numbered;
        bool autoIncrement = false;
    };
    KeyDescription describeKey(const QString &table) const;
    // The SQLite declared type of a column of a query's result ("VARCHAR(6)",
    // say, whatever the engine); null for an expression.
    QString declaredType(const QSqlQuery &query, int column) const;
    // The SQLite declared type (see SqlDialect::declaredType) of a column of
    // a server table, by the table's identifier and the column's number, as
    // libpq names the source of a result's column; empty when unknown.
    QString declaredServerType(unsigned table, int column) const;

private:
    void openFile();
    void acquireLock();
    void configure();
    void openServer();
    void configureServer();
    void acquireServerLock();
    // What the server says of this session's transaction: empty when there
    // is none.
    QString serverTransactionState() const;
    enum class ServerCatalog { Tables, Columns, Indexes };
    QStringList serverNames(ServerCatalog catalog, const QString &table = QString()) const;
    void lockServerNewKeys(const QString &table);
    KeyDescription describeServerKey(const QString &table) const;
    QString declaredServerType(pg_result *result, int column) const;
    void backupServerTo(const QString &target);

    QString m_name;
    Engine m_engine = Engine::SQLite;
    QString m_path;
    ServerAddress m_server;
    QString m_password;
    ShareMode m_mode = ShareMode::DenyNone;
    std::chrono::milliseconds m_lockWait{0};
    std::unique_ptr<ShareLock> m_lock;
    bool m_inTransaction = false;
    std::unordered_map<QString, std::unique_ptr<QSqlQuery>> m_prepared;
    mutable std::unordered_map<unsigned, std::unordered_map<int, QString>> m_serverTypes;
    StatementBatch *m_batch = nullptr;
};

// What the engine still holds on an open SQLite connection: each statement
// left stepping (by its text) and an open transaction. Empty when the
// connection is idle and holds no lock on the database file.
QStringList databaseActivity(const QSqlDatabase &db);

// The engine's own handle of an open SQLite connection; null when closed
// or on the server.
sqlite3 *nativeHandle(const QSqlDatabase &db);
// libpq's handle of an open server connection; null when closed or on SQLite.
pg_conn *serverHandle(const QSqlDatabase &db);
// What a server session still holds: a statement running, an open
// transaction.
QStringList serverActivity(pg_conn *server);

// Rolls back in its destructor unless committed.
class TransactionGuard
{
public:
    explicit TransactionGuard(Connection &connection,
                              Connection::TransactionKind kind = Connection::TransactionKind::Write);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;
    void commit();

private:
    Connection &m_connection;
    bool m_done = false;
};
