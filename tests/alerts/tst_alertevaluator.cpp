/*
 * Drives an AlertEvaluator with small hand-made tables of radio reports and compares the alerts it
 * returns with the expected ones. A test fills a Reports table, hands it to start or follow with a
 * fresh index, appends rows and then asks evaluate, follow or silences what is new. The clock is
 * an argument of these calls, so no test waits for real time. The evaluator remembers places and
 * silences between calls, so the order of the calls is part of what is tested.
 */
#include "alerts/AlertEvaluator.h"
#include "store/DateTimeValue.h"

#include <QTest>

#include <cmath>

namespace {

const QDateTime kStart(QDate(2026, 3, 1), QTime(8, 0));
// The expected texts spell this number out, as in "7 entered A", so a change here must be made
// there too.
constexpr qint32 kRadio = 7;

// A degree value as the writer stores it: "DD.MMmmmm" and a hemisphere letter.
QByteArray stored(double degrees) {
    // The sign is dropped here and comes back as the hemisphere letter that append writes: -1 is
    // stored as "1.000000" with W.
    const double magnitude = std::abs(degrees);
    const int whole = int(magnitude);
    // The fraction becomes ten-thousandths of a minute, 600000 to a degree, padded to six digits
    // so that leading zeros survive: 0.25 gives "0.150000" and 2.05 gives "2.030000".
    return QByteArray::number(whole) + '.' +
           QByteArray::number(qRound((magnitude - whole) * 600000)).rightJustified(6, '0');
}

// One report of the table: minutes after kStart, a position, the radio;
// `lat` may be written as stored text to make a report that does not convert.
struct Fix {
    int minutes;
    double lat;
    double lng;
    qint32 radio = kRadio;
    // Empty, the column gets lat converted; otherwise it gets this text as it is, while lat still
    // decides between N and S.
    QByteArray storedLat = {};
};

// map_coor's columns, filled row by row with increasing ids.
class Reports {
public:
    // The order of the columns is the order in which append fills its cells; the two must change
    // together.
    Reports()
        : rows_({{"id", ColumnKind::Integer},
                 {"station_name", ColumnKind::Text},
                 {"time", ColumnKind::DateTime},
                 {"radio_short_id", ColumnKind::Integer},
                 {"ns", ColumnKind::Text},
                 {"lat", ColumnKind::Text},
                 {"ew", ColumnKind::Text},
                 {"long", ColumnKind::Text},
                 {"alt", ColumnKind::Text}}) {}

    // Ids start at 1 and each call adds one row, so row r holds id r + 1, which move relies on.
    Reports& add(const Fix& fix) {
        append(++lastId_, fix);
        return *this;
    }
    // The writer edits the row in place: same id, another position.
    void move(quint32 row, const Fix& fix) {
        ColumnStore edited(rows_.columns());
        for (quint32 r = 0; r < rows_.rowCount(); ++r) {
            if (r == row) {
                // append writes to rows_, so the unfinished copy takes its place during the call;
                // the second swap brings back the old rows, from which the following ones are
                // still to be copied.
                std::swap(edited, rows_);
                append(r + 1, fix);
                std::swap(edited, rows_);
            } else {
                edited.appendRow(rows_.snapshot(r).cells);
            }
        }
        rows_ = std::move(edited);
    }
    const ColumnStore& rows() const { return rows_; }
    quint32 count() const { return rows_.rowCount(); }
    // As the load builds it, over all of the rows.
    RadioTimeIndex index() const {
        RadioTimeIndex index;
        index.extend(rows_);
        return index;
    }

private:
    void append(qint64 id, const Fix& fix) {
        const QByteArray lat = fix.storedLat.isEmpty() ? stored(fix.lat) : fix.storedLat;
        const QByteArray lng = stored(fix.lng);
        const QByteArray ns = fix.lat < 0 ? "S" : "N";
        const QByteArray ew = fix.lng < 0 ? "W" : "E";
        std::vector<ColumnStore::Cell> cells(9);
        cells[0].integer = id;
        cells[1].text = "station";
        // The product is taken in 64 bits: kMinutesTo2099 * 60 is 2319580800, more than a 32-bit
        // int holds.
        cells[2].number = toDateTimeValue(kStart.addSecs(qint64(fix.minutes) * 60));
        cells[3].integer = fix.radio;
        cells[4].text = ns;
        cells[5].text = lat;
        cells[6].text = ew;
        cells[7].text = lng;
        cells[8].text = "0";
        rows_.appendRow(cells);
    }

