/*
 * Copies a whole database between a SQLite file and the PostgreSQL server, in either direction,
 * and can also refill an existing server database from a file. SqliteFile reads or writes the file
 * on its own handle, while the server side goes through the caller's Connection, with CopyIn and
 * CopyOut moving the rows. A copy into an empty server or a new file creates the structure first,
 * then moves rows table by table, with Share turning row counts into a percentage. Identity
 * numbering is carried over after a table's rows are in. Errors leave as DbError, and the guards
 * on the stack then roll back the server transaction and remove a half-written file.
 */
#include "DatabaseCopy.h"

#include "Connection.h"
#include "DbError.h"
#include "DbErrorText.h"
#include "ServerCopy.h"
#include "ServerQuery.h"
#include "ServerSchema.h"
#include "SqlFunctions.h"
#include "text/FailureText.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <numeric>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// A SQLite file opened on a handle of its own, outside the program's
// connection: read whole in one read transaction, or written new.
class SqliteFile
{
public:
    // Read fails when the file does not exist; Create makes it, but also opens one that is already
    // there.
    enum class Mode { Read, Create };

    SqliteFile(const QString &path, Mode mode) : m_path(path)
    {
        const int flags = mode == Mode::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        // A constructor that throws gets no destructor call, so the handle is closed here by hand.
        // SQLite normally hands out a handle even when opening fails, and fail() needs it for the
        // error text, so the close comes after.
        try {
            if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle, flags, nullptr) != SQLITE_OK)
                fail(QStringLiteral("Não foi possível abrir o arquivo de dados '%1'").arg(path));
            registerSqlFunctions(m_handle);
        } catch (...) {
            sqlite3_close(m_handle);
            throw;
        }
        // A lock held by another connection is retried for up to 5000 ms before a statement fails
        // as busy.
        sqlite3_busy_timeout(m_handle, 5000);
    }
    ~SqliteFile()
    {
        // An exception between prepare and finish leaves a statement behind, and sqlite3_close
        // refuses to close a handle that still has one. Asking for the first statement each time
        // is right because the previous first has just been finalized.
        for (sqlite3_stmt *statement = sqlite3_next_stmt(m_handle, nullptr); statement;
             statement = sqlite3_next_stmt(m_handle, nullptr))
            sqlite3_finalize(statement);
        sqlite3_close(m_handle);
    }
    // The handle has one owner; a copy would close it a second time.
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    // For statements whose rows do not matter: with no callback, anything they return is dropped.
    void exec(const QString &sql)
    {
        if (sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(QStringLiteral("Não foi possível gravar o arquivo de dados '%1'").arg(m_path));
    }

    // The caller owns the statement and ends it with finish, or with sqlite3_finalize when its
    // steps were already checked. Only the first statement in the text is compiled.
    sqlite3_stmt *prepare(const QString &sql)
    {
        sqlite3_stmt *statement = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
            fail(QStringLiteral("Não foi possível ler o arquivo de dados '%1'").arg(m_path));
        return statement;
    }

    // One text column of every row of a SELECT.
    QStringList texts(const QString &sql)
    {
        sqlite3_stmt *statement = prepare(sql);
        QStringList values;
        // The loop stops on an error as well as at the last row; finish tells the two apart, so a
        // partial list is not returned.
        while (sqlite3_step(statement) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        finish(statement);
        return values;
    }

    // sqlite3_finalize returns the error of the last step, which is how a read that broke off
    // midway is noticed. The statement is gone even when this throws.
    void finish(sqlite3_stmt *statement)
    {
        const int code = sqlite3_finalize(statement);
        if (code != SQLITE_OK)
            fail(QStringLiteral("Não foi possível ler o arquivo de dados '%1'").arg(m_path));
    }

    // Reads the handle's most recent error, so call it right after the call that failed: another
    // SQLite call in between may replace the message.
    [[noreturn]] void fail(const QString &sentence) const
    {
        const QSqlError error(QString(), QString::fromUtf8(sqlite3_errmsg(m_handle)), QSqlError::StatementError,
                              QString::number(sqlite3_extended_errcode(m_handle)));
        throw DbError(FailureText::withDetail(FailureText::joinCause(sentence, DbErrorText::engineCause(error, Engine::SQLite)),
                                              DbErrorText::engineDetail(error)));
    }

    sqlite3 *handle() const { return m_handle; }

private:
    QString m_path;
    sqlite3 *m_handle = nullptr;
};

// Names that reach the server's statements as they are.
const QString &checked(const QString &name)
{
    // Table and column names cannot be bound as parameters, so they are pasted into the SQL
    // unquoted. "itens_2" passes; "2itens" and "nota fiscal" are refused.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw DbError(QStringLiteral("O arquivo de dados tem uma tabela ou coluna de nome \"%1\", que não é do DUNO.").arg(name));
    return name;
}

QStringList fileTables(SqliteFile &file)
{
    // The underscore is a wildcard in LIKE, so it is escaped to leave out only SQLite's own
    // "sqlite_" tables; unescaped, a table named "sqlitex1" would be left out too.
    QStringList tables = file.texts(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                   "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    for (const QString &table : tables)
        checked(table);
    return tables;
}

// Columns come in declaration order, and the callers use the one list for both the reading and the
// writing side, which keeps values matched to columns.
QStringList fileColumns(SqliteFile &file, const QString &table)
{
    QStringList columns =
        file.texts(QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid").arg(checked(table)));
    for (const QString &column : columns)
        checked(column);
    return columns;
}

// A failed step gives 0 for a moment, but finish then throws, so a returned 0 means an empty
// table.
qint64 fileRows(SqliteFile &file, const QString &table)
{
    sqlite3_stmt *count = file.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(checked(table)));
    const qint64 rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : 0;
    file.finish(count);
    return rows;
}

// Reports a share of the work done: each table weighs its rows.
class Share
{
public:
    // The total is at least 1 so that an empty database does not divide by zero. The first report,
    // 0, goes out at once.
    Share(const DatabaseCopy::Progress &progress, qint64 total) : m_progress(progress), m_total(std::max<qint64>(total, 1))
    {
        report();
    }
    void add(qint64 rows)
    {
        m_done += rows;
        report();
    }

private:
    // With 200 rows in total, 50 done reports 25. The cap at 100 covers tables that turn out to
    // hold more rows than were counted, and an empty progress function is simply not called.
    void report() const
    {
        if (m_progress)
            m_progress(int(std::min<qint64>(100, m_done * 100 / m_total)));
    }
    // Held by reference: the caller's function must outlive this object.
    const DatabaseCopy::Progress &m_progress;
    qint64 m_total;
    qint64 m_done = 0;
};

// Throws with the engine's text alone. The returned query has run but stands before its first row,
// so callers call next() first.
QSqlQuery serverQuery(Connection &server, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(server.database());
    if (!runOnServer(q, sql, values))
        throw DbError(DbErrorText::engineDetail(q.lastError()));
    return q;
}

bool serverHas(Connection &server, const QString &table)
{
    // to_regclass gives null for an unknown name instead of raising an error, which inside a
    // transaction would abort it.
    QSqlQuery q = serverQuery(server, QStringLiteral("SELECT to_regclass(?) IS NOT NULL"), {table});
    return q.next() && q.value(0).toBool();
}

// The sequence that numbers an identity column.
QString serverSequence(Connection &server, const QString &table, const QString &column)
{
    // pg_get_serial_sequence takes the column name literally, without folding its case, so the
    // file's spelling "Id" would not find the server's "id". A column without a sequence gives an
    // empty string.
    QSqlQuery q = serverQuery(server, QStringLiteral("SELECT pg_get_serial_sequence(?, ?)"), {table.toLower(), column.toLower()});
    return q.next() ? q.value(0).toString() : QString();
}

// The file's rows of a table, in the given columns, into the server's table.
void copyRowsIn(SqliteFile &file, Connection &server, const QString &table, const QStringList &columns)
{
    CopyIn in(serverHandle(server.database()), table, columns);
    // The SELECT must list the columns in the order given to CopyIn, since values are matched by
    // position.
    sqlite3_stmt *rows = file.prepare(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1Char(',')), table));
    int code;
    while ((code = sqlite3_step(rows)) == SQLITE_ROW) {
        for (int c = 0; c < int(columns.size()); ++c) {
            // The type is asked of each value, not of the column: SQLite can store text in a
            // column declared as a number, and different types from row to row.
            switch (sqlite3_column_type(rows, c)) {
            case SQLITE_NULL:
                in.addNull();
                break;
            case SQLITE_INTEGER:
                in.add(QByteArray::number(sqlite3_column_int64(rows, c)));
                break;
            case SQLITE_FLOAT:
                // Seventeen significant digits are enough to read back the same double: 0.1 is
                // sent as 0.10000000000000001 and returns as 0.1.
                in.add(QByteArray::number(sqlite3_column_double(rows, c), 'g', 17));
                break;
            default:
                in.add(QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(rows, c)),
                                      sqlite3_column_bytes(rows, c)));
                break;
            }
        }
        in.endRow();
    }
    // Checked before finish, which would also throw but without naming the table.
    if (code != SQLITE_DONE)
        file.fail(QStringLiteral("Não foi possível ler a tabela %1 do arquivo de dados").arg(table));
    file.finish(rows);
    // The results of the single rows are not looked at; this one answer decides for the whole
    // table.
    if (!in.finish())
        throw DbError(FailureText::withDetail(
            QStringLiteral("O servidor recusou as linhas da tabela %1 do arquivo de dados.").arg(table),
            DbErrorText::engineDetail(in.error())));
}

