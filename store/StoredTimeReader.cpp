#include "store/StoredTimeReader.h"

namespace {

constexpr qsizetype fixedFormSize = 19; // yyyy-mm-dd hh:nn:ss
constexpr qsizetype dateSize = 10;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int twoDigits(const char* at) {
    return (at[0] - '0') * 10 + (at[1] - '0');
}

bool isFixedForm(QByteArrayView text) {
    if (text.size() != fixedFormSize)
        return false;
    for (qsizetype i = 0; i < fixedFormSize; ++i) {
        const char c = text[i];
        const bool ok = i == 4 || i == 7     ? c == '-'
                        : i == 10            ? c == ' '
                        : i == 13 || i == 16 ? c == ':'
                                             : isDigit(c);
        if (!ok)
            return false;
    }
    return true;
}

// Times are mostly short ASCII; widening them on the stack spares an
// allocation per row.
DateTimeValue readWidened(QByteArrayView text) {
    constexpr int stackLimit = 64;
    if (text.size() <= stackLimit) {
        char16_t wide[stackLimit];
        bool ascii = true;
        for (qsizetype i = 0; i < text.size() && ascii; ++i) {
            ascii = static_cast<unsigned char>(text[i]) < 0x80;
            wide[i] = char16_t(text[i]);
        }
        if (ascii)
            return readStoredDateTime(QStringView(wide, text.size()));
    }
    return readStoredDateTime(QString::fromUtf8(text));
}

} // namespace

DateTimeValue StoredTimeReader::read(QByteArrayView text) {
    if (QByteArrayView(lastText_) != text) {
        lastText_.assign(text.data(), std::size_t(text.size()));
        lastValue_ = readUnlikeTheLast(text);
    }
    return lastValue_;
}

// As readFixedFormDateTime combines a date and a time of day: the fraction
// of the day past the date, below it for dates before the epoch; a clock
// time that is no time counts as midnight.
DateTimeValue StoredTimeReader::readUnlikeTheLast(QByteArrayView text) {
    if (!isFixedForm(text))
        return readWidened(text);
    const double days = daysOf(text.first(dateSize));
    const int hour = twoDigits(text.data() + 11);
    const int minute = twoDigits(text.data() + 14);
    const int second = twoDigits(text.data() + 17);
    if (hour > 23 || minute > 59 || second > 59)
        return days;
    const double fraction = double(((hour * 60 + minute) * 60 + second) * 1000) / 86400000.0;
    return days < 0 ? days - fraction : days + fraction;
}

double StoredTimeReader::daysOf(QByteArrayView date) {
    if (QByteArrayView(lastDate_) != date) {
        lastDate_.assign(date.data(), std::size_t(date.size()));
        lastDays_ = readWidened(date);
    }
    return lastDays_;
}