    ColumnStore rows_;
    qint64 lastId_ = 0;
};

QList<GeoPoint> square(double south, double west, double north, double east) {
    return {{south, west}, {south, east}, {north, east}, {north, west}};
}

// Three blocks in a row along the equator: A at 0..1 east, B at 2..3, C at 4..5.
std::vector<Area> blocks() {
    return {Area::polygon("A", {square(0, 0, 1, 1)}), Area::polygon("B", {square(0, 2, 1, 3)}),
            Area::polygon("C", {square(0, 4, 1, 5)})};
}

// One string per alert lets a comparison check number, order and wording at once; time and
// position are left out and have a test of their own.
QStringList described(const QList<Alert>& alerts) {
    QStringList texts;
    for (const Alert& alert : alerts)
        texts << QString::number(alert.radio) + ' ' + alert.what();
    return texts;
}

// Reports that arrive together, at a time of the clock.
struct Arrival {
    // The clock given to evaluate, while the minutes in a Fix are the report's own time; without
    // fixes, the clock moves on alone.
    int atMinutes;
    QList<Fix> fixes;
};

constexpr int kMinutesTo2099 = 38659680; // from kStart to 2099-09-01

} // namespace

// Lets these lists travel through the test tables as QVariant values; the macro specializes a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Fix>)
Q_DECLARE_METATYPE(QList<Arrival>)

class TestAlertEvaluator : public QObject {
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void rulesAndRadiosChooseTheAlerts_data();
    void rulesAndRadiosChooseTheAlerts();
    void alertsCarryTheReportsTimeAndPlace();
    void startRaisesNothingForThePast();
    void silenceIsAnnouncedOnceAndClearedByTheNextReport();
    void onlyFollowedRadiosAreAnnouncedSilent();
    void silenceMinutesSetTheThreshold_data();
    void silenceMinutesSetTheThreshold();
    void aReportArrivingOldRaisesNoSilenceForThePast();
    void reportsAheadOfTheClockAreHeldApart_data();
    void reportsAheadOfTheClockAreHeldApart();
    void aReportFromTheFutureAtStartHidesNothing();
    void aReportMovedInPlaceRaisesNothing();
    void newAreasTakeRadiosInQuietly();
};

