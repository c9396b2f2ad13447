/*
 * Holds a column of integers in the cheapest form that fits: a start and a count while the values
 * rise by one, otherwise one vector of 16, 32 or 64 bits. An appended value first tries to extend
 * the run; when it cannot, stopCounting writes the run out and widenTo makes the vector wide
 * enough. Nothing here goes back to counting or to a narrower width.
 */
#include "store/IntegerColumn.h"

#include "store/KeepingRoom.h"

#include <algorithm>
#include <limits>

// 32767 is Short, 32768 Narrow and 2147483648 Wide.
IntegerColumn::Width IntegerColumn::widthOf(qint64 value) {
    if (value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max())
        return Width::Short;
    if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
        return Width::Narrow;
    return Width::Wide;
}

void IntegerColumn::append(qint64 value) {
    if (counting_) {
        if (counted_ == 0) {
            lowest_ = highest_ = value;
            ++counted_;
            return;
        }
        if (continuesCount(value)) {
            // The old bound may be the higher one: 1 to 5 truncated to two rows and then given 3
            // keeps 5.
            highest_ = std::max(highest_, value);
            ++counted_;
            return;
        }
        stopCounting();
    }
    lowest_ = std::min(lowest_, value);
    highest_ = std::max(highest_, value);
    // Before the push, so that the cast to the element type loses nothing.
    widenTo(widthOf(value));
    withValues(*this, [value](auto& values) {
        values.push_back(typename std::decay_t<decltype(values)>::value_type(value));
    });
}

void IntegerColumn::append(const IntegerColumn& other) {
    if (other.counting_) {
        if (counting_ && counted_ == 0) {
            // The copy would overwrite this column's own reservation.
            const quint32 reserved = reservedRows_;
            *this = other;
            reservedRows_ = reserved;
            return;
        }
        if (counting_ && continuesCount(other.lowest_)) {
            highest_ = std::max(highest_, other.highest_);
            counted_ += other.counted_;
            return;
        }
        other.forEach([this](quint32, qint64 value) { append(value); });
        return;
    }
    if (counting_)
        stopCounting();
    lowest_ = std::min(lowest_, other.lowest_);
    highest_ = std::max(highest_, other.highest_);
    widenTo(other.width_);
    withValues(*this, [&other](auto& values) {
        withValues(other, [&values](const auto& more) {
            values.insert(values.end(), more.begin(), more.end());
        });
    });
}

void IntegerColumn::reserve(quint32 rows) {
    reservedRows_ = rows;
    if (!counting_)
        withValues(*this, [rows](auto& values) { values.reserve(rows); });
}

void IntegerColumn::truncate(quint32 rows) {
    if (counting_)
        counted_ = std::min(counted_, rows);
    else
        withValues(*this, [rows](auto& values) { values.resize(rows); });
}

void IntegerColumn::eraseRows(quint32 first, quint32 last) {
    if (first >= last)
        return;
    // A cut at the end leaves a run; with first at 0 it is empty, and the next append starts a new
    // one.
    if (counting_ && last == counted_) {
        counted_ = first;
        return;
    }
    if (counting_)
        stopCounting();
    withValues(*this, [first, last](auto& values) {
        values.erase(values.begin() + first, values.begin() + last);
    });
}

void IntegerColumn::reorder(const std::vector<quint32>& order) {
    if (counting_)
        stopCounting();
    withValues(*this, [&order](auto& values) { reorderKeepingRoom(values, order); });
}

// The values so far are written out in the wider form, with room for the
// rows reserved; a width not above the one held changes nothing.
void IntegerColumn::widenTo(Width width) {
    if (width <= width_)
        return;
    withValues(*this, [&](auto& values) {
        if (width == Width::Narrow)
            widenKeepingRoom(values, narrowValues_, reservedRows_);
        else
            widenKeepingRoom(values, wideValues_, reservedRows_);
    });
    // Set last, since withValues picks the vector to read by width_.
    width_ = width;
}

bool IntegerColumn::continuesCount(qint64 value) const {
    // With lowest_ 5 and counted_ 3 only 8 passes, as 8 - 5 == 3. Taken unsigned, the distance of
    // two far-apart values still fits; the first test keeps out smaller values, for which it would
    // wrap.
    return value > lowest_ && quint64(value) - quint64(lowest_) == counted_;
}

// The values counted so far are written out, with room for the rows reserved.
void IntegerColumn::stopCounting() {
    counting_ = false;
    // After a truncate highest_ may lie above the run's last value; the width is then more than
    // needed, never less.
    width_ = counted_ > 0 ? std::max(widthOf(lowest_), widthOf(highest_)) : Width::Short;
    const std::size_t room = std::max<std::size_t>(reservedRows_, std::size_t(counted_) + 1);
    withValues(*this, [&](auto& values) {
        using Value = typename std::decay_t<decltype(values)>::value_type;
        values.reserve(room);
        for (quint32 row = 0; row < counted_; ++row)
            values.push_back(Value(quint64(lowest_) + row));
    });
    counted_ = 0;
}
