// Orders and indexes: the active order of the view, the named indexes kept
// up to date row by row, searches through them and unique keys.
#include "ClientDataSet.h"

#include "FieldFormat.h"

#include <algorithm>
#include <optional>

namespace {

// Index names are compared without regard to case throughout, so addIndex refuses "byname" when
// "ByName" exists and a lookup by name has at most one hit.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// The options apply to every key alike; there is no mixing of ascending and descending fields in
// one index. Keys address cells of the stored row, so a field without a cell, such as a lookup
// field, is refused.
std::vector<SortKey> ClientDataSet::sortKeys(const QString &fields, IndexOptions options) const
{
    std::vector<SortKey> keys;
    for (int i : fieldIndexes(fields)) {
        const FieldSlot &slot = m_fields[size_t(i)];
        if (slot.cell < 0)
            throw DataSetError(QStringLiteral("%1: Field '%2' cannot be used in an index").arg(m_name, slot.def.name));
        keys.push_back({slot.cell, slot.def.type, options.testFlag(IndexOption::Descending),
                        options.testFlag(IndexOption::CaseInsensitive)});
    }
    return keys;
}

// The index stays owned by m_indexes. It is held through a unique_ptr, so adding other indexes
// does not move it, but deleteIndex ends the life of the pointer returned here.
ClientDataSet::NamedIndex *ClientDataSet::findNamedIndex(const QString &name) const
{
    for (const auto &index : m_indexes)
        if (sameName(index->def.name, name))
            return index.get();
    return nullptr;
}

// Indexes are filled on first use, not when they are added. From then on withdrawRow, placeRow and
// updateRow keep them current, and those skip an index that is not built. The filter plays no part
// here: an index also holds rows the view hides.
void ClientDataSet::buildIndex(NamedIndex &index) const
{
    if (index.built)
        return;
    // A detail's index holds the rows of every master row, each master's together.
    index.ordering = std::make_unique<RowOrdering>(m_store, sortKeys(index.def.fields, index.def.options),
                                                   m_master != nullptr);
    std::vector<RowId> rows;
    rows.reserve(size_t(m_store.size()));
    // Only visible rows go in, the same rule by which placeRow and withdrawRow return early, so
    // that a built index and the store agree on which rows are listed.
    for (RowId id = 0; id < m_store.size(); ++id)
        if (m_store.isVisible(id))
            rows.push_back(id);
    index.ordering->sort(rows);
    index.rows.assign(rows);
    index.built = true;
}

// Picks the order m_viewOrdering points to, without sorting anything in the view. The pointer does
// not own its target, which is a member of this object or belongs to a named index, so whoever
// destroys that target must repoint it first.
void ClientDataSet::setViewOrdering()
{
    // A field list's order is kept while its fields stay the same, so that
    // its key store is not built anew each time the view is: a rebuild
    // refreshes the keys of the rows it sorts.
    if (!m_indexFieldNames.isEmpty() && !findNamedIndex(m_indexName) && !sameName(m_indexName, ChangeIndex)) {
        std::vector<SortKey> keys = sortKeys(m_indexFieldNames, {});
        // The own ordering is not grouped by master row, since a view shows the rows of a single
        // owner. Replacing it destroys the object m_viewOrdering may still point to, which is why
        // the pointer is set again right after.
        if (!m_ownViewOrdering || m_ownViewOrdering->keys() != keys)
            m_ownViewOrdering = std::make_unique<RowOrdering>(m_store, std::move(keys), false);
        m_viewOrdering = m_ownViewOrdering.get();
        return;
    }
    // Set first, so that an empty name or one without an index leaves the view in the default
    // order.
    m_viewOrdering = &m_defaultOrdering;
    if (sameName(m_indexName, ChangeIndex)) {
        m_viewOrdering = &m_changeOrdering;
    } else if (NamedIndex *index = findNamedIndex(m_indexName)) {
        // An index has no ordering before it is built, so this must precede taking the pointer.
        // rebuildView also relies on it when it reads the index's ordering.
        buildIndex(*index);
        m_viewOrdering = index->ordering.get();
    }
}

// Must run while the row is still visible and still has its old values: a hidden row returns at
// once and would stay listed, and the erasures look for the row by its keys. A view of changes is
// left alone, because keepCursorOn rebuilds it.
void ClientDataSet::withdrawRow(RowId id)
{
    if (!m_store.isVisible(id))
        return;
    for (const auto &index : m_indexes)
        if (index->built)
            index->rows.erase(id, index->ordering->lessFunction());
    if (m_viewOrdering->kind() != RowOrdering::Kind::Changes && rowInView(id))
        m_view.erase(id, m_viewOrdering->lessFunction());
}

// The counterpart of withdrawRow, called once the row has its new values. Returns the row's
// position in the view, or -1 when the row is hidden, filtered out, owned by another master row or
// the view lists changes.
int ClientDataSet::placeRow(RowId id)
{
    if (!m_store.isVisible(id))
        return -1;
    // A view in the order of an index and showing all its rows takes the
    // row at the position the index does.
    int mirroredPosition = -1;
    for (const auto &index : m_indexes) {
        if (!index->built)
            continue;
        // Must be worked out before the insertion below, which makes the index one row longer than
        // the view. The view's rows are a subset of the index's, so equal sizes mean equal
        // contents: with 5 rows in each the positions agree, with 5 and 4 a filter hides one and
        // they may not. A detail's index also counts other masters' rows, so its positions never
        // carry over.
        const bool mirrored = index->ordering.get() == m_viewOrdering && !m_master
            && index->rows.size() == m_view.size();
        index->ordering->refresh(id);
        // checkUniqueIndexes may already have found the place for this row, which saves a second
        // search.
        const int position = index->checkedRow == id ? index->rows.insertAt(index->checkedPosition, id)
                                                     : index->rows.insert(id, index->ordering->lessFunction());
        // The noted position holds only until the index next changes, so it is dropped after any
        // insertion, used or not.
        index->checkedRow = NoRow;
        if (mirrored)
            mirroredPosition = position;
    }
    if (m_viewOrdering->kind() == RowOrdering::Kind::Changes || !rowInView(id))
        return -1;
    if (mirroredPosition >= 0)
        return m_view.insertAt(mirroredPosition, id);
    // A named index's ordering was refreshed in the loop above; the view's own ordering belongs to
    // no index and needs it here.
    if (m_viewOrdering == m_ownViewOrdering.get())
        m_ownViewOrdering->refresh(id);
    return m_view.insert(id, m_viewOrdering->lessFunction());
}

// Replaces all cells of a stored row, with values in cell order. Each affected order goes through
// the same sequence: take the row out under its old keys, write the cells, refresh the keys, put
// it back. Erasing after the write would search for the row where its new keys belong.
void ClientDataSet::updateRow(RowId id, const std::vector<QVariant> &values)
{
    QVariant *cells = m_store.cells(id);
    // The comparison is of the plain values, so changing "abc" to "ABC" counts as a change even
    // for a case-insensitive key; the row is then taken out and put back.
    auto keysChange = [&](const RowOrdering &ordering) {
        for (const SortKey &key : ordering.keys())
            if (cells[key.cell] != values[size_t(key.cell)])
                return true;
        return false;
    };
    // Only the orders whose keys change move the row.
    std::vector<NamedIndex *> moved;
    for (const auto &index : m_indexes) {
        if (index->built && keysChange(*index->ordering)) {
            index->rows.erase(id, index->ordering->lessFunction());
            moved.push_back(index.get());
        }
    }
    const bool changeView = m_viewOrdering->kind() == RowOrdering::Kind::Changes;
    // Asked before the cells are written, because the filter reads the stored values and may
    // answer differently afterwards.
    const bool wasInView = !changeView && rowInView(id);
    const bool viewMoves = keysChange(*m_viewOrdering);
    if (wasInView && viewMoves)
        m_view.erase(id, m_viewOrdering->lessFunction());
    m_store.markModified(id);
    std::copy(values.begin(), values.end(), cells);
    for (NamedIndex *index : moved) {
        index->ordering->refresh(id);
        index->rows.insert(id, index->ordering->lessFunction());
    }
    // The new values may pass the filter where the old ones did not, or the reverse. A row that
    // stays in view with its keys unchanged needs no work, and one that left with changed keys was
    // already erased above.
    const bool isInView = !changeView && rowInView(id);
    if (wasInView && !viewMoves && !isInView) {
        m_view.erase(id, m_viewOrdering->lessFunction());
    } else if (isInView && (viewMoves || !wasInView)) {
        // A row coming in from outside the view may have outdated keys in the own ordering, which
        // refreshes only the rows it sorts or places.
        if (m_viewOrdering == m_ownViewOrdering.get())
            m_ownViewOrdering->refresh(id);
        m_view.insert(id, m_viewOrdering->lessFunction());
    }
}

// Compares the edit buffer with the stored rows and throws if another row holds the same keys in a
// unique index. The owner is part of the probe, so two master rows may each have a detail with the
// same key.
void ClientDataSet::checkUniqueIndexes() const
{
    for (const auto &index : m_indexes) {
        if (!index->def.options.testFlag(IndexOption::Unique))
            continue;
        buildIndex(*index);
        const RowOrdering &ordering = *index->ordering;
        // A row edited without a change of its keys still holds them alone.
        if (m_state == DataSetState::Edit) {
            const QVariant *cells = m_store.cells(m_editRow);
            if (std::all_of(ordering.keys().begin(), ordering.keys().end(), [&](const SortKey &key) {
                    return m_buffer[size_t(key.cell)] == cells[key.cell];
                }))
                continue;
        }
        std::vector<QVariant> values;
        for (const SortKey &key : ordering.keys())
            values.push_back(m_buffer[size_t(key.cell)]);
        const RowOrdering::Probe probe = ordering.probe(m_store.owner(m_editRow), values);
        const int from = index->rows.lowerBound([&](RowId r) { return ordering.compareToProbe(r, probe) < 0; });
        bool taken = false, equal = false;
        // The edited row may itself be among the equal ones and is stepped over; the walk ends at
        // the first other row with equal keys or at the first row with different ones.
        index->rows.visitFrom(from, [&](RowId row, int) {
            if (ordering.compareToProbe(row, probe) != 0)
                return false;
            equal = true;
            taken = row != m_editRow;
            return !taken;
        });
        if (taken)
            throw DataSetError(QStringLiteral("Key violation."));
        // No row holds the new row's keys: it goes where the search ended.
        if (m_state == DataSetState::Insert && !equal) {
            index->checkedRow = m_editRow;
            index->checkedPosition = from;
        }
    }
}

// Returns a position in the view, -1 when an order was usable but no row matches, or NotIndexed
// when no order fits and the caller must scan. The view's own order is tried first, since its
// first match is already the answer.
int ClientDataSet::findRowInIndex(const std::vector<int> &fields, const std::vector<QVariant> &wanted,
                                  bool caseInsensitive) const
{
    // The values in the order of the index's first keys, when those keys are
    // the fields sought and the index tells apart what the search does.
    auto probeValues = [&](const std::vector<SortKey> &keys) -> std::optional<std::vector<QVariant>> {
        if (keys.size() < fields.size())
            return std::nullopt;
        std::vector<QVariant> values;
        // The sought fields must be exactly the first keys, in whatever sequence. With keys B, A,
        // C and a search for A, B, key B takes wanted[1] and key A takes wanted[0]. A search for
        // A, C fails at key B, because rows equal in A and C are not adjacent in that order.
        for (size_t k = 0; k < fields.size(); ++k) {
            size_t j = 0;
            while (j < fields.size() && m_fields[size_t(fields[j])].cell != keys[k].cell)
                ++j;
            // A case-sensitive order may keep "abc" and "ABC" apart, so a case-insensitive search
            // cannot use it. The reverse works: the order groups both and rowMatches rejects the
            // wrong one.
            if (j == fields.size() || (caseInsensitive && !keys[k].caseInsensitive && isTextType(keys[k].type)))
                return std::nullopt;
            values.push_back(wanted[j]);
        }
        return values;
    };
    const LocateOptions options = caseInsensitive ? LocateOptions(LocateOption::CaseInsensitive) : LocateOptions();
    const RowId owner = ownerFilter();

    const std::optional<std::vector<QVariant>> inView = m_viewOrdering->kind() == RowOrdering::Kind::Keys
        ? probeValues(m_viewOrdering->keys())
        : std::nullopt;
    if (inView) {
        const RowOrdering &ordering = *m_viewOrdering;
        const RowOrdering::Probe probe = ordering.probe(owner, *inView);
        const int from = m_view.lowerBound([&](RowId r) { return ordering.compareToProbe(r, probe) < 0; });
        int found = -1;
        m_view.visitFrom(from, [&](RowId row, int position) {
            if (ordering.compareToProbe(row, probe) != 0)
                return false;
            if (!rowMatches(row, fields, wanted, options))
                return true;
            found = position;
            return false;
        });
        return found;
    }
    for (const auto &index : m_indexes) {
        // An unbuilt index is judged by its definition alone, so one that does not fit the search
        // is not built for it.
        const auto values = index->built ? probeValues(index->ordering->keys())
                                         : probeValues(sortKeys(index->def.fields, index->def.options));
        if (!values)
            continue;
        buildIndex(*index);
        const RowOrdering &ordering = *index->ordering;
        // The index's order is not the view's: of the rows it finds, the one
        // the view shows first.
        const RowOrdering::Probe probe = ordering.probe(owner, *values);
        const int from = index->rows.lowerBound([&](RowId r) { return ordering.compareToProbe(r, probe) < 0; });
        int found = -1;
        index->rows.visitFrom(from, [&](RowId row, int) {
            if (ordering.compareToProbe(row, probe) != 0)
                return false;
            // The index also lists rows hidden by the filter, so each hit is checked against the
            // view. If the hits stand at view positions 7, 2 and 5, the result is 2, which is why
            // the walk cannot stop early.
            if (rowInView(row) && rowMatches(row, fields, wanted, options)) {
                const int position = positionOf(row);
                if (found < 0 || position < found)
                    found = position;
            }
            return true;
        });
        return found;
    }
    return NotIndexed;
}

// Searches by the leading keys of the active order, so fewer values than keys are allowed. A value
// that cannot be converted to its key's type means not found rather than an error.
bool ClientDataSet::findKey(const QVariantList &values)
{
    checkActive();
    checkBrowseMode();
    const RowOrdering &ordering = *m_viewOrdering;
    if (ordering.kind() != RowOrdering::Kind::Keys)
        throw DataSetError(QStringLiteral("%1: No index currently active").arg(m_name));
    if (values.size() > qsizetype(ordering.keys().size()))
        throw DataSetError(QStringLiteral("%1: Too many key values").arg(m_name));
    std::vector<QVariant> wanted;
    for (qsizetype k = 0; k < values.size(); ++k) {
        const SortKey &key = ordering.keys()[size_t(k)];
        try {
            wanted.push_back(coerceValue(values.at(k), key.type == FieldType::Unknown ? FieldType::String : key.type, m_name));
        } catch (const DataSetError &) {
            return false;
        }
    }
    const RowOrdering::Probe probe = ordering.probe(ownerFilter(), wanted);
    const int position = m_view.lowerBound([&](RowId r) { return ordering.compareToProbe(r, probe) < 0; });
    // The search gives the first row not before the probe, which need not be equal to it. With
    // ascending keys 10, 20, 30 and the value 25 it gives position 2, the row of 30, and the
    // cursor stays where it is.
    if (position >= m_view.size() || ordering.compareToProbe(m_view.at(position), probe) != 0)
        return false;
    if (position != m_cursor)
        scrollTo(position);
    return true;
}

// A field list and an index name exclude each other, so setting one clears the other. While the
// data set is inactive the choice is only recorded.
void ClientDataSet::setIndexFieldNames(const QString &fields)
{
    m_indexFieldNames = fields;
    m_indexName.clear();
    if (isActive()) {
        checkBrowseMode();
        viewChanged(NoRow);
    }
}

// Only the definition is stored here. Rows already present are not checked for duplicates, even
// for a unique index.
void ClientDataSet::addIndex(const QString &name, const QString &fields, IndexOptions options)
{
    if (sameName(name, DefaultOrder) || sameName(name, ChangeIndex) || findIndex(name))
        throw DataSetError(QStringLiteral("%1: Index '%2' already exists").arg(m_name, name));
    // The result is not needed; an exception raised here stops the call before the index is added.
    if (isActive())
        fieldIndexes(fields);
    auto index = std::make_unique<NamedIndex>();
    index->def = {name, fields, options};
    m_indexes.push_back(std::move(index));
}

void ClientDataSet::deleteIndex(const QString &name)
{
    for (auto it = m_indexes.begin(); it != m_indexes.end(); ++it) {
        if (sameName((*it)->def.name, name)) {
            const bool active = sameName(m_indexName, name);
            // The view's order may belong to the index about to be destroyed, so it is moved to
            // the default order first. Setting the empty name afterwards puts the rows themselves
            // in that order.
            if (active)
                m_viewOrdering = &m_defaultOrdering;
            m_indexes.erase(it);
            if (active)
                setIndexName(QString());
            return;
        }
    }
    throw DataSetError(QStringLiteral("%1: Index '%2' not found").arg(m_name, name));
}

QStringList ClientDataSet::indexNames() const
{
    QStringList names{DefaultOrder, ChangeIndex};
    for (const auto &index : m_indexes)
        names << index->def.name;
    return names;
}

// Null for the two built-in orders as well, since they have no definition among the named indexes.
// The pointer is good until the index is deleted.
const IndexDef *ClientDataSet::findIndex(const QString &name) const
{
    const NamedIndex *index = findNamedIndex(name);
    return index ? &index->def : nullptr;
}

// An empty name selects the default order and is accepted without a lookup. An unknown name throws
// before anything is changed.
void ClientDataSet::setIndexName(const QString &name)
{
    if (!name.isEmpty() && !indexNames().contains(name, Qt::CaseInsensitive))
        throw DataSetError(QStringLiteral("%1: Index '%2' not found").arg(m_name, name));
    m_indexName = name;
    m_indexFieldNames.clear();
    if (isActive()) {
        checkBrowseMode();
        viewChanged(NoRow);
    }
}