// Radio 7 stands west of A at start; then the reports of one refresh.
void TestAlertEvaluator::sequences_data() {
    QTest::addColumn<QList<Fix>>("appended");
    QTest::addColumn<QStringList>("alerts");

    QTest::newRow("enter then leave in one refresh")
        << QList<Fix>{{1, 0.5, 0.5}, {2, 0.5, 1.5}} << QStringList{"7 entered A", "7 left A"};
    QTest::newRow("a jump across an area enters only where it lands")
        << QList<Fix>{{1, 0.5, 0.5}, {2, 0.5, 4.5}}
        << QStringList{"7 entered A", "7 left A", "7 entered C"};
    // The later report is the first row. Taken in row order, minute 1 would be older than minute 3
    // and C would never show.
    QTest::newRow("appended out of time order, taken in time order")
        << QList<Fix>{{3, 0.5, 0.5}, {1, 0.5, 4.5}}
        << QStringList{"7 entered C", "7 left C", "7 entered A"};
    // Taken the other way round, the radio would stand outside first and end in A, with no
    // leaving.
    QTest::newRow("duplicate times keep the rows' order")
        << QList<Fix>{{1, 0.5, 0.5}, {1, 0.5, -1}} << QStringList{"7 entered A", "7 left A"};
    QTest::newRow("on the border counts as inside")
        << QList<Fix>{{1, 0.5, 0.0}} << QStringList{"7 entered A"};
    QTest::newRow("moving within an area raises nothing")
        << QList<Fix>{{1, 0.5, 0.5}, {2, 0.2, 0.8}} << QStringList{"7 entered A"};
    // The text holds sixty minutes. Read as one full degree it would put the radio on A's corner
    // at 1 north, 0 east, and "7 entered A" would appear.
    QTest::newRow("a report that does not convert is skipped")
        << QList<Fix>{{1, 0, 0, kRadio, "0.600000"}, {2, 0.5, 2.5}} << QStringList{"7 entered B"};
    QTest::newRow("a report older than the radio's last moves nothing")
        << QList<Fix>{{-5, 0.5, 0.5}} << QStringList{};
    // Radio 8 has no report at start, and its first one inside A still counts as entering. The
    // alerts of both radios come in order of time, with equal times in row order.
    QTest::newRow("each radio on its own")
        << QList<Fix>{{1, 0.5, 0.5}, {1, 0.5, 0.5, 8}, {2, 0.5, 2.5, 8}}
        << QStringList{"7 entered A", "8 entered A", "8 left A", "8 entered B"};
}

void TestAlertEvaluator::sequences() {
    QFETCH(QList<Fix>, appended);
    QFETCH(QStringList, alerts);

    Reports reports;
    reports.add({0, 0.5, -1});
    AlertEvaluator evaluator(10);
    evaluator.setAreas(blocks());
    evaluator.start(reports.rows(), reports.index(), kStart);
    // Taken before the appending: evaluate gets the new rows as a range from first up to, but not
    // including, the row count.
    const quint32 first = reports.count();
    for (const Fix& fix : appended)
        reports.add(fix);

    QCOMPARE(described(evaluator.evaluate(reports.rows(), first, reports.count(), kStart)), alerts);
    // Nothing is raised twice.
    QVERIFY(evaluator.evaluate(reports.rows(), reports.count(), reports.count(), kStart).isEmpty());
}

void TestAlertEvaluator::rulesAndRadiosChooseTheAlerts_data() {
    QTest::addColumn<AreaRule>("rule");
    QTest::addColumn<AreaRadios>("radios");
    QTest::addColumn<QStringList>("alerts");

    const AreaRadios all;
    QTest::newRow("both") << AreaRule::Both << all << QStringList{"7 entered A", "7 left A"};
    QTest::newRow("enter") << AreaRule::Enter << all << QStringList{"7 entered A"};
    // The entering goes unannounced but is still remembered, since leaving A needs the radio to
    // have been inside.
    QTest::newRow("leave") << AreaRule::Leave << all << QStringList{"7 left A"};
    // The test gives radio 7 the projects 1 and 2, so a match with one of several is enough.
    QTest::newRow("the radio's project")
        << AreaRule::Both << AreaRadios{AreaRadios::Kind::Project, 2, {}}
        << QStringList{"7 entered A", "7 left A"};
    QTest::newRow("another project")
        << AreaRule::Both << AreaRadios{AreaRadios::Kind::Project, 3, {}} << QStringList{};
    QTest::newRow("chosen, among them")
        << AreaRule::Both << AreaRadios{AreaRadios::Kind::Members, 0, {5, 7}}
        << QStringList{"7 entered A", "7 left A"};
    QTest::newRow("chosen, not among them")
        << AreaRule::Both << AreaRadios{AreaRadios::Kind::Members, 0, {8}} << QStringList{};
}

