#include "store/CoordinateText.h"

#include "app/Error.h"

#include <cmath>
#include <optional>

namespace {

[[noreturn]] void failConversion(const QString& stored) {
    throw Error(QStringLiteral("'%1' is not a valid coordinate").arg(stored));
}

bool isDigitsOnly(QStringView text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool hasSign(QStringView text) {
    return text.startsWith(u'-') || text.startsWith(u'+');
}

// The degrees as a script number: blanks around them and a leading "+"
// dropped, leading zeros dropped down to one digit, an empty part written "0".
// Many writers pad longitudes to three digits, and "070" in a script command
// is read as an old-style octal literal followed by garbage.
std::optional<QString> canonicalDegrees(QStringView stored) {
    QStringView degrees = stored.trimmed();
    if (degrees.isEmpty())
        return QStringLiteral("0");
    const bool negative = degrees.startsWith(u'-');
    if (hasSign(degrees))
        degrees = degrees.mid(1);
    if (!isDigitsOnly(degrees))
        return std::nullopt;
    while (degrees.size() > 1 && degrees.startsWith(u'0'))
        degrees = degrees.mid(1);
    return (negative ? QStringLiteral("-") : QString()) + degrees.toString();
}

// N / 60 to the nearest integer, a tie to the even neighbour.
qint64 roundedQuotient(qint64 n) {
    const qint64 quotient = n / 60;
    const qint64 remainder = n % 60;
    if (remainder > 30 || (remainder == 30 && quotient % 2 != 0))
        return quotient + 1;
    return quotient;
}

// "41" -> "42", "-99" -> "-100": the degrees one further from zero, sign kept.
QString degreesCarried(const QString& degrees) {
    const qsizetype signLength = hasSign(degrees) ? 1 : 0;
    QString digits = degrees.mid(signLength);
    qsizetype i = digits.size() - 1;
    while (i >= 0 && digits[i] == u'9') {
        digits[i] = u'0';
        --i;
    }
    if (i < 0)
        digits.prepend(u'1');
    else
        digits[i] = QChar(digits[i].unicode() + 1);
    return degrees.left(signLength) + digits;
}

} // namespace

QString FieldOf(const QString& text, QChar delimiter, int n) {
    QStringView rest(text);
    // Once no delimiter is left the text stays as it is, however large n.
    for (int i = 1; i < n; ++i) {
        const qsizetype at = rest.indexOf(delimiter);
        if (at < 0)
            break;
        rest = rest.mid(at + 1);
    }
    const qsizetype at = rest.indexOf(delimiter);
    return (at >= 0 ? rest.left(at) : rest).toString();
}

namespace {

// Stored text as the map reads it, before the minutes are divided.
struct StoredCoordinate {
    QString degrees; // a script number, signed by the hemisphere letter too
    qint64 fraction; // the digits after the point: ten-thousandths of a minute
    // Minutes below 60 in six digits at most: only these may be rounded up to
    // a full degree; anything else that gets there is malformed text.
    bool mayCarry;
};

StoredCoordinate readStored(const QString& stored, QChar hemisphere) {
    // The degrees go into a script command as a number: anything but a sign
    // and digits there would run as script.
    const std::optional<QString> canonical = canonicalDegrees(FieldOf(stored, u'.', 0));
    if (!canonical)
        failConversion(stored);
    QString degrees = *canonical;
    const QString fraction = FieldOf(stored, u'.', 2);

    // A sign in the fraction ("41.-5") has no meaning as minutes.
    if (!isDigitsOnly(fraction))
        failConversion(stored);
    bool ok = false;
    const qint64 n = fraction.toInt(&ok, 10);
    if (!ok)
        failConversion(stored);

    const QChar letter = hemisphere.toUpper();
    if ((letter == u'S' || letter == u'W') && !hasSign(degrees))
        degrees.prepend(u'-');
    return {degrees, n, fraction.size() <= 6 && n < 600000};
}

qint64 quotientOf(qint64 fraction, QuotientRule rule) {
    return rule == QuotientRule::Truncating ? fraction / 60 : roundedQuotient(fraction);
}

} // namespace

QString ToDecimalDegrees(const QString& stored, QuotientRule rule, QChar hemisphere) {
    const StoredCoordinate coordinate = readStored(stored, hemisphere);
    QString degrees = coordinate.degrees;
    qint64 quotient = quotientOf(coordinate.fraction, rule);
    if (quotient >= 10000) {
        if (!coordinate.mayCarry)
            failConversion(stored);
        degrees = degreesCarried(degrees);
        quotient -= 10000;
    }
    return degrees + u'.' + QString::number(quotient).rightJustified(4, u'0');
}

double decimalDegrees(const QString& stored, QChar hemisphere) {
    const StoredCoordinate coordinate = readStored(stored, hemisphere);
    if (quotientOf(coordinate.fraction, QuotientRule::Rounding) >= 10000 && !coordinate.mayCarry)
        failConversion(stored);
    // The fraction is added to the degrees' magnitude, as the map's text
    // writes it after them: "-0.300000" is -0.5.
    const double magnitude =
        std::abs(coordinate.degrees.toDouble()) + double(coordinate.fraction) / 600000.0;
    return coordinate.degrees.startsWith(u'-') ? -magnitude : magnitude;
}

QString coordinatePairText(const QString& lat, QChar ns, const QString& lng, QChar ew,
                           QuotientRule rule) {
    const QString latitude = ToDecimalDegrees(lat, rule, ns);
    return latitude + u',' + ToDecimalDegrees(lng, rule, ew);
}

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// The hemisphere letter of a stored text in ASCII, upper case, 0 for none;
// nothing for other text, which QString reads.
std::optional<char> plainLetter(QByteArrayView stored) {
    std::optional<char> letter;
    for (const char c : stored) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return std::nullopt;
        const bool blank = c == ' ' || (c >= '\t' && c <= '\r');
        if (!blank && !letter)
            letter = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    }
    return letter.value_or(0);
}

