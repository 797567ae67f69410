#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <vector>

struct pg_conn;
struct pg_result;

// Whole tables in and out of the server through COPY in its text format: the
// rows stream in one statement, without a round trip for each.

// A value as a field of COPY's text format: backslash, tab, line feed and
// carriage return escaped.
void appendCopyField(QByteArray &out, QByteArrayView utf8);

// COPY table (columns) FROM STDIN; the names are the schema's plain
// identifiers (see DatabaseCopy), written as they are. Each row is its
// values in the columns' order, then endRow(), or rows already in COPY's
// text format; finish() ends the copy. A copy that is not finished is
// abandoned, and the server refuses all of it.
class CopyIn
{
public:
    // statement: "COPY t (a, b) FROM STDIN". A refusal is told by finish().
    CopyIn(pg_conn *server, const QByteArray &statement);
    CopyIn(pg_conn *server, const QString &table, const QStringList &columns);
    ~CopyIn();
    CopyIn(const CopyIn &) = delete;
    CopyIn &operator=(const CopyIn &) = delete;

    void addNull();
    // A text (or a number written as text) in UTF-8.
    void add(QByteArrayView utf8);
    void endRow();
    // Whole rows in COPY's text format, each ending in a line feed.
    void addRows(QByteArrayView rows);
    // False, with error(), when the server refused the copy or one of its
    // rows (the first it could not take, with where it stood).
    bool finish();
    const QSqlError &error() const { return m_error; }

private:
    void separate();
    void flush();
    void put(QByteArrayView data);
    void fail(pg_result *result);

    pg_conn *m_server;
    QByteArray m_buffer;
    QSqlError m_error;
    bool m_first = true;
    bool m_open = false;
};

// COPY (select) TO STDOUT: the rows of a SELECT, one after another.
class CopyOut
{
public:
    CopyOut(pg_conn *server, const QString &select);
    ~CopyOut();
    CopyOut(const CopyOut &) = delete;
    CopyOut &operator=(const CopyOut &) = delete;

    // The next row; false at the end. Throws DbError when the server fails
    // midway.
    bool next();
    int columnCount() const { return int(m_fields.size()); }
    bool isNull(int column) const { return m_null[size_t(column)]; }
    // The column's value in UTF-8, valid until the next row.
    const QByteArray &text(int column) const { return m_fields[size_t(column)]; }

private:
    void finish();

    pg_conn *m_server;
    char *m_line = nullptr;
    std::vector<QByteArray> m_fields;
    std::vector<bool> m_null;
    bool m_done = false;
};
