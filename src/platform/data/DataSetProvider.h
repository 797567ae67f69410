#pragma once

#include "FieldDef.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class Connection;
class QSqlQuery;

// What the engine says about a table that changes are written to.
struct TableInfo
{
    QStringList columns;
    QStringList primaryKey;
    QString rowIdAlias;         // a column the engine numbers when an insert leaves it null
    bool autoIncrement = false; // the engine never gives a number twice (AUTOINCREMENT, identity)
    bool hasColumn(const QString &name) const { return columns.contains(name, Qt::CaseInsensitive); }
};

// How an update or delete finds its row: by the key's original values
// alone, or also by the original values of the changed fields, or of every
// field, long texts included, so that a row another user changed meanwhile
// is not found.
enum class UpdateMode { WhereKeyOnly, WhereChanged, WhereAll };

// Feeds client datasets from a SELECT on a connection and names the table
// their changes go back to.
class DataSetProvider
{
public:
    explicit DataSetProvider(Connection &connection);

    Connection &connection() const { return m_connection; }
    void setSql(const QString &sql) { m_sql = sql; }
    // Lines are joined with line breaks.
    void setSql(const QStringList &lines) { m_sql = lines.join(QLatin1Char('\n')); }
    QString sql() const { return m_sql; }
    // The table written to; by default the first one after FROM in the statement.
    void setTableName(const QString &table) { m_tableName = table; }
    QString updateTable(const QString &statement) const;
    void setUpdateMode(UpdateMode mode) { m_updateMode = mode; }
    UpdateMode updateMode() const { return m_updateMode; }
    const TableInfo &tableInfo(const QString &table) const;

    // The key of an inserted row, decided when its insert is written, inside
    // the write transaction: another copy of the program may have stored the
    // value the row was given in memory. Gets the row's value, gives the one
    // to write; the row takes it (back to the old one if the batch fails).
    using NewKey = std::function<QVariant(const QVariant &current)>;
    void setNewKey(const QString &field, NewKey newKey)
    {
        m_newKeyField = field;
        m_newKey = std::move(newKey);
    }
    const QString &newKeyField() const { return m_newKeyField; }
    const NewKey &newKey() const { return m_newKey; }

    // Prepares the statement with its named parameters bound to the values
    // given for each name, and runs it forward only. Throws DbError.
    void execute(QSqlQuery &query, const QString &statement,
                 const std::function<QVariant(const QString &name)> &paramValue) const;
    // The type a result column was declared with, Unknown for expressions.
    FieldType declaredType(const QSqlQuery &query, int column, int *size) const;

private:
    Connection &m_connection;
    QString m_sql;
    QString m_tableName;
    UpdateMode m_updateMode = UpdateMode::WhereAll;
    QString m_newKeyField;
    NewKey m_newKey;
    mutable QHash<QString, TableInfo> m_tables;
};
