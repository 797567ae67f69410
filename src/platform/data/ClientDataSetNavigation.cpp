// Views (index order, filter, master row), the cursor, bookmarks and searches.
#include "ClientDataSet.h"

#include "FieldFormat.h"

RowId ClientDataSet::currentRow() const
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_editRow;
    return m_cursor >= 0 ? m_view[size_t(m_cursor)] : NoRow;
}

RowId ClientDataSet::ownerFilter() const
{
    return m_master ? m_master->currentRow() : NoRow;
}

bool ClientDataSet::rowInView(RowId id) const
{
    if (!m_store.isVisible(id))
        return false;
    if (m_master && m_store.owner(id) != ownerFilter())
        return false;
    return !m_filtered || m_filter.matches(m_store.cells(id));
}

std::vector<SortKey> ClientDataSet::activeSortKeys() const
{
    std::vector<SortKey> keys;
    QString fields = m_indexFieldNames;
    IndexOptions options;
    if (const IndexDef *def = findIndex(m_indexName)) {
        fields = def->fields;
        options = def->options;
    }
    for (int i : fieldIndexes(fields)) {
        const FieldSlot &slot = m_fields[i];
        if (slot.cell < 0)
            throw DataSetError(QStringLiteral("%1: Field '%2' cannot be used in an index").arg(m_name, slot.def.name));
        keys.push_back({slot.cell, slot.def.type, options.testFlag(IndexOption::Descending),
                        options.testFlag(IndexOption::CaseInsensitive)});
    }
    return keys;
}

void ClientDataSet::rebuildView(Bookmark keep)
{
    if (keep == NoRow && m_cursor >= 0 && m_cursor < int(m_view.size()))
        keep = m_view[size_t(m_cursor)];
    const int oldCursor = m_cursor;
    m_view.clear();
    if (m_indexName.compare(ChangeIndex, Qt::CaseInsensitive) == 0) {
        for (RowId id : m_store.changedRows())
            if (rowInView(id))
                m_view.push_back(id);
    } else {
        for (RowId id : m_order)
            if (rowInView(id))
                m_view.push_back(id);
        sortRows(m_view, m_store, activeSortKeys());
    }
    int position = keep == NoRow ? -1 : positionOf(keep);
    if (position < 0)
        position = qMin(qMax(oldCursor, 0), int(m_view.size()) - 1);
    placeCursor(position);
}

void ClientDataSet::placeCursor(int position)
{
    if (m_view.empty() || position < 0) {
        m_cursor = m_view.empty() ? -1 : 0;
        m_bof = m_eof = m_view.empty();
        return;
    }
    m_cursor = qMin(position, int(m_view.size()) - 1);
    m_bof = m_eof = false;
}

void ClientDataSet::scrollTo(int position)
{
    checkBrowseMode();
    fire(beforeScroll);
    placeCursor(position);
    notify(DataEvent::Scroll);
    for (ClientDataSet *detail : m_details)
        detail->masterMoved();
    fire(afterScroll);
}

void ClientDataSet::masterMoved()
{
    if (!isActive())
        return;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        cancel();
    m_cursor = -1;
    rebuildView(NoRow);
    placeCursor(0);
    m_bof = true;
    notify(DataEvent::DataSetChange);
    for (ClientDataSet *detail : m_details)
        detail->masterMoved();
    fire(afterScroll);
}

void ClientDataSet::first()
{
    checkActive();
    checkBrowseMode();
    if (!m_view.empty() && m_cursor != 0)
        scrollTo(0);
    m_bof = true;
    m_eof = m_view.empty();
}

void ClientDataSet::last()
{
    checkActive();
    checkBrowseMode();
    if (!m_view.empty() && m_cursor != int(m_view.size()) - 1)
        scrollTo(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

void ClientDataSet::next()
{
    moveBy(1);
}

void ClientDataSet::prior()
{
    moveBy(-1);
}

int ClientDataSet::moveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    if (m_view.empty()) {
        m_bof = m_eof = true;
        return 0;
    }
    const int target = qBound(0, m_cursor + distance, int(m_view.size()) - 1);
    const int moved = target - m_cursor;
    if (moved != 0)
        scrollTo(target);
    if (distance > moved)
        m_eof = true;
    else if (distance < moved)
        m_bof = true;
    return moved;
}

void ClientDataSet::setRecNo(int recNo)
{
    checkActive();
    checkBrowseMode();
    if (recNo >= 1 && recNo <= int(m_view.size()) && recNo - 1 != m_cursor)
        scrollTo(recNo - 1);
}

Bookmark ClientDataSet::bookmark() const
{
    return currentRow();
}

int ClientDataSet::positionOf(Bookmark bookmark) const
{
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i] == bookmark)
            return int(i);
    return -1;
}

bool ClientDataSet::bookmarkValid(Bookmark bookmark) const
{
    return bookmark != NoRow && positionOf(bookmark) >= 0;
}

void ClientDataSet::gotoBookmark(Bookmark bookmark)
{
    checkActive();
    checkBrowseMode();
    const int position = positionOf(bookmark);
    if (position < 0)
        throw DataSetError(QStringLiteral("%1: Record not found").arg(m_name));
    if (position != m_cursor)
        scrollTo(position);
}

