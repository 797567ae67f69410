// The view (master row, filter, order), the cursor, bookmarks and searches.
#include "ClientDataSet.h"

#include "FieldFormat.h"

// While a record is edited or inserted this is the row being worked on, which for an insert need
// not be in the view yet. Details take their owner from here, so they follow that row too.
RowId ClientDataSet::currentRow() const
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return m_editRow;
    return m_cursorRow;
}

// NoRow has two meanings here: there is no master, or the master has no current row. rowInView
// therefore tests m_master itself before comparing owners.
RowId ClientDataSet::ownerFilter() const
{
    return m_master ? m_master->currentRow() : NoRow;
}

// The filter sees the stored cells, not the edit buffer, so typing into a record does not make it
// drop out of the view. The result depends on the kind of the active order, so setViewOrdering has
// to come first when that order changes.
bool ClientDataSet::rowInView(RowId id) const
{
    if (!m_store.isVisible(id))
        return false;
    if (m_master && m_store.owner(id) != ownerFilter())
        return false;
    if (m_viewOrdering->kind() == RowOrdering::Kind::Changes && !m_store.hasChange(id))
        return false;
    return !m_filtered || m_filter.matches(m_store.cells(id));
}

// Collects the rows that belong in the view, from the change list, the active index or the owner's
// rows, and puts the cursor back on the row to keep. Without one given that is the current cursor
// row.
void ClientDataSet::rebuildView(Bookmark keep)
{
    if (keep == NoRow)
        keep = m_cursorRow;
    const int oldCursor = m_cursor;
    setViewOrdering();
    std::vector<RowId> rows;
    const RowId owner = ownerFilter();
    if (m_viewOrdering->kind() == RowOrdering::Kind::Changes) {
        for (RowId id : m_store.changedRows())
            if (rowInView(id))
                rows.push_back(id);
    } else if (NamedIndex *index = findNamedIndex(m_indexName)) {
        // The index holds the rows of every master row, each master's together.
        const RowOrdering &ordering = *index->ordering;
        // A probe without key values compares the owner alone, so the search lands on the first
        // row of this master. The rows then arrive in index order and need no sorting.
        const RowOrdering::Probe probe = ordering.probe(owner, {});
        const int from = index->rows.lowerBound([&](RowId r) { return ordering.compareToProbe(r, probe) < 0; });
        index->rows.visitFrom(from, [&](RowId id, int) {
            if (m_store.owner(id) != owner)
                return false;
            if (rowInView(id))
                rows.push_back(id);
            return true;
        });
    } else {
        if (!filteredRowsFromIndex(owner, rows)) {
            // Rows whose insert was undone or whose delete was written are
            // gone for good: they leave the master's list here.
            std::vector<RowId> &all = mutableRowsOf(owner);
            std::erase_if(all, [this](RowId id) { return !m_store.exists(id); });
            for (RowId id : all)
                if (rowInView(id))
                    rows.push_back(id);
        }
        // The sort for keys also refreshes the keys of these rows, so it is not skipped for rows
        // already in order. For the default order a check comes first, as rows found through a
        // filter's index arrive in that index's order.
        if (m_viewOrdering->kind() == RowOrdering::Kind::Keys)
            m_viewOrdering->sort(rows);
        else if (!std::is_sorted(rows.begin(), rows.end(), m_viewOrdering->lessFunction()))
            std::sort(rows.begin(), rows.end(), m_viewOrdering->lessFunction());
    }
    m_view.assign(rows);
    int position = keep == NoRow ? -1 : positionOf(keep);
    // When the kept row is gone the cursor stays at its old position as far as possible: at
    // position 4 in a view shrunk to 4 rows it goes to 3. An empty view gives -1.
    if (position < 0)
        position = qMin(qMax(oldCursor, 0), m_view.size() - 1);
    placeCursor(position);
}

// Narrows a filtered view to the rows with one required value instead of testing all the owner's
// rows. True means the rows found are the full answer, even if there are none; they come in the
// index's order, so the caller sorts them.
bool ClientDataSet::filteredRowsFromIndex(RowId owner, std::vector<RowId> &rows)
{
    if (!m_filtered)
        return false;
    // The first of the filter's equalities that an index is led by.
    for (const FilterExpression::Equality &equality : m_filter.requiredEqualities()) {
        for (const auto &index : m_indexes) {
            const std::vector<SortKey> keys = index->built ? index->ordering->keys()
                                                           : sortKeys(index->def.fields, index->def.options);
            // Only the first key counts, since the probe below holds a single value and rows with
            // that value are adjacent only if the index is led by it.
            if (keys.empty() || keys.front().cell != equality.cell)
                continue;
            buildIndex(*index);
            const RowOrdering &ordering = *index->ordering;
            const RowOrdering::Probe probe = ordering.probe(owner, std::span(&equality.value, 1));
            const int from = index->rows.lowerBound([&](RowId r) { return ordering.compareToProbe(r, probe) < 0; });
            index->rows.visitFrom(from, [&](RowId id, int) {
                if (ordering.compareToProbe(id, probe) != 0)
                    return false;
                // The equality is just one part of the filter, so each row still has to pass the
                // whole of it.
                if (rowInView(id))
                    rows.push_back(id);
                return true;
            });
            return true;
        }
    }
    return false;
}

