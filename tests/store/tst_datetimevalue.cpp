/*
 * Pins down how a date-time becomes one double, a day count from 1899-12-30 with the time as a
 * fraction, and how it turns back into text. Data tables feed a reader that goes by character
 * positions, a reader that accepts several separators, the encoding in both directions and the
 * display text. A further reader that remembers earlier rows must agree bit for bit with the
 * one-text reader. Many expected values come from toDateTimeValue itself, so the rows with literal
 * numbers tie the encoding to fixed figures.
 */
#include "store/DateTimeValue.h"
#include "store/StoredTimeReader.h"

#include <QLocale>
#include <QTest>

#include <cstring>

// QTest runs a test slot once per row that its _data partner adds and pairs the two by name, so
// renaming one means renaming the other. QFETCH likewise finds a column by the name and type given
// to addColumn.
class DateTimeValueTest : public QObject {
    Q_OBJECT
private slots:
    void fixedFormReading_data();
    void fixedFormReading();
    void storedReading_data();
    void storedReading();
    void valueEncoding_data();
    void valueEncoding();
    void fixedFormTextReadsBack();
    void columnReadingEqualsStoredReading_data();
    void columnReadingEqualsStoredReading();
    void displayText_data();
    void displayText();
};

namespace {

DateTimeValue value(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                    int msec = 0) {
    return toDateTimeValue(QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec)));
}

// The date part is zero, so the fraction of the day is the whole value: 10:00:00 is 36000000 /
// 86400000, about 0.4167. It does not go through toDateTimeValue and so checks the readers
// independently of it.
DateTimeValue timeOnZeroDate(int hour, int minute, int second) {
    return QTime(hour, minute, second).msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

void DateTimeValueTest::fixedFormReading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("full form") << "2012-05-03 14:22:33" << value(2012, 5, 3, 14, 22, 33);
    QTest::newRow("only positions count") << "2012/05/03 14:22:33" << value(2012, 5, 3, 14, 22, 33);
    QTest::newRow("date alone") << "2012-05-03" << value(2012, 5, 3);
    // Digits after the point are a decimal fraction of a second, so ".5" means 500 ms, not 5.
    QTest::newRow("milliseconds filled up")
        << "2012-05-03 14:22:33.5" << value(2012, 5, 3, 14, 22, 33, 500);
    QTest::newRow("three-digit milliseconds")
        << "2012-05-03 14:22:33.123" << value(2012, 5, 3, 14, 22, 33, 123);
    // An unreadable date does not discard the time: characters 0 to 3 are "03.0", which is no
    // year, but 14:22:33 still stands at character 11 and lands on day zero.
    QTest::newRow("day first is no year") << "03.05.2012 14:22:33" << timeOnZeroDate(14, 22, 33);
    // Reading by position shifts the time here: characters 11-12 are "22" and 14-15 are "33",
    // taken as hour and minute, and the "PM" at 17-18 counts as zero seconds. The result is
    // 22:33:00, not 14:22:33.
    QTest::newRow("user format") << "5/3/2012 2:22:33 PM" << timeOnZeroDate(22, 33, 0);
    QTest::newRow("no valid date") << "2012-13-45 10:00:00" << timeOnZeroDate(10, 0, 0);
    QTest::newRow("invalid time adds nothing") << "2012-05-03 25:00:00" << value(2012, 5, 3);
    QTest::newRow("29 February of a leap year")
        << "2012-02-29 00:00:01" << value(2012, 2, 29, 0, 0, 1);
    QTest::newRow("29 February of another year") << "2013-02-29" << 0.0;
    // A text of eight characters can be a clock time without a date, while the five of "14:22"
    // give 0.0, the same result as unreadable text.
    QTest::newRow("clock time alone") << "14:22:33" << timeOnZeroDate(14, 22, 33);
    QTest::newRow("too short") << "14:22" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    // The day is -1 and 06:00 adds a quarter to the magnitude, giving -1.25 rather than -1 + 0.25
    // = -0.75.
    QTest::newRow("before 1899-12-30") << "1899-12-29 06:00:00" << -1.25;
}

