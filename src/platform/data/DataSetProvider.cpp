/*
 * Runs statements on the connection with their named parameters bound, and tells the dataset which
 * table its changes go back to and how that table is keyed. execute parses the statement, sends
 * the pending writes, prepares, binds and runs; the caller then reads rows from the query it
 * passed in. Engine failures leave as DbError with the engine's own text when there is one. Table
 * descriptions are kept in a cache, so the catalog is asked once per table.
 */
#include "DataSetProvider.h"

#include "FieldFormat.h"
#include "SqlParams.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {
QString engineMessage(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// Binding goes by position, so names must follow the order of the placeholders in the parsed
// statement. The type passed on is Unknown, so the form sent depends on the value alone: a
// date-time at midnight goes out as a bare date.
void bindAll(QSqlQuery &query, const QStringList &names, const std::function<QVariant(const QString &)> &paramValue)
{
    for (int i = 0; i < names.size(); ++i) {
        const QVariant v = paramValue(names.at(i));
        query.bindValue(i, toSqlValue(v, FieldType::Unknown));
    }
}
} // namespace

DataSetProvider::DataSetProvider(Connection &connection) : m_connection(connection) {}

QString DataSetProvider::updateTable(const QString &statement) const
{
    if (!m_tableName.isEmpty())
        return m_tableName;
    // Quoted text could hold the word FROM; blank it out before looking.
    static const QRegularExpression quoted(QStringLiteral("'(?:[^']|'')*'"));
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString plain = statement;
    plain.replace(quoted, QStringLiteral("''"));
    const auto m = from.match(plain);
    return m.hasMatch() ? m.captured(1) : QString();
}

const TableInfo &DataSetProvider::tableInfo(const QString &table) const
{
    // The upper-case key lets "est" and "EST" share one entry. The returned reference points into
    // the hash and holds only until another table is inserted.
    const QString key = table.toUpper();
    if (const auto it = m_tables.constFind(key); it != m_tables.cend())
        return *it;
    TableInfo info;
    info.columns = m_connection.columnNames(table);
    const Connection::KeyDescription described = m_connection.describeKey(table);
    info.primaryKey = described.primaryKey;
    info.rowIdAlias = described.numbered;
    info.autoIncrement = described.autoIncrement;
    return *m_tables.insert(key, info);
}

void DataSetProvider::execute(QSqlQuery &query, const QString &statement,
                              const std::function<QVariant(const QString &)> &paramValue) const
{
    const ParsedStatement parsed = parseStatement(statement);
    m_connection.sendPendingWrites();
    query = QSqlQuery(m_connection.database());
    // The server's driver reads a forward-only query row by row from the
    // session, which then takes no other statement until the last row: the
    // reading of the rows asks the catalog for their columns' types.
    query.setForwardOnly(m_connection.engine() == Engine::SQLite);
    if (!query.prepare(parsed.sql))
        throw DbError(engineMessage(query.lastError()));
    bindAll(query, parsed.names, paramValue);
    if (!query.exec())
        throw DbError(engineMessage(query.lastError()));
}

FieldType DataSetProvider::declaredType(const QSqlQuery &query, int column, int *size) const
{
    *size = 0;
    const QString declared = m_connection.declaredType(query, column);
    return declared.isNull() ? FieldType::Unknown : fieldTypeFromDeclared(declared, size);
}
