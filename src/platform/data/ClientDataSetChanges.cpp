// The change log seen from the dataset, and nesting: undo, cascades from a
// master row to its detail rows, and the master's key copied into them.
#include "ClientDataSet.h"

#include "UpdateResolver.h"

// Undoes, accepts and writes back logged changes over a tree of nested datasets, and carries a
// master row's deletion, undo and key values down to its detail rows. Nesting is set up while both
// datasets are closed; later work recurses through m_details. Row helpers such as revertRow leave
// the cursor alone, so public operations such as revertRecord then raise m_generation, reseat the
// cursor, send the notice and have the details follow. A row leaves the view and indexes before
// its cells or state change, and is placed again afterwards.
void ClientDataSet::addNestedDetail(ClientDataSet &detail, const QString &fieldName)
{
    if (isActive() || detail.isActive())
        throw DataSetError(QStringLiteral("%1: nest '%2' before opening").arg(m_name, detail.m_name));
    if (detail.m_master)
        throw DataSetError(QStringLiteral("%1: '%2' already has a master").arg(m_name, detail.m_name));
    Field &field = addField({.name = fieldName, .type = FieldType::DataSet, .kind = FieldKind::Nested,
                             .visible = false});
    m_fields[size_t(field.index())].nested = &detail;
    detail.m_master = this;
    m_details.push_back(&detail);
}

ClientDataSet *ClientDataSet::nestedDetail(int fieldIndex) const
{
    return m_fields[size_t(fieldIndex)].nested;
}

// Recursive, so deeper levels count too: 1 change here, 2 in a detail and 3 in that detail's own
// detail give 6.
int ClientDataSet::changeCount() const
{
    int count = ownChangeCount();
    for (const ClientDataSet *detail : m_details)
        count += detail->changeCount();
    return count;
}

UpdateStatus ClientDataSet::updateStatus() const
{
    // A new row is marked inserted in the store by post, so until then the state has to answer.
    if (m_state == DataSetState::Insert)
        return UpdateStatus::Inserted;
    const RowId row = currentRow();
    return row == NoRow ? UpdateStatus::Unmodified : m_store.status(row);
}

// Undoes the row's details first, then the row itself. Reverting can end the row's existence,
// hence the test before it is calculated and placed; calculation comes first because placement
// goes by the cells.
void ClientDataSet::revertRow(RowId id)
{
    for (ClientDataSet *detail : m_details)
        detail->revertOwnedBy(id);
    withdrawRow(id);
    m_store.revert(id);
    if (m_store.exists(id)) {
        calculate(m_store.cells(id));
        placeRow(id);
    }
}

void ClientDataSet::discardRow(RowId id)
{
    for (ClientDataSet *detail : m_details)
        detail->discardOwnedBy(id);
    withdrawRow(id);
    m_store.discard(id);
}

void ClientDataSet::revertOwnedBy(RowId owner)
{
    // Tests exists rather than isVisible because the owner's list also holds deleted rows, and
    // undo has to bring those back.
    for (RowId id : rowsOf(owner))
        if (m_store.exists(id))
            revertRow(id);
}

void ClientDataSet::discardOwnedBy(RowId owner)
{
    for (RowId id : rowsOf(owner))
        if (m_store.exists(id))
            discardRow(id);
}

void ClientDataSet::removeOwnedBy(RowId owner)
{
    for (RowId id : rowsOf(owner)) {
        if (!m_store.isVisible(id))
            continue;
        for (ClientDataSet *detail : m_details)
            detail->removeOwnedBy(id);
        withdrawRow(id);
        m_store.markDeleted(id);
    }
}

void ClientDataSet::setRowCell(RowId id, int cell, const QVariant &value)
{
    withdrawRow(id);
    m_store.cells(id)[cell] = value;
    placeRow(id);
}

