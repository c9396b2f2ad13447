#pragma once

#include <QtGlobal>

#include <vector>

// Value i becomes the one at order[i]; order holds every index once. The room
// kept for appends stays: without it the first rows a refresh appends would
// copy the column whole.
template <typename T>
void reorderKeepingRoom(std::vector<T>& values, const std::vector<quint32>& order) {
    std::vector<T> reordered;
    reordered.reserve(values.capacity());
    for (const quint32 index : order)
        reordered.push_back(values[index]);
    values = std::move(reordered);
}
