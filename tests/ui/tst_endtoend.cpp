// The whole program on a real page: tree, views, bubbles and auto refresh as
// a dispatcher uses them.
#include "../support/MessageBoxWatcher.h"
#include "../support/PageScript.h"
#include "../support/ProgramUnderTest.h"
#include "../support/TestDatabase.h"
#include "app/Application.h"
#include "map/browser/MapUrlScheme.h"
#include "map/browser/TWebBrowser.h"
#include "store/TableCursor.h"
#include "ui/ExportActions.h"
#include "ui/coorposunit.h"
#include "ui/widgets/ReplayBar.h"

#include "ui/widgets/DateTimePicker.h"
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>

namespace {

// Number of elements in the browser's page that match a CSS selector. Tests read the map through
// its page elements this way.
int count(TWebBrowser* browser, const QString& selector) {
    return countInPage(browser->page(), selector);
}

// Runs a script in the browser's page and hands back its value. A script without a usable result
// reads as 0, false or an empty string after conversion.
QVariant evaluate(TWebBrowser* browser, const QString& script) {
    return evaluateInPage(browser->page(), script);
}

// Replay trails' bands with a line to draw on their canvas; -1 with no trails.
int drawnTrailBands(TWebBrowser* browser) {
    // Adds up drawnBands() over the map's GReplayTrails overlays. The value -1 keeps "no trails on
    // the map" apart from 0, "trails there but nothing to draw", and tests check for both.
    return evaluate(
               browser,
               QStringLiteral(
                   "(function (trails) { return trails.length === 0 ? -1 : trails.reduce("
                   "function (n, t) { return n + t.drawnBands(); }, 0); })(GMap2.fromContainer("
                   "document.getElementById('Canvas')).getOverlays().filter(function (o) { "
                   "return o instanceof GReplayTrails; }))"))
        .toInt();
}

// Markers and route vertices as "lat,lng" texts, in the order they were added.
QStringList overlayPositions(TWebBrowser* browser, const QString& kind) {
    // Objects with getLatLng, such as markers, give one point; others are read vertex by vertex.
    // Four decimals, about 11 metres of latitude, keep the texts comparable.
    const QString script =
        QStringLiteral("GMap2.fromContainer(document.getElementById('Canvas')).getOverlays()"
                       ".filter(function (o) { return o instanceof %1; })"
                       ".map(function (o) {"
                       "  var points = o.getLatLng ? [o.getLatLng()] : "
                       "    Array.from({length: o.getVertexCount()}, function (_, i) { return "
                       "o.getVertex(i); });"
                       "  return points.map(function (p) { return p.lat().toFixed(4) + ',' + "
                       "p.lng().toFixed(4); })"
                       "    .join(' ');"
                       "}).join(' ')")
            .arg(kind);
    // An empty map gives an empty string, which split would turn into a list of one empty text.
    // Skipping empty parts makes size() 0 in that case.
    return evaluate(browser, script).toString().split(u' ', Qt::SkipEmptyParts);
}

} // namespace

// One program, one database and one map page serve all the tests, which Qt Test runs in the order
// declared here. Ticks, field texts, the drawn route and the date range carry over, so a test
// relies on what the previous one left and often restores it at its end. Moving a test or adding
// one in between can change what the next one finds.
class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void lastPositionsShowOneMarkerPerMemberWithReports();
    void zeroPaddedDegreesShowAtTheirPlace();
    void doubleClickCentresOnAMember();
    void labelsNameEachMarkerWithItsAge();
    void bubbleShowsStationTextLiterally();
    void viewModesFromTheMapMenu();
    void replayShowsTheFleetAtItsTimeAndGivesBackTheLiveView();
    void routeDrawsARedLineAndTheGridShowsItsRows();
    void routeSummaryShowsTheDrawnReports();
    void exportsTheRouteAndTheGridAsShown();
    void routeEndsArrowsAndFit();
    void ticksNeverRunInsideARun();
    void autoRefreshRunsOnTheTimerUntilUnticked();
    void clusterTickReachesThePageAndOutlivesAReload();
    void readProblemsAreReportedOnceAndKeepTheMarkers();
    void autoRefreshGoesOnWhileAFailureIsShown();

private:
    void tick(const QString& text);

    Tcoor_pos& window() const { return program_.window(); }

    ProgramUnderTest program_;
    // Borrowed from program_ and set in initTestCase once the map is loaded; not owned here.
    TWebBrowser* browser_ = nullptr;
    QDateTime start_; // time of every radio's oldest report
};