void TestAlertEvaluator::rulesAndRadiosChooseTheAlerts() {
    QFETCH(AreaRule, rule);
    QFETCH(AreaRadios, radios);
    QFETCH(QStringList, alerts);

    Area area = Area::polygon("A", {square(0, 0, 1, 1)});
    area.setRule(rule);
    area.setRadios(radios);
    Reports reports;
    reports.add({0, 0.5, -1});
    AlertEvaluator evaluator(10);
    evaluator.setAreas({area});
    evaluator.setProjectsOfRadios({{kRadio, {1, 2}}});
    evaluator.start(reports.rows(), reports.index(), kStart);
    reports.add({1, 0.5, 0.5}).add({2, 0.5, 1.5});

    QCOMPARE(described(evaluator.evaluate(reports.rows(), 1, 3, kStart)), alerts);
}

void TestAlertEvaluator::alertsCarryTheReportsTimeAndPlace() {
    Reports reports;
    reports.add({0, 0.5, -1});
    AlertEvaluator evaluator(10);
    evaluator.setAreas(blocks());
    evaluator.start(reports.rows(), reports.index(), kStart);
    reports.add({3, 0.25, 0.75});

    const QList<Alert> alerts = evaluator.evaluate(reports.rows(), 1, 2, kStart.addSecs(180));
    QCOMPARE(alerts.size(), 1);
    QCOMPARE(alerts[0].kind, Alert::Kind::Entered);
    QCOMPARE(alerts[0].area, "A");
    QCOMPARE(alerts[0].time, kStart.addSecs(180));
    QVERIFY(alerts[0].position);
    QVERIFY(std::abs(alerts[0].position->lat - 0.25) < 1e-9);
    QVERIFY(std::abs(alerts[0].position->lng - 0.75) < 1e-9);
}

void TestAlertEvaluator::startRaisesNothingForThePast() {
    Reports reports;
    // Radio 7 went into A and stays there (a late row of an older time in C
    // does not move it); radio 8 fell silent long ago.
    reports.add({0, 0.5, -1}).add({5, 0.5, 0.5}).add({-60, 0.5, 2.5, 8}).add({2, 0.5, 4.5});
    AlertEvaluator evaluator(10);
    evaluator.setAreas(blocks());
    // The first follow starts the evaluator: true says the table was read whole, and its four rows
    // raise nothing.
    evaluator.follow(reports.rows(), reports.index(), {true, 0, 0, reports.count()},
                     kStart.addSecs(6 * 60));
    QVERIFY(evaluator.isStarted());
    QVERIFY(evaluator.silences(kStart.addSecs(6 * 60)).isEmpty());

    // Leaving A and B shows which places were taken at the start: had the late row of minute 2
    // counted, radio 7 would leave C instead.
    reports.add({7, 0.5, 1.5}).add({8, 0.5, 3.5, 8});
    QCOMPARE(described(evaluator.follow(reports.rows(), reports.index(), {false, 4, 0, 2},
                                        kStart.addSecs(8 * 60))),
             (QStringList{"7 left A", "8 left B"}));
}

void TestAlertEvaluator::silenceIsAnnouncedOnceAndClearedByTheNextReport() {
    Reports reports;
    reports.add({0, 0.5, -1});
    AlertEvaluator evaluator(10);
    evaluator.setFollowedRadios({kRadio});
    evaluator.start(reports.rows(), reports.index(), kStart);

    QVERIFY(evaluator.silences(kStart.addSecs(9 * 60 + 59)).isEmpty());
    const QList<Alert> silent = evaluator.silences(kStart.addSecs(12 * 60));
    QCOMPARE(described(silent), QStringList{"7 silent: no report for 10 min"});
    // The alert carries the moment the threshold was reached, not the moment of asking, and its
    // text names the threshold, not the twelve minutes gone by.
    QCOMPARE(silent[0].time, kStart.addSecs(10 * 60));
    QVERIFY(evaluator.silences(kStart.addSecs(20 * 60)).isEmpty());

    // The gap announced runs from report to report, 0 to 23, not from the silence alert at minute
    // 10.
    reports.add({23, 0.5, -1});
    QCOMPARE(described(evaluator.evaluate(reports.rows(), 1, 2, kStart.addSecs(23 * 60))),
             QStringList{"7 reporting again after 23 min"});
    // Reporting again, it may fall silent again.
    QVERIFY(evaluator.silences(kStart.addSecs(30 * 60)).isEmpty());
    QCOMPARE(evaluator.silences(kStart.addSecs(33 * 60)).size(), 1);
}

