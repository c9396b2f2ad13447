/*
 * Checks how a marker describes a report: its age in words, whether it is stale, the ini value
 * behind the stale limit, and the title. The rows of a _data slot feed the slot of the same name,
 * which fetches one row at a time by column name. A ReportAge is made for a fixed clock, so no
 * result hangs on when the tests run. Only the change-of-offset test touches shared state, the
 * process's time zone, and it puts that back.
 */
#include "store/DateTimeValue.h"
#include "ui/views/MarkerLabels.h"
#include "ui/views/ReportAge.h"
#include "ui/views/StaleMinutes.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>

class TestMarkerLabels : public QObject {
    Q_OBJECT

private slots:
    void ageText_data();
    void ageText();
    void unreadableTimeHasUnknownAge();
    void agesAcrossChangesOfOffset_data();
    void agesAcrossChangesOfOffset();
    void staleRule_data();
    void staleRule();
    void staleMinutesFromIni_data();
    void staleMinutesFromIni();
    void titleOf_data();
    void titleOf();
};

void TestMarkerLabels::ageText_data() {
    // The rows 59 and 60, 3599 and 3600, 86399 and 86400 pin both sides of each change of unit. At
    // most two units are shown and the rest is cut, not rounded: 3 d 4 h 59 min gives "3 d 4 h". A
    // second unit of zero is left out.
    QTest::addColumn<qint64>("secondsAgo"); // the report's time before the clock
    QTest::addColumn<QString>("text");
    QTest::newRow("same second") << qint64(0) << "now";
    QTest::newRow("59 s") << qint64(59) << "now";
    QTest::newRow("exactly a minute") << qint64(60) << "1 min";
    QTest::newRow("3 min 59 s") << qint64(239) << "3 min";
    QTest::newRow("59 min 59 s") << qint64(3599) << "59 min";
    QTest::newRow("exactly an hour") << qint64(3600) << "1 h";
    QTest::newRow("2 h 5 min") << qint64(2 * 3600 + 5 * 60 + 30) << "2 h 5 min";
    QTest::newRow("23 h 59 min") << qint64(86399) << "23 h 59 min";
    QTest::newRow("exactly a day") << qint64(86400) << "1 d";
    QTest::newRow("3 d 4 h") << qint64(3 * 86400 + 4 * 3600 + 59 * 60) << "3 d 4 h";
    QTest::newRow("a year") << qint64(400 * 86400) << "400 d";
    // A negative value puts the report ahead of the clock. Under a minute that still reads "now";
    // -310 s is 5 min 10 s ahead and gives "in 5 min (clock ahead)".
    QTest::newRow("ahead under a minute") << qint64(-59) << "now";
    QTest::newRow("5 min ahead") << qint64(-5 * 60 - 10) << "in 5 min (clock ahead)";
    QTest::newRow("a day ahead") << qint64(-90000) << "in 1 d 1 h (clock ahead)";
}

void TestMarkerLabels::ageText() {
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, text);
    const QDateTime now(QDate(2024, 3, 10), QTime(12, 30, 15));
    QCOMPARE(ReportAge(now).text(toDateTimeValue(now.addSecs(-secondsAgo))), text);
}

void TestMarkerLabels::unreadableTimeHasUnknownAge() {
    const QDateTime now(QDate(2024, 3, 10), QTime(12, 30, 15));
    // Text that is no date, the value 0 and numbers far too large either way must all give the
    // same answer instead of an age counted from a made-up moment.
    for (const DateTimeValue stamp : {readStoredDateTime(u"yesterday"), DateTimeValue(0),
                                      DateTimeValue(1e12), DateTimeValue(-1e12)})
        QCOMPARE(ReportAge(now).text(stamp), QStringLiteral("unknown age"));
    QCOMPARE(ReportAge(QDateTime()).text(toDateTimeValue(now)), QStringLiteral("unknown age"));
}

