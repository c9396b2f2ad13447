/*
 * Runs showLastPositions and centreOnRadio on a real SQLite file and checks what they leave
 * behind: the script commands, the status texts, the returned errors and the filter and current
 * row of the grid. Each test starts from two reports each for radios 7 and 12, adds its own
 * through another TestDatabase on the same file, runs the view on the shared cursor and then reads
 * the recording sink. The sink accumulates over runs, so a test that compares whole lists after a
 * further run replaces it first.
 */
#include "../../support/TestDatabase.h"
#include "CountingReplica.h"
#include "RecordingSink.h"
#include "store/Connection.h"
#include "store/DateTimeValue.h"
#include "store/SqliteTableReplica.h"
#include "store/TableCursor.h"
#include "ui/views/CentreOnRadio.h"
#include "ui/views/LastPositionDisplay.h"
#include "ui/views/MarkerLabels.h"
#include "ui/views/SelectedRadios.h"

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

// The backslashes belong to the expected text: the bubble's HTML sits inside a double-quoted
// script string, so its own quotes must arrive there escaped.
const QString kInfoStart =
    QStringLiteral("<div id=\\\"infowindowdiv\\\"> <b>Information</b><hr><br>Radio ID: ");

// Builds the selection from texts such as "7-Someone". The order and the repetitions of the ids
// matter to the tests, as the last radio with a position is centred and a repeated one gets a
// second marker.
SelectedRadios radiosOf(const QStringList& ids) {
    QStringList texts;
    for (const QString& id : ids)
        texts << id + "-Someone";
    SelectedRadios radios;
    radios.rebuild(texts);
    return radios;
}

// Formats a stored time with displayText, so the expected commands don't spell out a date format
// of their own.
QString timeText(const QString& stored) {
    return displayText(readFixedFormDateTime(stored));
}

} // namespace

class TestLastPositions : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commandsForSelection_data();
    void commandsForSelection();
    void exactMarkerAndCentringCommands();
    void fieldsAreEscapedInTheBubble();
    void longTextsAreCutInTheCommands_data();
    void longTextsAreCutInTheCommands();
    void midnightShowsTheDateAlone();
    void onlyEntriesUpTo255AreRead();
    void southAndWestAreNegative();
    void failingCommandEndsTheRunAndKeepsStatus();
    void unreadableReportLeavesOnlyItsRadioOff();
    void unreadableTableKeepsThePositionsReadBefore_data();
    void unreadableTableKeepsThePositionsReadBefore();
    void secondRunShowsNewReports();
    void aRunReadsTheTableOnce();
    void gridIsLeftOnTheLastRadiosRows();
    void labelsFollowTheirMarkers();
    void failingLabelLeavesTheGridOnItsRadio();
    void labelsOfStaleReports();
    void viewModes_data();
    void viewModes();
    void centreOnOneRadio_data();
    void centreOnOneRadio();

private:
    QTemporaryDir dir_;
    // Declared before the cursor, whose replica is built on it, so that the cursor is also
    // destroyed first.
    Connection connection_;
    std::unique_ptr<TableCursor> table_;
    RecordingSink sink_;
};

// Runs before every test and every data row. The reports are written before the connection opens,
// and the cursor is made anew so that no filter or row is left from the test before.
void TestLastPositions::init() {
    const QString path = dir_.filePath("last.db");
    // The directory lasts as long as the test object, so the file of the test before, with the
    // reports it added, would still be there.
    QFile::remove(path);
    // The digits after the point start with minutes, not decimal degrees: 41.041234 is 41 degrees
    // and 04.1234 minutes, and 4.1234 / 60 gives 41.0687. Further digits are cut, not rounded:
    // 29.061234 gives 29.10205..., expected as 29.1020. In the same way 40.030000 becomes 40.0500.
    // The later report of each radio is the one the tests expect on the map.
    TestDatabase(path)
        .createSchema()
        .addReport(7, "2024-03-01 10:00:00", "41.000000", "29.000000")
        .addReport(12, "2024-03-01 10:00:05", "40.300000", "28.300000")
        .addReport(7, "2024-03-01 10:01:00", "41.041234", "29.061234", "Kadikoy")
        .addReport(12, "2024-03-01 10:01:05", "40.030000", "28.030000", "Besiktas");
    connection_.open(path);
    table_ = std::make_unique<TableCursor>(sqliteReplica(connection_, "map_coor"));
    table_->open();
    // Also puts failAt back to -1, which would otherwise make the next test's commands fail.
    sink_ = RecordingSink();
}

