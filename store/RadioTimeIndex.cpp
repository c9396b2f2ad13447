#include "store/RadioTimeIndex.h"

#include "store/ColumnStore.h"
#include "store/PositionTable.h"
#include "store/ReportFields.h"

#include <algorithm>

namespace {

// Numbers radios 0, 1, 2… as first met. Where the column holds integers of a
// span no wider than the rows being indexed, an array finds them; a hash
// lookup per row took a third of the indexing.
class RadioSlots {
public:
    static constexpr quint32 none = ~0u;

    RadioSlots(const ColumnStore& store, int column, quint32 rows)
        : store_(store)
        , column_(column) {
        if (store.info(column).kind != ColumnKind::Integer)
            return;
        integers_ = &store.integers(column);
        hasNulls_ = store.hasNulls(column);
        if (integers_->spanFitsRows(rows)) {
            lowest_ = integers_->lowest();
            dense_.assign(integers_->span() + 1, none);
        }
    }

    // The slot of the row's radio; none when the row has none. Integers are
    // read in place: a general read of the radio cost the indexing a fifth.
    quint32 slotAt(quint32 row) {
        if (!integers_) {
            const std::optional<qint64> radio = radioIdAt(store_, column_, row);
            return radio ? slotOf(*radio) : none;
        }
        if (hasNulls_ && store_.isNull(column_, row))
            return none;
        const qint64 radio = integers_->at(row);
        const quint64 offset = quint64(radio) - quint64(lowest_);
        if (offset < dense_.size() && dense_[offset] != none)
            return dense_[offset];
        return slotOf(radio);
    }
    qint64 radioOf(quint32 slot) const { return radios_[slot]; }

private:
    // A hash's new entry reads as no slot yet.
    struct Unset {
        quint32 slot = none;
    };

    quint32 slotOf(qint64 radio) {
        const quint64 offset = quint64(radio) - quint64(lowest_);
        quint32& slot = offset < dense_.size() ? dense_[offset] : sparse_[radio].slot;
        if (slot == none) {
            slot = quint32(radios_.size());
            radios_.push_back(radio);
        }
        return slot;
    }

    const ColumnStore& store_;
    int column_;
    const IntegerColumn* integers_ = nullptr;
    bool hasNulls_ = false;
    qint64 lowest_ = 0;
    std::vector<quint32> dense_;
    std::unordered_map<qint64, Unset> sparse_;
    std::vector<qint64> radios_;
};

} // namespace

void RadioTimeIndex::extend(const ColumnStore& store) {
    const quint32 first = indexedRows_;
    const quint32 end = store.rowCount();
    indexedRows_ = end;
    if (first == 0) {
        timeColumn_ = store.columnIndex(PositionTable::time);
        radioColumn_ = store.columnIndex(PositionTable::radioShortId);
    }
    if (timeColumn_ < 0 || radioColumn_ < 0 || first >= end)
        return;

    // Each radio's rows mostly come in time order; only those that do not
    // are sorted, by times read again for them. No array of every new row's
    // time: at a million rows its memory alone took half the indexing. Rows
    // are counted first so that each radio's rows land in room of their
    // final size: growing them took most of the indexing, in fresh memory.
    RadioSlots radioSlots(store, radioColumn_, end - first);
    std::vector<quint32> counts;
    for (quint32 row = first; row < end; ++row) {
        const quint32 slot = radioSlots.slotAt(row);
        if (slot == RadioSlots::none)
            continue;
        if (slot == counts.size())
            counts.push_back(0);
        ++counts[slot];
    }
    struct Added {
        std::vector<quint32> rows;
        DateTimeValue last = 0;
        bool inTimeOrder = true;
    };
    std::vector<Added> added(counts.size());
    for (std::size_t slot = 0; slot < counts.size(); ++slot)
        added[slot].rows.reserve(counts[slot]);
    // Times held as numbers are read in place.
    const ColumnKind timeKind = store.info(timeColumn_).kind;
    const bool timesInPlace = timeKind == ColumnKind::DateTime || timeKind == ColumnKind::Real;
    const bool timeNulls = store.hasNulls(timeColumn_);
    const auto timeAt = [&](quint32 row) -> DateTimeValue {
        if (!timesInPlace)
            return timeOf(store, row);
        return timeNulls && store.isNull(timeColumn_, row) ? 0 : store.number(timeColumn_, row);
    };
    for (quint32 row = first; row < end; ++row) {
        const quint32 slot = radioSlots.slotAt(row);
        if (slot == RadioSlots::none)
            continue;
        const DateTimeValue time = timeAt(row);
        if (!isReadableDateTime(time)) {
            ++radios_[radioSlots.radioOf(slot)].unreadable;
            continue;
        }
        Added& entry = added[slot];
        entry.inTimeOrder = entry.inTimeOrder && (entry.rows.empty() || entry.last <= time);
        entry.last = time;
        entry.rows.push_back(row);
    }
    for (std::size_t slot = 0; slot < added.size(); ++slot) {
        Added& entry = added[slot];
        if (!entry.inTimeOrder)
            sortByTime(entry.rows, store);
        joinBehind(radios_[radioSlots.radioOf(quint32(slot))].rows, std::move(entry.rows), store);
    }
}

// Rows come in row order, so a stable sort keeps ties in row order.
void RadioTimeIndex::sortByTime(std::vector<quint32>& rows, const ColumnStore& store) const {
    std::vector<std::pair<DateTimeValue, quint32>> timed;
    timed.reserve(rows.size());
    for (const quint32 row : rows)
        timed.emplace_back(timeOf(store, row), row);
    std::stable_sort(timed.begin(), timed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t at = 0; at < rows.size(); ++at)
        rows[at] = timed[at].second;
}

