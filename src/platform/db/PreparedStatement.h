#pragma once

#include <QSqlError>
#include <QString>
#include <QVariant>
#include <memory>

class Connection;
class ServerStatement;
struct sqlite3;
struct sqlite3_stmt;

// A statement prepared once on the connection's engine and run many times,
// with its values bound by position. Writing hundreds of thousands of rows,
// or reading a detail table once per master row, Qt's own binding and row
// cache cost more than the engine's work: this one hands each value straight
// to the engine and reads each row straight from it.
//
// It must go before the connection closes. Between two runs it is reset and
// holds no lock on the database file. On the server it is a ServerStatement.
class PreparedStatement
{
public:
    // Throws DbError with the engine's text when the statement is refused.
    PreparedStatement(const Connection &connection, const QString &sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;

    // The "?" and named places the statement has to bind.
    int parameterCount() const;
    int columnCount() const;
    // As Qt's driver names it (double quotes removed).
    QString columnName(int column) const;
    // The type the column was declared with; null for an expression.
    QString declaredType(int column) const;

    // index from 0. A null value binds NULL; numbers bind as numbers, any
    // other value as its text.
    void bind(int index, const QVariant &value);
    // Runs the statement to its end and clears it for the next run. On a
    // refusal gives false and lastError() tells why, in the terms Qt's
    // driver uses (the engine's extended code as the native code).
    bool exec();
    // Steps a SELECT to its next row; false at the end, or on a failure
    // (lastError() is then valid). After the last row the statement is
    // cleared for the next run, holding no lock.
    bool next();
    // A column of the current row, as Qt's driver gives it: a whole number as
    // qlonglong, a real as double, a text as QString, a blob as QByteArray.
    QVariant value(int column) const;

    // The engine's own view of a column of the current row, for readers that
    // write values out without making a QVariant of each.
    enum class ColumnType { Integer, Float, Text, Blob, Null };
    ColumnType columnType(int column) const;
    qlonglong integer(int column) const;
    // A text's bytes in UTF-8, valid until the statement steps again.
    QByteArrayView utf8(int column) const;

    QSqlError lastError() const;
    // The server's statement behind this one; null on SQLite.
    ServerStatement *serverStatement() const { return m_server.get(); }
    // Rows the last successful run inserted, changed or removed.
    int rowsAffected() const;

private:
    // Ends a run: the engine's refusal (code) kept, the statement cleared.
    void finishRun(int code);

    std::unique_ptr<ServerStatement> m_server;
    sqlite3 *m_engine = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QSqlError m_error;
    int m_rowsAffected = 0;
};
