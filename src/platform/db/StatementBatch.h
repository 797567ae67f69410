#pragma once

#include <QByteArray>
#include <QSqlError>
#include <QVariantList>
#include <utility>
#include <vector>

class Connection;
class PreparedStatement;
class ServerStatement;

// Writes whose answers nobody waits for one by one — a block of an import's
// rows, all written or none — sent to the engine together. SQLite runs each
// as it is added, in the program's own process; the server gets the ones
// added since the last flush in one round trip: the rows of an insert of
// one row go in one insert of many rows, and the others as EXECUTEs of their
// prepared statements. The inserts of rows are in the order each was first
// added, and their rows in the order they were added; another statement
// goes after everything added before it. The rows of a batch must therefore
// not depend on one another across tables. A refusal is told by add() on
// SQLite and by flush() on the server, which then names the first statement
// refused; either way the caller undoes the whole block.
//
// Whatever else the program runs on the connection meanwhile sends the
// pending statements first (Connection::sendPendingWrites), so the engine
// gets everything in the order it was asked for; the statements still
// pending when the batch goes are dropped, as the block they belong to is.
class StatementBatch
{
public:
    explicit StatementBatch(Connection &connection);
    ~StatementBatch();
    StatementBatch(const StatementBatch &) = delete;
    StatementBatch &operator=(const StatementBatch &) = delete;

    // False, with lastError() set, when the engine refused it at once.
    bool add(PreparedStatement &statement, const QVariantList &values);
    // False, with lastError() set, when the server refused one of the
    // statements sent; nothing is pending afterwards.
    bool flush();
    bool pending() const { return !m_sql.isEmpty() || !m_rows.empty(); }
    QSqlError lastError() const { return m_error; }

private:
    // The inserts' rows not yet in the script.
    void closeRows();

    Connection &m_connection;
    QByteArray m_sql;
    std::vector<std::pair<ServerStatement *, QByteArray>> m_rows;
    QSqlError m_error;
};