// Ages are taken by wall time away from a change of offset and by UTC near
// one: every way gives what converting both times gives, in zones that
// change by an hour or by half of one, and in one that never changes.
void TestMarkerLabels::agesAcrossChangesOfOffset_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("now"); // a wall time in that zone
    const auto at = [](int year, int month, int dayOfMonth, int hour, int minute) {
        return QDateTime(QDate(year, month, dayOfMonth), QTime(hour, minute));
    };
    QTest::newRow("an hour after clocks went back")
        << QByteArray("Europe/Berlin") << at(2024, 10, 27, 3, 30);
    QTest::newRow("the day after clocks went back")
        << QByteArray("Europe/Berlin") << at(2024, 10, 28, 2, 30);
    QTest::newRow("just after clocks went forward")
        << QByteArray("Europe/Berlin") << at(2024, 3, 31, 3, 10);
    QTest::newRow("a day before clocks go back")
        << QByteArray("Europe/Berlin") << at(2024, 10, 26, 2, 40);
    QTest::newRow("midsummer") << QByteArray("Europe/Berlin") << at(2024, 7, 1, 12, 0);
    QTest::newRow("half an hour's change")
        << QByteArray("Australia/Lord_Howe") << at(2024, 4, 7, 2, 15);
    QTest::newRow("southern spring") << QByteArray("America/Sao_Paulo") << at(2018, 11, 5, 0, 30);
    QTest::newRow("no change ever") << QByteArray("UTC") << at(2024, 10, 27, 3, 30);
}

void TestMarkerLabels::agesAcrossChangesOfOffset() {
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, now);
    if (!QTimeZone(zone).isValid())
        QSKIP("the zone is not in this machine's time zone data");
    // Both the value and whether it was set are kept, as qgetenv gives an empty array for an unset
    // variable and for an empty one.
    const QByteArray zoneBefore = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", zone);
    tzset();
    // A failing QCOMPARE returns from the function at once, so a guard does the restoring;
    // otherwise later tests would run in this row's zone.
    const auto restoreZone = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", zoneBefore);
        else
            qunsetenv("TZ");
        tzset();
    });
    // The row's time was built under the machine's own zone. Taking only its date and time makes
    // the same wall time in the zone of this row.
    const QDateTime clock(now.date(), now.time()); // read in the zone now set
    const ReportAge ages(clock);
    const DateTimeValue nowValue = toDateTimeValue(clock);
    // Every seven minutes from three days before to three days after.
    for (int step = -3 * 24 * 60 / 7; step <= 3 * 24 * 60 / 7; ++step) {
        // A stamp counts in days, so minutes are divided by 1440 and seconds by 86400. The extra
        // 123 ms keep stamps off whole seconds, so both ways must also drop the fraction alike:
        // away from a change, step -1 lies 419.877 s before the clock and gives 419.
        const DateTimeValue stamp = nowValue + step * 7 / (24.0 * 60) + 0.123 / 86400;
        const QDateTime reported = fromDateTimeValue(stamp);
        // A wall time the clocks skipped names no moment.
        const std::optional<qint64> converted =
            reported.isValid() ? std::optional(reported.secsTo(clock)) : std::nullopt;
        QCOMPARE(ages.secondsSince(stamp), converted);
    }
}

void TestMarkerLabels::staleRule_data() {
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<int>("staleMinutes");
    QTest::addColumn<bool>("stale");
    QTest::newRow("fresh") << qint64(30) << 10 << false;
    // The limit itself is still fresh: 10 minutes are 600 s, and only 601 s is past them. A report
    // from ahead of the clock has a negative age and is not stale.
    QTest::newRow("exactly at the limit") << qint64(600) << 10 << false;
    QTest::newRow("a second past it") << qint64(601) << 10 << true;
    QTest::newRow("days old") << qint64(3 * 86400) << 10 << true;
    QTest::newRow("other limit") << qint64(601) << 15 << false;
    QTest::newRow("one minute limit") << qint64(61) << 1 << true;
    QTest::newRow("ahead of the clock") << qint64(-3600) << 10 << false;
}

