/*
 * Prepares one SQL statement under a session-unique name on a PostgreSQL connection through libpq
 * and runs it as often as asked. The constructor turns the places into numbered ones, prepares and
 * describes the statement; after that, bind fills the values as text, and exec or next sends them
 * through run. A row can be read only after next has returned true, since the readers take it from
 * m_rows at m_row. Instead of running, bound values can also be appended to an EXECUTE script or
 * to COPY rows. Each of these three ways out marks all the values null again, so nothing carries
 * over to the next use.
 */
#include "ServerStatement.h"

#include "Connection.h"
#include "DbError.h"
#include "ServerCopy.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <libpq-fe.h>

namespace {

// The server's built-in type identifiers the program reads (pg_type.oid).
constexpr Oid BoolOid = 16;
constexpr Oid ByteaOid = 17;
constexpr Oid Int8Oid = 20;
constexpr Oid Int2Oid = 21;
constexpr Oid Int4Oid = 23;
constexpr Oid Float4Oid = 700;
constexpr Oid Float8Oid = 701;
constexpr Oid NumericOid = 1700;

// Digits are left out on purpose: the colon of a slice such as a[1:2], or a place already written
// as $1, does not start a name and is copied through unchanged.
bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

} // namespace

// Works without a result too: libpq returns none when it could not even send the command, and the
// session's own message, trimmed of its line end, then stands in. The SQLSTATE goes in as the
// native error code. The texts are copied, so the caller may clear the result afterwards.
QSqlError ServerStatement::errorOf(const PGresult *result, pg_conn *server)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString text = primary ? QString::fromUtf8(primary) : QString::fromUtf8(PQerrorMessage(server)).trimmed();
    return QSqlError(QStringLiteral("Unable to execute statement"), text, QSqlError::StatementError,
                     state ? QString::fromLatin1(state) : QString());
}

// One pass over the text, with `last` holding the highest number given so far. "a = ? AND b = :x
// AND c = :X" becomes "a = $1 AND b = $2 AND c = $2" with a count of 2, because names are compared
// in upper case.
QString ServerStatement::numberedPlaces(const QString &sql, int *count)
{
    QString out;
    out.reserve(sql.size() + 8);
    QHash<QString, int> numbers;
    int last = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        // A doubled quote needs no case of its own: 'it''s' is copied as two quoted pieces side by
        // side, which gives back the same text. A quote that is never closed takes the rest of the
        // statement with it.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? n : end;
            out += QStringView(sql).mid(i, stop - i);
            // One short of the end, since the loop's own ++i makes the last step; the line break
            // itself is then copied as an ordinary character.
            i = stop - 1;
            continue;
        }
        if (c == QLatin1Char('?')) {
            qsizetype j = i + 1;
            while (j < n && sql.at(j).isDigit())
                ++j;
            // A bare "?" takes the number after the highest so far, as in SQLite: "?5, ?" becomes
            // "$5, $6".
            int number = last + 1;
            if (j > i + 1)
                number = QStringView(sql).mid(i + 1, j - i - 1).toInt();
            last = std::max(last, number);
            out += QLatin1Char('$') + QString::number(number);
            i = j - 1;
            continue;
        }
        // The test of the character before keeps the server's casts whole: in "x::text" the second
        // colon is followed by a letter, but it comes after another colon and so opens no name.
        const bool named = (c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) && i + 1 < n
                           && isIdentifierStart(sql.at(i + 1)) && !(i > 0 && sql.at(i - 1) == QLatin1Char(':'));
        if (named) {
            qsizetype j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toUpper();
            auto it = numbers.find(name);
            if (it == numbers.end())
                it = numbers.insert(name, ++last);
            out += QLatin1Char('$') + QString::number(*it);
            i = j - 1;
            continue;
        }
        out += c;
    }
    *count = last;
    return out;
}

