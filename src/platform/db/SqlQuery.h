#pragma once

#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

class Connection;
class DbError;
class QSqlQuery;

// An ad-hoc statement on a connection: its text is a list of lines, values
// are bound by name (":NAME"), a SELECT is read row by row.
//
// A SELECT's rows are read in full when it opens and the engine's statement
// is finished at once: an open query holds no lock on the database file, so
// a copy of the program that leaves one open between two user actions does
// not keep other copies from writing.
class SqlQuery
{
public:
    explicit SqlQuery(Connection &connection);

    QStringList &sql() { return m_sql; }
    const QStringList &sql() const { return m_sql; }
    void setSql(const QString &statement);

    void setParam(const QString &name, const QVariant &value);
    void clearParams();

    // Runs a SELECT and stands on its first row. Throws DbError.
    void open();
    // Runs any other statement; returns the rows it affected. Throws DbError.
    int execSQL();
    void close();

    bool isActive() const { return m_active; }
    bool eof() const { return m_row >= m_rows.size(); }
    void next();

    // By name, not case-sensitive; null when the column is missing.
    QVariant value(const QString &field) const;
    QString asString(const QString &field) const { return value(field).toString(); }
    int asInteger(const QString &field) const { return value(field).toInt(); }
    // The columns of the open SELECT.
    QSqlRecord record() const { return m_record; }

private:
    // Runs the statement: the connection's prepared one with this query's
    // values bound, or, when the engine's driver cannot prepare it (it then
    // takes no values), as it is in `unprepared`. Throws DbError.
    QSqlQuery &run(std::optional<QSqlQuery> &unprepared);
    // The connection's statement for the text, with this query's values bound.
    QSqlQuery &prepared(const QString &sql);
    // The engine's refusal, the statement left ready for the next run.
    static DbError failure(QSqlQuery &query);

    Connection &m_connection;
    QStringList m_sql;
    QVariantMap m_params;
    QSqlRecord m_record;
    std::vector<QVariantList> m_rows;
    size_t m_row = 0;
    bool m_active = false;
};