void DateTimeValueTest::fixedFormReading() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    // QCOMPARE allows doubles a tiny relative difference, but where 0.0 is expected nothing but
    // zero passes.
    QCOMPARE(readFixedFormDateTime(text), expected);
}

void DateTimeValueTest::storedReading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("fixed form") << "2012-05-03 14:22:33" << value(2012, 5, 3, 14, 22, 33);
    // Unlike the positional form, this one takes one-digit months and days and a time without
    // seconds.
    QTest::newRow("slashes, short fields") << "2012/5/3 14:22" << value(2012, 5, 3, 14, 22);
    QTest::newRow("backslashes") << "2012\\05\\03" << value(2012, 5, 3);
    QTest::newRow("dashes, short fields")
        << "2012-5-3 8:05:09.25" << value(2012, 5, 3, 8, 5, 9, 250);
    // Both separators of a date must be the same character, and the year must come first;
    // otherwise the whole text gives 0.0.
    QTest::newRow("mixed separators") << "2012-05/03" << 0.0;
    QTest::newRow("day first") << "03/05/2012" << 0.0;
    // Text that looks like an already encoded value is not taken as one.
    QTest::newRow("a number") << "41000.5" << 0.0;
    QTest::newRow("invalid date") << "2012/02/30" << 0.0;
    QTest::newRow("text") << "yesterday" << 0.0;
}

void DateTimeValueTest::storedReading() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(readStoredDateTime(text), expected);
}

void DateTimeValueTest::valueEncoding_data() {
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<double>("expected");
    QTest::newRow("zero") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
    QTest::newRow("noon next day") << QDateTime(QDate(1899, 12, 31), QTime(12, 0)) << 1.5;
    QTest::newRow("before zero, time stays positive")
        << QDateTime(QDate(1899, 12, 29), QTime(6, 0)) << -1.25;
    QTest::newRow("2000-01-01") << QDateTime(QDate(2000, 1, 1), QTime(0, 0)) << 36526.0;
}

void DateTimeValueTest::valueEncoding() {
    QFETCH(QDateTime, dateTime);
    QFETCH(double, expected);
    QCOMPARE(toDateTimeValue(dateTime), expected);
    // The way back must count the fraction forward from midnight: -1.25 is day -1 at 06:00, not 30
    // hours before day zero.
    QCOMPARE(fromDateTimeValue(expected), dateTime);
}

void DateTimeValueTest::fixedFormTextReadsBack() {
    // The last millisecond of a leap day: rounding up anywhere on the way would carry it into 1
    // March.
    const QDateTime dateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
    QCOMPARE(fixedFormText(dateTime), QStringLiteral("2024-02-29 23:59:59.999"));
    QCOMPARE(readFixedFormDateTime(fixedFormText(dateTime)), toDateTimeValue(dateTime));
}

void DateTimeValueTest::columnReadingEqualsStoredReading_data() {
    QTest::addColumn<QStringList>("column");
    // The order matters: a repeated text, a new time on the same date, a new date, then a return
    // to the earlier date, so a remembered text or date that is wrongly reused shows up.
    QTest::newRow("a day's reports")
        << QStringList{"2024-05-03 14:22:05", "2024-05-03 14:22:05", "2024-05-03 14:22:06",
                       "2024-05-04 00:00:00", "2024-05-03 23:59:59"};
    QTest::newRow("before the epoch")
        << QStringList{"1899-12-29 06:00:00", "1899-12-29 18:30:01", "0001-01-01 12:00:00"};
    QTest::newRow("a date or a clock time that is none")
        << QStringList{"2024-02-30 10:00:00", "2024-05-03 24:00:00", "2024-05-03 23:60:00",
                       "2024-05-03 23:59:60", "0000-00-00 00:00:00"};
    // These texts miss the 19-character form by little: a fraction, a letter among the digits, a
    // T, a leading blank or missing characters.
    QTest::newRow("near the fixed form")
        << QStringList{"2024-05-03 14:22:05.250", "2024-05-03 1a:22:05", "2024-05-03T14:22:05",
                       "2024-05-03 14:22",        "2024-05-03",          " 2024-05-03 14:22:05",
                       "2024-05-03 14:22:0"};
    // A good text after unreadable ones shows that their result is not carried over. In the last
    // text the dashes are not ASCII, so its 19 characters make 23 bytes of UTF-8.
    QTest::newRow("other forms and none")
        << QStringList{"2012/5/3 14:22", "2012\\05\\03",        "",
                       "yesterday",      "2024-05-03 14:22:05", "2024–05–03 14:22:05"};
}

