#pragma once

#include <QVariant>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

using RowId = int;
constexpr RowId NoRow = -1;

enum class UpdateStatus : std::uint8_t { Unmodified, Modified, Inserted, Deleted };

// The rows of one dataset: a fixed number of cells per row, ids that only
// grow, the owner row of each detail row, each row's place in the default
// order, and the change log (original values and status of each changed
// row, in the order of the changes).
class RowStore
{
public:
    void reset(int stride);
    void setLogging(bool logging) { m_logging = logging; }
    int stride() const { return m_stride; }
    // Ids issued so far; every id below it is valid.
    int size() const { return int(m_meta.size()); }

    // A new row with null cells, not yet part of the data until it is
    // committed as loaded (setLoaded) or inserted (markInserted).
    RowId addRow(RowId owner);
    void setLoaded(RowId id);

    QVariant *cells(RowId id) { return m_chunks[id >> ChunkBits].get() + (id & ChunkMask) * m_stride; }
    const QVariant *cells(RowId id) const
    {
        return m_chunks[id >> ChunkBits].get() + (id & ChunkMask) * m_stride;
    }

    RowId owner(RowId id) const { return m_meta[id].owner; }
    // Rows compare in the default order by this key, then by id; it stays
    // with the row when the row is deleted.
    std::int64_t orderKey(RowId id) const { return m_meta[id].orderKey; }
    void setOrderKey(RowId id, std::int64_t key) { m_meta[id].orderKey = key; }
    // Loaded or inserted, deleted or not; rows never posted and rows whose
    // insert was undone are gone.
    bool exists(RowId id) const { return m_meta[id].state >= State::Unmodified; }
    bool isDeleted(RowId id) const { return m_meta[id].state == State::Deleted; }
    bool isVisible(RowId id) const
    {
        const State s = m_meta[id].state;
        return s == State::Unmodified || s == State::Modified || s == State::Inserted;
    }
    UpdateStatus status(RowId id) const;

    // Change log. markModified is called before the first change of the
    // cells, so that the first originals are kept. A store that logs no
    // changes takes each change as final: an inserted or modified row is
    // as if loaded so, a deleted one is gone, and nothing is kept for it.
    void markInserted(RowId id);
    void markModified(RowId id);
    void markDeleted(RowId id);
    // Undoes the row's change: an insert vanishes, a change or a delete
    // returns to the original values.
    void revert(RowId id);
    // Makes the row's change permanent (after it was written).
    void merge(RowId id);
    // Drops a row that was never posted.
    void discard(RowId id);
    // The values the row had when it was loaded; the cells for unchanged rows.
    const QVariant *originals(RowId id) const;
    // After a re-read from the database: the row now stands for these originals.
    void setOriginals(RowId id, const QVariant *values);

    int changeCount() const { return int(m_changes.size()); }
    bool hasChange(RowId id) const { return m_changes.count(id) != 0; }
    // Rows change in this order; 0 for a row without a change.
    std::uint64_t changeSequence(RowId id) const
    {
        const auto it = m_changes.find(id);
        return it == m_changes.end() ? 0 : it->second.sequence;
    }
    // Changed rows, in the order of their last change.
    std::vector<RowId> changedRows() const;

private:
    enum class State : std::uint8_t { Pending, Discarded, Unmodified, Modified, Inserted, Deleted };
    struct Meta
    {
        std::int64_t orderKey;
        RowId owner;
        State state;
    };
    struct Change
    {
        std::vector<QVariant> originals;
        std::uint64_t sequence;
    };
    static constexpr int ChunkBits = 10;
    static constexpr int ChunkMask = (1 << ChunkBits) - 1;

    void touch(RowId id);

    int m_stride = 0;
    std::vector<std::unique_ptr<QVariant[]>> m_chunks;
    std::vector<Meta> m_meta;
    std::unordered_map<RowId, Change> m_changes;
    std::uint64_t m_sequence = 0;
    bool m_logging = true;
};
