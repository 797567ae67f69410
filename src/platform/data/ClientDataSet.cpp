/*
 * Holds rows in memory under named fields, either starting empty from declared fields or filled by
 * a provider's statement. Opening fits the fields to the statement's columns, numbers the cells,
 * empties the row store, loads and calculates, then builds the view, opens the details and
 * announces the result. That order matters, because the row store is laid out by the cell count
 * and the load writes by cell number. A detail keeps the rows of all its master's rows in one
 * store, grouped by owning master row, so its master must be loaded first. Closing discards the
 * rows and the fields that the statement added.
 */
#include "ClientDataSet.h"

#include "DataSetProvider.h"
#include "DataSource.h"
#include "FieldFormat.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/DbErrorText.h"
#include "db/PreparedStatement.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <optional>
#include <type_traits>

const QString ClientDataSet::DefaultOrder = QStringLiteral("DEFAULT_ORDER");
const QString ClientDataSet::ChangeIndex = QStringLiteral("CHANGEINDEX");

ClientDataSet::ClientDataSet(const QString &name) : m_name(name) {}

ClientDataSet::~ClientDataSet()
{
    // Sources, details and the master refer to this dataset by plain pointer, so each is unlinked
    // here. No close events fire.
    for (DataSource *source : m_sources)
        source->m_dataSet = nullptr;
    for (ClientDataSet *detail : m_details)
        detail->m_master = nullptr;
    if (m_master)
        std::erase(m_master->m_details, this);
}

// Adds a field while the dataset is closed. The reference returned stays good as more fields are
// added, because each Field is allocated on its own and only its slot moves when the list grows.
Field &ClientDataSet::addField(const FieldDef &def)
{
    if (isActive())
        throw DataSetError(QStringLiteral("Cannot add field '%1' to an open dataset").arg(def.name));
    if (def.name.isEmpty() || findField(def.name))
        throw DataSetError(QStringLiteral("Duplicate or empty field name '%1'").arg(def.name));
    // Declared fields stay ahead of the ones a statement adds on its own.
    dropDynamicFields();
    const int index = int(m_fields.size());
    FieldSlot slot;
    slot.def = def;
    slot.declared = true;
    slot.field.reset(new Field(this, index));
    m_fields.push_back(std::move(slot));
    rebuildCells();
    return *m_fields.back().field;
}

Field *ClientDataSet::findField(const QString &name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : m_fields[i].field.get();
}

Field &ClientDataSet::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return *f;
    throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(m_name, name));
}

Field &ClientDataSet::fieldByName(QLatin1StringView name) const
{
    // A name spelled as declared, as the rules give theirs, is found without
    // making a string of it: the checks ask for fields by name at every row.
    for (const FieldSlot &slot : m_fields)
        if (slot.field && slot.def.name.size() == name.size() && slot.def.name == name)
            return *slot.field;
    return fieldByName(QString(name));
}

int ClientDataSet::fieldIndex(const QString &name) const
{
    // Names are compared ignoring case; most callers spell them as declared.
    if (const auto exact = m_fieldsByName.constFind(name); exact != m_fieldsByName.cend())
        return *exact;
    return m_fieldsByFoldedName.value(name.toCaseFolded(), -1);
}

std::vector<int> ClientDataSet::fieldIndexes(const QString &names) const
{
    // One name, as most searches give, is looked up without splitting.
    if (!names.contains(QLatin1Char(';'))) {
        if (const int i = fieldIndex(names); i >= 0)
            return {i};
    }
    // Reached for lists, and for a single name not found as spelled, which gets a second try
    // without its surrounding blanks. "A; B;" gives the indexes of A and B in that order; a list
    // of separators alone gives none.
    std::vector<int> out;
    for (const QString &name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int i = fieldIndex(name.trimmed());
        if (i < 0)
            throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(m_name, name.trimmed()));
        out.push_back(i);
    }
    return out;
}