// A column's times read row after row give what each text alone gives, to
// the bit: the memos of the text and of its date change nothing.
void DateTimeValueTest::columnReadingEqualsStoredReading() {
    QFETCH(QStringList, column);
    // One reader serves the whole column; a new one per text would leave its memory untested.
    StoredTimeReader reader;
    for (const QString& text : column) {
        const DateTimeValue read = reader.read(text.toUtf8());
        const DateTimeValue expected = readStoredDateTime(text);
        // The bytes are compared because QCOMPARE would accept doubles that differ slightly.
        QVERIFY2(std::memcmp(&read, &expected, sizeof read) == 0,
                 qPrintable(QStringLiteral("%1: %2 instead of %3")
                                .arg(text)
                                .arg(read, 0, 'g', 17)
                                .arg(expected, 0, 'g', 17)));
    }
}

void DateTimeValueTest::displayText_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("british") << "en_GB" << value(2012, 5, 3, 14, 22, 33) << "03/05/2012 14:22:33";
    QTest::newRow("american, no zone")
        << "en_US" << value(2012, 5, 3, 14, 22, 33) << "5/3/12 2:22:33\u202fPM";
    QTest::newRow("midnight shows the date alone") << "en_GB" << value(2012, 5, 3) << "03/05/2012";
    // The time is shown to the second, so 400 ms would read 00:00:00 and is left out like midnight
    // itself.
    QTest::newRow("under a second past midnight")
        << "en_GB" << value(2012, 5, 3, 0, 0, 0, 400) << "03/05/2012";
    QTest::newRow("one second past midnight")
        << "en_GB" << value(2012, 5, 3, 0, 0, 1) << "03/05/2012 00:00:01";
    // Exactly zero stands for no time and shows nothing, yet 0.5, noon on the same date, is shown
    // in full.
    QTest::newRow("zero value is empty") << "en_GB" << 0.0 << "";
    QTest::newRow("time on the zero date") << "en_GB" << 0.5 << "30/12/1899 12:00:00";
    // Day -693593 is 0001-01-01 and the .5 is noon; one day earlier, -693594, already has no text.
    QTest::newRow("first day") << "en_GB" << -693593.5 << "01/01/0001 12:00:00";
    QTest::newRow("last moment") << "en_GB" << value(9999, 12, 31, 23, 59, 59, 999)
                                 << "31/12/9999 23:59:59";
    // A real or integer column read as a time may hold any number.
    QTest::newRow("before the year 1") << "en_GB" << -693594.0 << "";
    // Day 2958465 is 9999-12-31, so 2958466 is the first day past the range.
    QTest::newRow("after the year 9999") << "en_GB" << 2958466.0 << "";
    QTest::newRow("largest integer") << "en_GB" << 9223372036854775807.0 << "";
    QTest::newRow("huge") << "en_GB" << 1e300 << "";
    QTest::newRow("infinite") << "en_GB" << -qInf() << "";
    QTest::newRow("not a number") << "en_GB" << qQNaN() << "";
}

void DateTimeValueTest::displayText() {
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, expected);
    // Takes a copy of the default locale before it is replaced. It is put back before the checks,
    // since a failing QCOMPARE returns at once and would leave the changed locale to later rows.
    const QLocale previous;
    QLocale::setDefault(QLocale(locale));
    // The leading :: is needed because the test slot of the same name hides the function under
    // test.
    const QString text = ::displayText(value);
    QLocale::setDefault(previous);
    // Locale data differ in the blank before AM/PM between releases.
    QCOMPARE(QString(text).replace(u'\u202f', u' '), QString(expected).replace(u'\u202f', u' '));
    // Validity goes with having a text, except at zero, which shows nothing but decodes to the
    // valid date 1899-12-30.
    QCOMPARE(fromDateTimeValue(value).isValid(), value == 0 || !expected.isEmpty());
}

QTEST_APPLESS_MAIN(DateTimeValueTest)
#include "tst_datetimevalue.moc"
