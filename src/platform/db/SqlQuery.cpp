#include "SqlQuery.h"

#include "Connection.h"
#include "DbError.h"

#include <QSqlError>
#include <QSqlQuery>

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
    m_params.insert(name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name, value);
}

void SqlQuery::clearParams()
{
    m_params.clear();
}

void SqlQuery::open()
{
    close();
    QSqlQuery query(m_connection.database());
    query.setForwardOnly(true);
    if (!query.prepare(m_sql.join(QLatin1Char('\n'))))
        throw DbError(engineMessage(query.lastError()));
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        query.bindValue(it.key(), it.value());
    if (!query.exec())
        throw DbError(engineMessage(query.lastError()));
    m_record = query.record();
    const int columns = m_record.count();
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(query.value(c));
        m_rows.push_back(std::move(row));
    }
    // A step that failed midway ends the loop like the last row does.
    if (query.lastError().isValid())
        throw DbError(engineMessage(query.lastError()));
    query.finish();
    m_active = true;
}

int SqlQuery::execSQL()
{
    close();
    QSqlQuery query(m_connection.database());
    if (!query.prepare(m_sql.join(QLatin1Char('\n'))))
        throw DbError(engineMessage(query.lastError()));
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        query.bindValue(it.key(), it.value());
    if (!query.exec())
        throw DbError(engineMessage(query.lastError()));
    const int affected = query.numRowsAffected();
    query.finish();
    return affected;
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
