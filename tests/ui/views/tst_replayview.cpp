/*
 * Checks the JSON a ReplayView makes for one moment of the replay, along with its answers on
 * clicks and grid rows. Each test writes reports into a ColumnStore in the layout of the position
 * table, extends a RadioTimeIndex over it and gives both to the view. Labels bring the replay's
 * clock, the members' names and the stale limit. The frame is then compared with one built from
 * expected radios, or parsed and its trails decoded into readable points. Answers of radioAt rest
 * on the frames made before, so the order of those calls matters.
 */
#include "map/ScriptCommands.h"
#include "store/ColumnStore.h"
#include "store/CoordinateText.h"
#include "store/DateTimeValue.h"
#include "store/PositionTable.h"
#include "store/RadioTimeIndex.h"
#include "ui/views/MarkerLabels.h"
#include "ui/views/ReplayView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

Q_DECLARE_METATYPE(ScriptCommands::ReplayRadio)

// The replay's frame command from the reports as stored: who is shown, where,
// with which label and trail, at a time.
class ReplayViewTest : public QObject {
    Q_OBJECT
private slots:
    void frameAtTime_data();
    void frameAtTime();
    void interpolatedPosition_data();
    void interpolatedPosition();
    void longTrailKeepsItsCornerAndEndsAtTheMarker();
    void windingTrailsShareTheFramesPoints();
    void gridRowAndClickedRadio();
    void longTextsAreCutInTheFrame();
};

namespace {

// Holds bare pointers, so texts built at run time must outlive the reports until positions has
// read them.
struct Report {
    qint32 radio;
    const char* time; // hh:mm:ss on 2026-03-10
    // Degrees, a point, then minutes: 41.060000 is 41 degrees and 6.0000 minutes, which is 41.1 as
    // a decimal.
    const char* lat;
    const char* lng;
};

// Writes the reports as rows in the order given, not sorted by time; the ids start at 1 while rows
// count from 0. The cells must stay in the order of the columns declared here.
ColumnStore positions(const QList<Report>& reports, QByteArrayView station = "Depot") {
    ColumnStore store({{PositionTable::id, ColumnKind::Integer},
                       {PositionTable::stationName, ColumnKind::Text},
                       {PositionTable::time, ColumnKind::DateTime},
                       {PositionTable::radioShortId, ColumnKind::Integer},
                       {PositionTable::ns, ColumnKind::Text},
                       {PositionTable::lat, ColumnKind::Text},
                       {PositionTable::ew, ColumnKind::Text},
                       {PositionTable::lng, ColumnKind::Text}});
    qint64 id = 0;
    for (const Report& report : reports) {
        std::vector<ColumnStore::Cell> cells(8);
        cells[0].integer = ++id;
        cells[1].text = station;
        cells[2].number = readFixedFormDateTime(QStringLiteral("2026-03-10 ") + report.time);
        cells[3].integer = report.radio;
        cells[4].text = "N";
        cells[5].text = report.lat;
        cells[6].text = "E";
        cells[7].text = report.lng;
        store.appendRow(cells);
    }
    return store;
}

QDateTime at(const char* time) {
    return fromDateTimeValue(readFixedFormDateTime(QStringLiteral("2026-03-10 ") + time));
}

using Trail = QList<std::pair<QString, int>>; // pair texts, bands of age

// Builds an expected radio from readable pieces. Its bubble names the station "Depot", the default
// of positions, and the time of the report shown, not of the frame. Each pair text has to be one
// that pairUnits can read.
ScriptCommands::ReplayRadio shown(qint32 radio, const QString& pair, const QString& title,
                                  const QString& age, bool stale, const char* time,
                                  const Trail& trail) {
    QList<ScriptCommands::ReplayTrailPoint> points;
    for (const auto& [text, band] : trail)
        points.append({pairUnits(text)->lat, pairUnits(text)->lng, band});
    return {radio,
            pair,
            title,
            age,
            stale,
            ScriptCommands::infoWindowHtml(QString::number(radio), QStringLiteral("Depot"),
                                           displayText(toDateTimeValue(at(time)))),
            points};
}

// The frame's radios as sent.
QJsonArray frameRadios(const QString& frame) {
    // The tests rely on each radio's places: 1 and 2 hold latitude and longitude, 3 the title, 4
    // the age, 6 the bubble and 7 the trail.
    return QJsonDocument::fromJson(frame.toUtf8()).array();
}

// Turns ten-thousandths of a degree into text: 291500 gives "29.1500". The sign is written apart
// because integer division loses it below one degree: -5000 gives 0 whole degrees and must read
// "-0.5000".
QString decimalText(qint64 units) {
    return QStringLiteral("%1%2.%3")
        .arg(units < 0 ? "-" : "")
        .arg(std::abs(units) / 10000)
        .arg(std::abs(units) % 10000, 4, 10, QLatin1Char('0'));
}

// A radio's trail as sent, read back as "lat,lng,band" a point, oldest first.
QStringList trailTexts(const QJsonValue& radio) {
    // The trail is two flat lists. runs holds pairs of band and count; steps holds latitude and
    // longitude differences, the first counted from 0,0. With runs [2,1,0,1] and steps
    // [410000,290000,1000,1000] the points are "41.0000,29.0000,2" and "41.1000,29.1000,0".
    const QJsonArray runs = radio[7][0].toArray();
    const QJsonArray steps = radio[7][1].toArray();
    QList<int> bands;
    for (qsizetype at = 0; at + 1 < runs.size(); at += 2)
        bands += QList<int>(runs[at + 1].toInt(), runs[at].toInt());
    QStringList texts;
    qint64 lat = 0;
    qint64 lng = 0;
    for (qsizetype at = 0; at + 1 < steps.size(); at += 2) {
        lat += steps[at].toInteger();
        lng += steps[at + 1].toInteger();
        texts << decimalText(lat) + u',' + decimalText(lng) + u',' +
                     QString::number(bands.value(at / 2, -1));
    }
    return texts;
}

// Rows 0 to 4. Radio 7 moves 0.1 degrees both ways from report to report; radio 12's last report
// has a latitude that does not convert.
const QList<Report> reports = {{7, "10:00:00", "41.000000", "29.000000"},
                               {7, "10:04:00", "41.060000", "29.060000"},
                               {12, "10:05:00", "40.300000", "28.300000"},
                               {7, "10:06:00", "41.120000", "29.120000"},
                               {12, "10:07:00", "bad", "28.300000"}};

} // namespace

