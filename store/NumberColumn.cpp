/*
 * Keeps reals as 32-bit seconds for as long as each one converts exactly, and as doubles from the
 * first that does not. toSeconds decides that for each single value appended, and writeOutDoubles
 * makes the change, which is not undone. inSeconds_ tells which of the two vectors holds the rows,
 * so the other methods branch on it.
 */
#include "store/NumberColumn.h"

#include "store/DateTimeValue.h"
#include "store/KeepingRoom.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr qint64 secondsPerDay = 86400;
// 2000-01-01 midnight, in seconds from the date-time values' day zero.
constexpr qint64 secondsAtBase = 36526 * secondsPerDay;

} // namespace

double NumberColumn::fromSeconds(qint32 seconds) {
    // Never negative: the base lies more than 2^31 seconds after day zero.
    const qint64 sinceDayZero = secondsAtBase + seconds;
    // For -1 second this gives day 36525 and 86399000 ms, the last second of 1999.
    return dateTimeValue(sinceDayZero / secondsPerDay, sinceDayZero % secondsPerDay * 1000);
}

// *seconds may be written even when the result is false: a time half a second past a full one is
// rounded and stored, then fails to read back alike.
bool NumberColumn::toSeconds(double value, qint32* seconds) {
    // Also refuses NaN; the upper bound keeps the products below in range.
    if (!(value >= 0 && value < 1e6))
        return false;
    const double days = std::floor(value);
    // A fraction of a day is seldom exact in a double, so the nearest second is taken; 0.5 gives
    // 43200. Rounding up to 86400 simply carries into the next day.
    const qint64 sinceDayZero =
        qint64(days) * secondsPerDay + std::llround((value - days) * double(secondsPerDay));
    const qint64 sinceBase = sinceDayZero - secondsAtBase;
    // Checked before the cast, which would otherwise cut the value to 32 bits.
    if (sinceBase < std::numeric_limits<qint32>::min() ||
        sinceBase > std::numeric_limits<qint32>::max())
        return false;
    *seconds = qint32(sinceBase);
    // Bits, not ==: -0.0 must stay itself.
    return std::bit_cast<quint64>(fromSeconds(*seconds)) == std::bit_cast<quint64>(value);
}

void NumberColumn::append(double value) {
    if (inSeconds_) {
        qint32 seconds = 0;
        if (toSeconds(value, &seconds)) {
            seconds_.push_back(seconds);
            return;
        }
        // The earlier rows must be in values_ before this one is pushed, or the row order would be
        // lost.
        writeOutDoubles();
    }
    values_.push_back(value);
}

void NumberColumn::append(const NumberColumn& other) {
    if (inSeconds_ && other.inSeconds_) {
        seconds_.insert(seconds_.end(), other.seconds_.begin(), other.seconds_.end());
        return;
    }
    // One side in doubles is enough to force doubles on both, even when this column is still
    // empty.
    if (inSeconds_)
        writeOutDoubles();
    if (other.inSeconds_) {
        for (const qint32 seconds : other.seconds_)
            values_.push_back(fromSeconds(seconds));
    } else {
        values_.insert(values_.end(), other.values_.begin(), other.values_.end());
    }
}

void NumberColumn::reserve(quint32 rows) {
    // Remembered because values_ gets its room only when the doubles are written out.
    reservedRows_ = rows;
    if (inSeconds_)
        seconds_.reserve(rows);
    else
        values_.reserve(rows);
}

void NumberColumn::truncate(quint32 rows) {
    // The minimum keeps resize from adding zeros when fewer rows are held.
    if (inSeconds_)
        seconds_.resize(std::min<std::size_t>(seconds_.size(), rows));
    else
        values_.resize(std::min<std::size_t>(values_.size(), rows));
}

void NumberColumn::eraseRows(quint32 first, quint32 last) {
    if (first >= last)
        return;
    if (inSeconds_)
        seconds_.erase(seconds_.begin() + first, seconds_.begin() + last);
    else
        values_.erase(values_.begin() + first, values_.begin() + last);
}

void NumberColumn::reorder(const std::vector<quint32>& order) {
    if (inSeconds_)
        reorderKeepingRoom(seconds_, order);
    else
        reorderKeepingRoom(values_, order);
}

// With room for the rows reserved.
void NumberColumn::writeOutDoubles() {
    values_.reserve(std::max<std::size_t>(reservedRows_, seconds_.size() + 1));
    for (const qint32 seconds : seconds_)
        values_.push_back(fromSeconds(seconds));
    seconds_ = {};
    inSeconds_ = false;
}