// The server's numbering of each identity column goes on past the largest
// number stored, and past the last one the file ever gave (sqlite_sequence).
void continueNumbering(SqliteFile &file, Connection &server, const QStringList &tables)
{
    // SQLite creates sqlite_sequence only once a table uses AUTOINCREMENT, and selecting from it
    // before that is an error.
    const bool fileNumbers =
        !file.texts(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'sqlite_sequence'")).isEmpty();
    for (const QString &table : tables) {
        const Connection::KeyDescription key = server.describeKey(table);
        if (!key.autoIncrement)
            continue;
        qint64 last = 0;
        if (fileNumbers) {
            sqlite3_stmt *given = file.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = '%1' "
                                                              "COLLATE NOCASE").arg(table));
            if (sqlite3_step(given) == SQLITE_ROW)
                last = sqlite3_column_int64(given, 0);
            file.finish(given);
        }
        // The larger of the two numbers counts: if the file last gave 57 but the highest row left
        // is 41, numbering goes on at 58, so the numbers of deleted rows are not reused.
        QSqlQuery stored = serverQuery(server, QStringLiteral("SELECT COALESCE(max(%1), 0) FROM %2").arg(checked(key.numbered), table));
        if (stored.next())
            last = std::max(last, stored.value(0).toLongLong());
        // The third argument says whether the number was already given out. For 57 it is true and
        // the next row gets 58; for 0 the call becomes setval(1, false) and the first row gets 1,
        // because a sequence starting at 1 does not accept 0.
        serverQuery(server, QStringLiteral("SELECT setval(?::regclass, ?, ?)"),
                    {serverSequence(server, table, key.numbered), std::max<qint64>(last, 1), last >= 1});
    }
}