// Used after rows were placed or withdrawn. A view of changes is rebuilt because the row-by-row
// updates leave it alone. If the row is gone, the cursor takes the row now at the fallback
// position, which after a deletion at 2 is the one that followed it.
void ClientDataSet::keepCursorOn(RowId row, int fallback)
{
    if (m_viewOrdering->kind() == RowOrdering::Kind::Changes) {
        rebuildView(row);
        return;
    }
    // Where the row was, or was just placed, is checked before it is sought.
    int position = fallback >= 0 && fallback < m_view.size() && m_view.at(fallback) == row ? fallback : -1;
    if (position < 0 && row != NoRow)
        position = positionOf(row);
    if (position < 0)
        position = qMin(qMax(fallback, 0), m_view.size() - 1);
    placeCursor(position);
}

// Sets the position, its row and both end flags together, and fires no events. A position past the
// end goes to the last row, a negative one to the first. In a view with rows both flags are
// cleared, so callers that want one set must do it afterwards.
void ClientDataSet::placeCursor(int position)
{
    if (m_view.empty() || position < 0) {
        m_cursor = m_view.empty() ? -1 : 0;
        m_cursorRow = m_view.empty() ? NoRow : m_view.at(0);
        m_bof = m_eof = m_view.empty();
        return;
    }
    m_cursor = qMin(position, m_view.size() - 1);
    m_cursorRow = m_view.at(m_cursor);
    m_bof = m_eof = false;
}

// The cursor moves before the details are told, because they read their owner from this data set's
// current row. By the time afterScroll fires, the details already show the new record's rows.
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
    // An unfinished edit belongs to the previous master row and is dropped, not posted.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        cancel();
    // rebuildView falls back to the cursor row and the old position, so both are cleared first; a
    // detail starts at its first row.
    m_cursor = -1;
    m_cursorRow = NoRow;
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
    // Set after the move, since placeCursor clears both flags. They are set even if the cursor was
    // already on the first row and no scroll took place.
    m_bof = true;
    m_eof = m_view.empty();
}

void ClientDataSet::last()
{
    checkActive();
    checkBrowseMode();
    if (!m_view.empty() && m_cursor != m_view.size() - 1)
        scrollTo(m_view.size() - 1);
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

// Returns the distance really moved, which is shorter than asked for at either end and 0 in an
// empty view.
int ClientDataSet::moveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    if (m_view.empty()) {
        m_bof = m_eof = true;
        return 0;
    }
    const int target = qBound(0, m_cursor + distance, m_view.size() - 1);
    const int moved = target - m_cursor;
    if (moved != 0)
        scrollTo(target);
    // A flag is set only when the request went beyond the end. From position 3 of 5 rows, a
    // distance of 4 moves 1 and sets m_eof, while a distance of 1 reaches the last row and leaves
    // it clear. A loop that runs until the end flag therefore still visits the last row.
    if (distance > moved)
        m_eof = true;
    else if (distance < moved)
        m_bof = true;
    return moved;
}

// Record numbers start at 1. A number outside the view is ignored without an error.
void ClientDataSet::setRecNo(int recNo)
{
    checkActive();
    checkBrowseMode();
    if (recNo >= 1 && recNo <= m_view.size() && recNo - 1 != m_cursor)
        scrollTo(recNo - 1);
}

// A bookmark is the row's id and not its position, so it keeps pointing to the same row when the
// order or the filter changes.
Bookmark ClientDataSet::bookmark() const
{
    return currentRow();
}

int ClientDataSet::positionOf(Bookmark bookmark) const
{
    // Only a row the view holds has its keys in the view's order.
    if (bookmark < 0 || bookmark >= m_store.size() || !rowInView(bookmark))
        return -1;
    return m_view.positionOf(bookmark, m_viewOrdering->lessFunction());
}

