/*
 * Writes the pending rows of a dataset tree to the database and, separately, rereads a single row
 * for ClientDataSet. run() first gathers the changed rows by owner, then walks them from the root
 * with applyLevel, which hands each row to writeRow. Every cell altered on the way goes through
 * setCell into a journal, and rows written are only noted; they are merged into the stores once
 * the transaction has ended well. A batch that stops or throws replays the journal backwards
 * instead, so the stores keep their changes pending. The SQL comes from a TableMap built once per
 * dataset.
 */
#include "UpdateResolver.h"

#include "DataSetProvider.h"
#include "FieldFormat.h"
#include "UpdateRefusal.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/DbErrorText.h"
#include "db/PreparedStatement.h"
#include "db/SqlDialect.h"
#include "text/FailureText.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {

// These values index both rowStatementText and m_rowStatements, so the three texts must keep this
// order.
enum RowStatement { Savepoint, Release, RollbackTo };
const char *const rowStatementText[] = {"SAVEPOINT duno_row", "RELEASE duno_row", "ROLLBACK TO duno_row"};

// Prefers the engine's own text and falls back to Qt's combined text when the driver gave none.
QString engineMessage(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

} // namespace

UpdateResolver::TableMap UpdateResolver::tableMap(const ClientDataSet &ds)
{
    // A dataset needs a provider and a table that can be found from its SQL; without either,
    // nothing can be written and the batch fails here.
    if (!ds.m_provider)
        throw DataSetError(QStringLiteral("%1: Missing data provider").arg(ds.m_name));
    TableMap map;
    map.table = ds.m_provider->updateTable(ds.effectiveSql());
    if (map.table.isEmpty())
        throw DataSetError(QStringLiteral("%1: Unable to find table name").arg(ds.m_name));
    map.info = &ds.m_provider->tableInfo(map.table);
    // Indexed by cell, so a cell that is no column of the table keeps an empty name and must not
    // reach whereClause.
    map.names.resize(size_t(ds.m_stride));
    map.types.resize(size_t(ds.m_stride));
    std::vector<int> columns;
    std::vector<int> shortColumns;
    std::vector<int> flagged;
    for (const ClientDataSet::FieldSlot &slot : ds.m_fields) {
        if (slot.def.kind != FieldKind::Data || !map.info->hasColumn(slot.def.name))
            continue;
        map.names[size_t(slot.cell)] = slot.def.name;
        map.types[size_t(slot.cell)] = slot.def.type;
        columns.push_back(slot.cell);
        // Long texts stay out of the fallback key but are still compared, through the loop at the
        // end.
        if (slot.def.type != FieldType::Memo)
            shortColumns.push_back(slot.cell);
        if (slot.def.inUpdate)
            map.writable.push_back(slot.cell);
        if (slot.def.inKey)
            flagged.push_back(slot.cell);
    }
    // Fields marked inKey win outright; the table's primary key is consulted only when none is
    // marked.
    map.key = flagged;
    if (map.key.empty() && !map.info->primaryKey.isEmpty()) {
        for (const QString &name : map.info->primaryKey) {
            const int i = ds.fieldIndex(name);
            // A key known only in part is dropped whole. With a primary key (A, B) and a dataset
            // that has only A, searching by A alone could match several rows, so the short columns
            // take over below.
            if (i < 0) {
                map.key.clear();
                break;
            }
            map.key.push_back(ds.m_fields[size_t(i)].cell);
        }
    }
    if (map.key.empty())
        map.key = shortColumns;
    // Long texts are compared too: a clause whose text another user
    // rewrote is a row changed by another user.
    for (int cell : columns)
        if (std::find(map.key.begin(), map.key.end(), cell) == map.key.end())
            map.compared.push_back(cell);
    return map;
}

