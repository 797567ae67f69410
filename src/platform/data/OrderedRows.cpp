/*
 * Splits the rows into blocks, with each block's last id copied to m_lasts and its size counted in
 * m_tree, and keeps the three in step on every change. A search picks a block and an index, prefix
 * turns that place into a position, and placeAt goes the other way. Inserts and erases within a
 * block adjust the tree in place, while adding or removing a block shifts the later ones and so
 * rebuilds it.
 */
#include "OrderedRows.h"

void OrderedRows::clear()
{
    m_blocks.clear();
    m_lasts.clear();
    m_tree.clear();
    m_size = 0;
}

void OrderedRows::assign(const std::vector<RowId> &sorted)
{
    m_blocks.clear();
    m_lasts.clear();
    for (size_t i = 0; i < sorted.size(); i += BlockSize) {
        m_blocks.emplace_back(sorted.begin() + std::ptrdiff_t(i),
                              sorted.begin() + std::ptrdiff_t(std::min(sorted.size(), i + BlockSize)));
        m_lasts.push_back(m_blocks.back().back());
    }
    m_size = int(sorted.size());
    rebuildCounts();
}

// The position must lie in 0 to m_size - 1. With blocks of 256, 256 and 88 ids, position 300
// passes over the first block (256 <= 300) and ends at block 1, index 44.
OrderedRows::Place OrderedRows::placeAt(int position) const
{
    // Descends the Fenwick tree to the block holding the position.
    int block = 0;
    int remaining = position;
    int step = 1;
    while (step * 2 <= int(m_blocks.size()))
        step *= 2;
    for (; step > 0; step /= 2) {
        const int next = block + step;
        if (next <= int(m_blocks.size()) && m_tree[size_t(next)] <= remaining) {
            block = next;
            remaining -= m_tree[size_t(next)];
        }
    }
    return {block, remaining};
}

std::vector<RowId> OrderedRows::toVector() const
{
    std::vector<RowId> out;
    out.reserve(size_t(m_size));
    for (const std::vector<RowId> &block : m_blocks)
        out.insert(out.end(), block.begin(), block.end());
    return out;
}

int OrderedRows::insertFirst(RowId row)
{
    m_blocks.push_back({row});
    m_lasts.push_back(row);
    m_size = 1;
    rebuildCounts();
    return 0;
}

int OrderedRows::insertAt(int position, RowId row)
{
    if (m_blocks.empty())
        return insertFirst(row);
    // Appends are handled here because placeAt(m_size) would give a block one past the last.
    if (position >= m_size)
        return insertInto({int(m_blocks.size()) - 1, int(m_blocks.back().size())}, row);
    return insertInto(placeAt(position), row);
}

int OrderedRows::insertInto(Place place, RowId row)
{
    std::vector<RowId> &block = m_blocks[size_t(place.block)];
    block.insert(block.begin() + place.index, row);
    ++m_size;
    // The tree does not count the new row yet, but prefix sums only the blocks before this one, so
    // the position is right, and a split below does not change it.
    const int position = prefix(place.block) + place.index;
    m_lasts[size_t(place.block)] = block.back();
    // At 513 ids the lower block keeps 256 and the new one takes 257.
    if (block.size() > 2 * BlockSize) {
        std::vector<RowId> upper(block.begin() + std::ptrdiff_t(BlockSize), block.end());
        block.resize(BlockSize);
        m_lasts[size_t(place.block)] = block.back();
        m_lasts.insert(m_lasts.begin() + place.block + 1, upper.back());
        m_blocks.insert(m_blocks.begin() + place.block + 1, std::move(upper));
        rebuildCounts();
    } else {
        add(place.block, 1);
    }
    return position;
}

int OrderedRows::eraseAt(Place place)
{
    const int position = prefix(place.block) + place.index;
    std::vector<RowId> &block = m_blocks[size_t(place.block)];
    block.erase(block.begin() + place.index);
    --m_size;
    // An empty block has no last id to give m_lasts, so it must go.
    if (block.empty()) {
        m_blocks.erase(m_blocks.begin() + place.block);
        m_lasts.erase(m_lasts.begin() + place.block);
        rebuildCounts();
    } else {
        m_lasts[size_t(place.block)] = block.back();
        add(place.block, -1);
    }
    return position;
}

int OrderedRows::prefix(int block) const
{
    int sum = 0;
    for (int i = block; i > 0; i -= i & -i)
        sum += m_tree[size_t(i)];
    return sum;
}

void OrderedRows::add(int block, int delta)
{
    for (int i = block + 1; i < int(m_tree.size()); i += i & -i)
        m_tree[size_t(i)] += delta;
}

void OrderedRows::rebuildCounts()
{
    m_tree.assign(m_blocks.size() + 1, 0);
    for (size_t b = 0; b < m_blocks.size(); ++b) {
        const size_t i = b + 1;
        m_tree[i] += int(m_blocks[b].size());
        // The parent lies one lowest set bit higher. Entries 2 and 3 both feed entry 4, and each
        // is complete when its turn comes, so one pass builds the tree.
        const size_t parent = i + (i & (~i + 1));
        if (parent < m_tree.size())
            m_tree[parent] += m_tree[i];
    }
}
