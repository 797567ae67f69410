/*
 * Runs SELECT statements for client datasets and works out where their changes can be written. A
 * statement is parsed into SQL and parameter names, prepared, bound and executed, and declaredType
 * can then ask SQLite how a result column was declared. For writing back, updateTable finds the
 * table name and tableInfo reads that table's columns and keys, caching them for the provider's
 * lifetime. Engine errors in execute surface as DbError.
 */
#include "DataSetProvider.h"

#include "FieldFormat.h"
#include "SqlParams.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <sqlite3.h>

namespace {
QString engineMessage(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// Binding is by position: names.at(i) supplies placeholder i, so the list must keep the order of
// the placeholders in the SQL.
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
    // Takes the first FROM followed directly by a name. "SELECT 'x FROM y' FROM EST" is blanked to
    // "SELECT '' FROM EST" and gives EST; a FROM followed by a parenthesis is passed over.
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString plain = statement;
    plain.replace(quoted, QStringLiteral("''"));
    const auto m = from.match(plain);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The cache key is in upper case, so "est" and "EST" share one entry. The result refers into the
// m_tables hash, where adding another table can move entries; do not hold it across a lookup of a
// different table.
const TableInfo &DataSetProvider::tableInfo(const QString &table) const
{
    const QString key = table.toUpper();
    if (const auto it = m_tables.constFind(key); it != m_tables.cend())
        return *it;
    TableInfo info;
    QSqlQuery q(m_connection.database());
    q.prepare(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid"));
    q.addBindValue(table);
    if (!q.exec())
        throw DbError(engineMessage(q.lastError()));
    QList<QPair<int, QString>> pk;
    QString pkType;
    while (q.next()) {
        info.columns << q.value(0).toString();
        if (q.value(2).toInt() > 0) {
            pk.append({q.value(2).toInt(), q.value(0).toString()});
            pkType = q.value(1).toString();
        }
    }
    // The pk column is the 1-based place within the key, not the table order. For columns a, b
    // with PRIMARY KEY (b, a), the pairs (2, a), (1, b) sort to b, a.
    std::sort(pk.begin(), pk.end());
    for (const auto &p : pk)
        info.primaryKey << p.second;
    // SQLite makes a column an alias of the rowid only when it is the sole key and its type is
    // exactly INTEGER; INT does not count. pkType holds the last key column's type, which is the
    // right one when there is just one.
    if (info.primaryKey.size() == 1 && pkType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0) {
        info.rowIdAlias = info.primaryKey.first();
        QSqlQuery ddl(m_connection.database());
        ddl.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
        ddl.addBindValue(table);
        if (ddl.exec() && ddl.next())
            info.autoIncrement = ddl.value(0).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    }
    return *m_tables.insert(key, info);
}

void DataSetProvider::execute(QSqlQuery &query, const QString &statement,
                              const std::function<QVariant(const QString &)> &paramValue) const
{
    const ParsedStatement parsed = parseStatement(statement);
    query = QSqlQuery(m_connection.database());
    query.setForwardOnly(true);
    if (!query.prepare(parsed.sql))
        throw DbError(engineMessage(query.lastError()));
    bindAll(query, parsed.names, paramValue);
    if (!query.exec())
        throw DbError(engineMessage(query.lastError()));
}

FieldType DataSetProvider::declaredType(const QSqlQuery &query, int column, int *size)
{
    *size = 0;
    // Only the SQLite driver's handle may be cast below. The QVariant stores the statement pointer
    // itself, so constData points to a pointer.
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return FieldType::Unknown;
    auto *stmt = *static_cast<sqlite3_stmt *const *>(handle.constData());
    const char *declared = stmt ? sqlite3_column_decltype(stmt, column) : nullptr;
    return declared ? fieldTypeFromDeclared(QString::fromUtf8(declared), size) : FieldType::Unknown;
}