// Radios 12 and 7 belong to North, radio 44 to South. Radio 44 gets no reports, so it stands for a
// member who can be ticked but has no place on the map.
void TestEndToEnd::initTestCase() {
    TestDatabase db(program_.databasePath());
    db.createSchema()
        .addProject(1, "North")
        .addProject(2, "South")
        .addMember(1, 10)
        .addMember(1, 11)
        .addMember(2, 12)
        .addPerson(10, "Ann", "Lee", 12)
        .addPerson(11, "Bob", "Kay", 7)
        .addPerson(12, "Cem", "Ak", 44);
    // One hour back, with 30 reports a minute apart, puts the newest at minute 29 and thus about
    // 31 minutes old. The label test depends on that age.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-3600);
    start_ = start;
    // The digits after the point are minutes with four decimals. For i = 29 the latitude is
    // 041.003900, which is 41 degrees 00.3900 minutes, or 41 + 0.39 / 60 = 41.0065. The running
    // part goes from 1000 to 3900, so it keeps four digits and the text keeps its width.
    for (int i = 0; i < 30; ++i) {
        const QString time = start.addSecs(60 * i).toString("yyyy-MM-dd hh:mm:ss");
        // Degrees as much GPS software writes them: zero-padded, both hemispheres.
        db.addReport(12, time, "041.00" + QString::number(1000 + i * 100), "070.001000", "Base",
                     "S", "W");
        // The station text holds quotes, a backslash and markup, which the bubble and the CSV
        // export must both carry unchanged. The image's error handler would set window.injected if
        // the page ever took the text as HTML.
        db.addReport(7, time, "41.020000", "029.00" + QString::number(1000 + i * 100),
                     "Depot \"North\" <b>\\ 1<img src=x onerror=\"window.injected=1\">");
    }
    // The database has to be complete before the program starts, since the tree is read at
    // start-up.
    program_.start();
    program_.loadMap();
    browser_ = &program_.browser();
    // Starts the range a day before the first report, so that all of them fall inside it.
    window().controls().DateTimePicker1->setValue(start.addDays(-1));
}

void TestEndToEnd::cleanupTestCase() {
    program_.stop();
}

// Ticks the first tree item with exactly this text, and with it the members below it. It never
// unticks anything, so a test that needs fewer radios clears the top item first. The text must
// exist, because first() is taken without a check.
void TestEndToEnd::tick(const QString& text) {
    QTreeWidget* tree = window().controls().JvTreeView1;
    tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive)
        .first()
        ->setCheckState(0, Qt::Checked);
}

void TestEndToEnd::lastPositionsShowOneMarkerPerMemberWithReports() {
    tick("North");
    window().ToolButton1Click();
    QCOMPARE(window().statusText(), QStringLiteral("Record found"));
    // North holds two members with reports. The page draws after the handler returns, so the count
    // is polled.
    QTRY_COMPARE(count(browser_, ".leaflet-marker-icon"), 2);
    tick("Projects"); // radio 44 has no reports: still two markers
    window().ToolButton1Click();
    QTRY_COMPARE(count(browser_, ".leaflet-marker-icon"), 2);
    // After the run the table is left filtered to the last radio of the tree, even though that one
    // has no report.
    QCOMPARE(window().positionTable().filter(), QStringLiteral("radio_short_id=44"));
}

void TestEndToEnd::zeroPaddedDegreesShowAtTheirPlace() {
    window().ToolButton1Click();
    // Radio 12 lies south and west, so both its degrees turn negative. Its longitude 070.001000 is
    // 70 + 0.1 / 60 = 70.00166..., which the marker carries as 70.0016. Radio 7 has 02.0000
    // minutes of latitude, giving 41.0333.
    QCOMPARE(overlayPositions(browser_, "GMarker"),
             QStringList({"-41.0065,-70.0016", "41.0333,29.0065"}));
    window().controls().Edit2->setText("3");
    // Clearing the top item unticks the whole tree, so that the next tick leaves Ann Lee as the
    // single radio.
    window().controls().JvTreeView1->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    tick("12-Ann Lee");
    window().ToolButton2Click();
    // The route begins at the newest report: 0.39 / 60 gives 41.0065, the one before it 0.38 / 60
    // gives 41.0063. Route vertices keep more decimals than markers, so the same longitude rounds
    // here to 70.0017.
    QCOMPARE(overlayPositions(browser_, "GPolyline"),
             QStringList({"-41.0065,-70.0017", "-41.0063,-70.0017"}));
    // Gives the following tests all radios ticked again.
    tick("Projects");
}