void ReplayViewTest::frameAtTime_data() {
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("staleMinutes");
    QTest::addColumn<QString>("member"); // radio 7's
    QTest::addColumn<QList<ScriptCommands::ReplayRadio>>("expected");
    QTest::newRow("before every first report")
        << "09:59:59" << 10 << "Ann" << QList<ScriptCommands::ReplayRadio>{};
    // A trail point's band is its age in steps of two minutes: 10:00:00 is four minutes old and
    // gets 2, the marker's own report 0.
    QTest::newRow("exactly at a report, the other radio not yet")
        << "10:04:00" << 10 << "Ann"
        << QList{shown(7, "41.1000,29.1000", "7 Ann", "now", false, "10:04:00",
                       {{"41.0000,29.0000", 2}, {"41.1000,29.1000", 0}})};
    // Radio 12's report is 90 s old, past the limit of one minute, while radio 7's is 30 s old and
    // reads "now". Radio 7's trail bands are 3, 1 and 0 for ages of 6 min 30 s, 2 min 30 s and 30
    // s.
    QTest::newRow("between reports, stale against the replay's time")
        << "10:06:30" << 1 << "Ann"
        << QList{shown(7, "41.2000,29.2000", "7 Ann", "now", false, "10:06:00",
                       {{"41.0000,29.0000", 3}, {"41.1000,29.1000", 1}, {"41.2000,29.2000", 0}}),
                 shown(12, "40.5000,28.5000", "12", "stale \u00b7 1 min", true, "10:05:00",
                       {{"40.5000,28.5000", 0}})};
    // The trail goes back ten minutes, so 10:04:00 has just left and 10:06:00, 8 min 30 s old, is
    // in band 4. Radio 12's newest report is the one at 10:07:00 that does not convert; the radio
    // is left out instead of falling back on 10:05:00.
    QTest::newRow("older reports leave the trail, a position that does not convert the map")
        << "10:14:30" << 10 << "Ann"
        << QList{shown(7, "41.2000,29.2000", "7 Ann", "8 min", false, "10:06:00",
                       {{"41.2000,29.2000", 4}})};
    QTest::newRow("a name with a tab (shown as a space) and a control character")
        << "10:04:00" << 10 << "A\tn\x01n"
        << QList{shown(7, "41.1000,29.1000", "7 A n\x01n", "now", false, "10:04:00",
                       {{"41.0000,29.0000", 2}, {"41.1000,29.1000", 0}})};
}

