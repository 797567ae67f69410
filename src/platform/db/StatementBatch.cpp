#include "StatementBatch.h"

#include "Connection.h"
#include "PreparedStatement.h"
#include "ServerStatement.h"

#include <algorithm>
#include <libpq-fe.h>

StatementBatch::StatementBatch(Connection &connection) : m_connection(connection)
{
    m_connection.m_batch = this;
}

StatementBatch::~StatementBatch()
{
    if (m_connection.m_batch == this)
        m_connection.m_batch = nullptr;
}

bool StatementBatch::add(PreparedStatement &statement, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i, values.at(i));
    if (ServerStatement *server = statement.serverStatement()) {
        if (server->insertHead().isEmpty()) {
            closeRows();
            server->appendExecution(m_sql);
            return true;
        }
        auto rows = std::find_if(m_rows.begin(), m_rows.end(), [server](const auto &r) { return r.first == server; });
        if (rows == m_rows.end())
            rows = m_rows.insert(m_rows.end(), {server, server->insertHead()});
        else
            rows->second += ',';
        server->appendRow(rows->second);
        return true;
    }
    if (statement.exec())
        return true;
    m_error = statement.lastError();
    return false;
}

void StatementBatch::closeRows()
{
    for (const auto &[statement, rows] : m_rows)
        m_sql += rows + ";\n";
    m_rows.clear();
}

bool StatementBatch::flush()
{
    closeRows();
    if (m_sql.isEmpty())
        return true;
    pg_conn *server = serverHandle(m_connection.database());
    const QByteArray script = std::move(m_sql);
    m_sql.clear();
    PGresult *result = PQexec(server, script.constData());
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        m_error = ServerStatement::errorOf(result, server);
    PQclear(result);
    return ok;
}
