#pragma once

#include "RowStore.h"

#include <algorithm>
#include <vector>

// Row ids kept in a total order, with positions: blocks of a few hundred ids
// and a Fenwick tree of the block sizes, so that finding, inserting and
// erasing a row and reaching a position all cost O(log n), and a million rows
// take four bytes each. The order is given by a predicate "a orders before b"
// at each call; it must be the order the rows were placed in.
class OrderedRows
{
public:
    int size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear();
    // Replaces the content with rows already in order.
    void assign(const std::vector<RowId> &sorted);
    RowId at(int position) const
    {
        const Place place = placeAt(position);
        return m_blocks[size_t(place.block)][size_t(place.index)];
    }
    std::vector<RowId> toVector() const;

    // Calls visit(row, position) for the rows from the position on, in
    // order, until it returns false.
    template<class Visit>
    void visitFrom(int position, Visit visit) const
    {
        if (position < 0 || position >= m_size)
            return;
        const Place start = placeAt(position);
        for (size_t b = size_t(start.block); b < m_blocks.size(); ++b) {
            const std::vector<RowId> &block = m_blocks[b];
            for (size_t i = b == size_t(start.block) ? size_t(start.index) : 0; i < block.size(); ++i)
                if (!visit(block[i], position++))
                    return;
        }
    }

    // The first position whose row does not order before the probe, for a
    // predicate telling whether a row orders before the probe.
    template<class RowBeforeProbe>
    int lowerBound(RowBeforeProbe before) const
    {
        const Place place = lowerPlace(before);
        return place.block < 0 ? m_size : prefix(place.block) + place.index;
    }

    // The position of a row placed in the order "less", -1 when absent.
    template<class Less>
    int positionOf(RowId row, Less less) const
    {
        const Place place = lowerPlace([&](RowId r) { return less(r, row); });
        if (place.block < 0 || m_blocks[size_t(place.block)][size_t(place.index)] != row)
            return -1;
        return prefix(place.block) + place.index;
    }

    // Places the row at its position in the order (a row already there
    // stays as it is); gives the position.
    template<class Less>
    int insert(RowId row, Less less)
    {
        if (m_blocks.empty())
            return insertFirst(row);
        Place place = lowerPlace([&](RowId r) { return less(r, row); });
        if (place.block < 0)
            place = {int(m_blocks.size()) - 1, int(m_blocks.back().size())};
        else if (m_blocks[size_t(place.block)][size_t(place.index)] == row)
            return prefix(place.block) + place.index;
        return insertInto(place, row);
    }

    // Places the row at a position found by a search of the caller's, which
    // the order must agree with.
    int insertAt(int position, RowId row);

    // Removes the row; gives its former position, -1 when it was absent.
    template<class Less>
    int erase(RowId row, Less less)
    {
        const Place place = lowerPlace([&](RowId r) { return less(r, row); });
        if (place.block < 0 || m_blocks[size_t(place.block)][size_t(place.index)] != row)
            return -1;
        return eraseAt(place);
    }

private:
    struct Place
    {
        int block; // -1: past the end
        int index;
    };
    static constexpr size_t BlockSize = 256;

    template<class RowBeforeProbe>
    Place lowerPlace(RowBeforeProbe before) const
    {
        const auto last = std::partition_point(m_lasts.begin(), m_lasts.end(), before);
        if (last == m_lasts.end())
            return {-1, 0};
        const std::vector<RowId> &block = m_blocks[size_t(last - m_lasts.begin())];
        const auto at = std::partition_point(block.begin(), block.end(), before);
        return {int(last - m_lasts.begin()), int(at - block.begin())};
    }

    Place placeAt(int position) const;
    int insertFirst(RowId row);
    int insertInto(Place place, RowId row);
    int eraseAt(Place place);
    int prefix(int block) const;
    void add(int block, int delta);
    void rebuildCounts();

    std::vector<std::vector<RowId>> m_blocks;
    std::vector<RowId> m_lasts; // the last row of each block, searched first
    std::vector<int> m_tree;    // Fenwick tree over the block sizes, 1-based
    int m_size = 0;
};