void TestAlertEvaluator::onlyFollowedRadiosAreAnnouncedSilent() {
    Reports reports;
    reports.add({0, 0.5, -1}).add({0, 0.5, -1, 8});
    AlertEvaluator evaluator(10);
    evaluator.setFollowedRadios({kRadio});
    evaluator.start(reports.rows(), reports.index(), kStart);

    QCOMPARE(described(evaluator.silences(kStart.addSecs(12 * 60))),
             QStringList{"7 silent: no report for 10 min"});
    // Radio 8 fell silent unfollowed: following it now rings for no silence
    // of the past, and its next report is no news either.
    evaluator.setFollowedRadios({kRadio, 8});
    QVERIFY(evaluator.silences(kStart.addSecs(13 * 60)).isEmpty());
    reports.add({20, 0.5, -1, 8});
    QVERIFY(evaluator.evaluate(reports.rows(), 2, 3, kStart.addSecs(20 * 60)).isEmpty());
    // Followed while it reports, its next silence is announced.
    QCOMPARE(described(evaluator.silences(kStart.addSecs(31 * 60))),
             QStringList{"8 silent: no report for 10 min"});
}

void TestAlertEvaluator::silenceMinutesSetTheThreshold_data() {
    QTest::addColumn<int>("silenceMinutes");
    QTest::addColumn<int>("quietMinutes");
    QTest::addColumn<QStringList>("alerts");

    // A silence begins at the threshold itself, so nine minutes are too few and exactly ten are
    // enough.
    QTest::newRow("10, after 9") << 10 << 9 << QStringList{};
    QTest::newRow("10, after 10") << 10 << 10 << QStringList{"7 silent: no report for 10 min"};
    QTest::newRow("30, after 29") << 30 << 29 << QStringList{};
    QTest::newRow("30, after 31") << 30 << 31 << QStringList{"7 silent: no report for 30 min"};
    // A threshold of 0 turns the silence alerts off, however long the quiet.
    QTest::newRow("0, after a week") << 0 << 7 * 24 * 60 << QStringList{};
}

void TestAlertEvaluator::silenceMinutesSetTheThreshold() {
    QFETCH(int, silenceMinutes);
    QFETCH(int, quietMinutes);
    QFETCH(QStringList, alerts);

    Reports reports;
    reports.add({0, 0.5, -1});
    AlertEvaluator evaluator(silenceMinutes);
    evaluator.setFollowedRadios({kRadio});
    evaluator.start(reports.rows(), reports.index(), kStart);
    QCOMPARE(described(evaluator.silences(kStart.addSecs(quietMinutes * 60))), alerts);
}