void ReplayViewTest::frameAtTime() {
    QFETCH(QString, time);
    QFETCH(int, staleMinutes);
    QFETCH(QString, member);
    QFETCH(QList<ScriptCommands::ReplayRadio>, expected);

    const ColumnStore rows = positions(reports);
    RadioTimeIndex index;
    index.extend(rows);
    ReplayView view(rows, index);
    const MarkerLabels labels{{{7, member}}, at(qPrintable(time)), staleMinutes};
    // Radio 7's bubble is open: the others' reports are not told.
    for (ScriptCommands::ReplayRadio& radio : expected) {
        if (radio.radio != 7)
            radio.infoHtml.clear();
    }
    // The arguments are the radios asked for, the labels, the trail's minutes, no interpolation
    // and the radio whose bubble is open. Radio 30 has no reports and must not appear.
    const QString frame = view.frameJson({7, 12, 30}, labels, 10, false, 7);
    QCOMPARE(frame, ScriptCommands::replayFrameJson(expected));
    // The page parses the frame as JSON.
    const QJsonArray radios = frameRadios(frame);
    // Parsing is a check of its own: an escaping mistake shared by both texts would pass the
    // comparison above.
    QCOMPARE(radios.size(), expected.size());
    if (!expected.isEmpty())
        QCOMPARE(radios[0][3].toString(), expected[0].title);
}

void ReplayViewTest::interpolatedPosition_data() {
    QTest::addColumn<bool>("interpolate");
    QTest::addColumn<qint32>("radio");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("pair"); // empty: not shown
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("trailEnd"); // the newest trail point's band of age (2 minutes each)

    QTest::newRow("before the first report") << true << 7 << "09:59:00"
                                             << ""
                                             << ""
                                             << "";
    QTest::newRow("exactly at a report") << true << 7 << "10:04:00"
                                         << "41.1000,29.1000"
                                         << "now"
                                         << "0";
    QTest::newRow("halfway between two under the stale gap") << true << 7 << "10:05:00"
                                                             << "41.1500,29.1500"
                                                             << "~ 1 min"
                                                             << "0";
    // One of four minutes has passed, so the marker is a quarter of the way: 41.0 + 0.1 / 4 =
    // 41.025. The "~" marks a position between reports, and the age still counts from the older
    // one.
    QTest::newRow("a quarter of the way") << true << 7 << "10:01:00"
                                          << "41.0250,29.0250"
                                          << "~ 1 min"
                                          << "0";
    // From 10:06:00 to 10:20:00 is 14 minutes, more than the limit of 10, so no position is worked
    // out between them. The marker waits at 10:06:00, 7 minutes old and so in band 3.
    QTest::newRow("between two over the stale gap: at the older") << true << 7 << "10:13:00"
                                                                  << "41.2000,29.2000"
                                                                  << "7 min"
                                                                  << "3";
    QTest::newRow("at equal times: the one written last") << true << 9 << "10:02:00"
                                                          << "40.1000,28.1000"
                                                          << "now"
                                                          << "0";
    // Halfway from 40.1, the later row of 10:02:00, to 40.2 at 10:03:00 gives 40.15; starting at
    // the earlier row would give 40.1.
    QTest::newRow("after equal times: from the one written last") << true << 9 << "10:02:30"
                                                                  << "40.1500,28.1500"
                                                                  << "~ now"
                                                                  << "0";
    QTest::newRow("a radio with one report") << true << 14 << "10:08:00"
                                             << "40.5000,28.5000"
                                             << "3 min"
                                             << "1";
    QTest::newRow("a next report that does not convert") << true << 12 << "10:05:30"
                                                         << "40.5000,28.5000"
                                                         << "now"
                                                         << "0";
    QTest::newRow("off: at the report before") << false << 7 << "10:05:00"
                                               << "41.1000,29.1000"
                                               << "1 min"
                                               << "0";
}

void ReplayViewTest::interpolatedPosition() {
    QFETCH(bool, interpolate);
    QFETCH(qint32, radio);
    QFETCH(QString, time);
    QFETCH(QString, pair);
    QFETCH(QString, age);
    QFETCH(QString, trailEnd);

    // Rows are not in order of time: radio 14's of 10:05:00 follows one of 10:06:00. Radio 9 has
    // two at 10:02:00, where the later row has to win.
    const ColumnStore rows = positions({{7, "10:00:00", "41.000000", "29.000000"},
                                        {9, "10:02:00", "40.000000", "28.000000"},
                                        {9, "10:02:00", "40.060000", "28.060000"},
                                        {9, "10:03:00", "40.120000", "28.120000"},
                                        {7, "10:04:00", "41.060000", "29.060000"},
                                        {12, "10:05:00", "40.300000", "28.300000"},
                                        {12, "10:06:00", "bad", "28.360000"},
                                        {14, "10:05:00", "40.300000", "28.300000"},
                                        {7, "10:06:00", "41.120000", "29.120000"},
                                        {7, "10:20:00", "41.180000", "29.180000"}});
    RadioTimeIndex index;
    index.extend(rows);
    ReplayView view(rows, index);
    const QString command =
        view.frameJson({radio}, MarkerLabels{{}, at(qPrintable(time)), 10}, 10, interpolate);
    if (pair.isEmpty()) {
        QCOMPARE(command, ScriptCommands::replayFrameJson({}));
        return;
    }
    const QString marker = QStringLiteral("[%1,%2,\"%1\",\"%3\",").arg(radio).arg(pair, age);
    QVERIFY2(command.contains(marker), qPrintable(command));
    // The trail has to end where the marker stands, also at an interpolated position.
    QCOMPARE(trailTexts(frameRadios(command).last()).last(), pair + u',' + trailEnd);
    QCOMPARE(view.radioAt(pair.section(u',', 0, 0).toDouble(), pair.section(u',', 1, 1).toDouble()),
             std::optional(radio));
}

