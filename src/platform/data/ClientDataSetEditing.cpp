// Field values, calculated and lookup fields, and the editing state machine.
#include "ClientDataSet.h"

#include "DataSource.h"
#include "FieldFormat.h"
#include "SilentAbort.h"

#include <tuple>

// Reads and writes field values through whichever cells the state selects, and runs the editing
// cycle around them. Browse reads the store, Edit and Insert read m_buffer, and CalcFields reads
// the row being calculated. beginInsert or edit fills the buffer, setFieldValue changes it, and
// post or cancel ends the cycle; the row's stored cells stay as they were until post. Details are
// settled before their master, and a detail's post flags a master in editing as modified. Raising
// m_generation after a change makes lookup caches that read this dataset refill.
const QVariant *ClientDataSet::activeCells() const
{
    switch (m_state) {
    case DataSetState::Edit:
    case DataSetState::Insert:
        return m_buffer.data();
    case DataSetState::CalcFields:
        return m_calcCells;
    case DataSetState::Browse:
        return m_cursorRow != NoRow ? m_store.cells(m_cursorRow) : nullptr;
    case DataSetState::Inactive:
        break;
    }
    return nullptr;
}

QVariant ClientDataSet::fieldValue(int index) const
{
    checkActive();
    const QVariant *cells = activeCells();
    if (!cells)
        return {};
    const FieldSlot &slot = m_fields[size_t(index)];
    // Data and calculated fields have a stored cell; a lookup is worked out on reading, and a
    // nested field yields null.
    if (slot.cell >= 0)
        return cells[slot.cell];
    return slot.def.kind == FieldKind::Lookup ? lookupValue(slot, cells) : QVariant();
}

QVariant ClientDataSet::oldFieldValue(int index) const
{
    checkActive();
    const FieldSlot &slot = m_fields[size_t(index)];
    const RowId row = currentRow();
    // An inserted row has no earlier values to give, whether posted or not.
    if (slot.cell < 0 || row == NoRow || m_state == DataSetState::Insert
        || m_store.status(row) == UpdateStatus::Inserted)
        return {};
    return m_store.originals(row)[slot.cell];
}

// With a size of 5, "Hamburg" becomes "Hambu"; a size of 0 sets no limit.
QVariant ClientDataSet::valueFor(int index, const QVariant &value) const
{
    const FieldDef &def = m_fields[size_t(index)].def;
    QVariant v = coerceValue(value, def.type, def.name);
    // A text field's value is null or a text.
    if (def.type == FieldType::String && def.size > 0 && !v.isNull()
        && static_cast<const QString *>(v.constData())->size() > def.size)
        v = v.toString().left(def.size);
    return v;
}

void ClientDataSet::setFieldValue(int index, const QVariant &value)
{
    checkActive();
    FieldSlot &slot = m_fields[size_t(index)];
    Field &field = *slot.field;
    if (slot.def.kind == FieldKind::Lookup || slot.def.kind == FieldKind::Nested)
        throw DataSetError(QStringLiteral("%1: Field '%2' cannot be modified").arg(m_name, slot.def.name));
    // During calculation just the calculated fields take values, written straight to the row's
    // cells with no validation, change mark or notice.
    if (m_state == DataSetState::CalcFields) {
        if (slot.def.kind != FieldKind::Calculated)
            throw DataSetError(QStringLiteral("%1: Field '%2' cannot be modified").arg(m_name, slot.def.name));
        m_calcCells[slot.cell] = coerceValue(value, slot.def.type, slot.def.name);
        return;
    }
    if (slot.def.kind == FieldKind::Calculated)
        throw DataSetError(QStringLiteral("%1: Field '%2' cannot be modified").arg(m_name, slot.def.name));
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw DataSetError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(m_name));
    if (slot.def.readOnly)
        throw DataSetError(QStringLiteral("%1: Field '%2' cannot be modified").arg(m_name, slot.def.name));
    QVariant v = valueFor(index, value);
    // Runs before the buffer is touched, so a validator that throws leaves the old value in place.
    if (slot.def.onValidate)
        slot.def.onValidate(field, v);
    m_buffer[size_t(slot.cell)] = v;
    // Values set by onNewRecord do not count as the user's, so checkBrowseMode cancels an
    // untouched new record instead of posting it.
    if (!m_inNewRecord)
        m_modified = true;
    // Recalculated before the notice and onChange, so both see calculated fields that match the
    // new value.
    calculate(m_buffer.data());
    notify(DataEvent::RecordChange, &field);
    if (slot.def.onChange)
        slot.def.onChange(field);
}

