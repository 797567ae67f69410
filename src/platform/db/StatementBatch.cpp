/*
 * Turns added statements into an ordered list of steps, each a COPY's rows or a script, and sends
 * them one by one on flush. A statement without a server side runs inside add() and leaves no step
 * behind.
 */
#include "StatementBatch.h"

#include "Connection.h"
#include "PreparedStatement.h"
#include "ServerCopy.h"
#include "ServerStatement.h"

#include <algorithm>
#include <libpq-fe.h>

StatementBatch::StatementBatch(Connection &connection) : m_connection(connection)
{
    m_connection.m_batch = this;
}

StatementBatch::~StatementBatch()
{
    // A batch created later on the same connection may have taken this place, and its registration
    // must stay.
    if (m_connection.m_batch == this)
        m_connection.m_batch = nullptr;
}

bool StatementBatch::add(PreparedStatement &statement, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i, values.at(i));
    ServerStatement *server = statement.serverStatement();
    if (!server) {
        if (statement.exec())
            return true;
        m_error = statement.lastError();
        return false;
    }
    if (server->copyStatement().isEmpty()) {
        // A script grows only while it is the last step, so no execution overtakes rows added
        // before it.
        if (m_steps.empty() || m_steps.back().copy)
            m_steps.push_back({});
        server->appendExecution(m_steps.back().text);
        return true;
    }
    // The same insert's rows since the last other statement take its rows.
    auto open = m_steps.rbegin();
    // The search passes other inserts' COPY steps but stops at a script: A, B, A gives two steps,
    // while A, script, A gives three.
    while (open != m_steps.rend() && open->copy && open->copy != server)
        ++open;
    if (open == m_steps.rend() || open->copy != server) {
        m_steps.push_back({server, {}});
        open = m_steps.rbegin();
    }
    server->appendCopyRow(open->text);
    return true;
}

bool StatementBatch::flush()
{
    // Emptied before sending, so a refusal leaves nothing pending and the later steps are dropped.
    const std::vector<Step> steps = std::move(m_steps);
    m_steps.clear();
    for (const Step &step : steps)
        if (!send(step))
            return false;
    return true;
}

bool StatementBatch::send(const Step &step)
{
    pg_conn *server = serverHandle(m_connection.database());
    if (step.copy) {
        CopyIn rows(server, step.copy->copyStatement());
        rows.addRows(step.text);
        if (rows.finish())
            return true;
        m_error = rows.error();
        return false;
    }
    // PQexec stops a script at its first error and returns the last result, so one status covers
    // all its statements.
    PGresult *result = PQexec(server, step.text.constData());
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        m_error = ServerStatement::errorOf(result, server);
    PQclear(result);
    return ok;
}