// The cursor goes first, since its replica works on the connection that is closed next.
void TestLastPositions::cleanup() {
    table_.reset();
    connection_.close();
}

void TestLastPositions::commandsForSelection_data() {
    QTest::addColumn<QStringList>("radios");
    QTest::addColumn<QStringList>("pairs"); // marker pairs, the last one centred
    QTest::addColumn<QString>("status");
    QTest::newRow("nothing selected") << QStringList() << QStringList() << "No records found";
    QTest::newRow("radio without records")
        << QStringList{"99"} << QStringList() << "No records found";
    QTest::newRow("radio 0 is never shown")
        << QStringList{"0"} << QStringList() << "No records found";
    QTest::newRow("two radios, last report each")
        << QStringList{"7", "12"} << QStringList{"41.0687,29.1020", "40.0500,28.0500"}
        << "Record found";
    QTest::newRow("centred on the last radio with records")
        << QStringList{"12", "7", "99"} << QStringList{"40.0500,28.0500", "41.0687,29.1020"}
        << "Record found";
    QTest::newRow("same id twice gives two markers")
        << QStringList{"7", "7"} << QStringList{"41.0687,29.1020", "41.0687,29.1020"}
        << "Record found";
}

// The first command must clear the map, then comes one marker for each expected pair, and the
// centring command ends the run.
void TestLastPositions::commandsForSelection() {
    QFETCH(QStringList, radios);
    QFETCH(QStringList, pairs);
    QFETCH(QString, status);
    showLastPositions(radiosOf(radios), *table_, "18", sink_.output());

    QCOMPARE(sink_.commands.first(), QStringLiteral("GoogleMap.clearscreen();"));
    QStringList markerPairs;
    // Takes the text between the first bracket and the bubble's opening quote, so
    // AddMarker(41.0687,29.1020, "<div... leaves 41.0687,29.1020.
    for (const QString& command : sink_.commands.mid(1, pairs.size()))
        markerPairs << command.section('(', 1).section(", \"", 0, 0);
    QCOMPARE(markerPairs, pairs);
    // Without a marker the map is only cleared; no Render may follow, as there is no position to
    // centre on.
    if (pairs.isEmpty())
        QCOMPARE(sink_.commands.size(), 1);
    else
        QCOMPARE(sink_.commands.last(), "GoogleMap.Render(" + pairs.last() + ",18);");
    QCOMPARE(sink_.statuses, QStringList{status});
}

// Compares the commands as whole texts, so a changed space, digit or argument shows here. The
// station and time must come from the report of 10:01:00, not from the one a minute before.
void TestLastPositions::exactMarkerAndCentringCommands() {
    showLastPositions(radiosOf({"7"}), *table_, "18", sink_.output());
    QCOMPARE(sink_.commands, QStringList({"GoogleMap.clearscreen();",
                                          "GoogleMap.AddMarker(41.0687,29.1020, \"" + kInfoStart +
                                              "7<br>Station: Kadikoy<br>Time: " +
                                              timeText("2024-03-01 10:01:00") + "</div>\", false);",
                                          "GoogleMap.Render(41.0687,29.1020,18);"}));
}

void TestLastPositions::fieldsAreEscapedInTheBubble() {
    // Written past the open connection, so the run has to refresh the table to find the report.
    TestDatabase(dir_.filePath("last.db"))
        .addReport(5, "2024-03-01 11:00:00", "41.000000", "29.000000",
                   "Depot \"North\" <b>\\ 1\nx");
    showLastPositions(radiosOf({"5"}), *table_, "18", sink_.output());
    // Two escapings lie on top of each other. For HTML the quotes and angle brackets become
    // entities; for the script string the backslash is doubled and the line break becomes a
    // backslash and an n.
    QVERIFY2(sink_.commands[1].contains(
                 "Station: Depot &quot;North&quot; &lt;b&gt;\\\\ 1\\nx<br>Time: "),
             qPrintable(sink_.commands[1]));
}

void TestLastPositions::longTextsAreCutInTheCommands_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("markers made anew") << int(MapViewMode::FollowLast);
    QTest::newRow("markers kept in place") << int(MapViewMode::KeepMine);
}