ServerStatement::ServerStatement(const Connection &connection, const QString &sql)
    : m_connection(connection), m_database(connection.database()), m_server(serverHandle(m_database))
{
    // Checked before anything is sent, as every libpq call below needs the session's handle.
    if (!m_server)
        throw DbError(QStringLiteral("Conexão sem acesso ao servidor PostgreSQL."));
    // Shared by all statements of the process and atomic, so two statements never get the same
    // name, even on one session or from different threads.
    static QAtomicInteger<quint64> counter;
    m_name = "duno_comando_" + QByteArray::number(++counter);
    const QByteArray text = numberedPlaces(sql, &m_parameterCount).toUtf8();
    static const QRegularExpression oneRow(QStringLiteral("^\\s*INSERT\\s+INTO\\s+(\\w+)\\s*\\(([\\w\\s,]+)\\)\\s*VALUES\\s*"
                                                          "\\(([\\s?,]+)\\)\\s*;?\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Matched against the original text, where the places are still "?". Only bare names and bare
    // places pass, so an insert with a constant, a numbered place or a RETURNING clause leaves
    // m_copy empty.
    if (const auto insert = oneRow.match(sql); insert.hasMatch()) {
        const QStringList columns = insert.captured(2).simplified().remove(QLatin1Char(' ')).split(QLatin1Char(','));
        const qsizetype places = insert.captured(3).count(QLatin1Char('?'));
        // Each column must have exactly one place. "(a, b) VALUES (?, ?)" has 2 columns, 2 places
        // and 1 comma, so it passes, and the order of the values bound is then the order of the
        // COPY's columns.
        if (places == columns.size() && places == insert.captured(3).count(QLatin1Char(',')) + 1)
            m_copy = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(insert.captured(1), columns.join(QLatin1Char(','))).toUtf8();
    }
    // No parameter types are given, so the server works them out from the statement; this is why
    // bind can send every value as text.
    PGresult *prepared = PQprepare(m_server, m_name.constData(), text.constData(), 0, nullptr);
    const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    // Taken before PQclear, which frees the texts the error is made from.
    const QSqlError error = ok ? QSqlError() : errorOf(prepared, m_server);
    PQclear(prepared);
    if (!ok)
        throw DbError(error.databaseText());
    m_description = PQdescribePrepared(m_server, m_name.constData());
    if (PQresultStatus(m_description) != PGRES_COMMAND_OK) {
        const QSqlError described = errorOf(m_description, m_server);
        // Cleared by hand because the destructor does not run for an object whose constructor
        // throws.
        PQclear(m_description);
        m_description = nullptr;
        throw DbError(described.databaseText());
    }
    // The server's own count replaces the one from numberedPlaces and sizes both vectors. Every
    // value starts as null, so a place never bound is sent as NULL.
    m_parameterCount = PQnparams(m_description);
    m_values.resize(size_t(m_parameterCount));
    m_null.assign(size_t(m_parameterCount), true);
}

ServerStatement::~ServerStatement()
{
    clearRun();
    // The name is dropped on the server only when the connection is still registered, still has
    // the same session and has no command in progress.
    PQclear(m_description);
    // The session may be gone already; a statement of a closed session needs nothing.
    if (QSqlDatabase::contains(m_database.connectionName())
        && serverHandle(QSqlDatabase::database(m_database.connectionName(), false)) == m_server
        && PQtransactionStatus(m_server) != PQTRANS_ACTIVE) {
        const QByteArray deallocate = "DEALLOCATE " + m_name;
        PQclear(PQexec(m_server, deallocate.constData()));
    }
}

int ServerStatement::columnCount() const
{
    return PQnfields(m_description);
}

QString ServerStatement::columnName(int column) const
{
    return QString::fromUtf8(PQfname(m_description, column));
}

QString ServerStatement::declaredType(int column) const
{
    const Oid table = PQftable(m_description, column);
    // A column that is computed, such as count(*), comes from no table and has an empty declared
    // type.
    if (table == InvalidOid)
        return {};
    return m_connection.declaredServerType(table, PQftablecol(m_description, column));
}

void ServerStatement::bind(int index, const QVariant &value)
{
    // Indexes start at 0, so index 0 fills $1. An index out of range is ignored without an error.
    if (index < 0 || index >= m_parameterCount)
        return;
    const size_t i = size_t(index);
    m_null[i] = value.isNull();
    if (m_null[i])
        return;
    switch (value.typeId()) {
    case QMetaType::Int:
        m_values[i] = QByteArray::number(*static_cast<const int *>(value.constData()));
        break;
    case QMetaType::Double:
        // 17 significant digits bring any double back to the same bits: 0.1 is sent as
        // 0.10000000000000001.
        m_values[i] = QByteArray::number(*static_cast<const double *>(value.constData()), 'g', 17);
        break;
    case QMetaType::Float:
        m_values[i] = QByteArray::number(value.toDouble(), 'g', 17);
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
        // A bool goes as 1 or 0, which the server also reads as a boolean.
        m_values[i] = QByteArray::number(value.toLongLong());
        break;
    case QMetaType::QDateTime:
        m_values[i] = value.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
        break;
    case QMetaType::QTime:
        m_values[i] = value.toTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8();
        break;
    default:
        m_values[i] = value.toString().toUtf8();
        break;
    }
}

bool ServerStatement::run()
{
    // Rows of an earlier run are freed first, so views handed out by utf8 end here.
    clearRun();
    // Comes before the execution, so that whatever the connection still holds back reaches the
    // server ahead of this statement.
    m_connection.sendPendingWrites();
    std::vector<const char *> values(static_cast<size_t>(m_parameterCount));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = m_null[i] ? nullptr : m_values[i].constData();
    PGresult *result =
        PQexecPrepared(m_server, m_name.constData(), m_parameterCount, values.data(), nullptr, nullptr, 0);
    // Only after the call, and on failure too: a statement that was refused must have its values
    // bound again before another try.
    clearBindings();
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        m_error = errorOf(result, m_server);
        PQclear(result);
        return false;
    }
    if (m_error.isValid())
        m_error = QSqlError();
    // PQcmdTuples gives an empty text for a command that counts no rows, which becomes 0.
    m_rowsAffected = QByteArray(PQcmdTuples(result)).toInt();
    m_rows = result;
    m_row = -1;
    return true;
}

void ServerStatement::clearRun()
{
    PQclear(m_rows);
    m_rows = nullptr;
    m_row = -1;
}

bool ServerStatement::exec()
{
    const bool ok = run();
    clearRun();
    return ok;
}

bool ServerStatement::next()
{
    // The first call runs the statement. Once the rows are used up the result is gone, so a
    // further call after false runs it again with the values bound by then.
    if (!m_rows) {
        if (!run())
            return false;
    }
    if (++m_row < PQntuples(m_rows))
        return true;
    clearRun();
    return false;
}

PreparedStatement::ColumnType ServerStatement::columnType(int column) const
{
    // Valid only on a row next has reached, as are the readers below.
    if (PQgetisnull(m_rows, m_row, column))
        return PreparedStatement::ColumnType::Null;
    switch (PQftype(m_rows, column)) {
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case BoolOid:
        return PreparedStatement::ColumnType::Integer;
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return PreparedStatement::ColumnType::Float;
    case ByteaOid:
        return PreparedStatement::ColumnType::Blob;
    default:
        return PreparedStatement::ColumnType::Text;
    }
}

qlonglong ServerStatement::integer(int column) const
{
    const char *text = PQgetvalue(m_rows, m_row, column);
    // The server writes a boolean as "t" or "f", which columnType reports as an integer.
    if (PQftype(m_rows, column) == BoolOid)
        return text[0] == 't' ? 1 : 0;
    return QByteArrayView(text).toLongLong();
}

QByteArrayView ServerStatement::utf8(int column) const
{
    // A view into the result, not a copy: it must not be kept past the next clearRun.
    return QByteArrayView(PQgetvalue(m_rows, m_row, column), PQgetlength(m_rows, m_row, column));
}

QVariant ServerStatement::value(int column) const
{
    switch (columnType(column)) {
    case PreparedStatement::ColumnType::Null:
        // A null of type QString, so isNull() is true and toString() gives an empty text.
        return QVariant(QMetaType::fromType<QString>());
    case PreparedStatement::ColumnType::Integer:
        return QVariant(integer(column));
    case PreparedStatement::ColumnType::Float:
        return QVariant(utf8(column).toDouble());
    case PreparedStatement::ColumnType::Blob: {
        size_t length = 0;
        unsigned char *bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char *>(PQgetvalue(m_rows, m_row, column)), &length);
        QByteArray blob(reinterpret_cast<const char *>(bytes), qsizetype(length));
        // The buffer belongs to libpq and goes back through its own function, after QByteArray has
        // made its copy.
        PQfreemem(bytes);
        return QVariant(blob);
    }
    case PreparedStatement::ColumnType::Text:
        break;
    }
    return QVariant(QString::fromUtf8(PQgetvalue(m_rows, m_row, column), PQgetlength(m_rows, m_row, column)));
}

