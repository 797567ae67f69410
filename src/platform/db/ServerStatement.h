#pragma once

#include "PreparedStatement.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <vector>

struct pg_conn;
struct pg_result;

// PreparedStatement on the server: the statement prepared once under a name
// of its own on the session, its places turned into $1, $2, …, its values
// sent as text, and a SELECT's rows read in one result.
class ServerStatement
{
public:
    ServerStatement(const Connection &connection, const QString &sql);
    ~ServerStatement();
    ServerStatement(const ServerStatement &) = delete;
    ServerStatement &operator=(const ServerStatement &) = delete;

    int parameterCount() const { return m_parameterCount; }
    int columnCount() const;
    QString columnName(int column) const;
    QString declaredType(int column) const;

    void bind(int index, const QVariant &value);
    bool exec();
    bool next();
    QVariant value(int column) const;
    PreparedStatement::ColumnType columnType(int column) const;
    qlonglong integer(int column) const;
    QByteArrayView utf8(int column) const;

    QSqlError lastError() const { return m_error; }
    int rowsAffected() const { return m_rowsAffected; }

    // Appends to a script the statement's run with the values bound, as
    // "EXECUTE name(values);", and clears them for the next run.
    void appendExecution(QByteArray &script);
    // For an insert of one row of places ("INSERT INTO t (a, b) VALUES (?, ?)"):
    // the COPY that takes its rows ("COPY t (a, b) FROM STDIN"); empty for
    // any other statement.
    const QByteArray &copyStatement() const { return m_copy; }
    // Appends the row of the values bound, in COPY's text format, and clears
    // them.
    void appendCopyRow(QByteArray &rows);
    // The server's refusal in a result, as Qt's driver tells one.
    static QSqlError errorOf(const pg_result *result, pg_conn *server);

    // The statement's text with SQLite's places ("?", "?NNN", ":name",
    // "@name", "$name") as the server's numbered ones, each name one number;
    // quoted text and comments are left as they are.
    static QString numberedPlaces(const QString &sql, int *count);

private:
    // Runs the statement with the values bound; false, with the error kept,
    // on a refusal.
    bool run();
    // The values bound, as the server reads them in a statement's text.
    void appendLiterals(QByteArray &text);
    void clearBindings();
    void clearRun();

    const Connection &m_connection;
    QSqlDatabase m_database;
    pg_conn *m_server = nullptr;
    QByteArray m_name;
    QByteArray m_copy;
    int m_parameterCount = 0;
    pg_result *m_description = nullptr;
    std::vector<QByteArray> m_values;
    std::vector<bool> m_null;
    pg_result *m_rows = nullptr;
    int m_row = -1;
    QSqlError m_error;
    int m_rowsAffected = 0;
};