// A file written beside the one it becomes, renamed onto that name when
// whole; gone if anything fails before.
class NewFile
{
public:
    // The partial name lies in the same directory, so the final rename needs no copy across file
    // systems, and its random part keeps two runs apart. An existing target is refused here,
    // before the long copy starts.
    explicit NewFile(const QString &path)
        : m_path(path),
          m_partial(path + QStringLiteral(".parcial-") + QUuid::createUuid().toString(QUuid::Id128).left(8))
    {
        if (QFileInfo::exists(path))
            throw DbError(QStringLiteral("O arquivo '%1' já existe; a cópia do servidor vai sempre para um arquivo novo.")
                              .arg(path));
    }
    ~NewFile()
    {
        if (!m_done)
            QFile::remove(m_partial);
    }
    const QString &partial() const { return m_partial; }

    // Call it once the SQLite handle on the partial file is closed. The contents are flushed to
    // disk before the final name appears, and the name is checked again because a file may have
    // turned up during the copy. Until the rename succeeds m_done stays false, so a throw here
    // still removes the partial file.
    void complete()
    {
        const int fd = ::open(QFile::encodeName(m_partial).constData(), O_RDONLY);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!synced || QFileInfo::exists(m_path) || !QFile::rename(m_partial, m_path))
            throw DbError(QStringLiteral("Não foi possível gravar o arquivo '%1'.").arg(m_path));
        m_done = true;
    }

