#pragma once

#include <QtGlobal>

#include <algorithm>
#include <vector>

// A column keeps room for the rows a load reserved: without it the first
// rows a refresh appends would copy the column whole. These keep it when a
// column's values are written anew.

// Value i becomes the one at order[i]; order holds every index once.
template <typename T>
void reorderKeepingRoom(std::vector<T>& values, const std::vector<quint32>& order) {
    std::vector<T> reordered;
    reordered.reserve(values.capacity());
    for (const quint32 index : order)
        reordered.push_back(values[index]);
    values = std::move(reordered);
}

// The values written into a vector of a wider type, with room for the rows
// reserved and one more; `values` is freed.
template <typename Narrow, typename Wide>
void widenKeepingRoom(std::vector<Narrow>& values, std::vector<Wide>& wider,
                      std::size_t reservedRows) {
    wider.reserve(std::max(reservedRows, values.size() + 1));
    wider.assign(values.begin(), values.end());
    values = {};
}
