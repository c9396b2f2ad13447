#include "store/IntegerColumn.h"

#include "store/ReorderKeepingRoom.h"

#include <algorithm>
#include <limits>

void IntegerColumn::append(qint64 value) {
    if (counting_) {
        if (counted_ == 0) {
            lowest_ = highest_ = value;
            ++counted_;
            return;
        }
        if (continuesCount(value)) {
            highest_ = std::max(highest_, value);
            ++counted_;
            return;
        }
        stopCounting();
    }
    lowest_ = std::min(lowest_, value);
    highest_ = std::max(highest_, value);
    if (!wide_ &&
        (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()))
        widen();
    if (wide_)
        wideValues_.push_back(value);
    else
        narrowValues_.push_back(qint32(value));
}

void IntegerColumn::append(const IntegerColumn& other) {
    if (other.counting_) {
        if (counting_ && counted_ == 0) {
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
    if (other.wide_ && !wide_)
        widen();
    if (!wide_)
        narrowValues_.insert(narrowValues_.end(), other.narrowValues_.begin(),
                             other.narrowValues_.end());
    else if (other.wide_)
        wideValues_.insert(wideValues_.end(), other.wideValues_.begin(), other.wideValues_.end());
    else
        wideValues_.insert(wideValues_.end(), other.narrowValues_.begin(),
                           other.narrowValues_.end());
}

void IntegerColumn::reserve(quint32 rows) {
    reservedRows_ = rows;
    if (counting_)
        return;
    if (wide_)
        wideValues_.reserve(rows);
    else
        narrowValues_.reserve(rows);
}

void IntegerColumn::truncate(quint32 rows) {
    if (counting_)
        counted_ = std::min(counted_, rows);
    else if (wide_)
        wideValues_.resize(rows);
    else
        narrowValues_.resize(rows);
}

void IntegerColumn::eraseRows(quint32 first, quint32 last) {
    if (first >= last)
        return;
    if (counting_ && last == counted_) {
        counted_ = first;
        return;
    }
    if (counting_)
        stopCounting();
    if (wide_)
        wideValues_.erase(wideValues_.begin() + first, wideValues_.begin() + last);
    else
        narrowValues_.erase(narrowValues_.begin() + first, narrowValues_.begin() + last);
}

void IntegerColumn::reorder(const std::vector<quint32>& order) {
    if (counting_)
        stopCounting();
    if (wide_)
        reorderKeepingRoom(wideValues_, order);
    else
        reorderKeepingRoom(narrowValues_, order);
}

void IntegerColumn::widen() {
    wideValues_.assign(narrowValues_.begin(), narrowValues_.end());
    narrowValues_ = {};
    wide_ = true;
}

bool IntegerColumn::continuesCount(qint64 value) const {
    return value > lowest_ && quint64(value) - quint64(lowest_) == counted_;
}

// The values counted so far are written out, with room for the rows reserved.
void IntegerColumn::stopCounting() {
    counting_ = false;
    wide_ = counted_ > 0 && (lowest_ < std::numeric_limits<qint32>::min() ||
                             highest_ > std::numeric_limits<qint32>::max());
    const std::size_t room = std::max<std::size_t>(reservedRows_, std::size_t(counted_) + 1);
    if (wide_)
        wideValues_.reserve(room);
    else
        narrowValues_.reserve(room);
    for (quint32 row = 0; row < counted_; ++row) {
        const qint64 value = qint64(quint64(lowest_) + row);
        if (wide_)
            wideValues_.push_back(value);
        else
            narrowValues_.push_back(qint32(value));
    }
    counted_ = 0;
}