private:
    QString m_path;
    QString m_partial;
    bool m_done = false;
};

} // namespace

namespace DatabaseCopy {

void fileToServer(const QString &path, Connection &server, const Progress &progress)
{
    SqliteFile file(path, SqliteFile::Mode::Read);
    // Keeps the row counts, the definitions and the rows on one state of the file, even if another
    // program writes to it meanwhile.
    file.exec(QStringLiteral("BEGIN"));
    if (!server.tableNames().isEmpty() || serverHas(server, QStringLiteral("duno_esquema")))
        throw DbError(QStringLiteral("O banco de dados %1 não está vazio: a cópia de um arquivo vai sempre para um banco "
                                     "novo, criado com os comandos da documentação de instalação.")
                          .arg(server.displayName()));
    const QStringList tables = fileTables(file);
    QList<qint64> rows;
    for (const QString &table : tables)
        rows << fileRows(file, table);

    // PostgreSQL also rolls back CREATE statements, so a failure anywhere below leaves the
    // database empty and the copy can be tried again.
    TransactionGuard transaction(server);
    ServerSchema::create(server);
    // Entries without sql are the indexes SQLite makes by itself for keys and unique columns; they
    // come with their table's definition. Row order puts a table ahead of the indexes made on it.
    for (const QString &definition : file.texts(QStringLiteral("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL "
                                                               "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid")))
        ServerSchema::apply(server, definition);
    Share share(progress, std::accumulate(rows.cbegin(), rows.cend(), qint64(0)));
    for (qsizetype i = 0; i < tables.size(); ++i) {
        copyRowsIn(file, server, tables.at(i), fileColumns(file, tables.at(i)));
        share.add(rows.at(i));
    }
    // Runs after the rows are in, since it reads the largest number stored in each table.
    continueNumbering(file, server, tables);
    transaction.commit();
}

void serverIntoFile(Connection &server, const QString &path, const Progress &progress)
{
    // One view of the server for structure, counts and rows, so that writes by other copies during
    // the export do not mix into the file.
    TransactionGuard snapshot(server, Connection::TransactionKind::Read);
    const QStringList schema = ServerSchema::statements(server);
    // Tested before the file is opened, so a server without the structure leaves no file behind.
    if (schema.isEmpty())
        throw DbError(QStringLiteral("O banco de dados %1 não tem a estrutura do DUNO.").arg(server.displayName()));
    {
        // This block closes the file before the function returns; serverToFile counts on that when
        // it syncs and renames it.
        SqliteFile file(path, SqliteFile::Mode::Create);
        // Without a journal the writing is quicker, but a failed file cannot be rolled back and
        // has to be thrown away. The mode cannot change inside a transaction, so it is set before
        // BEGIN and put back after COMMIT.
        file.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
        file.exec(QStringLiteral("BEGIN"));
        for (const QString &definition : schema)
            file.exec(definition);
        // The text indexes are built in the order of the comparison registered here.
        file.exec(QStringLiteral("PRAGMA user_version = %1").arg(TextOrderVersion));
        // Read back from the new file, so the names have its spelling and have passed the name
        // check before they go into the server's queries.
        const QStringList tables = fileTables(file);
        qint64 total = 0;
        for (const QString &table : tables) {
            QSqlQuery count = serverQuery(server, QStringLiteral("SELECT count(*) FROM %1").arg(table));
            total += count.next() ? count.value(0).toLongLong() : 0;
        }
        Share share(progress, total);
        for (const QString &table : tables) {
            const QStringList columns = fileColumns(file, table);
            QStringList places(columns.size(), QStringLiteral("?"));
            // Prepared once per table and reused for its rows; three columns give VALUES (?,?,?).
            sqlite3_stmt *insert = file.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                    .arg(table, columns.join(QLatin1Char(',')), places.join(QLatin1Char(','))));
            CopyOut rows(serverHandle(server.database()),
                         QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1Char(',')), table));
            qint64 copied = 0;
            while (rows.next()) {
                // Result columns count from 0 and parameters from 1. Values are bound as text and
                // the column's affinity converts them: "42" becomes the integer 42 in an INTEGER
                // column. SQLITE_TRANSIENT makes SQLite keep its own copy of the bytes.
                for (int c = 0; c < rows.columnCount(); ++c) {
                    if (rows.isNull(c))
                        sqlite3_bind_null(insert, c + 1);
                    else
                        sqlite3_bind_text(insert, c + 1, rows.text(c).constData(), int(rows.text(c).size()),
                                          SQLITE_TRANSIENT);
                }
                if (sqlite3_step(insert) != SQLITE_DONE)
                    file.fail(QStringLiteral("Não foi possível gravar a tabela %1 no arquivo '%2'").arg(table, path));
                // A statement must be reset before it takes new values. Reset keeps the old
                // bindings, which does no harm because the next row binds its columns again, nulls
                // included.
                sqlite3_reset(insert);
                ++copied;
            }
            sqlite3_finalize(insert);
            share.add(copied);
            const Connection::KeyDescription key = server.describeKey(table);
            if (!key.autoIncrement)
                continue;
            QSqlQuery numbered = serverQuery(
                server, QStringLiteral("SELECT last_value, is_called FROM %1").arg(serverSequence(server, table, key.numbered)));
            if (numbered.next() && numbered.value(1).toBool())
                file.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('%1', %2)")
                              .arg(table, QString::number(numbered.value(0).toLongLong())));
        }
        file.exec(QStringLiteral("COMMIT"));
        file.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    }
    snapshot.commit();
}