// The terms and the binds grow together in the order of the cells, and a null adds a term but no
// bind. The caller must therefore have added the binds of any earlier marks first. For A = 5 and
// an empty number B the result is "A = ? AND B IS NULL" with one bind.
QString UpdateResolver::whereClause(const TableMap &map, const std::vector<int> &where, const QVariant *cells,
                                    QVariantList &binds)
{
    QStringList terms;
    for (int cell : where) {
        const QString &name = map.names[size_t(cell)];
        const FieldType type = map.types[size_t(cell)];
        if (cells[cell].isNull()) {
            // The dataset reads an empty text as null, and a date it could
            // not read as null: the row still holds what it held.
            if (isTextType(type))
                terms << QStringLiteral("(%1 IS NULL OR %1 = '')").arg(name);
            else if (type == FieldType::Date || type == FieldType::DateTime)
                terms << QStringLiteral("datetime(%1) IS NULL").arg(name);
            else
                terms << name + QStringLiteral(" IS NULL");
        } else if (type == FieldType::Date || type == FieldType::DateTime) {
            // A date may be stored with or without a midnight time.
            terms << QStringLiteral("datetime(%1) = datetime(?)").arg(name);
            binds << toSqlValue(cells[cell], type);
        } else {
            terms << name + QStringLiteral(" = ?");
            binds << toSqlValue(cells[cell], type);
        }
    }
    return terms.join(QLatin1String(" AND "));
}

// Extends the key by the update mode. Suppose A is the key, B went from 1 to 2 and C is untouched:
// WhereAll searches by A, B and C, WhereChanged by A and B, and any other mode by A alone. More
// cells mean that more edits by other users turn into a "not found" refusal.
std::vector<int> UpdateResolver::whereCells(const ClientDataSet &ds, const TableMap &map, const QVariant *cells,
                                            const QVariant *originals)
{
    std::vector<int> where = map.key;
    const UpdateMode mode = ds.m_provider->updateMode();
    for (int cell : map.compared)
        if (mode == UpdateMode::WhereAll || (mode == UpdateMode::WhereChanged && cells[cell] != originals[cell]))
            where.push_back(cell);
    return where;
}

// The root must already have a provider, since its connection is taken here, before tableMap gets
// to check for one.
UpdateResolver::UpdateResolver(ClientDataSet &root, int maxErrors)
    : m_root(root), m_connection(root.m_provider->connection()), m_maxErrors(maxErrors)
{
    for (int i = 0; i < 3; ++i)
        m_rowStatements[i] = std::make_unique<PreparedStatement>(m_connection, QString::fromLatin1(rowStatementText[i]));
}

UpdateResolver::~UpdateResolver() = default;

// A savepoint that fails is no refusal of one record: the exception leaves writeRow and ends the
// whole batch.
void UpdateResolver::rowSavepoint(int which)
{
    PreparedStatement &statement = *m_rowStatements[which];
    if (!statement.exec())
        throw DbError(DbErrorText::engineDetail(statement.lastError()));
}

QVariant UpdateResolver::insertedNumber(QSqlQuery &insert) const
{
    if (m_connection.engine() == Engine::SQLite)
        return insert.lastInsertId();
    // On the server the number arrives as a result row of the insert itself, asked for by the text
    // writeRow appends. The query is finished afterwards so that the cached statement is free for
    // the next row.
    const QVariant number = insert.next() ? insert.value(0) : QVariant();
    insert.finish();
    return number;
}

// Keeps one prepared query for each SQL text. The map never moves its elements when it grows,
// which m_inserts relies on when it holds pointers to them. A text that fails to prepare is not
// stored, so the next row that needs it tries again.
QSqlQuery &UpdateResolver::statement(const QString &sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        QSqlQuery q(m_connection.database());
        if (!q.prepare(sql))
            throw DbError(engineMessage(q.lastError()));
        it = m_statements.emplace(sql, q).first;
    }
    return it->second;
}

void UpdateResolver::exec(const QString &sql)
{
    QSqlQuery q(m_connection.database());
    if (!q.exec(sql))
        throw DbError(engineMessage(q.lastError()));
}

