/*
 * Keeps cells in chunks of 1024 rows, a small state record per row, and a map entry for each
 * logged change with its sequence number and originals. The mark methods move a row between states
 * and open or renew its entry. revert and merge both close it, one by restoring the originals, the
 * other by accepting the cells as they are.
 */
#include "RowStore.h"

#include <algorithm>

// Every id issued before becomes invalid, and numbering starts again at 0. The logging setting is
// kept.
void RowStore::reset(int stride)
{
    m_stride = stride;
    m_chunks.clear();
    m_meta.clear();
    m_changes.clear();
    m_sequence = 0;
}

RowId RowStore::addRow(RowId owner)
{
    const RowId id = RowId(m_meta.size());
    // Ids 0, 1024, 2048 and so on open a new chunk. Existing chunks do not move, so cell pointers
    // stay valid while rows are added.
    if ((id & ChunkMask) == 0)
        m_chunks.push_back(std::make_unique<QVariant[]>(size_t(m_stride) << ChunkBits));
    m_meta.push_back({0, owner, State::Pending});
    return id;
}

void RowStore::setLoaded(RowId id)
{
    m_meta[id].state = State::Unmodified;
}

UpdateStatus RowStore::status(RowId id) const
{
    switch (m_meta[id].state) {
    case State::Modified: return UpdateStatus::Modified;
    case State::Inserted: return UpdateStatus::Inserted;
    case State::Deleted: return UpdateStatus::Deleted;
    default: return UpdateStatus::Unmodified;
    }
}

void RowStore::touch(RowId id)
{
    // Creates the entry if there is none. Counting starts at 1, which leaves 0 to mean no change.
    m_changes[id].sequence = ++m_sequence;
}

void RowStore::markInserted(RowId id)
{
    if (!m_logging) {
        setLoaded(id);
        return;
    }
    m_meta[id].state = State::Inserted;
    touch(id);
}

void RowStore::markModified(RowId id)
{
    if (!m_logging)
        return;
    Meta &meta = m_meta[id];
    // Only the first change copies the cells; later ones, and edits of an inserted row, just renew
    // the sequence.
    if (meta.state == State::Unmodified) {
        const QVariant *c = cells(id);
        m_changes[id].originals.assign(c, c + m_stride);
        meta.state = State::Modified;
    }
    touch(id);
}

void RowStore::markDeleted(RowId id)
{
    Meta &meta = m_meta[id];
    if (!m_logging) {
        meta.state = State::Discarded;
        return;
    }
    // An insert that is deleted again leaves nothing to log.
    if (meta.state == State::Inserted) {
        meta.state = State::Discarded;
        m_changes.erase(id);
        return;
    }
    // A modified row already holds its originals, and copying now would replace them with edited
    // values.
    if (meta.state == State::Unmodified) {
        const QVariant *c = cells(id);
        m_changes[id].originals.assign(c, c + m_stride);
    }
    meta.state = State::Deleted;
    touch(id);
}

void RowStore::revert(RowId id)
{
    Meta &meta = m_meta[id];
    const auto it = m_changes.find(id);
    if (it == m_changes.end())
        return;
    if (meta.state == State::Inserted) {
        meta.state = State::Discarded;
    } else {
        std::copy(it->second.originals.begin(), it->second.originals.end(), cells(id));
        meta.state = State::Unmodified;
    }
    m_changes.erase(it);
}

void RowStore::merge(RowId id)
{
    Meta &meta = m_meta[id];
    if (meta.state == State::Deleted)
        meta.state = State::Discarded;
    else if (meta.state == State::Inserted || meta.state == State::Modified)
        meta.state = State::Unmodified;
    m_changes.erase(id);
}

void RowStore::discard(RowId id)
{
    m_meta[id].state = State::Discarded;
    m_changes.erase(id);
}

const QVariant *RowStore::originals(RowId id) const
{
    const auto it = m_changes.find(id);
    // An inserted row has an entry but no originals, so its current cells serve.
    if (it == m_changes.end() || it->second.originals.empty())
        return cells(id);
    return it->second.originals.data();
}

void RowStore::setOriginals(RowId id, const QVariant *values)
{
    Meta &meta = m_meta[id];
    // For an unmodified row, the assignment below would create an entry and count it as changed.
    if (meta.state == State::Unmodified || meta.state == State::Inserted)
        return;
    m_changes[id].originals.assign(values, values + m_stride);
}

std::vector<RowId> RowStore::changedRows() const
{
    std::vector<std::pair<std::uint64_t, RowId>> order;
    order.reserve(m_changes.size());
    for (const auto &[id, change] : m_changes)
        order.push_back({change.sequence, id});
    // The map has no useful order; sequence numbers are unique, so they alone decide.
    std::sort(order.begin(), order.end());
    std::vector<RowId> rows;
    rows.reserve(order.size());
    for (const auto &entry : order)
        rows.push_back(entry.second);
    return rows;
}