void TestEndToEnd::labelsNameEachMarkerWithItsAge() {
    window().ToolButton1Click();
    // Radio 44 has no report and therefore neither marker nor label.
    QTRY_COMPARE(count(browser_, ".gmap-radio-label"), 2);
    QCOMPARE(evaluate(browser_, "Array.from(document.querySelectorAll('.gmap-radio-title'))"
                                ".map(function (t) { return t.textContent; }).join('|')")
                 .toString(),
             QStringLiteral("12 Ann Lee|7 Bob Kay"));
    // The newest reports were 31 minutes old when the data was written. The pattern also takes 32,
    // since the tests before this one may have used up part of a minute.
    const QString ages = evaluate(browser_, "Array.from(document.querySelectorAll("
                                            "'.gmap-radio-age')).map(function (t) {"
                                            " return t.textContent; }).join('|')")
                             .toString();
    // Half an hour old, past the default 10 minutes: both stale.
    QVERIFY2(QRegularExpression(
                 QString::fromUtf8("^stale \xc2\xb7 3[12] min\\|stale \xc2\xb7 3[12] min$"))
                 .match(ages)
                 .hasMatch(),
             qPrintable(ages));
    QCOMPARE(count(browser_, ".gmap-radio-label.gmap-radio-stale"), 2);
    // A run replaces the labels with its own.
    window().ToolButton1Click();
    // The count would grow to four if the labels of the previous run stayed on the page.
    QTRY_COMPARE(count(browser_, ".gmap-radio-label"), 2);
}

// Centred on the member's newest report; the markers and the ticks stay.
void TestEndToEnd::doubleClickCentresOnAMember() {
    // A run first, so that there are markers whose survival can be checked.
    window().ToolButton1Click();
    const int markers = count(browser_, ".leaflet-marker-icon");
    QTreeWidget* tree = window().controls().JvTreeView1;
    QTreeWidgetItem* member =
        tree->findItems("12-Ann Lee", Qt::MatchExactly | Qt::MatchRecursive).first();
    // An item inside a collapsed branch or scrolled out of sight has no usable rectangle, so the
    // tree is opened and scrolled before the position is taken.
    tree->expandAll();
    tree->scrollToItem(member);
    // The middle of the row lies on the text and not on the tick box, so the clicks leave the
    // check state alone.
    const QPoint text = tree->visualItemRect(member).center();
    // The view takes a double-click only on the item its first press chose.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, text);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, text);
    // The same numbers as radio 12's marker, so the map is centred on the newest report, i = 29.
    QCOMPARE(evaluate(browser_, "(function () { var c = GMap2.fromContainer("
                                "document.getElementById('Canvas')).getCenter();"
                                " return c.lat().toFixed(4) + ',' + c.lng().toFixed(4); })()")
                 .toString(),
             QStringLiteral("-41.0065,-70.0016"));
    QCOMPARE(count(browser_, ".leaflet-marker-icon"), markers);
    QCOMPARE(member->checkState(0), Qt::Checked);
    QCOMPARE(window().positionTable().filter(), QStringLiteral("radio_short_id=12"));
}

void TestEndToEnd::bubbleShowsStationTextLiterally() {
    window().ToolButton1Click();
    // Markers stand in the page in the order they were added, so index 1 is radio 7, whose station
    // text is the difficult one. A script event is used because the marker may lie outside the
    // visible map.
    evaluate(browser_, "document.querySelectorAll('.leaflet-marker-icon')[1]"
                       ".dispatchEvent(new MouseEvent('click', {bubbles: true}))");
    // The click travels from the page back into the program, which answers in the status text.
    // Both that and the popup come later, hence the polling.
    QTRY_VERIFY(window().statusText().startsWith("Marker Clicked. Lat:41.0333"));
    QTRY_VERIFY(
        evaluate(browser_, "document.querySelector('.leaflet-popup-content') !== null").toBool());
    const QString bubble =
        evaluate(browser_, "document.querySelector('.leaflet-popup-content').textContent")
            .toString();
    // textContent gives the characters as the reader sees them. The tags appear in it just because
    // they were shown as text; parsed as HTML they would be missing.
    QVERIFY2(bubble.contains("Station: Depot \"North\" <b>\\ 1<img src=x "
                             "onerror=\"window.injected=1\">"),
             qPrintable(bubble));
    QVERIFY(!evaluate(browser_, "window.injected === 1").toBool());
}

