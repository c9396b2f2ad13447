/*
 * Converts between Qt date-times, stored or displayed text and a day count held in a double. The
 * text readers work out a day number and milliseconds of the day separately and join them through
 * dateTimeValue. In the other direction split takes the double apart for fromDateTimeValue,
 * wallClockMSecs and displayText, so these agree to the millisecond. Zero doubles as the mark of a
 * text that did not read, which is why isReadableDateTime and displayText treat it as no time.
 */
#include "store/DateTimeValue.h"

#include <QLocale>
#include <QTime>

#include <cmath>

namespace {

constexpr qint64 msecsPerDay = 86400000;
const qint64 epochJulianDay = QDate(1899, 12, 30).toJulianDay();

struct DateAndTime {
    QDate date;
    QTime time;
};

// Days of 1 January 0001 and of the day after 31 December 9999: the years a
// date-time names. Beyond them (or NaN) a value from a column of another
// kind is no date, and would overflow the day count.
constexpr double firstDay = -693593;
constexpr double dayAfterLast = 2958466;

// An invalid date for a value outside the years a date-time names.
DateAndTime split(DateTimeValue value) {
    // The test is negated so that NaN, which fails every comparison, lands here too. The lower
    // bound is one day below firstDay because a negative value's time of day lies below its day
    // number: noon on 1 January 0001 is -693593.5.
    if (!(value > firstDay - 1 && value < dayAfterLast))
        return {};
    double days = std::trunc(value);
    // The fraction counts forward even for negative values: -1.25 gives day -1 and 0.25 of a day,
    // 21600000 ms or 06:00. Rounding absorbs the small error of a fraction stored in a double.
    qint64 msecs = std::llround(std::fabs(value - days) * double(msecsPerDay));
    // Rounding can reach a full day, which QTime cannot hold: 0.9999999999 rounds to 86400000 ms
    // and becomes day 1 at 00:00.
    if (msecs >= msecsPerDay) {
        msecs -= msecsPerDay;
        days += value < 0 ? -1 : 1;
    }
    return {QDate::fromJulianDay(epochJulianDay + qint64(days)),
            QTime::fromMSecsSinceStartOfDay(int(msecs))};
}

// Leading blanks and a sign allowed, then digits only; 0 otherwise.
int readIntegerOrZero(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool ok = false;
    const int value = text.mid(i).toInt(&ok, 10);
    return ok ? value : 0;
}

// Positions past the end give an empty piece, which reads as 0.
int readDigits(QStringView text, qsizetype from, qsizetype count) {
    return readIntegerOrZero(text.mid(from, count));
}

// A clock time with the long time format's zone marker removed: a date-time
// value carries no zone.
QString longTimeFormatWithoutZone(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        // Letters between quotes are literal text and stay, so only an unquoted t is a zone
        // marker: "HH:mm:ss t" becomes "HH:mm:ss" once trimmed.
        if (!quoted && c == u't')
            continue;
        result += c;
    }
    return result.trimmed();
}

} // namespace

DateTimeValue toDateTimeValue(const QDateTime& dateTime) {
    return dateTimeValue(dateTime.date().toJulianDay() - epochJulianDay,
                         dateTime.time().msecsSinceStartOfDay());
}

QDateTime fromDateTimeValue(DateTimeValue value) {
    const DateAndTime parts = split(value);
    return QDateTime(parts.date, parts.time);
}

qint64 wallClockMSecs(DateTimeValue value) {
    const DateAndTime parts = split(value);
    return (parts.date.toJulianDay() - epochJulianDay) * msecsPerDay +
           parts.time.msecsSinceStartOfDay();
}

bool isReadableDateTime(DateTimeValue value) {
    return value != 0 && value > firstDay - 1 && value < dayAfterLast;
}

