#include "ui/views/ReportAge.h"

#include <QTimeZone>

#include <limits>

namespace {

constexpr qint64 minute = 60;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;

// Whole minutes, hours and days, the two largest parts; a zero second part
// is left out.
QString span(qint64 seconds) {
    if (seconds < hour)
        return QString::number(seconds / minute) + QStringLiteral(" min");
    const auto twoParts = [](qint64 big, const char* bigUnit, qint64 small, const char* smallUnit) {
        QString text = QString::number(big) + QLatin1Char(' ') + QLatin1String(bigUnit);
        if (small > 0)
            text += QLatin1Char(' ') + QString::number(small) + QLatin1Char(' ') +
                    QLatin1String(smallUnit);
        return text;
    };
    if (seconds < day)
        return twoParts(seconds / hour, "h", seconds % hour / minute, "min");
    return twoParts(seconds / day, "d", seconds % day / hour, "h");
}

// The wall time of a moment at an offset from UTC.
DateTimeValue wallTime(const QDateTime& utc, int offsetSeconds) {
    return toDateTimeValue(utc.toOffsetFromUtc(offsetSeconds));
}

} // namespace

ReportAge::ReportAge(const QDateTime& now)
    : now_(now) {
    if (!now.isValid())
        return;
    nowWallMSecs_ = wallClockMSecs(toDateTimeValue(now));
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid())
        return;
    constexpr double always = std::numeric_limits<double>::max();
    if (!zone.hasTransitions()) {
        if (!zone.hasDaylightTime()) {
            sameOffsetFrom_ = -always;
            sameOffsetUntil_ = always;
        }
        return;
    }
    // A day's margin on each side keeps clear of the hour a change of offset
    // skips or repeats, whichever way the zone's data and the C library's
    // round it.
    const QDateTime utc = now.toUTC();
    const QTimeZone::OffsetData last = zone.previousTransition(utc);
    const QTimeZone::OffsetData next = zone.nextTransition(utc);
    const int offset = zone.offsetFromUtc(utc);
    sameOffsetFrom_ = last.atUtc.isValid() ? wallTime(last.atUtc, offset) + 1 : -always;
    sameOffsetUntil_ = next.atUtc.isValid() ? wallTime(next.atUtc, offset) - 1 : always;
}

std::optional<qint64> ReportAge::secondsSince(DateTimeValue stamp) const {
    // Zero is what an unreadable stored time reads as.
    if (!now_.isValid() || !isReadableDateTime(stamp))
        return std::nullopt;
    if (stamp >= sameOffsetFrom_ && stamp <= sameOffsetUntil_)
        return (nowWallMSecs_ - wallClockMSecs(stamp)) / 1000;
    const QDateTime reported = fromDateTimeValue(stamp);
    if (!reported.isValid())
        return std::nullopt;
    return reported.secsTo(now_);
}

QString ReportAge::text(DateTimeValue stamp) const {
    const std::optional<qint64> seconds = secondsSince(stamp);
    if (!seconds)
        return QStringLiteral("unknown age");
    if (*seconds > -minute && *seconds < minute)
        return QStringLiteral("now");
    if (*seconds < 0)
        return QStringLiteral("in ") + span(-*seconds) + QStringLiteral(" (clock ahead)");
    return span(*seconds);
}

bool ReportAge::isStale(DateTimeValue stamp, int staleMinutes) const {
    const std::optional<qint64> seconds = secondsSince(stamp);
    return !seconds || *seconds > qint64(staleMinutes) * minute;
}