void ServerStatement::appendLiterals(QByteArray &text)
{
    for (int i = 0; i < m_parameterCount; ++i) {
        if (i > 0)
            text += ',';
        const size_t p = size_t(i);
        if (m_null[p]) {
            text += "NULL";
            continue;
        }
        const QByteArray &value = m_values[p];
        // PQescapeStringConn asks for twice the length plus one byte, for the case where every
        // character is doubled and for the closing zero. O'Brien, 7 bytes, gets 15 and comes out
        // as 'O''Brien'. Numbers are quoted as well; the server reads the literal as the
        // parameter's type.
        QByteArray escaped(value.size() * 2 + 1, Qt::Uninitialized);
        int error = 0;
        const size_t length = PQescapeStringConn(m_server, escaped.data(), value.constData(), size_t(value.size()), &error);
        text += '\'';
        text += QByteArrayView(escaped.constData(), qsizetype(length));
        text += '\'';
    }
    clearBindings();
}

void ServerStatement::clearBindings()
{
    // Only the marks are reset; the old bytes stay in m_values unread until bind replaces them.
    m_null.assign(size_t(m_parameterCount), true);
}

void ServerStatement::appendExecution(QByteArray &script)
{
    script += "EXECUTE " + m_name;
    // A statement without places is written "EXECUTE name;", because the server does not accept
    // empty parentheses there.
    if (m_parameterCount > 0) {
        script += '(';
        appendLiterals(script);
        script += ')';
    }
    script += ";\n";
}

void ServerStatement::appendCopyRow(QByteArray &rows)
{
    // The null mark is written as it is, outside appendCopyField, so that it stays apart from a
    // text value. The values 7, null and abc give 7, a tab, \N, a tab, abc and a line feed.
    for (int i = 0; i < m_parameterCount; ++i) {
        if (i > 0)
            rows += '\t';
        const size_t p = size_t(i);
        if (m_null[p])
            rows += "\\N";
        else
            appendCopyField(rows, m_values[p]);
    }
    rows += '\n';
    clearBindings();
}