// Gives each stored field its place in a row and rebuilds the name tables. A data field, a field
// of a kind that is not stored and a calculated field get cells 0, -1 and 1, with a stride of 2.
// Rows already in the store keep the old layout, so resetRows must follow before any are loaded.
void ClientDataSet::rebuildCells()
{
    m_stride = 0;
    m_fieldsByName.clear();
    m_fieldsByFoldedName.clear();
    for (int i = 0; i < int(m_fields.size()); ++i) {
        FieldSlot &slot = m_fields[i];
        const bool stored = slot.def.kind == FieldKind::Data || slot.def.kind == FieldKind::Calculated;
        slot.cell = stored ? m_stride++ : -1;
        // Of two fields of one name, the first is the one found.
        if (!m_fieldsByName.contains(slot.def.name))
            m_fieldsByName.insert(slot.def.name, i);
        const QString folded = slot.def.name.toCaseFolded();
        if (!m_fieldsByFoldedName.contains(folded))
            m_fieldsByFoldedName.insert(folded, i);
    }
}

// Adds a field for a statement's column without marking it declared, which is how
// dropDynamicFields knows it. The name tables are rebuilt at once, so a later column of the same
// name finds this field instead of adding another.
int ClientDataSet::addDynamicField(const FieldDef &def)
{
    FieldSlot slot;
    slot.def = def;
    slot.field.reset(new Field(this, int(m_fields.size())));
    m_fields.push_back(std::move(slot));
    rebuildCells();
    return int(m_fields.size()) - 1;
}

void ClientDataSet::dropDynamicFields()
{
    // Stops at the last declared field, which is enough because dynamic fields are only ever added
    // behind the declared ones.
    while (!m_fields.empty() && !m_fields.back().declared)
        m_fields.pop_back();
    rebuildCells();
}

QString ClientDataSet::effectiveSql() const
{
    // The dataset's own command goes before the provider's; one made of blanks counts as none.
    if (!m_commandText.trimmed().isEmpty())
        return m_commandText;
    return m_provider ? m_provider->sql() : QString();
}

void ClientDataSet::fetchParams()
{
    m_params.assignNames(paramNames(effectiveSql()));
}

// Opens the dataset and its details without rows and without running a statement. A dataset that
// is already open is closed first, which loses its rows.
void ClientDataSet::createDataSet()
{
    if (isActive())
        close();
    // For a detail, the master's loop below has already fired this event.
    if (!m_master)
        fire(beforeOpen);
    // No statement will supply a missing type here, as defineFieldsFromQuery does in open().
    for (const FieldSlot &slot : m_fields)
        if (slot.def.kind == FieldKind::Data && slot.def.type == FieldType::Unknown)
            throw DataSetError(QStringLiteral("%1: Field '%2' has no type").arg(m_name, slot.def.name));
    resetRows();
    startBrowse();
    for (ClientDataSet *detail : m_details) {
        detail->fire(detail->beforeOpen);
        detail->createDataSet();
    }
    announceOpen();
}

void ClientDataSet::open()
{
    if (isActive())
        return;
    if (m_master && !m_master->isActive())
        throw DataSetError(QStringLiteral("%1: the master dataset is closed").arg(m_name));
    fire(beforeOpen);
    try {
        openFromProvider();
        startBrowse();
        openDetails();
    } catch (...) {
        // The cleanup is spelled out because close() returns at once on a dataset that has not
        // reached Browse, and on one that has it would fire the close events although afterOpen
        // never fired.
        closeDetails();
        m_state = DataSetState::Inactive;
        resetRows();
        placeCursor(-1);
        dropDynamicFields();
        throw;
    }
    announceOpen();
}

