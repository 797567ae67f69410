#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

class Connection;

// An ad-hoc statement on a connection: its text is a list of lines, values
// are bound by name (":NAME"), a SELECT is read row by row.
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
    bool eof() const { return m_eof; }
    void next();

    // By name, not case-sensitive; null when the column is missing.
    QVariant value(const QString &field) const;
    QString asString(const QString &field) const { return value(field).toString(); }
    int asInteger(const QString &field) const { return value(field).toInt(); }
    QSqlRecord record() const { return m_query.record(); }

private:
    void prepareAndRun();

    Connection &m_connection;
    QStringList m_sql;
    QVariantMap m_params;
    QSqlQuery m_query;
    bool m_active = false;
    bool m_eof = true;
};