// Built on first use and kept for the life of the resolver, so changes to the dataset's fields
// during a batch would go unnoticed.
const UpdateResolver::TableMap &UpdateResolver::mapOf(const ClientDataSet &ds)
{
    auto it = m_maps.find(&ds);
    if (it == m_maps.end())
        it = m_maps.emplace(&ds, tableMap(ds)).first;
    return it->second;
}

void UpdateResolver::collectDirty(ClientDataSet &ds)
{
    std::unordered_set<RowId> dirty;
    // Details come first because their owners are needed here: a master row with no change of its
    // own must still be in the list, or applyLevel would never reach the changed rows beneath it.
    for (ClientDataSet *detail : ds.m_details) {
        collectDirty(*detail);
        for (const auto &[owner, rows] : m_dirty[detail])
            dirty.insert(owner);
    }
    for (RowId id : ds.m_store.changedRows())
        dirty.insert(id);
    // Each master row's dirty rows, in the default order.
    auto &byOwner = m_dirty[&ds];
    // Rows are filed under their own owner, the key by which applyLevel asks for them; for the
    // root that is NoRow.
    for (RowId id : dirty)
        byOwner[ds.m_store.owner(id)].push_back(id);
    // The set above has no order of its own, so without this sort rows would be written in an
    // arbitrary sequence.
    for (auto &[owner, rows] : byOwner)
        std::sort(rows.begin(), rows.end(), ds.m_defaultOrdering.lessFunction());
}

QList<UpdateError> UpdateResolver::run()
{
    collectDirty(m_root);
    // Inside a transaction of the caller's, the batch is a savepoint of it.
    const bool nested = m_connection.inTransaction();
    // A second BEGIN is not possible inside an open transaction, and a plain rollback would also
    // undo the caller's earlier work; a savepoint confines both to this batch.
    if (nested)
        exec(QStringLiteral("SAVEPOINT duno_apply"));
    else
        m_connection.beginTransaction();
    try {
        applyLevel(m_root, NoRow);
        // Too many refusals end the batch without an exception: the database and the cells go
        // back, and the collected errors are the result.
        if (m_stopped) {
            if (nested) {
                exec(QStringLiteral("ROLLBACK TO duno_apply"));
                // Rolling back to a savepoint leaves the savepoint itself open, hence the release
                // after it.
                exec(QStringLiteral("RELEASE duno_apply"));
            } else {
                m_connection.rollback();
            }
            undoJournal();
            return m_errors;
        }
        if (nested)
            exec(QStringLiteral("RELEASE duno_apply"));
        else
            m_connection.commit();
    } catch (...) {
        // A failed commit arrives here with the connection still marked as in a transaction, so it
        // is rolled back. A rollback that failed has already cleared that mark and is not tried
        // twice.
        if (nested) {
            try {
                exec(QStringLiteral("ROLLBACK TO duno_apply"));
                exec(QStringLiteral("RELEASE duno_apply"));
            } catch (const DbError &) {
                // The caller's transaction is failing anyway; its own rollback follows.
            }
        } else if (m_connection.inTransaction()) {
            try {
                m_connection.rollback();
            } catch (const DbError &) {
                // Nothing more can be undone here; the failure that stopped
                // the batch is the one to tell.
            }
        }
        undoJournal();
        throw;
    }
    // Merging waits until the commit or release has succeeded, because a merged row no longer
    // counts as changed. Refused rows are not in the list and stay pending.
    for (const Written &w : m_written)
        w.dataSet->m_store.merge(w.row);
    return m_errors;
}

