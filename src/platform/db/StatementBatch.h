#pragma once

#include <QByteArray>
#include <QSqlError>
#include <QVariantList>
#include <vector>

class Connection;
class PreparedStatement;
class ServerStatement;

// Writes whose answers nobody waits for one by one — a block of an import's
// rows, all written or none — sent to the engine together. SQLite runs each
// as it is added, in the program's own process. The server gets the ones
// added since the last flush in a few round trips: the rows of an insert of
// one row through COPY, the other statements as EXECUTEs of their prepared
// statements in one script. Inserts into different tables go in the order
// each was first added, their rows in the order they were added; another
// statement goes after everything added before it. The rows of one batch
// must therefore not depend on one another across tables. A refusal is told
// by add() on SQLite and by flush() on the server, which then names the
// first statement refused; either way the caller undoes the whole block.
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
    bool pending() const { return !m_steps.empty(); }
    QSqlError lastError() const { return m_error; }

private:
    // What goes in one round trip: an insert's rows for its COPY, or a script
    // of other statements.
    struct Step
    {
        ServerStatement *copy = nullptr;
        QByteArray text;
    };
    bool send(const Step &step);

    Connection &m_connection;
    std::vector<Step> m_steps;
    QSqlError m_error;
};
