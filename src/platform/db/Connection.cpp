/*
 * Manages one named Qt connection to either a SQLite file or a PostgreSQL server; the choice made
 * before open() decides which branch the other methods take. Opening a file takes the share lock
 * first, then the connection, then its settings, and close() undoes this in reverse. Queued writes
 * are sent before a transaction begins or commits, and m_inTransaction records its state for
 * callers such as TransactionGuard, which rolls back whatever was not committed. Most failures
 * leave as a DbError with a Portuguese sentence, a cause where one is known, and the engine's text
 * as detail.
 */
#include "Connection.h"

#include "DbError.h"
#include "DbErrorText.h"
#include "SqlDialect.h"
#include "SqlFunctions.h"
#include "StatementBatch.h"
#include "text/FailureText.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QUrl>
#include <cerrno>
#include <sqlite3.h>

namespace {

QString cannotOpen(const QString &path)
{
    return QStringLiteral("Não foi possível abrir o banco de dados '%1'").arg(path);
}

DbError engineFailure(const QString &path, const QSqlError &error)
{
    return DbError(FailureText::withDetail(
        FailureText::joinCause(cannotOpen(path), DbErrorText::engineCause(error, Engine::SQLite)),
        DbErrorText::engineDetail(error)));
}

// The cause of an engine failure; a write or read the system refused says
// best why (a full disk, a file too large), when the engine kept its reason.
QString causeOf(int primaryCode, int systemError)
{
    if (systemError != 0
        && (primaryCode == SQLITE_IOERR || primaryCode == SQLITE_FULL || primaryCode == SQLITE_CANTOPEN))
        return FailureText::systemCause(systemError);
    // Wraps the bare code in an error object, so that the wording comes from the same place as for
    // errors of Qt's own queries.
    QSqlError error(QString(), QString(), QSqlError::StatementError, QString::number(primaryCode));
    return DbErrorText::engineCause(error, Engine::SQLite);
}

// A transaction the engine refused; another copy in the way past the
// engine's wait gets a sentence of its own.
DbError transactionFailure(const QString &sentence, const QSqlError &error, const QSqlDatabase &db, Engine engine)
{
    if (DbErrorText::isBusy(error, engine))
        return DbError(FailureText::withDetail(
            sentence + QStringLiteral(": outra cópia do programa está gravando nele neste momento. "
                                      "Aguarde alguns instantes e tente novamente."),
            DbErrorText::engineDetail(error)),
            DbError::Cause::Busy);
    QString cause;
    if (engine == Engine::PostgreSQL) {
        cause = DbErrorText::engineCause(error, engine);
    } else {
        bool ok = false;
        // Keeps the primary code in the low byte: 778, a failed write, becomes 10, SQLITE_IOERR,
        // which causeOf can compare. A code that is not a number leaves the cause empty.
        const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
        sqlite3 *native = nativeHandle(db);
        if (ok)
            cause = causeOf(code, native ? sqlite3_system_errno(native) : 0);
    }
    return DbError(FailureText::withDetail(FailureText::joinCause(sentence, cause), DbErrorText::engineDetail(error)));
}

void execOrThrow(const QString &path, QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw engineFailure(path, q.lastError());
}

} // namespace