// Fit all shows every marker; keep my view leaves the route, the centre and
// the zoom, moves the markers in place and drops a radio no longer ticked.
void TestEndToEnd::viewModesFromTheMapMenu() {
    const CoorPosLayout& ui = window().controls();
    const QString map = QStringLiteral("GMap2.fromContainer(document.getElementById('Canvas'))");
    // Checks that each marker's pixel position lies within the map's size. On an empty list
    // every() is true as well, so the test compares the number of markers before it trusts this
    // script.
    const QString markersInView =
        map +
        ".getOverlays().filter(function (o) { return o instanceof GMarker; })"
        ".every(function (m) { var p = " +
        map + ".fromLatLngToContainerPixel(m.getLatLng()); var s = " + map +
        ".getSize(); return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height; })";
    ui.ViewFitAll->trigger();
    window().ToolButton1Click();
    QTRY_COMPARE(count(browser_, ".leaflet-marker-icon"), 2);
    QVERIFY(evaluate(browser_, markersInView).toBool());
    // The two radios lie on different continents, so showing both needs a zoom far below the usual
    // 18.
    QVERIFY(evaluate(browser_, map + ".getZoom()").toInt() < 18);

    ui.ViewKeepMine->trigger();
    QVERIFY(!ui.ViewFitAll->isChecked());
    // Drawing a route takes the markers off the map and leaves a red line, which the runs below
    // must not remove in this mode.
    window().ToolButton2Click();
    QTRY_COMPARE(count(browser_, ".leaflet-marker-icon"), 0);
    // Zoom and centre in one text, so that a single comparison catches a change in either.
    const QString view = map + ".getZoom() + ' ' + " + map + ".getCenter().toUrlValue(5)";
    const QString before = evaluate(browser_, view).toString();
    // The second run finds markers already there and has to move them instead of adding two more.
    for (int run = 0; run < 2; ++run) {
        window().ToolButton1Click();
        QCOMPARE(window().statusText(), QStringLiteral("Record found"));
        QTRY_COMPARE(count(browser_, ".leaflet-marker-icon"), 2);
        QTRY_COMPARE(count(browser_, ".gmap-radio-label"), 2);
        QCOMPARE(count(browser_, "path[stroke=\"#ff0000\"]"), 1);
        QCOMPARE(evaluate(browser_, view).toString(), before);
    }
    window()
        .controls()
        .JvTreeView1->findItems("12-Ann Lee", Qt::MatchExactly | Qt::MatchRecursive)
        .first()
        ->setCheckState(0, Qt::Unchecked);
    // With Ann Lee unticked, one marker and one label have to go although this mode clears nothing
    // else.
    window().ToolButton1Click();
    QTRY_COMPARE(count(browser_, ".leaflet-marker-icon"), 1);
    QTRY_COMPARE(count(browser_, ".gmap-radio-label"), 1);
    QCOMPARE(evaluate(browser_, view).toString(), before);

    // Back in the default mode a run clears the route and returns to the zoom in Edit20, which
    // still holds 18.
    ui.ViewFollowLast->trigger();
    window().ToolButton1Click();
    QTRY_COMPARE(count(browser_, "path[stroke=\"#ff0000\"]"), 0);
    QCOMPARE(evaluate(browser_, map + ".getZoom()").toInt(), 18);
    tick("Projects");
}