// Reads the statement to its end into the store. Column c goes to cell cellOfColumn[c], and
// ownerOf names the master row each row belongs to: NoRow for a dataset without a master, SkipRow
// to leave the row out. The end of the rows and a failure look alike from here, so callers that
// read a PreparedStatement check lastError() afterwards.
template <class Rows, class OwnerOf>
void ClientDataSet::loadRows(Rows &rows, OwnerOf ownerOf, const std::vector<int> &cellOfColumn)
{
    const int columns = int(cellOfColumn.size());
    std::vector<FieldType> types(columns);
    std::vector<const QString *> names(columns);
    for (int c = 0; c < columns; ++c) {
        for (const FieldSlot &slot : m_fields)
            if (slot.cell == cellOfColumn[c]) {
                types[c] = slot.def.type;
                names[c] = &slot.def.name;
            }
    }
    // Dates repeat; converting each text once spares most of the work.
    QHash<QString, QVariant> dates;
    // A stored value the field cannot hold (a date that is not a date) opens
    // as null, and the rest of the rows load: one bad value must not keep
    // the user from the others. Updates find such a row by its key.
    auto convert = [&](const QVariant &v, int c) {
        try {
            return fromSqlValue(v, types[c], *names[c]);
        } catch (const DataSetError &) {
            return QVariant();
        }
    };
    int loaded = 0;
    while (rows.next()) {
        const RowId owner = ownerOf(rows);
        if (owner == SkipRow)
            continue;
        const RowId id = m_store.addRow(owner);
        QVariant *cells = m_store.cells(id);
        for (int c = 0; c < columns; ++c) {
            // Compiled for PreparedStatement alone, as QSqlQuery has no columnType or integer. The
            // kind is asked for each value: one that is neither a whole number nor null goes on to
            // the conversion below.
            if constexpr (std::is_same_v<Rows, PreparedStatement>) {
                // Whole numbers, most of a detail's values, go in as the
                // engine holds them.
                if (types[c] == FieldType::Integer || types[c] == FieldType::SmallInt || types[c] == FieldType::AutoInc) {
                    const PreparedStatement::ColumnType kind = rows.columnType(c);
                    if (kind == PreparedStatement::ColumnType::Integer) {
                        cells[cellOfColumn[c]] = QVariant(int(rows.integer(c)));
                        continue;
                    }
                    if (kind == PreparedStatement::ColumnType::Null) {
                        cells[cellOfColumn[c]] = QVariant();
                        continue;
                    }
                }
            }
            QVariant v = rows.value(c);
            if ((types[c] == FieldType::Date || types[c] == FieldType::DateTime) && v.typeId() == QMetaType::QString) {
                auto it = dates.constFind(v.toString());
                if (it == dates.cend()) {
                    // Bounds the memory the table takes when a column holds very many different
                    // dates.
                    if (dates.size() > 100000)
                        dates.clear();
                    it = dates.insert(v.toString(), convert(v, c));
                }
                cells[cellOfColumn[c]] = *it;
            } else {
                cells[cellOfColumn[c]] = convert(v, c);
            }
        }
        commitLoaded(id);
        // Rows of a detail are neither counted nor reported. Rows after the last full step bring
        // no call, so the final count is not announced here.
        if (onLoadProgress && owner == NoRow && ++loaded % LoadProgressStep == 0)
            onLoadProgress(loaded);
    }
}

void ClientDataSet::openFromProvider()
{
    if (!m_provider)
        throw DataSetError(QStringLiteral("%1: Missing data provider or data packet").arg(m_name));
    const QString sql = effectiveSql();
    const ParsedStatement parsed = parseStatement(sql);
    QSqlQuery query;
    // For a detail this run serves to learn the columns; its rows are read further down, by other
    // statements.
    m_provider->execute(query, sql, [this](const QString &name) { return m_params.value(name); });
    // Must come before the cells are collected: it may add fields, and that renumbers the cells.
    defineFieldsFromQuery(query, m_provider->updateTable(sql));
    std::vector<int> cellOfColumn;
    const QSqlRecord record = query.record();
    for (int c = 0; c < record.count(); ++c)
        cellOfColumn.push_back(m_fields[fieldIndex(record.fieldName(c))].cell);
    resetRows();
    if (!m_master) {
        loadRows(query, [](const QSqlQuery &) { return NoRow; }, cellOfColumn);
    } else {
        query.finish();
        computeLinks();
        // One read transaction around the statements of all master rows:
        // the engine takes its lock on the file once, not once per row.
        Connection &connection = m_provider->connection();
        std::optional<TransactionGuard> reading;
        // A transaction the caller has already begun is used as it is and left for the caller to
        // end.
        if (!connection.inTransaction())
            reading.emplace(connection, Connection::TransactionKind::Read);
        if (m_wholeReadSql.isEmpty())
            loadDetailsByMaster(parsed.sql, parsed.names, cellOfColumn);
        else
            loadDetailsWhole(cellOfColumn);
        if (reading)
            reading->commit();
    }
    calculateAll(0);
}