// The target name appears only after the whole copy succeeded; if it throws, the destructor of
// NewFile removes the partial file.
void serverToFile(Connection &server, const QString &path, const Progress &progress)
{
    NewFile target(path);
    serverIntoFile(server, target.partial(), progress);
    target.complete();
}

// Keeps the server's structure and replaces only the rows of tables that both sides have. Tables
// found on one side alone are left as they are.
void replaceServerRows(Connection &server, const QString &path, const Progress &progress)
{
    SqliteFile file(path, SqliteFile::Mode::Read);
    file.exec(QStringLiteral("BEGIN"));
    QStringList common;
    QList<qint64> rows;
    const QStringList serverTables = server.tableNames();
    for (const QString &table : fileTables(file)) {
        // The server's names are in lower case while the file keeps the spelling it was created
        // with.
        if (serverTables.contains(table, Qt::CaseInsensitive)) {
            common << table;
            rows << fileRows(file, table);
        }
    }
    // Also keeps an empty list away from the TRUNCATE below, which needs at least one table.
    if (common.isEmpty())
        throw DbError(QStringLiteral("O arquivo '%1' não tem nenhuma tabela do banco de dados %2.").arg(path, server.displayName()));

    TransactionGuard transaction(server);
    // One command for the whole list: PostgreSQL refuses to truncate a table that another one
    // references unless both are named together. It is undone with the transaction, so a failed
    // load brings the old rows back.
    serverQuery(server, QStringLiteral("TRUNCATE %1").arg(common.join(QStringLiteral(", "))));
    Share share(progress, std::accumulate(rows.cbegin(), rows.cend(), qint64(0)));
    for (qsizetype i = 0; i < common.size(); ++i) {
        const QString &table = common.at(i);
        const QStringList serverColumns = server.columnNames(table);
        QStringList columns;
        // Only columns known to both sides are copied. With id, nome, obs in the file and id,
        // nome, ativo on the server, id and nome are loaded, obs is dropped and ativo gets its
        // default.
        for (const QString &column : fileColumns(file, table))
            if (serverColumns.contains(column, Qt::CaseInsensitive))
                columns << column;
        copyRowsIn(file, server, table, columns);
        share.add(rows.at(i));
    }
    continueNumbering(file, server, common);
    transaction.commit();
}

}