// Radio 7's reports of the demo table run along latitude 41.0333, a minute
// apart; the replay shows the one at or before the bar's time.
void TestEndToEnd::replayShowsTheFleetAtItsTimeAndGivesBackTheLiveView() {
    const CoorPosLayout& ui = window().controls();
    const QString map = QStringLiteral("GMap2.fromContainer(document.getElementById('Canvas'))");
    const QString view = map + ".getZoom() + ' ' + " + map + ".getCenter().toUrlValue(5)";
    QVERIFY(!ui.ReplayBar1->isVisible());
    tick("North");
    tick("12-Ann Lee");
    window().ToolButton1Click();
    QTRY_COMPARE(overlayPositions(browser_, "GMarker").size(), 2);
    // The live state is stored before the replay starts, and the end of the test compares each of
    // these values after leaving it.
    const QStringList liveMarkers = overlayPositions(browser_, "GMarker");
    const QString liveView = evaluate(browser_, view).toString();
    const QString liveFilter = window().positionTable().filter();
    const int liveRow = window().positionTable().currentRow();

    ui.Replay1->trigger();
    QVERIFY(ui.ReplayBar1->isVisible());
    QCOMPARE(overlayPositions(browser_, "GMarker").size(), 0); // the range starts before any report
    // 10 minutes 30 seconds fall between two reports, so the one at minute 10 counts. For i = 10
    // the longitude text is 029.002000, which is 29 + 0.2 / 60 = 29.0033.
    ui.ReplayBar1->setTime(wallClock(start_.addSecs(10 * 60 + 30)));
    QTRY_COMPARE(overlayPositions(browser_, "GMarker").size(), 2);
    QVERIFY2(overlayPositions(browser_, "GMarker").contains("41.0333,29.0033"),
             qPrintable(overlayPositions(browser_, "GMarker").join(' ')));
    QVERIFY(drawnTrailBands(browser_) > 0);
    // The grid's current row: the newest report by then of the ticked radios.
    QCOMPARE(window().positionTable().fieldAsDateTime("time"),
             readFixedFormDateTime(start_.addSecs(600).toString("yyyy-MM-dd hh:mm:ss")));
    QCOMPARE(window().positionTable().fieldAsInteger("radio_short_id"), 7);

    // Auto refresh reads on and leaves the replay's map alone.
    const QStringList replayed = overlayPositions(browser_, "GMarker");
    // The timer's handler is called directly, so the check need not wait for a real tick.
    window().Timer1Timer();
    QCOMPARE(overlayPositions(browser_, "GMarker"), replayed);

    // File > Save Map Image…: the picture as shown, named after the replay's time.
    const QDateTime shown = window().mapShownTime();
    QCOMPARE(shown, start_.addSecs(630));
    // The name is built by the program's own function, and the next line then checks its pattern
    // separately.
    const QString image = program_.filePath(ExportActions::mapImageName(shown));
    QVERIFY(image.endsWith(shown.toString("'map-'yyyy-MM-dd-HH-mm-ss'.png'")));
    // The callback is the question whether an existing file may be replaced; here it would agree.
    window().saveMapImageTo(image, [](const QString&) { return true; });
    const QImage saved(image, "PNG");
    // The image has one pixel per device pixel, so on a scaled screen it is larger than the
    // widget's logical size.
    QCOMPARE(saved.size(), browser_->size() * browser_->devicePixelRatio());
    QSet<QRgb> colours; // the map drawn, not a blank grab
    // Looking at each 16th pixel in both directions is enough to tell a drawn map from a plain
    // area and stays quick on large screens.
    for (int y = 0; y < saved.height(); y += 16) {
        for (int x = 0; x < saved.width(); x += 16)
            colours.insert(saved.pixel(x, y));
    }
    QVERIFY2(colours.size() > 8, qPrintable(QString::number(colours.size())));
    QStringList asked;
    // The file exists by now, so the question comes once with the full path. Refusing has to leave
    // the saved picture as it was, which the comparison below confirms.
    window().saveMapImageTo(image, [&](const QString& path) {
        asked << path;
        return false;
    });
    QCOMPARE(asked, QStringList{image});
    QCOMPARE(QImage(image, "PNG"), saved);

    QTest::keyClick(&window(), Qt::Key_Escape);
    QVERIFY(!ui.ReplayBar1->isVisible());
    QTRY_COMPARE(overlayPositions(browser_, "GMarker").size(), 2);
    QCOMPARE(overlayPositions(browser_, "GMarker"), liveMarkers);
    QCOMPARE(evaluate(browser_, view).toString(), liveView);
    // Here -1 is wanted rather than 0: the trails overlay itself must be gone, not merely empty.
    QCOMPARE(drawnTrailBands(browser_), -1);
    QCOMPARE(window().positionTable().filter(), liveFilter);
    QCOMPARE(window().positionTable().currentRow(), liveRow);
}

void TestEndToEnd::routeDrawsARedLineAndTheGridShowsItsRows() {
    window().controls().Edit2->setText("10");
    window().controls().JvTreeView1->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    tick("7-Bob Kay");
    window().ToolButton2Click();
    QTRY_COMPARE(count(browser_, ".leaflet-marker-icon"), 0);
    QTRY_COMPARE(count(browser_, "path[stroke=\"#ff0000\"]"), 1);
    // The grid holds all 30 reports of radio 7, although just the newest ones are drawn.
    QCOMPARE(window().positionTable().rowCount(), 30);
    // The newest report is row 29. Stepping back once for each of the ten drawn reports ends on
    // row 19, the one before the route.
    QCOMPARE(window().positionTable().currentRow(), 19);
}

void TestEndToEnd::routeSummaryShowsTheDrawnReports() {
    window().controls().Edit2->setText("10");
    window().ToolButton2Click();
    const QString summary = window().controls().RouteSummaryText->toPlainText();
    // Ten reports make nine steps. Each step is 0.01 minutes of longitude, about 14 metres at this
    // latitude, so the route is about 0.126 km long. Nine steps of a minute give the 0:09:00
    // below.
    QVERIFY2(summary.startsWith("Points: 10\nDistance: 0.1"), qPrintable(summary));
    QVERIFY2(summary.contains("Duration: 0:09:00"), qPrintable(summary));
    QVERIFY2(summary.contains("Stops: 0"), qPrintable(summary));
    // An end one second before the start makes the range empty. The summary of the previous route
    // must disappear then, not stay beside the message.
    window().controls().DateTimePicker2->setValue(
        window().controls().DateTimePicker1->value().addSecs(-1));
    window().ToolButton2Click();
    QCOMPARE(window().statusText(), QStringLiteral("No records found"));
    QCOMPARE(window().controls().RouteSummaryText->toPlainText(), QString());
    // Opens the range up to now again, which the tests that follow need.
    window().controls().DateTimePicker2->setValue(QDateTime::currentDateTime());
}