QVariant ClientDataSet::lookupValue(const FieldSlot &slot, const QVariant *cells) const
{
    const LookupDef &def = slot.def.lookup;
    if (!def.dataSet || !def.dataSet->isActive())
        return {};
    QVariantList keys;
    QString cacheKey;
    // The separator after each value keeps the keys (1, 23) and (12, 3) apart, and the
    // control-character mark keeps null apart from an empty text.
    for (int i : fieldIndexes(def.keyFields)) {
        const QVariant &v = cells[m_fields[size_t(i)].cell];
        keys << v;
        cacheKey += (v.isNull() ? QStringLiteral("\x01") : v.toString()) + QChar(0x1f);
    }
    // A different generation means the source's rows may have changed, so the cached results are
    // dropped.
    if (slot.lookupGeneration != def.dataSet->m_generation) {
        slot.lookupCache.clear();
        slot.lookupGeneration = def.dataSet->m_generation;
    }
    if (const auto it = slot.lookupCache.constFind(cacheKey); it != slot.lookupCache.cend())
        return *it;
    const QVariant result = def.dataSet->lookup(def.lookupKeyFields, keys, def.resultField);
    slot.lookupCache.insert(cacheKey, result);
    return result;
}

bool ClientDataSet::hasCalculatedFields() const
{
    for (const FieldSlot &slot : m_fields)
        if (slot.def.kind == FieldKind::Calculated)
            return true;
    return false;
}

// Points m_calcCells at the given row and switches the state, so that ordinary field access inside
// onCalcFields lands on that row. The previous state and cells come back on a throw too, and
// saving them lets one calculation run inside another.
void ClientDataSet::calculate(QVariant *cells)
{
    if (!onCalcFields || !hasCalculatedFields())
        return;
    // Cleared first, so a field the handler leaves unset is null and not a leftover.
    for (const FieldSlot &slot : m_fields)
        if (slot.def.kind == FieldKind::Calculated)
            cells[slot.cell] = QVariant();
    const DataSetState saved = m_state;
    QVariant *savedCells = m_calcCells;
    m_state = DataSetState::CalcFields;
    m_calcCells = cells;
    try {
        onCalcFields(*this);
    } catch (...) {
        m_state = saved;
        m_calcCells = savedCells;
        throw;
    }
    m_state = saved;
    m_calcCells = savedCells;
}

void ClientDataSet::calculateAll(RowId from)
{
    if (!onCalcFields || !hasCalculatedFields())
        return;
    for (RowId id = from; id < m_store.size(); ++id)
        if (m_store.exists(id))
            calculate(m_store.cells(id));
}

void ClientDataSet::checkCanModify() const
{
    checkActive();
    if (m_readOnly)
        throw DataSetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(m_name));
}

void ClientDataSet::checkBrowseMode()
{
    if (!isActive())
        return;
    // Details go first because posting one can set this record's m_modified, which decides below
    // between post and cancel.
    for (ClientDataSet *detail : m_details)
        detail->checkBrowseMode();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        // Sent before m_modified is read, so a value written in response still counts.
        notify(DataEvent::UpdateRecord);
        if (m_modified)
            post();
        else
            cancel();
    }
}

void ClientDataSet::append()
{
    beginInsert(true);
}

void ClientDataSet::insert()
{
    beginInsert(false);
}