// Walks one owner's rows and, through them, the rows below. The error count taken before each row
// tells whether anything under it was refused: it may then hold back the master's delete, or the
// details of a row that could not be written.
void UpdateResolver::applyLevel(ClientDataSet &ds, RowId owner)
{
    const auto &byOwner = m_dirty[&ds];
    const auto rows = byOwner.find(owner);
    if (rows == byOwner.end())
        return;
    for (RowId id : rows->second) {
        if (m_stopped)
            return;
        if (!ds.m_store.exists(id))
            continue;
        const size_t errorsBefore = size_t(m_errors.size());
        if (ds.m_store.isDeleted(id)) {
            for (ClientDataSet *detail : ds.m_details)
                applyLevel(*detail, id);
            // A detail that could not be deleted still refers to this row, so the master's delete
            // is not attempted.
            if (size_t(m_errors.size()) == errorsBefore && !m_stopped)
                writeRow(ds, id);
        } else {
            // A row listed only for its details' sake has no change and is passed over, but its
            // details are still visited.
            if (ds.m_store.hasChange(id))
                writeRow(ds, id);
            // Details of a refused master are not tried, since the row they refer to may not
            // exist. They stay pending with it.
            if (size_t(m_errors.size()) == errorsBefore)
                for (ClientDataSet *detail : ds.m_details)
                    applyLevel(*detail, id);
        }
    }
}

// Changes made to cells during the batch must pass through here; one made directly would survive a
// rollback.
void UpdateResolver::setCell(ClientDataSet &ds, RowId row, int cell, const QVariant &value)
{
    m_journal.push_back({&ds, row, cell, ds.m_store.cells(row)[cell]});
    ds.setRowCell(row, cell, value);
}

void UpdateResolver::undoJournal()
{
    // Goes backwards because a cell may have been set twice. If it went from 1 to 5 to 7, the
    // entries hold 1 and then 5; undoing 5 first and 1 last ends on 1, while the other direction
    // would leave 5.
    for (auto it = m_journal.rbegin(); it != m_journal.rend(); ++it)
        it->dataSet->setRowCell(it->row, it->cell, it->old);
    m_journal.clear();
}