// Runs the detail's statement once for each master row, so 500 master rows mean 500 runs. A
// parameter that matches no stored master field takes its value from the dataset's own parameters.
void ClientDataSet::loadDetailsByMaster(const QString &sql, const QStringList &names, const std::vector<int> &cellOfColumn)
{
    // One statement run once per master row, read straight from the engine;
    // its parameters come from the master row's fields of the same names.
    std::vector<int> masterCell(size_t(names.size()), -1);
    for (int i = 0; i < names.size(); ++i)
        if (const int m = m_master->fieldIndex(names.at(i)); m >= 0)
            masterCell[size_t(i)] = m_master->m_fields[m].cell;
    PreparedStatement details(m_provider->connection(), sql);
    const RowStore &masters = m_master->m_store;
    for (RowId r = 0; r < masters.size(); ++r) {
        // Row numbers run up to size(), but not each of them need still have a row.
        if (!masters.exists(r))
            continue;
        const QVariant *masterCells = masters.cells(r);
        for (int i = 0; i < names.size(); ++i) {
            const int cell = masterCell[size_t(i)];
            details.bind(i, toSqlValue(cell >= 0 ? masterCells[cell] : m_params.value(names.at(i)), FieldType::Unknown));
        }
        loadRows(details, [r](const PreparedStatement &) { return r; }, cellOfColumn);
        // Checked after each run, since loadRows would take a failure for the end of that master
        // row's details.
        if (details.lastError().isValid())
            throw DbError(DbErrorText::engineDetail(details.lastError()));
    }
}

namespace {

// A link value as the whole number it holds; false for null. Links by
// anything but whole numbers are not read whole.
bool wholeNumber(const QVariant &value, qlonglong &number, const QString &dataSet)
{
    // Null is an answer, not an error: the master row simply gets no details, just as a null
    // parameter equals nothing in SQL. Text or a floating-point value, even 3.0, leaves ok false
    // and raises the error below.
    if (value.isNull())
        return false;
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        number = value.toLongLong(&ok);
        break;
    default:
        break;
    }
    if (!ok)
        throw DataSetError(QStringLiteral("%1: a whole read links by whole numbers only").arg(dataSet));
    return true;
}

} // namespace

// Reads the details of all master rows with one statement and deals them out by link values. With
// master rows 0 and 1 keyed (7, 1) and (7, 2), a detail row holding (7, 2) goes to row 1, and one
// holding (7, 3) is left out.
void ClientDataSet::loadDetailsWhole(const std::vector<int> &cellOfColumn)
{
    const size_t links = m_links.size();
    // Without links every key would be the same empty list, and all the details would fall to one
    // master row.
    if (links == 0)
        throw DataSetError(QStringLiteral("%1: a whole read needs link fields").arg(m_name));
    QHash<QList<qlonglong>, RowId> masterOf;
    const RowStore &masters = m_master->m_store;
    masterOf.reserve(masters.size());
    for (RowId r = 0; r < masters.size(); ++r) {
        if (!masters.exists(r))
            continue;
        QList<qlonglong> masterKey(qsizetype(links), 0);
        bool linked = true;
        for (size_t l = 0; l < links && linked; ++l)
            linked = wholeNumber(masters.cells(r)[m_links[l].masterCell], masterKey[qsizetype(l)], m_name);
        // The link values must tell the master rows apart: of two equal keys the table keeps the
        // later row.
        if (linked)
            masterOf.insert(std::move(masterKey), r);
    }
    // Filled in place for each row: never shared with a key of the table.
    QList<qlonglong> key(qsizetype(links), 0);
    // The statement's column of each link field.
    std::vector<int> columnOfLink(links, -1);
    for (size_t l = 0; l < links; ++l)
        for (size_t c = 0; c < cellOfColumn.size(); ++c)
            if (cellOfColumn[c] == m_links[l].detailCell)
                columnOfLink[l] = int(c);
    // This statement must give its columns in the same order as the dataset's usual one, because
    // cellOfColumn was worked out from that one. No parameters are bound to it.
    PreparedStatement details(m_provider->connection(), m_wholeReadSql);
    const auto ownerOf = [&](const PreparedStatement &rows) {
        for (size_t l = 0; l < links; ++l) {
            // A detail row whose link is null or not a whole number is passed over, whereas a
            // master link of the wrong type stops the opening.
            if (columnOfLink[l] < 0 || rows.columnType(columnOfLink[l]) != PreparedStatement::ColumnType::Integer)
                return SkipRow;
            key[qsizetype(l)] = rows.integer(columnOfLink[l]);
        }
        return masterOf.value(key, SkipRow);
    };
    loadRows(details, ownerOf, cellOfColumn);
    if (details.lastError().isValid())
        throw DbError(DbErrorText::engineDetail(details.lastError()));
}