// Validity depends on the current view: a row hidden by the filter or owned by another master row
// is not valid now but may be again later.
bool ClientDataSet::bookmarkValid(Bookmark bookmark) const
{
    return positionOf(bookmark) >= 0;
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

// Fields and wanted values are paired by position, and all pairs must match. A null matches only a
// null, even in a partial search. Partial matching applies to text alone, so "Smi" finds "Smith"
// while a number must be equal.
bool ClientDataSet::rowMatches(RowId row, const std::vector<int> &fields, const std::vector<QVariant> &wanted,
                               LocateOptions options) const
{
    const bool ci = options.testFlag(LocateOption::CaseInsensitive);
    for (size_t k = 0; k < fields.size(); ++k) {
        const FieldDef &def = m_fields[size_t(fields[k])].def;
        const QVariant v = valueAt(row, fields[k]);
        bool match;
        if (v.isNull() || wanted[k].isNull())
            match = v.isNull() && wanted[k].isNull();
        else if (isTextType(def.type) && options.testFlag(LocateOption::PartialKey))
            match = v.toString().startsWith(wanted[k].toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
        else
            match = compareValues(v, wanted[k], def.type, ci) == 0;
        if (!match)
            return false;
    }
    return true;
}

int ClientDataSet::findRow(const std::vector<int> &fields, const QVariantList &values, LocateOptions options) const
{
    if (int(fields.size()) != values.size())
        throw DataSetError(QStringLiteral("%1: %2 fields and %3 values to search").arg(m_name).arg(fields.size()).arg(values.size()));
    std::vector<QVariant> wanted;
    for (size_t k = 0; k < fields.size(); ++k) {
        const FieldDef &def = m_fields[size_t(fields[k])].def;
        try {
            wanted.push_back(coerceValue(values.at(qsizetype(k)), def.type == FieldType::Unknown ? FieldType::String : def.type, def.name));
        } catch (const DataSetError &) {
            return -1; // a value the field cannot hold matches no row
        }
    }
    // The indexes are searched for equal keys only, so a partial search goes straight to the scan.
    // An answer of -1 from an index is final; only NotIndexed leads to the scan, which runs in
    // view order and so finds the first match too.
    if (!options.testFlag(LocateOption::PartialKey)) {
        const int position = findRowInIndex(fields, wanted, options.testFlag(LocateOption::CaseInsensitive));
        if (position != NotIndexed)
            return position;
    }
    int found = -1;
    m_view.visitFrom(0, [&](RowId row, int position) {
        if (!rowMatches(row, fields, wanted, options))
            return true;
        found = position;
        return false;
    });
    return found;
}

// The cursor stays put when nothing is found. A match on the current row returns true without any
// scroll events.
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

// Reads from the matching row without moving the cursor. One result field gives its plain value,
// several give a list in the order named, and no match gives an invalid QVariant.
QVariant ClientDataSet::lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultField) const
{
    if (!isActive())
        return {};
    const int position = findRow(fieldIndexes(keyFields), keyValues, {});
    if (position < 0)
        return {};
    const RowId row = m_view.at(position);
    const std::vector<int> results = fieldIndexes(resultField);
    if (results.size() == 1)
        return valueAt(row, results.front());
    QVariantList out;
    for (int r : results)
        out << valueAt(row, r);
    return out;
}

QVariant ClientDataSet::valueAt(Bookmark row, int fieldIndex) const
{
    const FieldSlot &slot = m_fields[size_t(fieldIndex)];
    // The row being edited is read from the buffer, so its unposted values show, and a lookup
    // field is worked out from those same values.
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

// Field names are turned into cell numbers here, so the compiled filter depends on the field
// layout. That is why an inactive data set only keeps the text.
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
    // The new text must be in place before compiling, which reads it from the member. If compiling
    // throws, the old text is restored and m_filter still holds the old filter, as it is assigned
    // only after success.
    try {
        recompileFilter();
    } catch (...) {
        m_filterText = previous;
        throw;
    }
    if (m_filtered) {
        checkBrowseMode();
        viewChanged(NoRow);
    }
}

void ClientDataSet::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    if (isActive()) {
        checkBrowseMode();
        viewChanged(NoRow);
    }
}

// Case handling is fixed when the filter is compiled, so a change needs a new compile even while
// filtering is off; the view is rebuilt only if it is on.
void ClientDataSet::setFilterCaseInsensitive(bool caseInsensitive)
{
    m_filterCaseInsensitive = caseInsensitive;
    if (isActive()) {
        recompileFilter();
        if (m_filtered)
            viewChanged(NoRow);
    }
}