// Starts a new record in the buffer and reserves its row id at once; the row joins its owner's
// list and the view in post. A throw from beforeInsert or beforeScroll comes before the id is
// taken, so there is no row to undo.
void ClientDataSet::beginInsert(bool appending)
{
    checkCanModify();
    checkBrowseMode();
    if (m_master && m_master->currentRow() == NoRow)
        throw DataSetError(QStringLiteral("%1: the master dataset has no record").arg(m_name));
    fire(beforeInsert);
    fire(beforeScroll);
    const RowId id = m_store.addRow(ownerFilter());
    m_buffer.assign(size_t(m_stride), QVariant());
    if (m_master) {
        // While the master is itself being edited, activeCells gives its buffer, so unsaved key
        // values are picked up.
        const QVariant *masterCells = m_master->activeCells();
        for (const LinkPair &link : m_links)
            m_buffer[size_t(link.detailCell)] = masterCells[link.masterCell];
    }
    // Remembers the row, not its position. NoRow, from append or an empty view, gives the new row
    // the next order key in post.
    m_insertBefore = !appending && m_cursor >= 0 ? m_view.at(m_cursor) : NoRow;
    m_editRow = id;
    m_state = DataSetState::Insert;
    m_modified = false;
    m_inNewRecord = true;
    try {
        calculate(m_buffer.data());
        fire(onNewRecord);
    } catch (...) {
        m_inNewRecord = false;
        // The reserved id must be discarded here, because leaveEditing clears the buffer and
        // m_editRow but not the store.
        m_store.discard(id);
        leaveEditing();
        throw;
    }
    m_inNewRecord = false;
    m_modified = false;
    notify(DataEvent::StateChange);
    notify(DataEvent::DataSetChange);
    for (ClientDataSet *detail : m_details)
        detail->masterMoved();
    fire(afterInsert);
    fire(afterScroll);
}

void ClientDataSet::edit()
{
    checkCanModify();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    // With nothing to edit, the call becomes an insert and fires the insert events, not the edit
    // ones.
    if (m_view.empty()) {
        insert();
        return;
    }
    fire(beforeEdit);
    const RowId row = m_view.at(m_cursor);
    const QVariant *cells = m_store.cells(row);
    m_buffer.assign(cells, cells + m_stride);
    m_editRow = row;
    m_state = DataSetState::Edit;
    m_modified = false;
    notify(DataEvent::StateChange);
    fire(afterEdit);
}

// Looks at the buffer, so a missing value is refused before the stored row changes. AutoInc fields
// may still be null here.
void ClientDataSet::checkRequiredFields() const
{
    for (const FieldSlot &slot : m_fields)
        if (slot.def.kind == FieldKind::Data && slot.def.required && slot.def.type != FieldType::AutoInc
            && m_buffer[size_t(slot.cell)].isNull())
            throw DataSetError(QStringLiteral("Field '%1' must have a value").arg(slot.field->displayLabel()));
}

// The checks run before the row is written, so a refusal leaves the dataset in Edit or Insert with
// its buffer intact. After them the order matters: store and place the row, pass its key to the
// details, reseat the cursor, then return to Browse.
void ClientDataSet::post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    for (ClientDataSet *detail : m_details)
        detail->checkBrowseMode();
    notify(DataEvent::UpdateRecord);
    fire(beforePost);
    try {
        checkRequiredFields();
        checkUniqueIndexes();
    } catch (const DataSetError &error) {
        if (onPostError && onPostError(*this, error) == PostErrorAction::Abort)
            throw SilentAbort();
        throw;
    }
    const RowId id = m_editRow;
    int position = m_cursor;
    QVariant *cells = m_store.cells(id);
    const bool inserting = m_state == DataSetState::Insert;
    if (inserting) {
        // Order key, cells and inserted mark are set before placeRow, which places the row by its
        // cells and state.
        m_store.setOrderKey(id, insertOrderKey(m_insertBefore));
        std::copy(m_buffer.begin(), m_buffer.end(), cells);
        m_store.markInserted(id);
        mutableRowsOf(m_store.owner(id)).push_back(id);
        if (const int placed = placeRow(id); placed >= 0)
            position = placed;
    } else if (!std::equal(m_buffer.begin(), m_buffer.end(), cells)) {
        updateRow(id, m_buffer);
    }
    // Reads the link values from the store, so it has to follow the writes above.
    propagateLinks(id);
    if (m_master)
        m_master->detailPosted();
    ++m_generation;
    keepCursorOn(id, position);
    leaveEditing();
    notify(DataEvent::DataSetChange);
    // A filter can hide the row just posted; the cursor is then elsewhere, and the details have to
    // follow it.
    if (currentRow() != id)
        for (ClientDataSet *detail : m_details)
            detail->masterMoved();
    fire(afterPost);
}