// Plain stored text (ASCII digits, a point, six digits at most after it)
// as the map reads it: its degrees' digits, leading zeros dropped down to
// one, and the ten-thousandths of a degree its minutes make. Nothing for
// any other text and for minutes that reach a whole degree, which the
// general reading carries or refuses.
struct PlainReading {
    QByteArrayView degrees;
    qint64 quotient = 0;
};

std::optional<PlainReading> readPlain(QByteArrayView stored, QuotientRule rule) {
    const qsizetype point = stored.indexOf('.');
    const qsizetype fractionDigits = stored.size() - point - 1;
    if (point <= 0 || fractionDigits < 1 || fractionDigits > 6)
        return std::nullopt;
    qint64 fraction = 0;
    for (qsizetype at = 0; at < stored.size(); ++at) {
        if (at == point)
            continue;
        if (!isAsciiDigit(stored[at]))
            return std::nullopt;
        if (at > point)
            fraction = fraction * 10 + (stored[at] - '0');
    }
    const qint64 quotient = quotientOf(fraction, rule);
    if (quotient >= 10000)
        return std::nullopt;
    qsizetype first = 0;
    while (first + 1 < point && stored[first] == '0')
        ++first;
    return PlainReading{stored.sliced(first, point - first), quotient};
}

// Appends the map's text of plain stored text; false, appending nothing, for
// any other text.
bool appendPlain(QString& out, QByteArrayView stored, char hemisphere, QuotientRule rule) {
    const std::optional<PlainReading> plain = readPlain(stored, rule);
    if (!plain)
        return false;
    if (hemisphere == 'S' || hemisphere == 'W')
        out += u'-';
    out += QLatin1StringView(plain->degrees);
    const qint64 quotient = plain->quotient;
    const char decimals[] = {'.', char('0' + quotient / 1000), char('0' + quotient / 100 % 10),
                             char('0' + quotient / 10 % 10), char('0' + quotient % 10)};
    out += QLatin1StringView(decimals, sizeof decimals);
    return true;
}

// Degrees of more digits than this are no place on earth, and would not fit.
constexpr qsizetype mostDegreeDigits = 9;

std::optional<qint64> plainUnits(QByteArrayView stored, char hemisphere, QuotientRule rule) {
    const std::optional<PlainReading> plain = readPlain(stored, rule);
    if (!plain || plain->degrees.size() > mostDegreeDigits)
        return std::nullopt;
    qint64 degrees = 0;
    for (const char digit : plain->degrees)
        degrees = degrees * 10 + (digit - '0');
    const qint64 units = degrees * 10000 + plain->quotient;
    return hemisphere == 'S' || hemisphere == 'W' ? -units : units;
}

// "[-]D.dddd" in ten-thousandths.
std::optional<qint64> decimalUnits(QStringView text) {
    const bool negative = text.startsWith(u'-');
    if (negative)
        text = text.mid(1);
    const qsizetype point = text.indexOf(u'.');
    if (point <= 0 || point > mostDegreeDigits || text.size() - point - 1 != 4)
        return std::nullopt;
    qint64 units = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (at == point)
            continue;
        if (text[at] < u'0' || text[at] > u'9')
            return std::nullopt;
        units = units * 10 + (text[at].unicode() - u'0');
    }
    return negative ? -units : units;
}

QChar storedLetter(QByteArrayView stored) {
    const QString letter = QString::fromUtf8(stored).trimmed();
    return letter.isEmpty() ? QChar() : letter.front().toUpper();
}

} // namespace

QString coordinatePairText(QByteArrayView lat, QByteArrayView ns, QByteArrayView lng,
                           QByteArrayView ew, QuotientRule rule) {
    const std::optional<char> north = plainLetter(ns);
    const std::optional<char> east = plainLetter(ew);
    if (north && east) {
        QString pair;
        pair.reserve(lat.size() + lng.size() + 6);
        if (appendPlain(pair, lat, *north, rule)) {
            pair += u',';
            if (appendPlain(pair, lng, *east, rule))
                return pair;
        }
    }
    return coordinatePairText(QString::fromUtf8(lat), storedLetter(ns), QString::fromUtf8(lng),
                              storedLetter(ew), rule);
}

std::optional<PairUnits> pairUnits(QStringView pairText) {
    const qsizetype comma = pairText.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    const std::optional<qint64> lat = decimalUnits(pairText.left(comma));
    const std::optional<qint64> lng = decimalUnits(pairText.mid(comma + 1));
    if (!lat || !lng)
        return std::nullopt;
    return PairUnits{*lat, *lng};
}

PairUnits coordinatePairUnits(QByteArrayView lat, QByteArrayView ns, QByteArrayView lng,
                              QByteArrayView ew, QuotientRule rule) {
    const std::optional<char> north = plainLetter(ns);
    const std::optional<char> east = plainLetter(ew);
    if (north && east) {
        const std::optional<qint64> latitude = plainUnits(lat, *north, rule);
        const std::optional<qint64> longitude = plainUnits(lng, *east, rule);
        if (latitude && longitude)
            return {*latitude, *longitude};
    }
    const QString text = coordinatePairText(lat, ns, lng, ew, rule);
    const std::optional<PairUnits> units = pairUnits(text);
    if (!units)
        failConversion(text);
    return *units;
}
