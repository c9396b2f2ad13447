#pragma once

#include "store/DateTimeValue.h"

#include <QDateTime>
#include <QString>

#include <optional>

// How old reports are at one moment, as the markers' labels say it.
//
// A run's labels and a replay frame age hundreds of reports against one
// clock. Converting each stored local time to UTC has the C library look at
// the zone's file every time (half of a frame's command), so a report from
// well inside the clock's current stretch of one UTC offset is aged by its
// wall time, and only one from around a change of offset is converted.
class ReportAge {
public:
    explicit ReportAge(const QDateTime& now);

    // Seconds from the report to the clock, negative when stamped ahead of
    // it; none when its time did not read or the clock is not valid.
    std::optional<qint64> secondsSince(DateTimeValue stamp) const;

    // "now" under a minute, "3 min", "2 h 5 min", "3 d 4 h"; a report stamped
    // ahead of the clock reads "in 5 min (clock ahead)", and one whose time
    // did not read "unknown age".
    QString text(DateTimeValue stamp) const;

    // A report older than staleMinutes, or one whose time did not read, is
    // stale: its radio may have stopped reporting. One stamped ahead of the
    // clock is not.
    bool isStale(DateTimeValue stamp, int staleMinutes) const;

private:
    QDateTime now_;
    qint64 nowWallMSecs_ = 0;
    // Wall times within these share the clock's offset from UTC.
    DateTimeValue sameOffsetFrom_ = 0;
    DateTimeValue sameOffsetUntil_ = 0;
};