// Matches fields and columns both ways: a column without a field gets a dynamic one, and a data
// field without a column is an error. Column names match fields regardless of case.
void ClientDataSet::defineFieldsFromQuery(const QSqlQuery &query, const QString &table)
{
    const QSqlRecord record = query.record();
    const TableInfo *info = table.isEmpty() ? nullptr : &m_provider->tableInfo(table);
    for (int c = 0; c < record.count(); ++c) {
        const QString name = record.fieldName(c);
        int size = 0;
        FieldType type = m_provider->declaredType(query, c, &size);
        // When the provider cannot tell a declared type, the type the driver reports for the
        // column decides, and whatever is neither whole nor floating-point becomes a string.
        if (type == FieldType::Unknown) {
            const int id = record.field(c).metaType().id();
            type = id == QMetaType::Int || id == QMetaType::LongLong ? FieldType::Integer
                 : id == QMetaType::Double                           ? FieldType::Float
                                                                     : FieldType::String;
        }
        if (info && info->autoIncrement && info->rowIdAlias.compare(name, Qt::CaseInsensitive) == 0)
            type = FieldType::AutoInc;
        const int i = fieldIndex(name);
        if (i >= 0) {
            FieldDef &def = m_fields[i].def;
            if (def.kind != FieldKind::Data)
                throw DataSetError(QStringLiteral("%1: Field '%2' is not a data field").arg(m_name, name));
            // Only gaps are filled, so a declared type or size wins over the table's. What is
            // filled in stays with the declared field after closing and serves later openings too.
            if (def.type == FieldType::Unknown)
                def.type = type;
            if (def.size == 0)
                def.size = size;
            continue;
        }
        addDynamicField({.name = name, .type = type, .size = size});
    }
    rebuildCells();
    for (const FieldSlot &slot : m_fields)
        if (slot.def.kind == FieldKind::Data && record.indexOf(slot.def.name) < 0)
            throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(m_name, slot.def.name));
}

void ClientDataSet::resetRows()
{
    // Takes the current stride, so the cells must have been numbered by now.
    m_store.reset(m_stride);
    m_rowsOf.clear();
    m_lastOrderKey = 0;
    m_view.clear();
    // The indexes stay defined and only lose their rows; clearing built marks them for building
    // again.
    for (const auto &index : m_indexes) {
        index->rows.clear();
        index->built = false;
    }
    m_ownViewOrdering.reset();
    // The view may have been using the ordering released just above, so it goes back to the
    // default one.
    m_viewOrdering = &m_defaultOrdering;
}

void ClientDataSet::commitLoaded(RowId id)
{
    // Loaded rows take rising order keys, which makes the order of the statement the default
    // order.
    m_store.setLoaded(id);
    m_store.setOrderKey(id, nextOrderKey());
    mutableRowsOf(m_store.owner(id)).push_back(id);
}

const std::vector<RowId> &ClientDataSet::rowsOf(RowId owner) const
{
    static const std::vector<RowId> none;
    // Lists sit one place up: the rows owned by master row 4 are in slot 5, which leaves slot 0
    // for an owner of -1. An owner past the end has had no rows yet and gets the shared empty
    // list.
    const size_t slot = size_t(owner + 1);
    return slot < m_rowsOf.size() ? m_rowsOf[slot] : none;
}

std::vector<RowId> &ClientDataSet::mutableRowsOf(RowId owner)
{
    const size_t slot = size_t(owner + 1);
    // Growing the outer list can move the inner ones, so a reference obtained earlier from here or
    // from rowsOf must not be kept across this call.
    if (slot >= m_rowsOf.size())
        m_rowsOf.resize(slot + 1);
    return m_rowsOf[slot];
}

// Spreads the keys of the default order out again, in the same order, when
// inserts between two rows used up the room between their keys.
void ClientDataSet::renumberOrder()
{
    std::vector<RowId> rows;
    rows.reserve(size_t(m_store.size()));
    for (RowId id = 0; id < m_store.size(); ++id)
        if (m_store.exists(id))
            rows.push_back(id);
    // The sort has to finish before the first key changes, because it compares the old keys.
    // Afterwards m_lastOrderKey is that of the last row, so rows added later still follow it.
    std::sort(rows.begin(), rows.end(), m_defaultOrdering.lessFunction());
    m_lastOrderKey = 0;
    for (RowId id : rows)
        m_store.setOrderKey(id, nextOrderKey());
}