// Where a new row goes in the default order: at the end, or, inserted in the
// default order's view, just before the row it was inserted at.
std::int64_t ClientDataSet::insertOrderKey(RowId before)
{
    const int position = before == NoRow || m_viewOrdering != &m_defaultOrdering ? -1 : positionOf(before);
    if (position < 0)
        return nextOrderKey();
    // Neighbours with keys 1048576 and 2097152 give 1572864, halfway. Before a first row with key
    // 1048576 the lower bound is -1048576 and the result 0, one OrderGap below that row.
    auto bounds = [&] {
        const std::int64_t high = m_store.orderKey(before);
        return std::pair(position > 0 ? m_store.orderKey(m_view.at(position - 1)) : high - 2 * OrderGap, high);
    };
    auto [low, high] = bounds();
    // No whole number lies strictly between 10 and 11, so the keys are renumbered and both bounds
    // read again.
    if (high - low < 2) {
        renumberOrder();
        std::tie(low, high) = bounds();
    }
    return low + (high - low) / 2;
}

// The master's record now holds changed details: it is saved, not dropped,
// when it is left.
void ClientDataSet::detailPosted()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        m_modified = true;
}

// Ends the editing state without touching the stored row, which the callers handle. The notice
// comes last, so listeners see Browse and an empty buffer.
void ClientDataSet::leaveEditing()
{
    m_state = DataSetState::Browse;
    m_buffer.clear();
    m_editRow = NoRow;
    m_insertBefore = NoRow;
    m_modified = false;
    notify(DataEvent::StateChange);
}

void ClientDataSet::cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    fire(beforeCancel);
    for (ClientDataSet *detail : m_details)
        detail->cancel();
    const bool inserting = m_state == DataSetState::Insert;
    const RowId id = m_editRow;
    if (inserting) {
        // Detail rows posted under this new row must go with it, or they would belong to a
        // discarded owner. Cancelling an edit, by contrast, keeps the details posted meanwhile.
        for (ClientDataSet *detail : m_details)
            detail->discardOwnedBy(id);
        m_store.discard(id);
    }
    leaveEditing();
    notify(DataEvent::DataSetChange);
    if (inserting)
        for (ClientDataSet *detail : m_details)
            detail->masterMoved();
    fire(afterCancel);
}

void ClientDataSet::remove()
{
    checkActive();
    // A record not yet posted is just cancelled, so the cancel events fire and the delete events
    // do not.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_view.empty())
        throw DataSetError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(m_name));
    checkCanModify();
    for (ClientDataSet *detail : m_details)
        detail->checkBrowseMode();
    fire(beforeDelete);
    fire(beforeScroll);
    // Drops the buffer without the cancel events, since its row is about to be deleted.
    if (m_state == DataSetState::Edit)
        leaveEditing();
    const RowId id = m_view.at(m_cursor);
    const int position = m_cursor;
    for (ClientDataSet *detail : m_details)
        detail->removeOwnedBy(id);
    withdrawRow(id);
    m_store.markDeleted(id);
    ++m_generation;
    // With no row to stay on, the old position counts: deleting position 2 of 5 moves the former
    // position 3 into its place.
    keepCursorOn(NoRow, position);
    notify(DataEvent::DataSetChange);
    for (ClientDataSet *detail : m_details)
        detail->masterMoved();
    fire(afterDelete);
    fire(afterScroll);
}
