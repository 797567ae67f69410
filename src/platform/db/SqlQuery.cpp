#include "SqlQuery.h"

#include "Connection.h"
#include "DbError.h"

#include <QSqlError>

namespace {
QString engineMessage(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}
}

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

void SqlQuery::prepareAndRun()
{
    close();
    m_query = QSqlQuery(m_connection.database());
    m_query.setForwardOnly(true);
    if (!m_query.prepare(m_sql.join(QLatin1Char('\n'))))
        throw DbError(engineMessage(m_query.lastError()));
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
        m_query.bindValue(it.key(), it.value());
    if (!m_query.exec())
        throw DbError(engineMessage(m_query.lastError()));
}

void SqlQuery::open()
{
    prepareAndRun();
    m_active = true;
    m_eof = !m_query.next();
}

int SqlQuery::execSQL()
{
    prepareAndRun();
    const int affected = m_query.numRowsAffected();
    m_query.finish();
    return affected;
}

void SqlQuery::close()
{
    m_query.finish();
    m_active = false;
    m_eof = true;
}

void SqlQuery::next()
{
    if (m_active && !m_eof)
        m_eof = !m_query.next();
}

QVariant SqlQuery::value(const QString &field) const
{
    if (!m_active || m_eof)
        return {};
    const int index = m_query.record().indexOf(field);
    return index < 0 ? QVariant() : m_query.value(index);
}
