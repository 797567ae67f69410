/*
 * Streams rows into and out of PostgreSQL over libpq's COPY protocol. On the way in, fields gather
 * in a buffer that is sent in blocks at row ends, and the first error is kept until the copy is
 * finished. On the way out, each line is read from the server and split back into unescaped fields
 * and null marks. Both directions read the server's remaining results before letting go of the
 * connection, because it takes no other command until then.
 */
#include "ServerCopy.h"

#include "DbError.h"

#include <libpq-fe.h>

namespace {

constexpr qsizetype FlushSize = 1 << 16;

QString serverMessage(pg_conn *server, PGresult *result)
{
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char *detail = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL) : nullptr;
    const char *context = result ? PQresultErrorField(result, PG_DIAG_CONTEXT) : nullptr;
    // Without a result, or without a primary message in it, the connection's own last error is the
    // text.
    QString text = primary ? QString::fromUtf8(primary) : QString::fromUtf8(PQerrorMessage(server)).trimmed();
    if (detail)
        text += QLatin1Char(' ') + QString::fromUtf8(detail);
    if (context)
        text += QStringLiteral(" (") + QString::fromUtf8(context) + QLatin1Char(')');
    return text;
}

// The statements' results up to the end; the first refusal's message.
QString drainResults(pg_conn *server)
{
    QString failure;
    // PQgetResult must be called until it gives null, so the loop goes on after a failure and
    // keeps only the first message.
    while (PGresult *result = PQgetResult(server)) {
        const ExecStatusType status = PQresultStatus(result);
        if (failure.isEmpty() && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            failure = serverMessage(server, result);
        PQclear(result);
    }
    return failure;
}

} // namespace