// Copies the master row's link values into its detail rows, so the master's cells must be stored
// first. If the master key goes from -1 to 57, details still holding -1 get 57, and then their own
// details are treated the same way. Rows that already agree are left alone and gain no change
// mark.
void ClientDataSet::propagateLinks(RowId masterRow)
{
    const QVariant *masterCells = m_store.cells(masterRow);
    for (ClientDataSet *detail : m_details) {
        if (detail->m_links.empty())
            continue;
        RowStore &store = detail->m_store;
        for (RowId id : detail->rowsOf(masterRow)) {
            if (!store.isVisible(id))
                continue;
            QVariant *cells = store.cells(id);
            bool differs = false;
            for (const LinkPair &link : detail->m_links)
                differs = differs || cells[link.detailCell] != masterCells[link.masterCell];
            if (!differs)
                continue;
            detail->withdrawRow(id);
            // Marked before the cells are overwritten, while the row still holds its old values;
            // an inserted row stays inserted.
            if (store.status(id) != UpdateStatus::Inserted)
                store.markModified(id);
            for (const LinkPair &link : detail->m_links)
                cells[link.detailCell] = masterCells[link.masterCell];
            detail->placeRow(id);
            detail->propagateLinks(id);
        }
        ++detail->m_generation;
        detail->keepCursorOn(detail->m_cursorRow, detail->m_cursor);
    }
}

void ClientDataSet::revertRecord()
{
    checkActive();
    cancel();
    const RowId row = currentRow();
    if (row == NoRow)
        return;
    const int position = m_cursor;
    revertRow(row);
    ++m_generation;
    keepCursorOn(row, position);
    notify(DataEvent::DataSetChange);
    for (ClientDataSet *detail : m_details)
        detail->masterMoved();
}

void ClientDataSet::cancelUpdates()
{
    checkActive();
    cancel();
    // Details undo their whole logs here, so the loop below can revert rows directly, without the
    // cascade in revertRow.
    for (ClientDataSet *detail : m_details)
        detail->cancelUpdates();
    const RowId row = m_cursorRow;
    const int position = m_cursor;
    for (RowId id : m_store.changedRows()) {
        withdrawRow(id);
        m_store.revert(id);
        if (m_store.exists(id)) {
            calculate(m_store.cells(id));
            placeRow(id);
        }
    }
    ++m_generation;
    keepCursorOn(row, position);
    notify(DataEvent::DataSetChange);
    for (ClientDataSet *detail : m_details)
        detail->masterMoved();
}

void ClientDataSet::mergeChangeLog()
{
    checkActive();
    checkBrowseMode();
    for (ClientDataSet *detail : m_details)
        detail->mergeChangeLog();
    // Accepted rows stay where they are; deleted ones were already out of view.
    for (RowId id : m_store.changedRows())
        m_store.merge(id);
    ++m_generation;
    keepCursorOn(m_cursorRow, m_cursor);
    notify(DataEvent::DataSetChange);
}

int ClientDataSet::applyUpdates(int maxErrors)
{
    checkActive();
    if (m_master)
        throw DataSetError(QStringLiteral("%1: changes of a nested dataset are applied with its master").arg(m_name));
    if (!m_provider)
        throw DataSetError(QStringLiteral("%1: Missing data provider").arg(m_name));
    // Comes before the count, so that a modified record still being edited is counted and written.
    checkBrowseMode();
    if (changeCount() == 0)
        return 0;
    UpdateResolver resolver(*this, maxErrors);
    const QList<UpdateError> errors = resolver.run();
    reconcile(errors);
    // Counts refusals as the resolver reported them, including those the handler has since
    // settled.
    return int(errors.size());
}

// Sums the close counters, so a close anywhere in the tree changes the total: 2 + 1 + 1 = 4
// becomes 5 once one detail closes.
quint64 ClientDataSet::treeSession() const
{
    quint64 session = m_session;
    for (const ClientDataSet *detail : m_details)
        session += detail->treeSession();
    return session;
}

void ClientDataSet::reconcile(const QList<UpdateError> &errors)
{
    const quint64 session = treeSession();
    for (const UpdateError &error : errors) {
        const auto &handler = error.dataSet->onReconcileError ? error.dataSet->onReconcileError : onReconcileError;
        const ReconcileAction action = handler ? handler(error) : ReconcileAction::Skip;
        // A handler that closed or reopened the datasets has ended the
        // reconciliation: the refused rows are gone with the data they were in.
        if (treeSession() != session)
            return;
        // Abort leaves the remaining refusals untouched but still reaches announce, unlike the
        // return above.
        if (action == ReconcileAction::Abort)
            break;
        ClientDataSet &ds = *error.dataSet;
        switch (action) {
        case ReconcileAction::Cancel:
            ds.revertRow(error.row);
            break;
        case ReconcileAction::Refresh:
            ds.refreshRow(error.row, false);
            break;
        case ReconcileAction::Merge:
            ds.refreshRow(error.row, true);
            break;
        default:
            break;
        }
    }
    UpdateResolver::announce(*this);
}
