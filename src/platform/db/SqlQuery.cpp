#include "SqlQuery.h"

#include "Connection.h"
#include "DbError.h"
#include "SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace {

QString engineMessage(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

} // namespace

SqlQuery::SqlQuery(Connection &connection) : m_connection(connection) {}

void SqlQuery::setSql(const QString &statement)
{
    m_sql = QStringList{statement};
}

void SqlQuery::setParam(const QString &name, const QVariant &value)
{
    // "ID" and ":ID" end up as the same key, so setting either replaces the other.
    m_params.insert(name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name, value);
}

void SqlQuery::clearParams()
{
    m_params.clear();
}

void SqlQuery::open()
{
    close();
    std::optional<QSqlQuery> unprepared;
    QSqlQuery &query = run(unprepared);
    m_record = query.record();
    const int columns = m_record.count();
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        // A null is read as SQLite's driver gives it on every engine: a
        // null text, whose text is empty (the server's driver gives a null
        // of the column's type, whose text would be "0").
        for (int c = 0; c < columns; ++c)
            row.append(query.isNull(c) ? QVariant(QMetaType::fromType<QString>()) : query.value(c));
        m_rows.push_back(std::move(row));
    }
    // A step that failed midway ends the loop like the last row does.
    if (query.lastError().isValid())
        throw failure(query);
    query.finish();
    m_active = true;
}

int SqlQuery::execSQL()
{
    close();
    std::optional<QSqlQuery> unprepared;
    QSqlQuery &query = run(unprepared);
    const int affected = query.numRowsAffected();
    query.finish();
    return affected;
}

QSqlQuery &SqlQuery::run(std::optional<QSqlQuery> &unprepared)
{
    m_connection.sendPendingWrites();
    const QString sql = m_sql.join(QLatin1Char('\n'));
    if (SqlDialect::preparable(m_connection.engine(), sql)) {
        QSqlQuery &query = prepared(sql);
        if (!query.exec())
            throw failure(query);
        return query;
    }
    unprepared.emplace(m_connection.database());
    if (!unprepared->exec(sql))
        throw failure(*unprepared);
    return *unprepared;
}

QSqlQuery &SqlQuery::prepared(const QString &sql)
{
    QSqlQuery &query = m_connection.preparedQuery(sql);
    // A value this statement does not set is null, never the last run's.
    const qsizetype placeholders = query.boundValues().size();
    for (qsizetype i = 0; i < placeholders; ++i)
        query.bindValue(int(i), QVariant());
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        query.bindValue(it.key(), it.value());
    return query;
}

DbError SqlQuery::failure(QSqlQuery &query)
{
    // The message is copied first because finish() can reset the query's last error.
    const DbError error(engineMessage(query.lastError()));
    query.finish();
    return error;
}

void SqlQuery::close()
{
    m_rows.clear();
    m_record.clear();
    m_row = 0;
    m_active = false;
}

void SqlQuery::next()
{
    // Stops one past the last row, so further calls leave eof() true.
    if (m_row < m_rows.size())
        ++m_row;
}

QVariant SqlQuery::value(const QString &field) const
{
    if (eof())
        return {};
    const int index = m_record.indexOf(field);
    return index < 0 ? QVariant() : m_rows[m_row].at(index);
}
