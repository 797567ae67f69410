/*
 * Runs one prepared statement directly on SQLite's C interface, or hands every call to a
 * ServerStatement when the connection is PostgreSQL. The constructor decides which, and from then
 * on a non-null m_server is the test each method makes. A run goes bind, then exec or repeated
 * next, with the columns read between steps; on SQLite both ways of running end in finishRun,
 * which records the outcome and clears the statement. Values must therefore be bound again before
 * each run.
 */
#include "PreparedStatement.h"

#include "Connection.h"
#include "DbError.h"
#include "ServerStatement.h"

#include <QDateTime>

#include <sqlite3.h>

PreparedStatement::PreparedStatement(const Connection &connection, const QString &sql)
{
    if (connection.engine() == Engine::PostgreSQL) {
        // On this path m_engine and m_statement stay null, so no SQLite call may be made before
        // testing m_server.
        m_server = std::make_unique<ServerStatement>(connection, sql);
        return;
    }
    m_engine = nativeHandle(connection.database());
    if (!m_engine)
        throw DbError(QStringLiteral("Conexão sem acesso ao motor SQLite."));
    // The length is in bytes, not characters: a statement of 10 UTF-16 units is passed as 20.
    if (sqlite3_prepare16_v2(m_engine, sql.utf16(), int(sql.size() * sizeof(QChar)), &m_statement, nullptr)
        != SQLITE_OK) {
        // The message is copied before any other SQLite call can replace it. The statement is
        // finalized here because the destructor does not run when a constructor throws.
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_engine));
        sqlite3_finalize(m_statement);
        throw DbError(message);
    }
}

PreparedStatement::~PreparedStatement()
{
    // Finalizing a null statement does nothing, which covers the server case.
    sqlite3_finalize(m_statement);
}

int PreparedStatement::parameterCount() const
{
    if (m_server)
        return m_server->parameterCount();
    return sqlite3_bind_parameter_count(m_statement);
}

int PreparedStatement::columnCount() const
{
    if (m_server)
        return m_server->columnCount();
    return sqlite3_column_count(m_statement);
}

QString PreparedStatement::columnName(int column) const
{
    if (m_server)
        return m_server->columnName(column);
    return QString(static_cast<const QChar *>(sqlite3_column_name16(m_statement, column))).remove(QLatin1Char('"'));
}

QString PreparedStatement::declaredType(int column) const
{
    if (m_server)
        return m_server->declaredType(column);
    // SQLite gives a null pointer for a column that is an expression, and it becomes a null
    // QString.
    const char *declared = sqlite3_column_decltype(m_statement, column);
    return declared ? QString::fromUtf8(declared) : QString();
}

void PreparedStatement::bind(int index, const QVariant &value)
{
    if (m_server)
        return m_server->bind(index, value);
    // SQLite numbers its parameters from 1, so index 0 binds position 1.
    const int position = index + 1;
    // Tested before the type, because a null variant may still carry one: the typed null that
    // value() returns binds back as NULL, not as an empty text.
    if (value.isNull()) {
        sqlite3_bind_null(m_statement, position);
        return;
    }
    switch (value.typeId()) {
    // The common kinds are read in place, without the variant's conversion.
    case QMetaType::Int:
        // The cast reads the variant's own storage, so it must match the case's type exactly; that
        // is why the other integer types go through toLongLong below.
        sqlite3_bind_int64(m_statement, position, *static_cast<const int *>(value.constData()));
        break;
    case QMetaType::Double:
        sqlite3_bind_double(m_statement, position, *static_cast<const double *>(value.constData()));
        break;
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(m_statement, position, value.toLongLong());
        break;
    case QMetaType::Float:
        sqlite3_bind_double(m_statement, position, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy at once. The local buffer is gone at the
        // end of this case, long before the statement runs; the texts below need it for the same
        // reason.
        sqlite3_bind_blob(m_statement, position, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDateTime:
    case QMetaType::QTime: {
        // As Qt's driver writes them.
        const QString text = value.typeId() == QMetaType::QTime
                                 ? value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"))
                                 : value.toDateTime().toString(Qt::ISODateWithMs);
        sqlite3_bind_text16(m_statement, position, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        break;
    }
    default: {
        // Handed over in the database's own encoding, UTF-8: Qt converts
        // far faster than the engine would.
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(m_statement, position, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

bool PreparedStatement::exec()
{
    if (m_server)
        return m_server->exec();
    // Rows the statement yields are stepped over and dropped, so that it runs to completion
    // whatever it returns.
    int code = sqlite3_step(m_statement);
    while (code == SQLITE_ROW)
        code = sqlite3_step(m_statement);
    finishRun(code);
    return code == SQLITE_DONE;
}

bool PreparedStatement::next()
{
    if (m_server)
        return m_server->next();
    // While rows keep coming the statement stays open and its columns readable. Only the step that
    // ends the run resets it, so read to the end before binding for another run.
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    finishRun(code);
    return false;
}

// The order matters: the count and the message belong to the connection and are read before the
// reset, which may change the error state. After a failure m_rowsAffected keeps the count of the
// last successful run.
void PreparedStatement::finishRun(int code)
{
    if (code == SQLITE_DONE) {
        // A run that follows a success keeps its empty error: building one costs an allocation.
        if (m_error.isValid())
            m_error = QSqlError();
        m_rowsAffected = sqlite3_changes(m_engine);
    } else {
        // The result code is stored as decimal text, the form that DbErrorText turns back into a
        // number.
        m_error = QSqlError(QStringLiteral("Unable to fetch row"), QString::fromUtf8(sqlite3_errmsg(m_engine)),
                            QSqlError::StatementError, QString::number(code));
    }
    // Resetting ends the run but keeps the bound values; they are cleared separately, so a
    // parameter left unbound next time is NULL and not the previous row's value.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

PreparedStatement::ColumnType PreparedStatement::columnType(int column) const
{
    if (m_server)
        return m_server->columnType(column);
    // Ask for the type before reading the text: once SQLite has converted a value in place, the
    // type it reports is undefined.
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return ColumnType::Integer;
    case SQLITE_FLOAT:
        return ColumnType::Float;
    case SQLITE_BLOB:
        return ColumnType::Blob;
    case SQLITE_NULL:
        return ColumnType::Null;
    default:
        return ColumnType::Text;
    }
}

qlonglong PreparedStatement::integer(int column) const
{
    if (m_server)
        return m_server->integer(column);
    return sqlite3_column_int64(m_statement, column);
}

QByteArrayView PreparedStatement::utf8(int column) const
{
    if (m_server)
        return m_server->utf8(column);
    // The text is fetched before its length, because that call may convert the value to UTF-8 and
    // the byte count must be of the converted form. For NULL the pointer is null and the length 0,
    // giving an empty view.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_statement, column));
}

QVariant PreparedStatement::value(int column) const
{
    if (m_server)
        return m_server->value(column);
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_statement, column)),
                                   sqlite3_column_bytes(m_statement, column)));
    case SQLITE_NULL:
        // A null that still has the QString type, so isNull() is true while the variant's type
        // remains known.
        return QVariant(QMetaType::fromType<QString>());
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        // The explicit length keeps a text whole even when it contains a zero character.
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)));
    }
    }
}

QSqlError PreparedStatement::lastError() const
{
    return m_server ? m_server->lastError() : m_error;
}

int PreparedStatement::rowsAffected() const
{
    return m_server ? m_server->rowsAffected() : m_rowsAffected;
}