// A report's station, altitude and its member's name of a megabyte each: the
// page is sent a bubble's and a label's worth of them.
void TestLastPositions::longTextsAreCutInTheCommands() {
    QFETCH(int, mode);
    const QString megabyte(1 << 20, u'x');
    // The UPDATE has no WHERE clause, so radio 7 gets the long altitude as well, while the long
    // station and name belong to radio 5 alone.
    TestDatabase(dir_.filePath("last.db"))
        .addReport(5, "2024-03-01 11:00:00", "41.000000", "29.000000", "S" + megabyte)
        .exec("UPDATE map_coor SET alt = '" + megabyte + "'");
    const MarkerLabels labels{{{5, "N" + megabyte}}, QDateTime::currentDateTime()};
    showLastPositions(radiosOf({"5", "7"}), *table_, "18", sink_.output(), &labels,
                      MapViewMode(mode));

    // Two markers and two labels go out in either mode. Keeping the view adds one KeepRadios
    // command, which makes 5; otherwise the clearing and the centring command make it 6.
    QCOMPARE(sink_.commands.size(), mode == int(MapViewMode::KeepMine) ? 5 : 6);
    // Covers what has no expected text below, such as the altitude: a single uncut field would
    // take a command far over 1000 characters.
    for (const QString& command : sink_.commands)
        QVERIFY2(command.size() < 1000, qPrintable(command.left(100)));
    // Keeping the view sends no clearing command, so radio 5's bubble is already in the first
    // command.
    const QString bubble = sink_.commands[mode == int(MapViewMode::KeepMine) ? 0 : 1];
    // The station is cut to 200 characters with the ellipsis counted: the S, 198 times x and the
    // ellipsis.
    QVERIFY2(bubble.contains("Station: S" + megabyte.left(198) + QChar(0x2026) + "<br>Time: "),
             qPrintable(bubble));
    // The label is cut as a whole, radio number included, to 40 characters: "5 N" is 3, then 36
    // times x and the ellipsis.
    const QString label =
        "GoogleMap.LabelMarker(\"5 N" + megabyte.left(36) + QChar(0x2026) + "\", ";
    QVERIFY(std::any_of(sink_.commands.begin(), sink_.commands.end(),
                        [&](const QString& command) { return command.startsWith(label); }));
}

// A report of exactly 00:00:00 is shown without a time of day. The closing tag in the expected
// text proves that nothing follows the date.
void TestLastPositions::midnightShowsTheDateAlone() {
    TestDatabase(dir_.filePath("last.db"))
        .addReport(5, "2024-03-01 00:00:00", "41.000000", "29.000000", "Midnight");
    showLastPositions(radiosOf({"5"}), *table_, "18", sink_.output());
    const QString date = QLocale().toString(QDate(2024, 3, 1), QLocale::ShortFormat);
    QVERIFY2(sink_.commands[1].contains("<br>Time: " + date + "</div>"),
             qPrintable(sink_.commands[1]));
}

// Radio 7 has reports but stands at place 256, behind 255 entries of a radio without any. If it
// were read, there would be a marker and the status "Record found".
void TestLastPositions::onlyEntriesUpTo255AreRead() {
    QStringList ids(255, "99");
    ids << "7";
    showLastPositions(radiosOf(ids), *table_, "18", sink_.output());
    QCOMPARE(sink_.commands.size(), 1);
    QCOMPARE(sink_.statuses, QStringList{"No records found"});
}

// The stored numbers carry no sign; the letters S and W make them negative. 33.520000 is 33
// degrees 52 minutes, and 52 / 60 = 0.8666 once cut, so the latitude becomes -33.8666.
void TestLastPositions::southAndWestAreNegative() {
    TestDatabase(dir_.filePath("last.db"))
        .addReport(5, "2024-03-01 11:00:00", "33.520000", "70.390000", "Sydney", "S", "W");
    showLastPositions(radiosOf({"5"}), *table_, "18", sink_.output());
    QCOMPARE(sink_.commands.last(), QStringLiteral("GoogleMap.Render(-33.8666,-70.6500,18);"));
}

