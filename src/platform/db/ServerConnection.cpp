// The server side of Connection: opening a PostgreSQL database through Qt's
// driver, the share modes as advisory locks, the catalog, new identifiers.

#include "Connection.h"

#include "DatabaseCopy.h"
#include "DbErrorText.h"
#include "ServerLoginError.h"
#include "ServerProbe.h"
#include "ServerQuery.h"
#include "SqlDialect.h"
#include "text/FailureText.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <libpq-fe.h>

namespace {

// The advisory locks of the program, in a key space of its own: the first
// key is "DUNO" in ASCII.
constexpr int LockSpace = 0x44554E4F;
constexpr int ShareModeLock = 1;
// The new identifiers of a table: the second key is the hash of its name.
constexpr int NewKeysSpace = LockSpace + 1;

// The oldest server the program's statements and the schema are written for.
constexpr int OldestServer = 150000;

// How long a write waits for a row or lock another transaction holds, as
// SQLite's busy wait.
constexpr const char *LockTimeout = "SET lock_timeout = '5s'";

// The yes or no of a query; a query the server refuses is no answer.
bool scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    if (!runOnServer(q, sql, values) || !q.next())
        throw DbError(DbErrorText::engineDetail(q.lastError()));
    return q.value(0).toBool();
}

} // namespace

bool runOnServer(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (values.isEmpty())
        return query.exec(sql);
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

pg_conn *serverHandle(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // Qt's driver registers libpq's types by their struct names.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<pg_conn *const *>(handle.constData());
}

QStringList serverActivity(pg_conn *server)
{
    switch (PQtransactionStatus(server)) {
    case PQTRANS_ACTIVE:
        return {QStringLiteral("comando ativo")};
    case PQTRANS_INTRANS:
    case PQTRANS_INERROR:
        return {QStringLiteral("transação aberta")};
    default:
        return {};
    }
}

void Connection::openServer()
{
    try {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
            if (!db.isValid())
                throw DbError(QStringLiteral("O DUNO não encontrou o acesso ao PostgreSQL (o pacote libqt6sql6-psql não "
                                             "está instalado). Peça ao responsável pelo computador que o instale."));
            db.setHostName(m_server.host);
            if (m_server.port > 0)
                db.setPort(m_server.port);
            db.setDatabaseName(m_server.database);
            db.setUserName(m_server.effectiveUser());
            if (!m_password.isEmpty())
                db.setPassword(m_password);
            db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=duno"));
            if (!db.open())
                throw ServerProbe::diagnose(m_server, m_password, DbErrorText::engineDetail(db.lastError()));
            const int version = PQserverVersion(serverHandle(db));
            if (version < OldestServer)
                throw ServerLoginError(
                    QStringLiteral("Não foi possível usar o banco de dados %1: o servidor tem a versão %2 do PostgreSQL, "
                                   "e o DUNO precisa da versão 15 ou mais nova. Peça ao responsável pelo servidor que o "
                                   "atualize.")
                        .arg(m_server.displayName(), QString::number(version / 10000)),
                    ServerLoginError::Reason::TooOld);
        }
        configureServer();
        acquireServerLock();
    } catch (...) {
        close();
        throw;
    }
}

void Connection::configureServer()
{
    // The server's notices ("relation already exists, skipping") are for
    // whoever reads its log, not for the user's terminal.
    PQsetNoticeProcessor(serverHandle(database()), [](void *, const char *) {}, nullptr);
    QSqlQuery q(database());
    if (!q.exec(QLatin1String(LockTimeout)))
        throw DbError(FailureText::withDetail(
            QStringLiteral("Não foi possível preparar a conexão com o banco de dados %1.").arg(m_server.displayName()),
            DbErrorText::engineDetail(q.lastError())));
}