DateTimeValue readFixedFormDateTime(QStringView text) {
    qint64 days = 0;
    QStringView rest = text;
    // Ten or more characters are taken to start with a date. Shorter text is read as a clock time
    // alone, so "14:22:05" falls on day 0.
    if (text.size() > 9) {
        const int year = readDigits(text, 0, 4);
        const int month = readDigits(text, 5, 2);
        const int day = readDigits(text, 8, 2);
        // A date that does not exist leaves day 0, and the time behind it is still read.
        if (year != 0 && month != 0 && day != 0 && QDate::isValid(year, month, day))
            days = QDate(year, month, day).toJulianDay() - epochJulianDay;
        rest = text.mid(11);
    }
    qint64 msecsOfDay = 0;
    if (rest.size() > 7) {
        const int hour = readDigits(rest, 0, 2);
        const int minute = readDigits(rest, 3, 2);
        const int second = readDigits(rest, 6, 2);
        int msec = 0;
        const qsizetype point = rest.indexOf(u'.');
        // The fraction is padded on the right before it is read, so ".5" means 500 ms and not 5;
        // digits past the third are dropped.
        if (rest.size() >= 9 && point >= 0) {
            QString digits = rest.mid(point + 1, 3).toString();
            digits = digits.leftJustified(3, u'0');
            msec = readIntegerOrZero(digits);
        }
        if (QTime::isValid(hour, minute, second, msec))
            msecsOfDay = QTime(hour, minute, second, msec).msecsSinceStartOfDay();
    }
    return dateTimeValue(days, msecsOfDay);
}

DateTimeValue readStoredDateTime(QStringView text) {
    if (text.size() >= 10 && text[4] == u'-' && text[7] == u'-')
        return readFixedFormDateTime(text);

    // Year first: four digits, a separator, digits, the same separator,
    // digits, then the end or blanks and a clock time h:n[:s[.z]].
    qsizetype i = 0;
    // Reads up to maxDigits digits at i and moves i behind them. Without a digit it returns false
    // and leaves both i and the value as they were.
    const auto number = [&](int maxDigits, int* value) {
        const qsizetype start = i;
        while (i < text.size() && i - start < maxDigits && text[i].isDigit())
            ++i;
        if (i == start)
            return false;
        *value = text.mid(start, i - start).toInt();
        return true;
    };
    int year = 0, month = 0, day = 0;
    // The check on i refuses a year of fewer than four digits, such as "12/5/3".
    if (!number(4, &year) || i != 4 || i >= text.size())
        return 0;
    const QChar separator = text[i];
    if (separator != u'-' && separator != u'/' && separator != u'\\')
        return 0;
    ++i;
    if (!number(2, &month) || i >= text.size() || text[i] != separator)
        return 0;
    ++i;
    if (!number(2, &day) || !QDate::isValid(year, month, day))
        return 0;
    // Refuses a day with more behind it: "2012/5/123" reads 12 as the day and stops at the 3.
    if (i < text.size() && text[i] != u' ')
        return 0;
    const qint64 days = QDate(year, month, day).toJulianDay() - epochJulianDay;

    qint64 msecsOfDay = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    int hour = 0, minute = 0, second = 0, msec = 0;
    // From here on nothing fails: a missing or invalid clock time leaves midnight on the date
    // already read, and text behind the time is ignored.
    if (number(2, &hour) && i < text.size() && text[i] == u':') {
        ++i;
        if (number(2, &minute)) {
            if (i < text.size() && text[i] == u':') {
                ++i;
                number(2, &second);
                if (i < text.size() && text[i] == u'.') {
                    ++i;
                    const qsizetype start = i;
                    number(3, &msec);
                    // Scales a short fraction to milliseconds: ".5" reads as 5 and is multiplied
                    // by ten twice, giving 500.
                    for (qsizetype n = i - start; n < 3; ++n)
                        msec *= 10;
                }
            }
            if (QTime::isValid(hour, minute, second, msec))
                msecsOfDay = QTime(hour, minute, second, msec).msecsSinceStartOfDay();
        }
    }
    return dateTimeValue(days, msecsOfDay);
}

QString fixedFormText(const QDateTime& dateTime) {
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString displayText(DateTimeValue value) {
    const DateAndTime parts = split(value);
    if (value == 0 || !parts.date.isValid())
        return QString();
    const QLocale locale;
    const QString date = locale.toString(parts.date, QLocale::ShortFormat);
    // Milliseconds are not looked at, so 00:00:00.400 also shows as the date alone.
    if (parts.time.hour() == 0 && parts.time.minute() == 0 && parts.time.second() == 0)
        return date;
    return date + u' ' + locale.toString(parts.time, longTimeFormatWithoutZone(locale));
}