// The clearing command and radio 7's marker are recorded, then radio 12's marker is command 2 and
// fails. The third entry is never drawn and nothing is centred, yet the status set before the
// failure stays.
void TestLastPositions::failingCommandEndsTheRunAndKeepsStatus() {
    sink_.failAt = 2; // the second marker
    QVERIFY_THROWS_EXCEPTION(
        Error, showLastPositions(radiosOf({"7", "12", "7"}), *table_, "18", sink_.output()));
    QCOMPARE(sink_.commands.size(), 2);
    QCOMPARE(sink_.statuses, QStringList{"Record found"});
    // The markers went in one round trip after the clearing command, yet the
    // grid is left where the failing command's radio put it.
    QCOMPARE(sink_.roundTrips, 2);
    QCOMPARE(table_->filter(), QStringLiteral("radio_short_id=12"));
    QCOMPARE(table_->rowCount(), 2);
    // Row 1 is radio 12's newer report, the one whose marker failed.
    QCOMPARE(table_->currentRow(), 1);
}

// A report whose coordinates do not convert leaves its radio off the map;
// the radios after it are still drawn and the map centred on the last one.
void TestLastPositions::unreadableReportLeavesOnlyItsRadioOff() {
    // Radio 5 has a latitude that is no number. Radio 9's looks like one, but 28.600000 means 60
    // minutes, which is out of range.
    TestDatabase(dir_.filePath("last.db"))
        .addReport(5, "2024-03-01 11:00:00", "north", "70.390000")
        .addReport(9, "2024-03-01 11:00:00", "41.000000", "28.600000");
    const QStringList errors =
        showLastPositions(radiosOf({"7", "5", "12", "9"}), *table_, "18", sink_.output());
    QCOMPARE(sink_.commands.size(), 4);
    QVERIFY(sink_.commands[1].startsWith(QStringLiteral("GoogleMap.AddMarker(41.0687,29.1020")));
    QVERIFY(sink_.commands[2].startsWith(QStringLiteral("GoogleMap.AddMarker(40.0500,28.0500")));
    // Radio 9 comes last in the selection but has no usable position, so radio 12 is centred.
    QCOMPARE(sink_.commands[3], QStringLiteral("GoogleMap.Render(40.0500,28.0500,18);"));
    // The plain status comes first and is then replaced by one naming the radios left off, in the
    // order of the selection.
    QCOMPARE(sink_.statuses,
             QStringList(
                 {"Record found", "Record found \u00b7 positions of radios 5, 9 cannot be read"}));
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors[0].startsWith("Radio 5 is not shown: its report of " +
                                  timeText("2024-03-01 11:00:00") + " cannot be read. "),
             qPrintable(errors[0]));
    QVERIFY2(errors[1].startsWith("Radio 9 is not shown"), qPrintable(errors[1]));
    // The grid still ends on the last radio of the selection, although that radio is not on the
    // map.
    QCOMPARE(table_->filter(), QStringLiteral("radio_short_id=9"));

    // With no other radio selected, the map is cleared and not centred, and the status begins with
    // "No records found" while still naming the radio.
    sink_ = RecordingSink();
    QCOMPARE(showLastPositions(radiosOf({"5"}), *table_, "18", sink_.output()).size(), 1);
    QCOMPARE(sink_.commands, QStringList{"GoogleMap.clearscreen();"});
    QCOMPARE(sink_.statuses,
             QStringList{"No records found \u00b7 position of radio 5 cannot be read"});
}

// A database replaced by a file that is not one, or a position table gone,
// keeps the markers of the rows read before; the run names the failure
// through the table, and the next run after the table is back reads it anew.
void TestLastPositions::unreadableTableKeepsThePositionsReadBefore_data() {
    // Either the word garbage, which the test handles itself, or an SQL statement to run on the
    // file.
    QTest::addColumn<QString>("breakage");
    QTest::newRow("not a database renamed over") << "garbage";
    QTest::newRow("table renamed") << "ALTER TABLE map_coor RENAME TO map_coor_old";
    QTest::newRow("table dropped") << "DROP TABLE map_coor";
}