void TestAlertEvaluator::aReportArrivingOldRaisesNoSilenceForThePast() {
    Reports reports;
    reports.add({0, 0.5, -1});
    AlertEvaluator evaluator(10);
    evaluator.setFollowedRadios({kRadio, 8});
    evaluator.start(reports.rows(), reports.index(), kStart);

    // Radio 8's first report arrives three days old, a tracker sending its
    // buffer: it is silent, but not since three days for the dispatcher.
    const QDateTime later = kStart.addDays(3);
    reports.add({0, 0.5, -1, 8});
    QVERIFY(evaluator.evaluate(reports.rows(), 1, 2, later).isEmpty());
    // Both radios have minute 0 as their last report, but radio 7's was current when it was taken
    // in, so its silence is news; radio 8's was three days old on arrival.
    QCOMPARE(described(evaluator.silences(later)), QStringList{"7 silent: no report for 10 min"});

    // Radio 7's buffer arrives late too: no sign that it reports now. Its
    // first report of the present is.
    reports.add({30, 0.5, -1}).add({60, 0.5, -1});
    QVERIFY(evaluator.evaluate(reports.rows(), 2, 4, later).isEmpty());
    QVERIFY(evaluator.silences(later.addSecs(60)).isEmpty());
    // Minute 4322 is the clock's own time here. The gap is counted from minute 0, the last report
    // that was current when taken in; from the buffered one at 60 it would be 4262.
    reports.add({3 * 24 * 60 + 2, 0.5, -1});
    QCOMPARE(described(evaluator.evaluate(reports.rows(), 4, 5, later.addSecs(2 * 60))),
             QStringList{"7 reporting again after 4322 min"});
}

// Radio 7 stands west of A at start; the arrivals follow at their times,
// then a check for silence 12 minutes after the last.
void TestAlertEvaluator::reportsAheadOfTheClockAreHeldApart_data() {
    QTest::addColumn<QList<Arrival>>("arrivals");
    QTest::addColumn<QStringList>("alerts");

    // At clock 2 the report from 2099 does not make minute 2 look old. The check at 14 finds
    // twelve minutes gone since then and announces the silence.
    QTest::newRow("one from 2099 hides no later report, nor a silence")
        << QList<Arrival>{{1, {{kMinutesTo2099, 0.5, 4.5}}}, {2, {{2, 0.5, 0.5}}}}
        << QStringList{"7 entered A", "7 silent: no report for 10 min"};
    QTest::newRow("one from 2099 and a present one arriving together")
        << QList<Arrival>{{2, {{kMinutesTo2099, 0.5, 4.5}, {2, 0.5, 2.5}}}}
        << QStringList{"7 entered B", "7 silent: no report for 10 min"};
    // Minute 5 is four ahead of the clock and is taken, which makes the report of minute 3 old, so
    // B is not entered. At the check, clock 14, nine minutes have passed since minute 5: no
    // silence.
    QTest::newRow("within the tolerance, taken at once")
        << QList<Arrival>{{1, {{5, 0.5, 0.5}}}, {2, {{3, 0.5, 2.5}}}} << QStringList{"7 entered A"};
    // The arrivals without fixes move the clock alone. By minute 16 the report of minute 21 is
    // five ahead and has been taken; the check at 28 finds it seven minutes old.
    QTest::newRow("twenty minutes ahead, taken when the clock comes near")
        << QList<Arrival>{{1, {{21, 0.5, 0.5}}}, {2, {{2, 0.5, 2.5}}}, {15, {}}, {16, {}}}
        << QStringList{"7 entered B", "7 left B", "7 entered A"};
    // At clock 56 the report of minute 61 is five ahead. Those of 117 and 118 stay held to the
    // end, so A is not left. The check at 70 comes eight minutes after minute 62, too soon for a
    // silence.
    QTest::newRow("a radio whose clock runs an hour ahead is never silent")
        << QList<Arrival>{{1, {{61, 0.5, 0.5}}},
                          {2, {{62, 0.5, 0.5}}},
                          {56, {}},
                          {57, {{117, 0.5, 2.5}}},
                          {58, {{118, 0.5, 2.5}}}}
        << QStringList{"7 entered A"};
}