void UpdateResolver::writeRow(ClientDataSet &ds, RowId row)
{
    const UpdateStatus status = ds.m_store.status(row);
    // applyLevel has already written the master, so a number the engine gave it is in its cells by
    // now. A detail linked to a master that became 42 gets 42 here, before its own SQL is built.
    // Deleted rows keep their links, as they are searched by their original values.
    if (ds.m_master && status != UpdateStatus::Deleted) {
        const QVariant *masterCells = ds.m_master->m_store.cells(ds.m_store.owner(row));
        for (const ClientDataSet::LinkPair &link : ds.m_links)
            if (ds.m_store.cells(row)[link.detailCell] != masterCells[link.masterCell])
                setCell(ds, row, link.detailCell, masterCells[link.masterCell]);
    }
    const TableMap &map = mapOf(ds);
    const QVariant *cells = ds.m_store.cells(row);
    const QVariant *originals = ds.m_store.originals(row);
    QString sql;
    QVariantList binds;
    QSqlQuery *q = nullptr;
    QString failure;
    UpdateKind kind = UpdateKind::Modify;
    if (status == UpdateStatus::Inserted) {
        kind = UpdateKind::Insert;
        // Must come before the loop below, which turns the cells into binds and would otherwise
        // miss the new key.
        takeNewKey(ds, row);
        // The pattern of filled fields is the key to the cached insert. With three writable fields
        // and the second null it reads "101", and the statement names only the first and third.
        // Null cells are left out, so the engine applies its own default for those columns.
        QByteArray written(qsizetype(map.writable.size()), '0');
        for (size_t i = 0; i < map.writable.size(); ++i) {
            const int cell = map.writable[i];
            if (cells[cell].isNull())
                continue;
            written[qsizetype(i)] = '1';
            binds << toSqlValue(cells[cell], map.types[size_t(cell)]);
        }
        // A reference into the cache: assigning to it below stores the statement for later rows
        // with the same pattern. It stays null when preparing fails.
        QSqlQuery *&cached = m_inserts[&ds][written];
        if (!cached) {
            QStringList columns, marks;
            for (size_t i = 0; i < map.writable.size(); ++i) {
                if (written[qsizetype(i)] == '1') {
                    columns << map.names[size_t(map.writable[i])];
                    marks << QStringLiteral("?");
                }
            }
            sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(map.table)
                                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(map.table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            sql += SqlDialect::returning(m_connection.engine(), map.info->rowIdAlias);
            try {
                cached = &statement(sql);
            } catch (const DbError &e) {
                failure = e.message();
            }
        }
        q = cached;
    } else if (status == UpdateStatus::Modified) {
        QStringList sets;
        for (int cell : map.writable) {
            if (cells[cell] == originals[cell])
                continue;
            sets << map.names[size_t(cell)] + QStringLiteral(" = ?");
            binds << toSqlValue(cells[cell], map.types[size_t(cell)]);
        }
        // Nothing that belongs to the table's written fields differs, so no SQL is needed. The row
        // still counts as written, so that the merge clears its change.
        if (sets.isEmpty()) {
            m_written.push_back({&ds, row});
            return;
        }
        // The new values are bound before whereClause adds its own, matching the order of the
        // marks. The search uses the originals, because the database still holds the values from
        // before the edit.
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE ").arg(map.table, sets.join(QLatin1Char(',')))
            + whereClause(map, whereCells(ds, map, cells, originals), originals, binds);
    } else {
        kind = UpdateKind::Delete;
        sql = QStringLiteral("DELETE FROM %1 WHERE ").arg(map.table)
            + whereClause(map, whereCells(ds, map, cells, originals), originals, binds);
    }

    rowSavepoint(Savepoint);
    UpdateErrorKind errorKind = UpdateErrorKind::Other;
    // Only updates and deletes get here without a query; an insert already has one, or a failure.
    if (!q && failure.isEmpty()) {
        try {
            q = &statement(sql);
        } catch (const DbError &e) {
            failure = e.message();
        }
    }
    if (q) {
        for (int i = 0; i < binds.size(); ++i)
            q->bindValue(i, binds.at(i));
        if (!q->exec()) {
            // Another copy holding the row past the engine's wait is no
            // refusal of this record: the whole write stops, as when
            // the file was busy from the start, and can be tried again.
            if (DbErrorText::isBusy(q->lastError(), m_connection.engine()))
                throw DbError(FailureText::withDetail(
                    QStringLiteral("Não foi possível gravar no banco de dados: outra cópia do programa está gravando "
                                   "nele neste momento. Aguarde alguns instantes e tente novamente."),
                    DbErrorText::engineDetail(q->lastError())),
                    DbError::Cause::Busy);
            const UpdateRefusal refusal = updateRefusal(q->lastError(), kind, m_connection.engine());
            errorKind = refusal.kind;
            // An update or delete may run without an engine error and still match no row, because
            // the row is gone or a compared column changed. An insert is not judged by this count.
            failure = refusal.message;
        } else if (kind != UpdateKind::Insert && q->numRowsAffected() == 0) {
            errorKind = UpdateErrorKind::NotFound;
            failure = notFoundMessage();
        }
    }
    if (!failure.isEmpty()) {
        // Undoes only this record and then drops its savepoint; earlier records of the batch are
        // kept.
        rowSavepoint(RollbackTo);
        rowSavepoint(Release);
        m_errors.append({&ds, row, kind, errorKind, failure});
        // A negative limit never stops the batch, 0 stops at the first refusal, and 2 lets two
        // pass and stops at the third.
        if (m_maxErrors >= 0 && m_errors.size() > m_maxErrors)
            m_stopped = true;
        return;
    }
    // Reads the engine's number back only when the dataset has a field for it that is still empty;
    // a key the row brought along is left as it is. The details pick the number up when their turn
    // comes.
    if (kind == UpdateKind::Insert && !map.info->rowIdAlias.isEmpty()) {
        const int i = ds.fieldIndex(map.info->rowIdAlias);
        if (i >= 0 && ds.m_fields[size_t(i)].cell >= 0 && cells[ds.m_fields[size_t(i)].cell].isNull())
            setCell(ds, row, ds.m_fields[size_t(i)].cell,
                    coerceValue(insertedNumber(*q), ds.m_fields[size_t(i)].def.type, map.info->rowIdAlias));
    }
    rowSavepoint(Release);
    m_written.push_back({&ds, row});
}

// Hands the provider's function the current value and stores the answer only if it differs, so the
// function may keep a key that is already there. A provider without such a function leaves the
// numbering to others; one that names an unknown field is an error.
void UpdateResolver::takeNewKey(ClientDataSet &ds, RowId row)
{
    const DataSetProvider &provider = *ds.m_provider;
    if (!provider.newKey())
        return;
    const int i = ds.fieldIndex(provider.newKeyField());
    if (i < 0 || ds.m_fields[size_t(i)].cell < 0)
        throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(ds.m_name, provider.newKeyField()));
    const int cell = ds.m_fields[size_t(i)].cell;
    const QVariant current = ds.m_store.cells(row)[cell];
    const QVariant key = coerceValue(provider.newKey()(current), ds.m_fields[size_t(i)].def.type, provider.newKeyField());
    if (key != current)
        setCell(ds, row, cell, key);
}