// Goes through three states of one cursor: a good run to compare with, two runs on the broken
// table, and a run after the table is back.
void TestLastPositions::unreadableTableKeepsThePositionsReadBefore() {
    QFETCH(QString, breakage);
    const QString path = dir_.filePath("last.db");
    showLastPositions(radiosOf({"7", "12"}), *table_, "18", sink_.output());
    const QStringList before = sink_.commands;
    QVERIFY(table_->refreshError().isEmpty());

    // The copy has to be made before the breakage, as it is what comes back later. QFile::copy
    // does not overwrite, which works for each row because the final rename moves saved.db away
    // again.
    QVERIFY(QFile::copy(path, dir_.filePath("saved.db")));
    if (breakage == "garbage") {
        QFile replacement(dir_.filePath("garbage.db"));
        QVERIFY(replacement.open(QIODevice::WriteOnly));
        replacement.write(QByteArray(8192, 'x'));
        replacement.close();
        // std::rename puts the file in the place of the existing one, which QFile::rename refuses
        // to do.
        QVERIFY(std::rename(qPrintable(replacement.fileName()), qPrintable(path)) == 0);
    } else {
        TestDatabase(path).exec(breakage);
    }
    // The second round shows that a failed refresh does not use up the rows kept: both runs must
    // give the commands of the good run and name the error again.
    for (int run = 0; run < 2; ++run) {
        sink_ = RecordingSink();
        showLastPositions(radiosOf({"7", "12"}), *table_, "18", sink_.output());
        QCOMPARE(sink_.commands, before);
        QCOMPARE(sink_.statuses, QStringList{"Record found"});
        QVERIFY(!table_->refreshError().isEmpty());
    }

    // Adds a report to the copy, so that the last run can only pass by reading the table anew and
    // not from the rows it kept.
    TestDatabase(dir_.filePath("saved.db"))
        .addReport(7, "2024-03-01 10:02:00", "41.500000", "29.500000", "Uskudar");
    QVERIFY(std::rename(qPrintable(dir_.filePath("saved.db")), qPrintable(path)) == 0);
    sink_ = RecordingSink();
    // Radio 7 now stands last, so the centring command shows its new report: 41.500000 is 41
    // degrees 50 minutes, which gives 41.8333.
    showLastPositions(radiosOf({"12", "7"}), *table_, "18", sink_.output());
    QVERIFY(table_->refreshError().isEmpty());
    QCOMPARE(sink_.commands.last(), QStringLiteral("GoogleMap.Render(41.8333,29.8333,18);"));
}

// Every radio of a run is shown from one read: on a server each read is a
// round trip on the window's thread.
void TestLastPositions::aRunReadsTheTableOnce() {
    auto counting = std::make_unique<CountingReplica>(sqliteReplica(connection_, "map_coor"));
    // Taken before the move, since the cursor owns the replica afterwards. The reference stays
    // valid as long as the cursor lives.
    CountingReplica& replica = *counting;
    TableCursor table(std::move(counting));
    table.open();
    // Leaves out whatever opening the cursor has read, so only the run is counted.
    replica.reads = 0;
    showLastPositions(radiosOf({"7", "12"}), table, "18", sink_.output());
    QCOMPARE(replica.reads, 1);
    QCOMPARE(sink_.statuses, QStringList{"Record found"});
}

// A second run shows what another connection wrote after the first.
void TestLastPositions::secondRunShowsNewReports() {
    showLastPositions(radiosOf({"7"}), *table_, "18", sink_.output());
    QCOMPARE(sink_.commands.last(), QStringLiteral("GoogleMap.Render(41.0687,29.1020,18);"));
    // Nothing was written in between, so a refresh without changes must still give the same
    // position.
    showLastPositions(radiosOf({"7"}), *table_, "18", sink_.output());
    QCOMPARE(sink_.commands.last(), QStringLiteral("GoogleMap.Render(41.0687,29.1020,18);"));

    TestDatabase(dir_.filePath("last.db"))
        .addReport(7, "2024-03-01 10:02:00", "41.500000", "29.500000", "Uskudar");
    showLastPositions(radiosOf({"7"}), *table_, "18", sink_.output());
    QCOMPARE(sink_.commands.last(), QStringLiteral("GoogleMap.Render(41.8333,29.8333,18);"));
    // The command before the centring is the marker, whose bubble must name the station of the new
    // report.
    QVERIFY(sink_.commands[sink_.commands.size() - 2].contains(QStringLiteral("Uskudar")));
}

// The cursor ends filtered on the last radio selected, even one without reports, which leaves an
// empty grid. For a radio with reports the newest is the current row, here row 1 of 2.
void TestLastPositions::gridIsLeftOnTheLastRadiosRows() {
    showLastPositions(radiosOf({"7", "12", "99"}), *table_, "18", sink_.output());
    QCOMPARE(table_->filter(), QStringLiteral("radio_short_id=99"));
    QCOMPARE(table_->rowCount(), 0);
    showLastPositions(radiosOf({"12", "7"}), *table_, "18", sink_.output());
    QCOMPARE(table_->rowCount(), 2);
    QCOMPARE(table_->currentRow(), 1);
}