void appendCopyField(QByteArray &out, QByteArrayView utf8)
{
    // Doubling the backslash also keeps a text of \N apart from the null mark: it goes out as \\N
    // and comes back as two characters.
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

CopyIn::CopyIn(pg_conn *server, const QByteArray &statement) : m_server(server)
{
    PGresult *result = PQexec(m_server, statement.constData());
    if (PQresultStatus(result) != PGRES_COPY_IN) {
        // The message is taken from the result before it is cleared. m_open stays false, so later
        // rows are dropped and finish() gives false.
        fail(result);
        PQclear(result);
        drainResults(m_server);
        return;
    }
    PQclear(result);
    m_open = true;
    // The buffer is sent only at a row's end and so passes 65536 bytes by part of the last row;
    // the extra 4096 spares most growth for short rows.
    m_buffer.reserve(FlushSize + 4096);
}

CopyIn::CopyIn(pg_conn *server, const QString &table, const QStringList &columns)
    : CopyIn(server, "COPY " + table.toUtf8() + " (" + columns.join(QLatin1Char(',')).toUtf8() + ") FROM STDIN")
{
}

CopyIn::~CopyIn()
{
    if (!m_open)
        return;
    // Ending with a message instead of null makes the server fail the COPY, so no row of it stays.
    PQputCopyEnd(m_server, "cópia interrompida");
    drainResults(m_server);
}

void CopyIn::fail(pg_result *result)
{
    // The first error is the cause; later ones mostly follow from it and must not replace it.
    if (m_error.isValid())
        return;
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    m_error = QSqlError(QStringLiteral("Unable to copy rows"), serverMessage(m_server, result), QSqlError::StatementError,
                        state ? QString::fromLatin1(state) : QString());
}

void CopyIn::separate()
{
    if (!m_first)
        m_buffer += '\t';
    m_first = false;
}

void CopyIn::addNull()
{
    separate();
    m_buffer += "\\N";
}

void CopyIn::add(QByteArrayView utf8)
{
    separate();
    appendCopyField(m_buffer, utf8);
}

void CopyIn::endRow()
{
    m_buffer += '\n';
    m_first = true;
    if (m_buffer.size() >= FlushSize)
        flush();
}

void CopyIn::addRows(QByteArrayView rows)
{
    // Rows still in the buffer go first, which keeps the order of the calls. Call this only
    // between rows, or a half-built row would run into the new ones.
    flush();
    put(rows);
}

void CopyIn::flush()
{
    put(m_buffer);
    m_buffer.clear();
}

void CopyIn::put(QByteArrayView data)
{
    // After a failure the data is dropped quietly, so callers may go on adding rows and look at
    // the outcome once, in finish().
    if (!m_open || data.isEmpty())
        return;
    if (PQputCopyData(m_server, data.constData(), int(data.size())) != 1) {
        fail(nullptr);
        PQputCopyEnd(m_server, "cópia interrompida");
        drainResults(m_server);
        m_open = false;
    }
}

bool CopyIn::finish()
{
    flush();
    if (!m_open)
        return false;
    // Cleared before the end is sent, so the destructor does not end the copy a second time.
    m_open = false;
    if (PQputCopyEnd(m_server, nullptr) != 1) {
        fail(nullptr);
        drainResults(m_server);
        return false;
    }
    // A row the server refuses, for a broken constraint for instance, is reported among these
    // results, so sending everything without error is not yet success.
    while (PGresult *result = PQgetResult(m_server)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            fail(result);
        PQclear(result);
    }
    return !m_error.isValid();
}

CopyOut::CopyOut(pg_conn *server, const QString &select) : m_server(server)
{
    const QByteArray sql = "COPY (" + select.toUtf8() + ") TO STDOUT";
    PGresult *result = PQexec(m_server, sql.constData());
    const bool ok = PQresultStatus(result) == PGRES_COPY_OUT;
    const QString failure = ok ? QString() : serverMessage(m_server, result);
    PQclear(result);
    if (!ok) {
        // A constructor that throws gets no destructor call, so the connection is made ready here.
        drainResults(m_server);
        throw DbError(failure);
    }
}

CopyOut::~CopyOut()
{
    // A caller that stops early still holds the last line read.
    if (m_line)
        PQfreemem(m_line);
    if (!m_done) {
        // Read to its end: the session takes no other statement before.
        while (PQgetCopyData(m_server, &m_line, 0) > 0) {
            PQfreemem(m_line);
            m_line = nullptr;
        }
        drainResults(m_server);
    }
}

bool CopyOut::next()
{
    if (m_line) {
        PQfreemem(m_line);
        m_line = nullptr;
    }
    if (m_done)
        return false;
    const int length = PQgetCopyData(m_server, &m_line, 0);
    // Negative means the end of the rows or an error; finish() tells them apart by the remaining
    // results and throws for a failure.
    if (length < 0) {
        m_line = nullptr;
        finish();
        return false;
    }
    m_fields.clear();
    m_null.clear();
    QByteArray field;
    const char *p = m_line;
    const char *end = m_line + length;
    if (end > p && end[-1] == '\n')
        --end;
    bool escapedNull = false;
    // The loop runs one step past the last character, because the last field has no tab after it.
    // The line a, tab, \N gives two fields: "a" and a null.
    for (; p <= end; ++p) {
        if (p == end || *p == '\t') {
            m_null.push_back(escapedNull);
            m_fields.push_back(escapedNull ? QByteArray() : field);
            field.clear();
            escapedNull = false;
            continue;
        }
        // Tabs inside a value arrive escaped, so a bare tab is always a separator. A backslash
        // with nothing after it is kept as it is.
        if (*p != '\\' || p + 1 >= end) {
            field += *p;
            continue;
        }
        const char e = *++p;
        switch (e) {
        case 'N':
            escapedNull = true;
            break;
        case 'n':
            field += '\n';
            break;
        case 'r':
            field += '\r';
            break;
        case 't':
            field += '\t';
            break;
        case 'b':
            field += '\b';
            break;
        case 'f':
            field += '\f';
            break;
        case 'v':
            field += '\v';
            break;
        default:
            field += e;
        }
    }
    return true;
}

void CopyOut::finish()
{
    // Set before the results are read, so that if this throws, the destructor does not read the
    // copy again.
    m_done = true;
    const QString failure = drainResults(m_server);
    if (!failure.isEmpty())
        throw DbError(failure);
}