// Lends out the driver's own handle, which must not be closed by the caller. It is null when the
// connection is closed or belongs to another driver.
sqlite3 *nativeHandle(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The type name is checked before the cast, since the variant holds a plain pointer whose type
    // nothing else would verify.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

Connection::Connection(const QString &connectionName) : m_name(connectionName) {}

Connection::~Connection()
{
    close();
}

// Only stores the choice for the next open(). Call it while closed, because the other methods
// choose their branch by m_engine too.
void Connection::setDatabasePath(const QString &path)
{
    m_engine = Engine::SQLite;
    m_path = path;
}

void Connection::setServer(const ServerAddress &address)
{
    m_engine = Engine::PostgreSQL;
    m_server = address;
}

QString Connection::displayName() const
{
    return m_engine == Engine::SQLite ? m_path : m_server.displayName();
}

// Refused while open: the lock was taken in the old mode, and changing the field would not change
// the lock.
bool Connection::setShareMode(ShareMode mode)
{
    if (isOpen())
        return false;
    m_mode = mode;
    return true;
}

bool Connection::isOpen() const
{
    // Passing false keeps Qt from opening a closed connection merely because it was asked about.
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

void Connection::open()
{
    // Starts from a closed state, so that reopening drops the old lock, the prepared statements
    // and the connection name before they are taken again.
    close();
    if (m_engine == Engine::PostgreSQL)
        openServer();
    else
        openFile();
}

void Connection::openFile()
{
    // Checked first for a clear message; the engine would only report that it cannot open the
    // file.
    if (!QFileInfo::exists(m_path))
        throw DbError(FailureText::joinCause(cannotOpen(m_path), QStringLiteral("o arquivo não existe")));

    // Comes before the engine touches the file. If it throws, it has already dropped its own lock
    // object, so nothing needs undoing here.
    acquireLock();

    try {
        {
            // No handle of this scope may outlive a failure: the connection
            // is removed on the way out, and a handle still held would keep
            // it in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            // With mode=rw SQLite does not create a missing file, even if it vanished after the
            // check above. The path is fully encoded so that a '?' or '#' in a file name is not
            // read as part of the URI.
            db.setDatabaseName(QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
            // The URI option is what makes SQLite honour the mode in the name. The timeout lets a
            // statement wait up to 5 seconds for another copy's lock before it reports busy.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
            if (!db.open())
                throw engineFailure(m_path, db.lastError());
        }
        configure();
    } catch (...) {
        // Leaves the object as if it had never been opened: connection name removed and lock
        // released.
        close();
        throw;
    }
}

void Connection::acquireLock()
{
    m_lock = std::make_unique<ShareLock>(m_path);
    const bool exclusive = m_mode == ShareMode::Exclusive;
    // Only shared use is given a time to wait, so a short exclusive job of another copy can
    // finish; exclusive use is asked for without one.
    const ShareLock::Result result = exclusive ? m_lock->acquire(ShareLock::Mode::Exclusive)
                                               : m_lock->acquire(ShareLock::Mode::Shared, m_lockWait);
    // Copied now because the lock object may be gone by the time the messages need them.
    const QString lockPath = m_lock->path();
    const int errorNumber = m_lock->errorNumber();
    if (result != ShareLock::Result::Acquired)
        m_lock.reset();
    switch (result) {
    case ShareLock::Result::Acquired:
        return;
    case ShareLock::Result::Unavailable:
        // No copy can create the lock file in this folder (it is read-only),
        // so no copy can take it exclusively either: shared use goes on.
        if (!exclusive)
            return;
        // Missing permission gets advice about the folder; other failures to create the lock file
        // are explained by the system's reason below.
        if (errorNumber == EACCES || errorNumber == EPERM || errorNumber == EROFS)
            throw DbError(FailureText::withDetail(
                QStringLiteral("Não foi possível usar o banco de dados '%1' com exclusividade: a pasta '%2' não permite "
                               "gravação, e nela não pôde ser criado o arquivo de trava '%3'. Peça ao responsável pela "
                               "pasta que permita a gravação nela.")
                    .arg(m_path, QFileInfo(lockPath).absolutePath(), QFileInfo(lockPath).fileName()),
                FailureText::systemDetail(errorNumber)));
        throw DbError(FailureText::withDetail(
            FailureText::joinCause(QStringLiteral("Não foi possível usar o banco de dados '%1' com exclusividade: "
                                                  "o arquivo de trava '%2' não pôde ser criado")
                                       .arg(m_path, lockPath),
                                   FailureText::systemCause(errorNumber)),
            FailureText::systemDetail(errorNumber)));
    // Unlike Unavailable this stops shared use as well: a lock file that cannot be opened cannot
    // tell whether another copy is holding the database exclusively.
    case ShareLock::Result::Inaccessible:
        throw DbError(FailureText::withDetail(
            FailureText::joinCause(QStringLiteral("Não foi possível abrir o banco de dados '%1' com segurança: o arquivo "
                                                  "de trava '%2', que controla o uso compartilhado, não pôde ser aberto")
                                       .arg(m_path, lockPath),
                                   FailureText::systemCause(errorNumber))
                + QStringLiteral(" Peça ao responsável pela pasta que permita a leitura desse arquivo a todos os "
                                 "usuários do banco de dados."),
            FailureText::systemDetail(errorNumber)));
    case ShareLock::Result::Busy:
        break;
    }
    // An exclusive request is blocked by any other copy, a shared one only by an exclusive holder,
    // hence the two sentences. Both are marked Busy, so callers can tell them from lasting
    // failures.
    if (exclusive)
        throw DbError(QStringLiteral("O banco de dados '%1' está em uso por outra cópia do programa.").arg(m_path),
                      DbError::Cause::Busy);
    throw DbError(QStringLiteral("O banco de dados '%1' está em uso exclusivo por outra cópia do programa "
                                 "(compactação, importação ou restauração). Tente novamente em alguns instantes.")
                      .arg(m_path),
                  DbError::Cause::Busy);
}

void Connection::configure()
{
    QSqlDatabase db = database();
    // Reads the header: a file that is not a database fails here, not later.
    execOrThrow(m_path, db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    // SQLite keeps this switch per connection and not in the file, so it has to be set at each
    // open, or references would go unchecked. The functions registered next belong to the
    // connection in the same way.
    execOrThrow(m_path, db, QStringLiteral("PRAGMA foreign_keys = ON"));
    registerSqlFunctions(db);
}

// Returns false, changing nothing, while a transaction is open; otherwise the result tells whether
// the engine accepted the setting. Changing temp_store also drops the connection's temporary
// tables, so none should be in use.
bool Connection::setSavepointJournalsInMemory(bool inMemory)
{
    if (m_inTransaction)
        return false;
    // The server keeps no journal file per savepoint.
    if (m_engine == Engine::PostgreSQL)
        return true;
    QSqlQuery q(database());
    return q.exec(inMemory ? QStringLiteral("PRAGMA temp_store = MEMORY") : QStringLiteral("PRAGMA temp_store = DEFAULT"));
}

// Runs before BEGIN and before COMMIT. Writes queued earlier thus stay outside a new transaction,
// and writes queued during one are part of its commit.
void Connection::sendPendingWrites() const
{
    if (m_batch && m_batch->pending() && !m_batch->flush())
        throw DbError(DbErrorText::engineDetail(m_batch->lastError()));
}

// The reference belongs to the cache and lasts only until the cache is emptied, by close() or by a
// later call with a new text. Callers should finish with it before asking for another statement.
QSqlQuery &Connection::preparedQuery(const QString &sql)
{
    // Statements whose text carries its values would fill it without end.
    constexpr size_t MaxPrepared = 200;
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        // The cache is emptied whole: with 200 texts held, the next new one clears them all and
        // starts again.
        if (m_prepared.size() >= MaxPrepared)
            m_prepared.clear();
        auto query = std::make_unique<QSqlQuery>(database());
        // The server's driver reads a forward-only query row by row, and
        // the session stays busy with it until the driver lets it go.
        query->setForwardOnly(m_engine == Engine::SQLite);
        if (!query->prepare(sql))
            throw DbError(DbErrorText::engineDetail(query->lastError()));
        // Stored only once prepared, so a faulty text is never served from the cache.
        it = m_prepared.emplace(sql, std::move(query)).first;
    }
    return *it->second;
}

void Connection::close()
{
    // Prepared queries hold on to the connection, and Qt needs them gone before it can be removed
    // cleanly.
    m_prepared.clear();
    m_serverTypes.clear();
    if (QSqlDatabase::contains(m_name)) {
        {
            // The inner scope ends this handle before removeDatabase, which would otherwise find
            // the connection still in use.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_inTransaction = false;
    // Released last, so that a copy waiting for exclusive use cannot get in while this one still
    // has the file open.
    m_lock.reset();
}

void Connection::beginTransaction(TransactionKind kind)
{
    sendPendingWrites();
    QSqlQuery begin(database());
    const bool write = kind == TransactionKind::Write;
    if (!begin.exec(write ? SqlDialect::beginWrite(m_engine) : SqlDialect::beginRead(m_engine)))
        throw transactionFailure(write ? QStringLiteral("Não foi possível iniciar a gravação no banco de dados")
                                       : QStringLiteral("Não foi possível iniciar a leitura do banco de dados"),
                                 begin.lastError(), database(), m_engine);
    // Set only after the engine accepted BEGIN, so a refused start leaves nothing for a guard to
    // roll back.
    m_inTransaction = true;
}

void Connection::commit()
{
    sendPendingWrites();
    QSqlQuery commit(database());
    if (!commit.exec(QStringLiteral("COMMIT")))
        throw transactionFailure(QStringLiteral("Não foi possível concluir a gravação no banco de dados"),
                                 commit.lastError(), database(), m_engine);
    // Reached only on success. After a failed COMMIT the flag stays set, which is how
    // TransactionGuard and UpdateResolver know that a rollback is still due.
    m_inTransaction = false;
}

void Connection::rollback()
{
    // Cleared before anything can throw, so a failed rollback is not tried again by a guard on the
    // way out.
    m_inTransaction = false;
    QSqlDatabase db = database();
    // The engine may have rolled back already (a full disk, a lost
    // connection): nothing is left to undo then.
    if (m_engine == Engine::SQLite ? nativeHandle(db) && sqlite3_get_autocommit(nativeHandle(db))
                                   : serverTransactionState().isEmpty())
        return;
    QSqlQuery rollback(db);
    if (!rollback.exec(QStringLiteral("ROLLBACK")))
        throw transactionFailure(QStringLiteral("Não foi possível desfazer a gravação no banco de dados"),
                                 rollback.lastError(), db, m_engine);
}

// Copies the open database to a file with SQLite's backup calls and keeps the result code in rc
// throughout; SQLITE_OK at the end is the only success. The server has a routine of its own.
void Connection::backupTo(const QString &target)
{
    if (m_engine == Engine::PostgreSQL) {
        backupServerTo(target);
        return;
    }
    sqlite3 *source = nativeHandle(database());
    if (!source)
        throw DbError(QStringLiteral("Não foi possível copiar o banco de dados '%1': ele não está aberto.").arg(m_path));
    const QString sentence = QStringLiteral("Não foi possível copiar o banco de dados '%1' para '%2'").arg(m_path, target);
    sqlite3 *copy = nullptr;
    // SQLite may hand back a handle even when opening fails. It carries the message and must still
    // be closed, which is why the close below is outside the branches.
    int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &copy,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString detail;
    int systemError = 0;
    if (rc == SQLITE_OK) {
        // A scratch file: no journal beside it, nothing waited for.
        sqlite3_exec(copy, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
        if (backup) {
            // One step: the whole file is read under one read lock, so
            // another copy's write lands entirely before or after the copy.
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            // SQLITE_DONE says that the last page was copied, but finishing can still fail; the
            // copy's own error code has the final word. Any other result of the step, such as
            // busy, is kept as it is.
            if (rc == SQLITE_DONE)
                rc = sqlite3_errcode(copy);
        } else {
            rc = sqlite3_errcode(copy);
        }
        if (rc != SQLITE_OK) {
            // Message and system error live in the handle, so they are read before it is closed.
            detail = QString::fromUtf8(sqlite3_errmsg(copy));
            systemError = sqlite3_system_errno(copy);
        }
    } else if (copy) {
        detail = QString::fromUtf8(sqlite3_errmsg(copy));
    }
    sqlite3_close(copy);
    if (rc == SQLITE_OK)
        return;
    // A partial copy is useless, and without a journal it cannot be recovered, so the target is
    // removed on failure.
    QFile::remove(target);
    if (detail.isEmpty())
        detail = QString::fromUtf8(sqlite3_errstr(rc));
    // Drops the extended part of the code, as the comparisons here and in causeOf are with primary
    // codes.
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw DbError(FailureText::withDetail(sentence + QStringLiteral(": outra cópia do programa está gravando nele "
                                                                        "neste momento. Aguarde alguns instantes e "
                                                                        "tente novamente."),
                                              detail),
                      DbError::Cause::Busy);
    throw DbError(FailureText::withDetail(FailureText::joinCause(sentence, causeOf(primary, systemError)), detail));
}

QStringList Connection::activity() const
{
    return databaseActivity(database());
}

// Lists what still keeps the connection occupied: statements started but not reset, and an open
// transaction. An empty list means idle, or for SQLite also that the connection is closed.
QStringList databaseActivity(const QSqlDatabase &db)
{
    QStringList found;
    if (pg_conn *server = serverHandle(db))
        return serverActivity(server);
    sqlite3 *native = nativeHandle(db);
    if (!native)
        return found;
    // Walks every statement of the handle, including those prepared by Qt, so a query forgotten
    // elsewhere in the program shows up with its SQL.
    for (sqlite3_stmt *statement = sqlite3_next_stmt(native, nullptr); statement;
         statement = sqlite3_next_stmt(native, statement)) {
        if (sqlite3_stmt_busy(statement))
            found << QStringLiteral("comando ativo: ") + QString::fromUtf8(sqlite3_sql(statement));
    }
    if (!sqlite3_get_autocommit(native))
        found << QStringLiteral("transação aberta");
    return found;
}

QStringList Connection::tableNames() const
{
    if (m_engine == Engine::PostgreSQL)
        return serverNames(ServerCatalog::Tables);
    QSqlQuery q(database());
    // The underscore is escaped because LIKE takes it for any one character: unescaped, a user
    // table called "sqlitedata" would be hidden along with "sqlite_sequence".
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
    if (m_engine == Engine::PostgreSQL)
        return serverNames(ServerCatalog::Columns, table);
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

QStringList Connection::indexNames() const
{
    if (m_engine == Engine::PostgreSQL)
        return serverNames(ServerCatalog::Indexes);
    QSqlQuery q(database());
    // Indexes that SQLite creates by itself for UNIQUE and PRIMARY KEY have no SQL text and are
    // left out.
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name")))
        throw DbError(q.lastError().text());
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Finds the key columns, the one the engine numbers by itself, if any, and whether it is declared
// AUTOINCREMENT. A table without a key gives an empty description.
Connection::KeyDescription Connection::describeKey(const QString &table) const
{
    if (m_engine == Engine::PostgreSQL)
        return describeServerKey(table);
    KeyDescription key;
    QSqlQuery q(database());
    // pk is the column's place in the key, counted from 1, and 0 outside it. A key declared (B, A)
    // is therefore returned as B, A, whatever the order of the columns.
    q.prepare(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"));
    q.addBindValue(table);
    if (!q.exec())
        throw DbError(DbErrorText::engineDetail(q.lastError()));
    QString type;
    while (q.next()) {
        key.primaryKey << q.value(0).toString();
        // Keeps the type of the last key column, which is the right one below, where only keys of
        // one column go on.
        type = q.value(1).toString();
    }
    // Only a key of one column declared INTEGER is the row's own number.
    if (key.primaryKey.size() != 1 || type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) != 0)
        return key;
    key.numbered = key.primaryKey.first();
    QSqlQuery ddl(database());
    // SQLite ignores case in table names, so the lookup does too; otherwise a name written
    // differently would find the key but not its declaration.
    ddl.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    ddl.addBindValue(table);
    if (ddl.exec() && ddl.next())
        key.autoIncrement = ddl.value(0).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    return key;
}

// Gives the type as written in the table's definition. It is empty for an expression, which has no
// declared type, and for a result whose handle is not of the expected kind.
QString Connection::declaredType(const QSqlQuery &query, int column) const
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (m_engine == Engine::PostgreSQL) {
        // Qt's driver registers libpq's types by their struct names.
        if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_result*") != 0 && qstrcmp(handle.typeName(), "PGresult*") != 0))
            return {};
        return declaredServerType(*static_cast<pg_result *const *>(handle.constData()), column);
    }
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return {};
    auto *stmt = *static_cast<sqlite3_stmt *const *>(handle.constData());
    const char *declared = stmt ? sqlite3_column_decltype(stmt, column) : nullptr;
    return declared ? QString::fromUtf8(declared) : QString();
}

void Connection::lockNewKeys(const QString &table)
{
    // Outside a transaction there is no write to hold it for.
    if (m_engine == Engine::PostgreSQL && m_inTransaction)
        lockServerNewKeys(table);
}

TransactionGuard::TransactionGuard(Connection &connection, Connection::TransactionKind kind)
    : m_connection(connection)
{
    // If this throws, the guard was never constructed and its destructor does not run; no
    // transaction is open then.
    m_connection.beginTransaction(kind);
}

TransactionGuard::~TransactionGuard()
{
    // Does nothing after a commit, or when the transaction was already ended through the
    // connection itself.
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
    // Set only if the commit did not throw, so a failed one is still rolled back by the
    // destructor.
    m_done = true;
}