int ClientDataSet::findRow(const std::vector<int> &fields, const QVariantList &values, LocateOptions options) const
{
    if (int(fields.size()) != values.size())
        throw DataSetError(QStringLiteral("%1: %2 fields and %3 values to search").arg(m_name).arg(fields.size()).arg(values.size()));
    const bool ci = options.testFlag(LocateOption::CaseInsensitive);
    std::vector<QVariant> wanted;
    for (size_t k = 0; k < fields.size(); ++k) {
        const FieldDef &def = m_fields[fields[k]].def;
        try {
            wanted.push_back(coerceValue(values.at(qsizetype(k)), def.type == FieldType::Unknown ? FieldType::String : def.type, def.name));
        } catch (const DataSetError &) {
            return -1; // a value the field cannot hold matches no row
        }
    }
    for (size_t i = 0; i < m_view.size(); ++i) {
        bool match = true;
        for (size_t k = 0; k < fields.size() && match; ++k) {
            const FieldDef &def = m_fields[fields[k]].def;
            const QVariant v = valueAt(m_view[i], fields[k]);
            if (v.isNull() || wanted[k].isNull())
                match = v.isNull() && wanted[k].isNull();
            else if (isTextType(def.type) && options.testFlag(LocateOption::PartialKey))
                match = v.toString().startsWith(wanted[k].toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
            else
                match = compareValues(v, wanted[k], def.type, ci) == 0;
        }
        if (match)
            return int(i);
    }
    return -1;
}

bool ClientDataSet::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    const int position = findRow(fieldIndexes(fields), values, options);
    if (position < 0)
        return false;
    if (position != m_cursor)
        scrollTo(position);
    return true;
}

bool ClientDataSet::locate(const QString &field, const QVariant &value, LocateOptions options)
{
    return locate(field, QVariantList{value}, options);
}

QVariant ClientDataSet::lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultField) const
{
    if (!isActive())
        return {};
    const int position = findRow(fieldIndexes(keyFields), keyValues, {});
    if (position < 0)
        return {};
    const std::vector<int> results = fieldIndexes(resultField);
    if (results.size() == 1)
        return valueAt(m_view[size_t(position)], results.front());
    QVariantList out;
    for (int r : results)
        out << valueAt(m_view[size_t(position)], r);
    return out;
}

QVariant ClientDataSet::valueAt(Bookmark row, int fieldIndex) const
{
    const FieldSlot &slot = m_fields[size_t(fieldIndex)];
    const QVariant *cells = (row == m_editRow && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        ? m_buffer.data()
        : m_store.cells(row);
    if (slot.cell >= 0)
        return cells[slot.cell];
    return slot.def.kind == FieldKind::Lookup ? lookupValue(slot, cells) : QVariant();
}

QString ClientDataSet::displayTextAt(Bookmark row, int fieldIndex) const
{
    return displayText(valueAt(row, fieldIndex), m_fields[size_t(fieldIndex)].def);
}

void ClientDataSet::setIndexFieldNames(const QString &fields)
{
    m_indexFieldNames = fields;
    m_indexName.clear();
    if (isActive()) {
        checkBrowseMode();
        dataChanged(NoRow);
    }
}

void ClientDataSet::addIndex(const QString &name, const QString &fields, IndexOptions options)
{
    if (name.compare(DefaultOrder, Qt::CaseInsensitive) == 0 || name.compare(ChangeIndex, Qt::CaseInsensitive) == 0
        || findIndex(name))
        throw DataSetError(QStringLiteral("%1: Index '%2' already exists").arg(m_name, name));
    if (isActive())
        fieldIndexes(fields);
    m_indexes.append({name, fields, options});
}

void ClientDataSet::deleteIndex(const QString &name)
{
    for (qsizetype i = 0; i < m_indexes.size(); ++i) {
        if (m_indexes.at(i).name.compare(name, Qt::CaseInsensitive) == 0) {
            m_indexes.removeAt(i);
            if (m_indexName.compare(name, Qt::CaseInsensitive) == 0)
                setIndexName(QString());
            return;
        }
    }
    throw DataSetError(QStringLiteral("%1: Index '%2' not found").arg(m_name, name));
}

QStringList ClientDataSet::indexNames() const
{
    QStringList names{DefaultOrder, ChangeIndex};
    for (const IndexDef &def : m_indexes)
        names << def.name;
    return names;
}

const IndexDef *ClientDataSet::findIndex(const QString &name) const
{
    for (const IndexDef &def : m_indexes)
        if (def.name.compare(name, Qt::CaseInsensitive) == 0)
            return &def;
    return nullptr;
}

void ClientDataSet::setIndexName(const QString &name)
{
    if (!name.isEmpty() && !indexNames().contains(name, Qt::CaseInsensitive))
        throw DataSetError(QStringLiteral("%1: Index '%2' not found").arg(m_name, name));
    m_indexName = name;
    m_indexFieldNames.clear();
    if (isActive()) {
        checkBrowseMode();
        dataChanged(NoRow);
    }
}

void ClientDataSet::recompileFilter()
{
    m_filter = FilterExpression::compile(
        m_filterText,
        [this](const QString &name) -> std::optional<FilterExpression::FieldRef> {
            const int i = fieldIndex(name);
            if (i < 0 || m_fields[i].cell < 0)
                return std::nullopt;
            return FilterExpression::FieldRef{m_fields[i].cell, m_fields[i].def.type};
        },
        m_filterCaseInsensitive);
}

void ClientDataSet::setFilter(const QString &filter)
{
    const QString previous = m_filterText;
    m_filterText = filter;
    if (!isActive())
        return;
    try {
        recompileFilter();
    } catch (...) {
        m_filterText = previous;
        throw;
    }
    if (m_filtered) {
        checkBrowseMode();
        dataChanged(NoRow);
    }
}

void ClientDataSet::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    if (isActive()) {
        checkBrowseMode();
        dataChanged(NoRow);
    }
}

void ClientDataSet::setFilterCaseInsensitive(bool caseInsensitive)
{
    m_filterCaseInsensitive = caseInsensitive;
    if (isActive()) {
        recompileFilter();
        if (m_filtered)
            dataChanged(NoRow);
    }
}