void ReplayViewTest::longTrailKeepsItsCornerAndEndsAtTheMarker() {
    // 600 reports a second apart: east along a street for 347 s, then north
    // round the corner, 1e-4 degrees a second.
    constexpr int corner = 347;
    QList<Report> many;
    std::vector<QByteArray> texts;
    for (int second = 0; second < 600; ++second) {
        const int north = std::max(0, second - corner);
        const int east = std::min(second, corner);
        texts.push_back(QTime(10, 0).addSecs(second).toString("HH:mm:ss").toLatin1());
        // Up to second 347 only east grows, after it only north. 60 in the last places is 0.0060
        // minutes, or 0.0001 degrees: at second 347 the longitude text is 29.020820, which is
        // 29.0347.
        texts.push_back(QByteArray("41.") + QByteArray::number(60 * north).rightJustified(6, '0'));
        texts.push_back(QByteArray("29.") + QByteArray::number(60 * east).rightJustified(6, '0'));
    }
    for (int i = 0; i < 600; ++i)
        many.append({7, texts[3 * i].constData(), texts[3 * i + 1].constData(),
                     texts[3 * i + 2].constData()});
    const ColumnStore rows = positions(many);
    RadioTimeIndex index;
    index.extend(rows);
    ReplayView view(rows, index);
    const QString command = view.frameJson({7}, MarkerLabels{{}, at("10:09:59"), 10}, 10);
    const QStringList trail = trailTexts(frameRadios(command).first());
    QVERIFY2(trail.size() <= ReplayView::maxTrailPoints, qPrintable(trail.join(u' ')));
    QCOMPARE(trail.first(), QStringLiteral("41.0000,29.0000,4"));
    // Thinning may drop points along the straight parts but not the turn. That was reached at
    // 10:05:47, 252 s before the frame, hence band 2; the first point is 599 s old and in band 4.
    QVERIFY2(trail.contains(QStringLiteral("41.0000,29.0347,2")), qPrintable(trail.join(u' ')));
    QCOMPARE(trail.last(), QStringLiteral("41.0252,29.0347,0"));
}

// A hundred radios zigzagging, a report every 2 s: every report is a turn, so
// each trail would keep its 120 points; the frame carries its own number at
// most, each trail still from its first report to its marker.
void ReplayViewTest::windingTrailsShareTheFramesPoints() {
    constexpr int radios = 100;
    constexpr int reportsEach = 200;
    std::vector<QByteArray> texts;
    for (int i = 0; i < reportsEach; ++i) {
        for (int radio = 1; radio <= radios; ++radio) {
            // Even reports lie on the whole degree, odd ones 5 to 15 ten-thousandths of a degree
            // north of it. Radio 1's second report has (7 + 1) % 11 = 8, so 13 of them.
            const int north = i % 2 == 0 ? 0 : 60 * (5 + (i * 7 + radio) % 11);
            texts.push_back(QTime(10, 0).addSecs(2 * i).toString("HH:mm:ss").toLatin1());
            texts.push_back(QByteArray::number(40 + radio % 3) + '.' +
                            QByteArray::number(north).rightJustified(6, '0'));
            texts.push_back(QByteArray("29.") + QByteArray::number(180 * i).rightJustified(6, '0'));
        }
    }
    QList<Report> winding;
    // Texts come in threes and the radio changes fastest: at = 303 gives 101, and 101 % 100 + 1 is
    // radio 2.
    for (std::size_t at = 0; at < texts.size(); at += 3)
        winding.append({qint32(at / 3 % radios + 1), texts[at].constData(),
                        texts[at + 1].constData(), texts[at + 2].constData()});
    const ColumnStore rows = positions(winding);
    RadioTimeIndex index;
    index.extend(rows);
    ReplayView view(rows, index);
    QList<qint32> all;
    for (int radio = 1; radio <= radios; ++radio)
        all << radio;
    const QString command = view.frameJson(all, MarkerLabels{{}, at("10:06:38"), 10}, 10);
    const QJsonArray shown = frameRadios(command);
    QCOMPARE(shown.size(), radios);
    qsizetype points = 0;
    for (const QJsonValue& radio : shown) {
        const QStringList trail = trailTexts(radio);
        QVERIFY(trail.size() <= ReplayView::maxTrailPoints);
        // Longitude 29.0000 belongs to the first report alone, as each later one lies 0.0003
        // degrees further east.
        QCOMPARE(trail.first().section(u',', 1, 1), QStringLiteral("29.0000"));
        QCOMPARE(trail.last(), decimalText(qRound64(radio[1].toDouble() * 10000)) + u',' +
                                   decimalText(qRound64(radio[2].toDouble() * 10000)) +
                                   QStringLiteral(",0"));
        points += trail.size();
    }
    QVERIFY2(points <= ReplayView::maxFramePoints, qPrintable(QString::number(points)));
    // The lower bound keeps the sharing from thinning far more than the limit asks for.
    QVERIFY2(points > ReplayView::maxFramePoints / 2, qPrintable(QString::number(points)));
}