// Each label directly follows its marker, and radio 99, without reports, adds neither. That makes
// 8 commands: clearing, three pairs of marker and label, and centring.
void TestLastPositions::labelsFollowTheirMarkers() {
    TestDatabase(dir_.filePath("last.db"))
        .addReport(5, "not a time", "41.000000", "29.000000", "Clockless");
    const MarkerLabels labels{{{7, "Bob \"Kay\"\n<i>"}},
                              fromDateTimeValue(readFixedFormDateTime(u"2024-03-01 10:04:30"))};
    showLastPositions(radiosOf({"7", "99", "12", "5"}), *table_, "18", sink_.output(), &labels);
    const QStringList& commands = sink_.commands;
    QCOMPARE(commands.size(), 8);
    QVERIFY(commands[1].startsWith("GoogleMap.AddMarker(41.0687,29.1020, "));
    // The line break in the name becomes a space and the quotes are escaped for the script, but
    // unlike in the bubble the angle brackets stay as they are. The age from 10:01:00 to 10:04:30
    // is 3 min 30 s, shown in whole minutes.
    QCOMPARE(commands[2], "GoogleMap.LabelMarker(\"7 Bob \\\"Kay\\\" <i>\", \"3 min\", false);");
    QVERIFY(commands[3].startsWith("GoogleMap.AddMarker(40.0500,28.0500, "));
    // Radio 12 has no name in the labels, so its number stands alone.
    QCOMPARE(commands[4], "GoogleMap.LabelMarker(\"12\", \"3 min\", false);");
    // A time that can't be read does not keep the radio off the map; its age is unknown and the
    // label counts as stale.
    QCOMPARE(commands[6], "GoogleMap.LabelMarker(\"5\", \"stale \u00b7 unknown age\", true);");
    QVERIFY(commands[7].startsWith("GoogleMap.Render("));
    QCOMPARE(sink_.statuses, QStringList{"Record found"});
}

// Commands 0 and 1 are the clearing and radio 7's marker, so the label fails while radio 7 is
// being shown. The grid must stay on radio 7 and not move on to radio 12.
void TestLastPositions::failingLabelLeavesTheGridOnItsRadio() {
    const MarkerLabels labels{{}, QDateTime::currentDateTime()};
    sink_.failAt = 2; // the first label
    QVERIFY_THROWS_EXCEPTION(
        Error, showLastPositions(radiosOf({"7", "12"}), *table_, "18", sink_.output(), &labels));
    QCOMPARE(sink_.commands.size(), 2);
    QCOMPARE(table_->filter(), QStringLiteral("radio_short_id=7"));
    QCOMPARE(table_->currentRow(), 1);
}

// Radio 7's report is 3 min 30 s old, radio 12's 3 min 25 s.
void TestLastPositions::labelsOfStaleReports() {
    const QDateTime now = fromDateTimeValue(readFixedFormDateTime(u"2024-03-01 10:04:30"));
    // The third value is the limit in minutes. Both reports are past 3 minutes and become stale,
    // which changes the text as well as the last argument.
    const MarkerLabels labels{{}, now, 3};
    showLastPositions(radiosOf({"7", "12"}), *table_, "18", sink_.output(), &labels);
    QCOMPARE(sink_.commands[2], "GoogleMap.LabelMarker(\"7\", \"stale \u00b7 3 min\", true);");
    QCOMPARE(sink_.commands[4], "GoogleMap.LabelMarker(\"12\", \"stale \u00b7 3 min\", true);");
    sink_ = RecordingSink();
    // With a limit of 4 minutes the same report of 3 min 30 s is still fresh.
    const MarkerLabels laterLimit{{}, now, 4};
    showLastPositions(radiosOf({"7"}), *table_, "18", sink_.output(), &laterLimit);
    QCOMPARE(sink_.commands[2], "GoogleMap.LabelMarker(\"7\", \"3 min\", false);");
}