void RadioTimeIndex::truncate(const ColumnStore& store, quint32 rows) {
    if (rows >= indexedRows_)
        return;
    if (timeColumn_ >= 0 && radioColumn_ >= 0) {
        for (quint32 row = rows; row < indexedRows_; ++row) {
            const auto radio = radioIdAt(store, radioColumn_, row);
            if (radio && !isReadableDateTime(timeOf(store, row)))
                --radios_[*radio].unreadable;
        }
    }
    for (auto& [radio, held] : radios_)
        std::erase_if(held.rows, [rows](quint32 row) { return row >= rows; });
    std::erase_if(radios_, [](const auto& entry) {
        return entry.second.rows.empty() && entry.second.unreadable == 0;
    });
    indexedRows_ = rows;
}

void RadioTimeIndex::append(RadioTimeIndex&& other, const ColumnStore& store) {
    const quint32 offset = indexedRows_;
    if (offset == 0) {
        timeColumn_ = other.timeColumn_;
        radioColumn_ = other.radioColumn_;
    }
    indexedRows_ += other.indexedRows_;
    for (auto& [radio, part] : other.radios_) {
        for (quint32& row : part.rows)
            row += offset;
        Radio& held = radios_[radio];
        held.unreadable += part.unreadable;
        joinBehind(held.rows, std::move(part.rows), store);
    }
}

// Rows later in row order, sorted by time, joined behind the held ones.
void RadioTimeIndex::joinBehind(std::vector<quint32>& held, std::vector<quint32>&& rows,
                                const ColumnStore& store) const {
    if (rows.empty())
        return;
    if (held.empty()) {
        held = std::move(rows);
        held.shrink_to_fit(); // a whole read lands once: no room kept for growth
        return;
    }
    const bool behind = timeOf(store, held.back()) <= timeOf(store, rows.front());
    const auto middle = held.insert(held.end(), rows.begin(), rows.end());
    if (!behind) {
        // Held rows come before the new ones in row order, so ties keep it.
        std::inplace_merge(held.begin(), middle, held.end(), [&](quint32 a, quint32 b) {
            return timeOf(store, a) < timeOf(store, b);
        });
    }
}

quint64 RadioTimeIndex::heldBytes() const {
    quint64 bytes = sizeof(*this);
    for (const auto& [radio, held] : radios_)
        bytes += sizeof(radio) + sizeof(held) + 2 * sizeof(void*) + held.rows.capacity() * 4;
    return bytes;
}

quint32 RadioTimeIndex::unreadableTimes(std::span<const qint64> radios) const {
    quint32 count = 0;
    for (qint64 radio : radios) {
        const auto found = radios_.find(radio);
        if (found != radios_.end())
            count += found->second.unreadable;
    }
    return count;
}

std::optional<quint32> RadioTimeIndex::rowAt(const ColumnStore& store, qint64 radio,
                                             DateTimeValue time) const {
    const std::span<const quint32> rows = rowsOf(radio);
    const auto after =
        std::upper_bound(rows.begin(), rows.end(), time, [&](DateTimeValue value, quint32 row) {
            return value < timeOf(store, row);
        });
    if (after == rows.begin())
        return std::nullopt;
    return *(after - 1);
}

std::optional<quint32> RadioTimeIndex::rowAfter(const ColumnStore& store, qint64 radio,
                                                DateTimeValue time) const {
    const std::span<const quint32> rows = rowsOf(radio);
    const auto after =
        std::upper_bound(rows.begin(), rows.end(), time, [&](DateTimeValue value, quint32 row) {
            return value < timeOf(store, row);
        });
    if (after == rows.end())
        return std::nullopt;
    return *after;
}

std::span<const quint32> RadioTimeIndex::rowsBetween(const ColumnStore& store, qint64 radio,
                                                     DateTimeValue first,
                                                     DateTimeValue last) const {
    const std::span<const quint32> rows = rowsOf(radio);
    const auto begin =
        std::lower_bound(rows.begin(), rows.end(), first, [&](quint32 row, DateTimeValue value) {
            return timeOf(store, row) < value;
        });
    const auto end =
        std::upper_bound(begin, rows.end(), last, [&](DateTimeValue value, quint32 row) {
            return value < timeOf(store, row);
        });
    return {begin, end};
}

std::optional<DateTimeValue> RadioTimeIndex::nextTimeAfter(const ColumnStore& store,
                                                           std::span<const qint64> radios,
                                                           DateTimeValue time) const {
    std::optional<DateTimeValue> next;
    for (qint64 radio : radios) {
        if (const std::optional<quint32> after = rowAfter(store, radio, time)) {
            const DateTimeValue found = timeOf(store, *after);
            if (!next || found < *next)
                next = found;
        }
    }
    return next;
}

DateTimeValue RadioTimeIndex::timeOf(const ColumnStore& store, quint32 row) const {
    return reportTimeAt(store, timeColumn_, row);
}

std::vector<qint64> RadioTimeIndex::radios() const {
    std::vector<qint64> held;
    for (const auto& [radio, part] : radios_) {
        if (!part.rows.empty())
            held.push_back(radio);
    }
    return held;
}

std::span<const quint32> RadioTimeIndex::rowsOf(qint64 radio) const {
    const auto found = radios_.find(radio);
    return found == radios_.end() ? std::span<const quint32>() : found->second.rows;
}