// Every copy holds the shared lock for as long as it is connected; exclusive
// use holds the exclusive one, which no copy gets while another is
// connected. The server lets both go when the session ends, however it ends.
void Connection::acquireServerLock()
{
    const QSqlDatabase db = database();
    const QVariantList keys{LockSpace, ShareModeLock};
    if (m_mode == ShareMode::Exclusive) {
        if (!scalar(db, QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"), keys))
            throw DbError(QStringLiteral("O banco de dados '%1' está em uso por outra cópia do programa.").arg(displayName()),
                          DbError::Cause::Busy);
        return;
    }
    QDeadlineTimer deadline(m_lockWait);
    while (!scalar(db, QStringLiteral("SELECT pg_try_advisory_lock_shared(?, ?)"), keys)) {
        if (deadline.hasExpired())
            throw DbError(QStringLiteral("O banco de dados '%1' está em uso exclusivo por outra cópia do programa "
                                         "(importação ou restauração). Tente novamente em alguns instantes.")
                              .arg(displayName()),
                          DbError::Cause::Busy);
        QThread::msleep(100);
    }
}

QString Connection::serverTransactionState() const
{
    pg_conn *server = serverHandle(database());
    return server ? serverActivity(server).join(QLatin1Char(';')) : QString();
}

QStringList Connection::serverNames(ServerCatalog catalog, const QString &table) const
{
    QSqlQuery q(database());
    switch (catalog) {
    // The program's own tables of the server (duno_*) are not the registry's.
    case ServerCatalog::Tables:
        q.prepare(QStringLiteral("SELECT c.relname FROM pg_class c WHERE c.relkind = 'r' "
                                 "AND c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) "
                                 "AND c.relname NOT LIKE 'duno\\_%' ORDER BY c.relname"));
        break;
    case ServerCatalog::Columns:
        q.prepare(QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                 "WHERE c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) AND c.relname = lower(?) "
                                 "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"));
        q.addBindValue(table);
        break;
    case ServerCatalog::Indexes:
        q.prepare(QStringLiteral("SELECT c.relname FROM pg_class c WHERE c.relkind = 'i' "
                                 "AND c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) ORDER BY c.relname"));
        break;
    }
    if (!q.exec())
        throw DbError(DbErrorText::engineDetail(q.lastError()));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

void Connection::lockServerNewKeys(const QString &table)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?, hashtext(lower(?)))"));
    q.addBindValue(NewKeysSpace);
    q.addBindValue(table);
    if (!q.exec())
        throw DbError(FailureText::withDetail(
            DbErrorText::isBusy(q.lastError(), Engine::PostgreSQL)
                ? QStringLiteral("Não foi possível gravar no banco de dados: outra cópia do programa está gravando nele "
                                 "neste momento. Aguarde alguns instantes e tente novamente.")
                : QStringLiteral("Não foi possível reservar o próximo identificador da tabela %1.").arg(table),
            DbErrorText::engineDetail(q.lastError())),
            DbErrorText::isBusy(q.lastError(), Engine::PostgreSQL) ? DbError::Cause::Busy : DbError::Cause::Other);
}

QString Connection::declaredServerType(unsigned table, int column) const
{
    auto known = m_serverTypes.find(table);
    // A column added since the table was read is read with it again.
    if (known == m_serverTypes.end() || !known->second.contains(column)) {
        QSqlQuery q(database());
        q.prepare(QStringLiteral("SELECT attnum, format_type(atttypid, atttypmod) FROM pg_attribute "
                                 "WHERE attrelid = ? AND attnum > 0 AND NOT attisdropped"));
        q.addBindValue(table);
        if (!q.exec())
            return {};
        std::unordered_map<int, QString> types;
        while (q.next())
            types.emplace(q.value(0).toInt(), SqlDialect::declaredType(q.value(1).toString()));
        known = m_serverTypes.insert_or_assign(table, std::move(types)).first;
    }
    const auto type = known->second.find(column);
    return type == known->second.end() ? QString() : type->second;
}

QString Connection::declaredServerType(pg_result *result, int column) const
{
    const Oid table = PQftable(result, column);
    return table == InvalidOid ? QString() : declaredServerType(table, PQftablecol(result, column));
}

Connection::KeyDescription Connection::describeServerKey(const QString &table) const
{
    KeyDescription key;
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT a.attname, a.attidentity <> '' FROM pg_index i "
                             "JOIN pg_class c ON c.oid = i.indrelid "
                             "JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey) "
                             "WHERE i.indisprimary AND c.relname = lower(?) "
                             "AND c.relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema()) "
                             "ORDER BY array_position(i.indkey::int2[], a.attnum)"));
    q.addBindValue(table);
    if (!q.exec())
        throw DbError(DbErrorText::engineDetail(q.lastError()));
    bool identity = false;
    while (q.next()) {
        key.primaryKey << q.value(0).toString();
        identity = q.value(1).toBool();
    }
    if (key.primaryKey.size() == 1 && identity) {
        key.numbered = key.primaryKey.first();
        key.autoIncrement = true;
    }
    return key;
}

void Connection::backupServerTo(const QString &target)
{
    // A backup is the file a desktop would have: the server's rows, read in
    // one consistent view, in a SQLite file (emptied when it was not).
    QFile file(target);
    if (file.exists() && !file.resize(0))
        throw DbError(QStringLiteral("Não foi possível copiar o banco de dados %1 para '%2': %3")
                          .arg(displayName(), target, file.errorString()));
    DatabaseCopy::serverIntoFile(*this, target);
}