// The commands of each mode, shortened to their function and first argument.
void TestLastPositions::viewModes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("radios");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("status");
    const int follow = int(MapViewMode::FollowLast);
    const int fit = int(MapViewMode::FitAll);
    const int keep = int(MapViewMode::KeepMine);
    QTest::newRow("follow the last radio")
        << follow << QStringList{"7", "12"}
        << QStringList{"clearscreen()",     "AddMarker(41.0687",  "LabelMarker(\"7\"",
                       "AddMarker(40.0500", "LabelMarker(\"12\"", "Render(40.0500"}
        << "Record found";
    QTest::newRow("fit all radios")
        << fit << QStringList{"7", "12"}
        << QStringList{"clearscreen()",     "AddMarker(41.0687",  "LabelMarker(\"7\"",
                       "AddMarker(40.0500", "LabelMarker(\"12\"", "FitMarkers(18)"}
        << "Record found";
    QTest::newRow("fit with nothing to show")
        << fit << QStringList{"99"} << QStringList{"clearscreen()"} << "No records found";
    // Keeping the view neither clears nor centres. Each radio is placed under its own number, and
    // a closing KeepRadios lists those that stay.
    QTest::newRow("keep my view") << keep << QStringList{"7", "99", "12"}
                                  << QStringList{"PlaceRadio(7", "LabelMarker(\"7\"",
                                                 "PlaceRadio(12", "LabelMarker(\"12\"",
                                                 "KeepRadios([7"}
                                  << "Record found";
    // The empty list is still sent, since without a clearing command it is what takes the earlier
    // radios off the map.
    QTest::newRow("keep my view, nothing selected removes every radio")
        << keep << QStringList() << QStringList{"KeepRadios([])"} << "No records found";
}

void TestLastPositions::viewModes() {
    QFETCH(int, mode);
    QFETCH(QStringList, radios);
    QFETCH(QStringList, commands);
    QFETCH(QString, status);
    const MarkerLabels labels{{}, QDateTime::currentDateTime()};
    showLastPositions(radiosOf(radios), *table_, "18", sink_.output(), &labels, MapViewMode(mode));
    QStringList heads;
    // Drops the 10 characters of "GoogleMap." and keeps what comes before the first comma or
    // semicolon. KeepRadios([7,12]); is thus cut to KeepRadios([7, while clearscreen(); keeps its
    // brackets.
    for (const QString& command : sink_.commands)
        heads << command.mid(10).section(',', 0, 0).section(';', 0, 0);
    QCOMPARE(heads, commands);
    QCOMPARE(sink_.statuses, QStringList{status});
    // The shortened commands lose the list of radios kept and the bubble, so both are compared in
    // full here. Radio 99 was selected but has no position, so it is missing from the list.
    if (MapViewMode(mode) == MapViewMode::KeepMine && !radios.isEmpty()) {
        QCOMPARE(sink_.commands.last(), QStringLiteral("GoogleMap.KeepRadios([7,12]);"));
        QCOMPARE(sink_.commands[0], "GoogleMap.PlaceRadio(7, 41.0687,29.1020, \"" + kInfoStart +
                                        "7<br>Station: "
                                        "Kadikoy<br>Time: " +
                                        timeText("2024-03-01 10:01:00") + "</div>\");");
    }
}

// A double-click on a member: only the centring, nothing cleared or added;
// the grid on that radio's newest report.
void TestLastPositions::centreOnOneRadio_data() {
    QTest::addColumn<int>("radio");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("status");
    QTest::newRow("radio with reports")
        << 12 << QStringList{"GoogleMap.Render(40.0500,28.0500,15);"} << "Record found";
    QTest::newRow("radio without reports") << 99 << QStringList() << "No records found";
}

// The filter is set to the radio even when it has no reports; then no command is sent and the map
// stays where it is.
void TestLastPositions::centreOnOneRadio() {
    QFETCH(int, radio);
    QFETCH(QStringList, commands);
    QFETCH(QString, status);
    centreOnRadio(radio, *table_, "15", sink_.output());
    QCOMPARE(sink_.commands, commands);
    QCOMPARE(sink_.statuses, QStringList{status});
    QCOMPARE(table_->filter(), QStringLiteral("radio_short_id=%1").arg(radio));
    // The rows run from the oldest report to the newest, so the last row is the one centred on.
    if (!commands.isEmpty())
        QCOMPARE(table_->currentRow(), table_->rowCount() - 1);
}

QTEST_MAIN(TestLastPositions)
#include "tst_lastpositions.moc"