void ReplayViewTest::gridRowAndClickedRadio() {
    // Radio 12's report at 10:06:00 shares its time with radio 7's, one row later.
    QList<Report> tied = reports;
    tied.append({12, "10:06:00", "40.300000", "28.300000"});
    const ColumnStore rows = positions(tied);
    RadioTimeIndex index;
    index.extend(rows);
    ReplayView view(rows, index);
    // At equal times the later row wins: 5 is the row just added, 3 is radio 7's of 10:06:00. Row
    // 4 is of 10:07:00 and too late.
    QCOMPARE(view.newestRowAt({7, 12}, toDateTimeValue(at("10:06:00"))), std::optional(5u));
    QCOMPARE(view.newestRowAt({7}, toDateTimeValue(at("10:06:00"))), std::optional(3u));
    QCOMPARE(view.newestRowAt({7, 12}, toDateTimeValue(at("09:00:00"))), std::nullopt);

    view.frameJson({7, 12}, MarkerLabels{{}, at("10:04:30"), 10}, 10);
    QCOMPARE(view.radioAt(41.1, 29.1), std::optional(7));
    QCOMPARE(view.radioAt(41.2, 29.2), std::nullopt);
    // A click the page reported while the next frame was on its way.
    view.frameJson({7, 12}, MarkerLabels{{}, at("10:06:30"), 10}, 10);
    QCOMPARE(view.radioAt(41.1, 29.1), std::optional(7));
    QCOMPARE(view.radioAt(41.2, 29.2), std::optional(7));
    // Places of the newest frame and of the one before it still answer. With this third frame 41.1
    // is two frames back and is forgotten.
    view.frameJson({7, 12}, MarkerLabels{{}, at("10:07:00"), 10}, 10);
    QCOMPARE(view.radioAt(41.1, 29.1), std::nullopt);
}

// A station and a member's name of a megabyte each: the frame carries a
// label's and a bubble's worth of them.
void ReplayViewTest::longTextsAreCutInTheFrame() {
    const QByteArray megabyte(1 << 20, 'x');
    const ColumnStore rows = positions(reports, "S" + megabyte);
    RadioTimeIndex index;
    index.extend(rows);
    ReplayView view(rows, index);
    const MarkerLabels labels{{{7, QString::fromLatin1("N" + megabyte)}}, at("10:06:30"), 10};
    const QString frame = view.frameJson({7, 12}, labels, 10, false, 7);
    QVERIFY2(frame.size() < 2000, qPrintable(frame.left(100)));
    const QJsonArray radios = frameRadios(frame);
    QCOMPARE(radios.size(), 2);
    // 2 characters for "7 ", 1 for N, 36 more and the ellipsis make 40.
    QCOMPARE(radios[0][3].toString(), "7 N" + QString(36, u'x') + QChar(0x2026));
    const QString bubble = radios[0][6].toString();
    // The station is cut at 200 characters: S, 198 more and the ellipsis.
    QVERIFY2(bubble.contains("Station: S" + QString(198, u'x') + QChar(0x2026) + "<br>"),
             qPrintable(bubble));
}

QTEST_GUILESS_MAIN(ReplayViewTest)
#include "tst_replayview.moc"