// Links master and detail by name: a statement parameter that is also a stored field on both sides
// makes one link, and any other parameter makes none. The links hold cell numbers, so they are
// worked out again at each opening, once the fields are settled.
void ClientDataSet::computeLinks()
{
    m_links.clear();
    for (const QString &name : paramNames(effectiveSql())) {
        const int m = m_master->fieldIndex(name);
        const int d = fieldIndex(name);
        if (m >= 0 && d >= 0 && m_master->m_fields[m].cell >= 0 && m_fields[d].cell >= 0)
            m_links.push_back({m_master->m_fields[m].cell, m_fields[d].cell});
    }
}

void ClientDataSet::openDetails()
{
    // Fires beforeOpen ahead of the load, so a handler can still change what is read. A detail
    // without a provider opens empty, and each detail opens its own details before it is
    // announced.
    for (ClientDataSet *detail : m_details) {
        detail->fire(detail->beforeOpen);
        if (detail->m_provider)
            detail->openFromProvider();
        else
            detail->resetRows();
        detail->startBrowse();
        detail->openDetails();
        detail->announceOpen();
    }
}

void ClientDataSet::closeDetails()
{
    for (ClientDataSet *detail : m_details)
        detail->close();
}

void ClientDataSet::startBrowse()
{
    m_state = DataSetState::Browse;
    m_modified = false;
    ++m_generation;
    // The filter is compiled again before the view is built, since this opening may have changed
    // the fields and their cells.
    recompileFilter();
    rebuildView(NoRow);
    placeCursor(0);
    m_bof = true;
}

void ClientDataSet::announceOpen()
{
    // Attached sources hear of the new rows before the handlers run. With controls disabled the
    // notice is dropped, but the events still fire.
    notify(DataEvent::DataSetChange);
    fire(afterOpen);
    fire(afterScroll);
}

// Drops an edit in progress and any changes not yet applied, without posting them. Handlers of
// beforeClose still see the rows; those of afterClose do not.
void ClientDataSet::close()
{
    if (!isActive())
        return;
    fire(beforeClose);
    // Details go first, while the master rows that own their rows still exist.
    closeDetails();
    m_state = DataSetState::Inactive;
    m_buffer.clear();
    m_editRow = NoRow;
    m_modified = false;
    resetRows();
    m_cursor = -1;
    m_cursorRow = NoRow;
    m_bof = m_eof = true;
    ++m_generation;
    ++m_session;
    dropDynamicFields();
    notify(DataEvent::DataSetChange);
    fire(afterClose);
}

void ClientDataSet::refresh()
{
    checkActive();
    checkBrowseMode();
    // Refreshing closes the dataset, which would lose these changes.
    if (changeCount() > 0)
        throw DataSetError(QStringLiteral("%1: Must apply updates before refreshing data").arg(m_name));
    const int position = m_cursor;
    close();
    // The cursor returns to its position, not to the same record: from position 5, a view that
    // comes back with 3 rows leaves it at 2. The close and open events all fire.
    open();
    if (position > 0 && !m_view.empty())
        scrollTo(qMin(position, int(m_view.size()) - 1));
}

void ClientDataSet::checkActive() const
{
    if (!isActive())
        throw DataSetError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(m_name));
}

void ClientDataSet::enableControls()
{
    // Calls nest, and only the one that brings the count to zero sends a notice, a single one for
    // everything held back meanwhile. A surplus call does nothing.
    if (m_disableCount > 0 && --m_disableCount == 0)
        notify(DataEvent::DataSetChange);
}

void ClientDataSet::notify(DataEvent event, const Field *field)
{
    if (m_disableCount > 0)
        return;
    // Works on a copy, so that a source attached or detached by a handler does not disturb the
    // loop.
    const QList<DataSource *> sources = m_sources;
    for (DataSource *source : sources)
        source->dataEvent(event, field);
}

void ClientDataSet::viewChanged(Bookmark keep)
{
    // The generation rises here, in startBrowse and in close(), each time the view is replaced.
    // The view is rebuilt before the notice, so that sources read the new rows.
    ++m_generation;
    rebuildView(keep);
    notify(DataEvent::DataSetChange);
}