void TestAlertEvaluator::reportsAheadOfTheClockAreHeldApart() {
    QFETCH(QList<Arrival>, arrivals);
    QFETCH(QStringList, alerts);

    Reports reports;
    reports.add({0, 0.5, -1});
    AlertEvaluator evaluator(10);
    evaluator.setFollowedRadios({kRadio});
    evaluator.setAreas(blocks());
    evaluator.start(reports.rows(), reports.index(), kStart);
    QStringList raised;
    for (const Arrival& arrival : arrivals) {
        // Without fixes, first equals the count and evaluate gets an empty range, yet it may still
        // raise alerts for reports held back earlier.
        const quint32 first = reports.count();
        for (const Fix& fix : arrival.fixes)
            reports.add(fix);
        raised += described(evaluator.evaluate(reports.rows(), first, reports.count(),
                                               kStart.addSecs(arrival.atMinutes * 60)));
    }
    raised += described(evaluator.silences(kStart.addSecs((arrivals.back().atMinutes + 12) * 60)));
    QCOMPARE(raised, alerts);
}

void TestAlertEvaluator::aReportFromTheFutureAtStartHidesNothing() {
    Reports reports;
    reports.add({0, 0.5, -1}).add({kMinutesTo2099, 0.5, 4.5});
    AlertEvaluator evaluator(10);
    evaluator.setFollowedRadios({kRadio});
    evaluator.setAreas(blocks());
    evaluator.start(reports.rows(), reports.index(), kStart.addSecs(60));

    // Had start placed the radio at the 2099 report, in C, this one would be too old to move it
    // and nothing would be raised.
    reports.add({2, 0.5, 0.5});
    QCOMPARE(described(evaluator.evaluate(reports.rows(), 2, 3, kStart.addSecs(2 * 60))),
             QStringList{"7 entered A"});
    QCOMPARE(described(evaluator.silences(kStart.addSecs(12 * 60))),
             QStringList{"7 silent: no report for 10 min"});

    // Read anew, the rows seen keep their places quietly, the future one too.
    reports.add({13, 0.5, 2.5});
    // The gap of 11 minutes runs from 2 to 13. Of the four rows read whole, just the last is new;
    // leaving A shows that rereading the 2099 row did not move the radio to C.
    QCOMPARE(described(evaluator.follow(reports.rows(), reports.index(), {true, 0, 0, 4},
                                        kStart.addSecs(13 * 60))),
             (QStringList{"7 reporting again after 11 min", "7 left A", "7 entered B"}));
}

void TestAlertEvaluator::aReportMovedInPlaceRaisesNothing() {
    Reports reports;
    reports.add({0, 0.5, -1});
    AlertEvaluator evaluator(10);
    evaluator.setAreas(blocks());
    evaluator.start(reports.rows(), reports.index(), kStart);

    // The writer moves radio 7's report into A and appends one for radio 8 in
    // B; the table is read anew.
    reports.move(0, {0, 0.5, 0.5});
    reports.add({1, 0.5, 2.5, 8});
    QCOMPARE(described(evaluator.follow(reports.rows(), reports.index(), {true, 0, 0, 2}, kStart)),
             QStringList{"8 entered B"});

    // Radio 7 is in A now: its next report outside leaves it.
    reports.add({2, 0.5, -1});
    QCOMPARE(described(evaluator.follow(reports.rows(), reports.index(), {false, 2, 0, 1}, kStart)),
             QStringList{"7 left A"});
}

void TestAlertEvaluator::newAreasTakeRadiosInQuietly() {
    Reports reports;
    reports.add({0, 0.5, 0.5});
    AlertEvaluator evaluator(10);
    evaluator.start(reports.rows(), reports.index(), kStart);
    // Radio 7's known place is matched with the new areas, so it counts as inside A without an
    // alert; otherwise the step to 1.5 would raise nothing.
    evaluator.setAreas(blocks());
    reports.add({1, 0.5, 1.5});
    QCOMPARE(described(evaluator.evaluate(reports.rows(), 1, 2, kStart)), QStringList{"7 left A"});
}

QTEST_APPLESS_MAIN(TestAlertEvaluator)
#include "tst_alertevaluator.moc"