void TestEndToEnd::exportsTheRouteAndTheGridAsShown() {
    const QList<QAction*> file = window().controls().FileMenu->actions();
    QCOMPARE(file.first(), window().controls().ExportRoute1);
    QCOMPARE(file.last(), window().controls().Exit2);
    QCOMPARE(window().controls().ExportRoute1->text(), QStringLiteral("Export Route\u2026"));

    window().controls().Edit2->setText("5");
    window().ToolButton2Click();
    QTemporaryDir out;
    int asked = 0;
    // Makes a callback that gives a fixed answer and counts how often it is asked. The count later
    // proves that a new file raises no question.
    const auto answer = [&asked](bool yes) {
        return [&asked, yes](const QString&) {
            ++asked;
            return yes;
        };
    };
    // The name has no ending, so .csv is added from the chosen file type.
    window().exportRouteTo(out.filePath("route"), "CSV table (*.csv)", answer(true));
    QFile csv(out.filePath("route.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    QCOMPARE(lines.size(), 7); // title, five reports, the end after the last CRLF
    QCOMPARE(lines[0], QByteArray("time,latitude,longitude,altitude\r"));
    // The export runs from old to new, so the last of the five lines is the report of minute 29.
    QVERIFY2(lines[5].startsWith(start_.addSecs(29 * 60).toString("yyyy-MM-ddThh:mm:ss").toUtf8()),
             lines[5].constData());
    // 41 02.0000' is 41.0333333 at full precision, not the map's 41.0333.
    QVERIFY2(lines[5].contains(",41.0333333,29.0065000,12"), lines[5].constData());
    csv.close();

    // The name already ends in .csv and is kept, whatever type is chosen, so the file exists and
    // the question comes. After a refusal the first export must still be there, starting with its
    // title line.
    window().exportRouteTo(out.filePath("route.csv"), "GPX track (*.gpx)", answer(false));
    // One question in total: the first export created a new file and did not ask.
    QCOMPARE(asked, 1);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QVERIFY(csv.readAll().startsWith("time,"));
    csv.close();

    window().exportEventLogTo(out.filePath("log"), answer(true));
    QFile log(out.filePath("log.csv"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = log.readAll().split('\n');
    // All rows of the grid, plus the title and the empty piece after the last line end.
    QCOMPARE(rows.size(), window().positionTable().rowCount() + 2);
    // CSV puts a field with quotes into quotes and doubles those inside, so "North" becomes
    // ""North"".
    QVERIFY2(rows[1].contains("\"Depot \"\"North\"\" <b>"), rows[1].constData());
    // Draws the ten-point route again, so that the program is left as the earlier route tests had
    // it.
    window().controls().Edit2->setText("10");
    window().ToolButton2Click();
}

void TestEndToEnd::routeEndsArrowsAndFit() {
    const CoorPosLayout& ui = window().controls();
    // Thirty covers all of radio 7's reports, so the start pin shows the time of start_ and the
    // end pin the one 29 minutes later.
    ui.Edit2->setText("30");
    ui.Edit20->setText("21");
    window().ToolButton2Click();
    // Two dark pins with their times, no marker, arrowheads that are not the red line.
    QTRY_COMPARE(count(browser_, ".route-pin"), 2);
    QCOMPARE(count(browser_, ".leaflet-marker-icon"), 0);
    QCOMPARE(count(browser_, "path[stroke=\"#ff0000\"]"), 1);
    QVERIFY(count(browser_, ".route-arrow") > 0);
    QCOMPARE(count(browser_, ".route-arrow[stroke=\"#ff0000\"], .route-arrow[fill=\"#ff0000\"]"),
             0);
    const QString start = start_.toString("hh:mm:ss");
    const QString end = start_.addSecs(29 * 60).toString("hh:mm:ss");
    const QString times =
        evaluate(browser_, "Array.from(document.querySelectorAll('.route-pin-time'))"
                           ".map(function (t) { return t.textContent; }).join('|')")
            .toString();
    QVERIFY2(times.startsWith("Start ") && times.contains(start) && times.contains("|End ") &&
                 times.contains(end),
             qPrintable(times));

    // Compares the route's own points with the visible bounds of the map. It reads the inner
    // fields leaflet_ and points_ of the page's map objects, so renaming those breaks this test.
    const QString allShown =
        "(function () { var m = GMap2.fromContainer(document.getElementById('Canvas'));"
        " var b = m.leaflet_.getBounds(); return m.getOverlays()"
        ".filter(function (o) { return o instanceof GPolyline; })[0].points_"
        ".every(function (p) { return b.contains([p.lat(), p.lng()]); }); })()";
    QVERIFY(!evaluate(browser_, allShown).toBool()); // zoom 21 shows a part only
    ui.FitRouteCheck->setChecked(true);
    window().ToolButton2Click();
    // Fitting has to win over the 21 still standing in Edit20.
    QTRY_VERIFY(evaluate(browser_, allShown).toBool());

    window().ToolButton7Click();
    QTRY_COMPARE(count(browser_, ".route-pin"), 0);
    QCOMPARE(count(browser_, ".route-arrow"), 0);
    // Restores the options and the ten-point route, because the next test compares rows and line
    // with it.
    ui.FitRouteCheck->setChecked(false);
    ui.Edit20->setText("18");
    ui.Edit2->setText("10");
    window().ToolButton2Click();
}

// A tick in every wait of a run: each is dropped, so the route stays drawn
// and the grid on its rows instead of the auto refresh's.
void TestEndToEnd::ticksNeverRunInsideARun() {
    QTimer* timer = window().controls().Timer1;
    window().controls().Edit1->setText("1");
    window().controls().CheckBox1->setChecked(true);
    for (int run = 0; run < 5; ++run) {
        // Ticking the box set an interval of one second. Starting the timer at one millisecond
        // instead makes a tick fall due whenever the run waits.
        timer->start(1);
        window().ToolButton2Click();
        // Stopped before the checks, because reading the page may wait as well and a tick that is
        // allowed there would change the result.
        timer->stop();
        QCOMPARE(window().positionTable().rowCount(), 30);
        QCOMPARE(window().positionTable().currentRow(), 19);
        QCOMPARE(count(browser_, ".leaflet-marker-icon"), 0);
        QCOMPARE(count(browser_, "path[stroke=\"#ff0000\"]"), 1);
    }
    window().controls().CheckBox1->setChecked(false);
}

void TestEndToEnd::autoRefreshRunsOnTheTimerUntilUnticked() {
    // Cleared first, so that the text awaited below can come just from a timer tick and not from
    // an earlier run.
    window().setStatusText(QString());
    window().controls().Edit1->setText("1");
    window().controls().CheckBox1->setChecked(true);
    QTRY_COMPARE_WITH_TIMEOUT(window().statusText(), QStringLiteral("Record found"), 5000);
    // Just 7-Bob Kay is still ticked, hence one marker.
    QTRY_COMPARE(count(browser_, ".leaflet-marker-icon"), 1);
    window().controls().CheckBox1->setChecked(false);
    window().setStatusText(QString());
    // Longer than the interval of one second, so a timer still running would have filled the text
    // again.
    QTest::qWait(1500);
    QVERIFY(window().statusText().isEmpty());
}

// The tick applies at once to a loaded page; a reloaded page starts without
// clusters and gets them back with the next run; unticked, runs leave it so.
void TestEndToEnd::clusterTickReachesThePageAndOutlivesAReload() {
    // Asks the page itself and not the menu action, since the two may differ after a reload.
    const auto clustering = [this] {
        return evaluate(browser_, "GMap2.fromContainer(document.getElementById('Canvas'))"
                                  ".isClustering()")
            .toBool();
    };
    QAction* tick = window().controls().ClusterRadios;
    window().ToolButton1Click();
    QVERIFY(!clustering());
    tick->trigger();
    QVERIFY(clustering());
    // Loads the page anew. The tick in the menu stays, but the new page knows nothing of it until
    // the next run.
    window().BaseHTML();
    QTRY_COMPARE_WITH_TIMEOUT(browser_->readyState(), 4, 20000);
    // The page can be complete before its map script is ready, so the test also waits for the
    // object that script defines.
    QTRY_VERIFY(evaluate(browser_, "typeof GoogleMap !== 'undefined'").toBool());
    QVERIFY(!clustering());
    window().ToolButton1Click();
    QVERIFY(clustering());
    QTRY_VERIFY(count(browser_, ".leaflet-marker-icon") > 0);
    tick->trigger();
    QVERIFY(!clustering());
    window().ToolButton1Click();
    QVERIFY(!clustering());
}

// Last, since it breaks the database: a radio whose newest report does not
// read, and then a database replaced by a file that is not one, are each
// reported once over several runs while the markers that can be drawn stay.
void TestEndToEnd::readProblemsAreReportedOnceAndKeepTheMarkers() {
    tick("Projects");
    // The longitude 28.600000 means 28 degrees and 60 minutes, which is no valid position. As
    // radio 7's newest report it hides the good ones before it, so just radio 12 keeps a marker.
    TestDatabase(program_.databasePath())
        .addReport(7, QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"), "41.000000",
                   "28.600000");
    MessageBoxWatcher boxes;
    for (int run = 0; run < 3; ++run) {
        window().ToolButton1Click();
        QTRY_COMPARE(count(browser_, ".leaflet-marker-icon"), 1);
        QCOMPARE(window().statusText(),
                 QStringLiteral("Record found \u00b7 position of radio 7 cannot be read"));
    }
    // One box for three runs: the problem is remembered and not reported again while it lasts,
    // though the status text repeats it each time.
    QTRY_COMPARE(boxes.boxes().size(), 1);
    QVERIFY(boxes.boxes()[0].critical);
    QVERIFY2(boxes.texts()[0].startsWith("Radio 7 is not shown"), qPrintable(boxes.texts()[0]));

    boxes.clear();
    QVERIFY(QFile::rename("tavirelmonkas.db", "saved.db"));
    QFile garbage("tavirelmonkas.db");
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    // 8192 bytes of x lack the header of an SQLite file, so the database can be opened by name but
    // not read.
    garbage.write(QByteArray(8192, 'x'));
    garbage.close();
    for (int run = 0; run < 3; ++run) {
        window().ToolButton1Click();
        // A failed read must not clear the map; the marker of radio 12 stays from the last good
        // run.
        QTRY_COMPARE(count(browser_, ".leaflet-marker-icon"), 1);
    }
    QTRY_COMPARE(boxes.boxes().size(), 1);
    QVERIFY2(boxes.texts()[0].startsWith("The position reports could not be read again"),
             qPrintable(boxes.texts()[0]));

    QVERIFY(QFile::remove("tavirelmonkas.db"));
    QVERIFY(QFile::rename("saved.db", "tavirelmonkas.db"));
    window().ToolButton1Click();
    QTRY_COMPARE(count(browser_, ".leaflet-marker-icon"), 1);
    // The count is still that of the garbage file. The recovery raises no box, and radio 7's old
    // problem is not told a second time.
    QCOMPARE(boxes.boxes().size(), 1);
    QVERIFY(window().positionTable().refreshError().isEmpty());
}

// A database replaced for a while under auto refresh: the failure's box
// stays open, nobody clicks, and the ticks go on and show the report written
// meanwhile once the database is back.
void TestEndToEnd::autoRefreshGoesOnWhileAFailureIsShown() {
    // Builds on the previous test, which left all radios ticked and radio 7's newest report
    // unreadable; the status text awaited below names that radio.
    window().controls().Edit1->setText("1");
    window().controls().CheckBox1->setChecked(true);
    QTRY_COMPARE_WITH_TIMEOUT(window().statusText(),
                              QStringLiteral("Record found \u00b7 position of radio 7 cannot be "
                                             "read"),
                              10000);
    QVERIFY(QFile::rename("tavirelmonkas.db", "saved.db"));
    QFile garbage("tavirelmonkas.db");
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(8192, 'x'));
    garbage.close();
    // No MessageBoxWatcher is used here, since the box itself has to stay open while the ticks go
    // on. Two steps must happen before it appears, a tick and a failed read, hence the long limit.
    QTRY_VERIFY_WITH_TIMEOUT(openMessageBox(), 20000);
    QMessageBox* box = openMessageBox();
    QVERIFY2(box->text().startsWith("The position reports could not be read again"),
             qPrintable(box->text()));
    // The box belongs to the main window, so it stays above it.
    QCOMPARE(box->parentWidget(), &window());

    // Written while the database is set aside, so the program can learn of this report just by
    // reading again after the file is back. Its position 41.300000 is 41 degrees 30 minutes, or
    // 41.5, and 28.300000 gives 28.5.
    TestDatabase(QStringLiteral("saved.db"))
        .addReport(12, QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"), "41.300000",
                   "28.300000");
    QVERIFY(QFile::remove("tavirelmonkas.db"));
    QVERIFY(QFile::rename("saved.db", "tavirelmonkas.db"));
    QTRY_VERIFY_WITH_TIMEOUT(overlayPositions(browser_, "GMarker").contains("41.5000,28.5000"),
                             30000);
    // The same box is still open, so the ticks neither waited for an answer nor opened a second
    // one over it.
    QCOMPARE(openMessageBox(), box);
    QVERIFY(window().positionTable().refreshError().isEmpty());
    box->close();
    window().controls().CheckBox1->setChecked(false);
}

// As in the other test program, the scheme is registered before the application is constructed,
// because Qt WebEngine does not accept it afterwards.
int main(int argc, char** argv) {
    registerMapUrlScheme();
    Application application(argc, argv);
    TestEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