void TestMarkerLabels::staleRule() {
    QFETCH(qint64, secondsAgo);
    QFETCH(int, staleMinutes);
    QFETCH(bool, stale);
    const QDateTime now(QDate(2024, 3, 10), QTime(12, 30, 15));
    const ReportAge ages(now);
    QCOMPARE(ages.isStale(toDateTimeValue(now.addSecs(-secondsAgo)), staleMinutes), stale);
    // A time that did not read gives no reason to trust the position.
    QVERIFY(ages.isStale(readStoredDateTime(u"yesterday"), staleMinutes));
}

void TestMarkerLabels::staleMinutesFromIni_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("problem");
    // An empty value stands for a key that is not there and takes the default of 10 without a
    // complaint. The refused values below also fall back to 10 but set the problem text.
    QTest::newRow("missing key") << "" << 10 << false;
    QTest::newRow("five") << "5" << 5 << false;
    QTest::newRow("large") << "10080" << 10080 << false;
    QTest::newRow("zero") << "0" << 10 << true;
    QTest::newRow("negative") << "-5" << 10 << true;
    QTest::newRow("fraction") << "1.5" << 10 << true;
    QTest::newRow("text") << "ten" << 10 << true;
    QTest::newRow("unit after it") << "15 min" << 10 << true;
    QTest::newRow("past the integers") << "99999999999" << 10 << true;
}

void TestMarkerLabels::staleMinutesFromIni() {
    QFETCH(QString, value);
    QFETCH(int, minutes);
    QFETCH(bool, problem);
    const StaleMinutes read = StaleMinutes::fromIni(value);
    QCOMPARE(read.minutes, minutes);
    QCOMPARE(!read.problem.isEmpty(), problem);
    if (problem)
        QVERIFY2(read.problem.contains("StaleMinutes") && read.problem.contains(value),
                 qPrintable(read.problem));
}

void TestMarkerLabels::titleOf_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    const QString longName(10000, u'x');
    QTest::newRow("name") << "Ann Lee"
                          << "12 Ann Lee";
    QTest::newRow("no name known") << ""
                                   << "12";
    QTest::newRow("markup and quotes stay") << "<b>\"Ann\"</b>"
                                            << "12 <b>\"Ann\"</b>";
    QTest::newRow("line breaks become blanks") << "Ann\nLee\r\n"
                                               << "12 Ann Lee";
    // The prefix "12 " takes 3 characters, so 37 more reach 40 and stay whole. The longer name
    // below keeps 36 characters and the ellipsis, again 3 + 36 + 1 = 40.
    QTest::newRow("exactly at the limit") << QString(37, u'y') << "12 " + QString(37, u'y');
    QTest::newRow("10,000 characters cut with an ellipsis")
        << longName << "12 " + QString(36, u'x') + QChar(0x2026);
    // After 3 + 35 characters the pair would fill places 39 and 40, but the ellipsis needs one of
    // them. Cutting after 39 would leave half the pair, so all of it goes and the title ends at
    // 39.
    QTest::newRow("a surrogate pair is not split")
        << QString(35, u'y') + QString::fromUtf8("\xF0\x9F\x9A\x93") + "zz"
        << "12 " + QString(35, u'y') + QChar(0x2026);
}

void TestMarkerLabels::titleOf() {
    QFETCH(QString, name);
    QFETCH(QString, title);
    MarkerLabels labels;
    if (!name.isEmpty())
        labels.names.insert(12, name);
    const QString made = labels.titleOf("12", 12);
    QCOMPARE(made, title);
    QVERIFY(made.size() <= MarkerLabels::maxTitleLength);
}

QTEST_APPLESS_MAIN(TestMarkerLabels)
#include "tst_markerlabels.moc"