// Takes each master before its details. run() does not call this, so its caller has to once the
// batch is over.
void UpdateResolver::announce(ClientDataSet &root)
{
    ++root.m_generation;
    root.keepCursorOn(root.m_cursorRow, root.m_cursor);
    root.notify(DataEvent::DataSetChange);
    for (ClientDataSet *detail : root.m_details)
        announce(*detail);
}

// Finds the row by its key alone, so it is found even if other columns have changed since. An
// inserted row is searched by its current cells; other rows by their originals, since the user may
// have edited the key.
void ClientDataSet::refreshRow(RowId id, bool merge)
{
    const UpdateResolver::TableMap map = UpdateResolver::tableMap(*this);
    const bool inserted = m_store.status(id) == UpdateStatus::Inserted;
    QVariantList binds;
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE ").arg(map.table)
        + UpdateResolver::whereClause(map, map.key, inserted ? m_store.cells(id) : m_store.originals(id), binds);
    QSqlQuery q(m_provider->connection().database());
    if (!q.prepare(sql))
        throw DbError(engineMessage(q.lastError()));
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec())
        throw DbError(engineMessage(q.lastError()));
    if (!q.next()) {
        // Gone from the database: refreshing drops the row, merging keeps the change.
        if (!merge)
            discardRow(id);
        return;
    }
    const QVariant *cells = m_store.cells(id);
    const QVariant *originals = m_store.originals(id);
    std::vector<QVariant> current(cells, cells + m_stride);
    // Starts from the current cells, so that calculated fields and fields missing from the result
    // keep their values.
    std::vector<QVariant> database = current;
    for (const FieldSlot &slot : m_fields) {
        const int column = q.record().indexOf(slot.def.name);
        if (slot.def.kind == FieldKind::Data && column >= 0)
            database[size_t(slot.cell)] = fromSqlValue(q.value(column), slot.def.type, slot.def.name);
    }
    // The row leaves its place before its cells change and is placed again only after they are
    // final and calculated.
    withdrawRow(id);
    if (!merge) {
        if (inserted)
            m_store.merge(id);
        else
            m_store.revert(id);
        std::copy(database.begin(), database.end(), m_store.cells(id));
    } else {
        // The user's edits win over the database, field by field. With original 10, current 12 and
        // database 15 the cell stays 12; had the user not touched it, it would become 15. An
        // inserted row has no originals to compare with, so any filled cell counts as an edit.
        std::vector<QVariant> merged = database;
        for (int cell : map.writable)
            if (inserted ? !current[size_t(cell)].isNull() : current[size_t(cell)] != originals[size_t(cell)])
                merged[size_t(cell)] = current[size_t(cell)];
        // Either way the row ends as a change against what the database holds now, so a later
        // update compares with fresh values. The database's values go in before markModified and
        // the merged ones after it.
        if (inserted) {
            m_store.merge(id);
            std::copy(database.begin(), database.end(), m_store.cells(id));
            m_store.markModified(id);
        } else {
            m_store.setOriginals(id, database.data());
        }
        std::copy(merged.begin(), merged.end(), m_store.cells(id));
    }
    calculate(m_store.cells(id));
    placeRow(id);
}
