// Map > Replay… in the whole program on a real page: what the bar counts,
// following a clicked radio in the grid, and reports the writer appends while
// the replay lasts.
#include "../support/PageScript.h"
#include "../support/ProgramUnderTest.h"
#include "../support/TestDatabase.h"
#include "app/Application.h"
#include "map/browser/MapUrlScheme.h"
#include "map/browser/TApplicationWrapper.h"
#include "map/browser/TWebBrowser.h"
#include "store/TableCursor.h"
#include "ui/coorposunit.h"
#include "ui/widgets/ReplayBar.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>

namespace {

const QString markers =
    QStringLiteral("GMap2.fromContainer(document.getElementById('Canvas')).getOverlays()"
                   ".filter(function (o) { return o instanceof GMarker; })"
                   ".map(function (o) { return o.getLatLng().toUrlValue(4); }).join(' ')");

} // namespace

class TestReplay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void barCountsUnreadableTimes();
    void clickedRadioIsFollowedInTheGrid();
    void clickedMarkerOpensItsBubble();
    void appendedReportsReachTheReplay();
    void frameAskedDuringAFrameFollowsIt();
    void reportChangedInPlaceShowsAnew();

private:
    QStringList shownMarkers() {
        return evaluateInPage(window().controls().WebBrowser1->page(), markers)
            .toString()
            .split(u' ', Qt::SkipEmptyParts);
    }
    void replayAt(int secondsAfterStart) {
        window().controls().ReplayBar1->setTime(wallClock(start_.addSecs(secondsAfterStart)));
    }

    Tcoor_pos& window() const { return program_.window(); }

    ProgramUnderTest program_;
    QDateTime start_;
};

// Radio 12 drives north a minute of latitude a minute from 40° 10', radio 7
// stays at 41° 30'; one report of radio 7 has a time that does not read.
void TestReplay::initTestCase() {
    TestDatabase db(program_.databasePath());
    db.createSchema()
        .addProject(1, "North")
        .addMember(1, 10)
        .addMember(1, 11)
        .addPerson(10, "Ann", "Lee", 12)
        .addPerson(11, "Bob", "Kay", 7);
    start_ = QDateTime::currentDateTime().addSecs(-3600);
    for (int i = 0; i < 30; ++i) {
        const QString time = storedTime(start_.addSecs(60 * i));
        db.addReport(12, time, QStringLiteral("40.%1").arg(10 + i) + "0000", "29.000000");
        db.addReport(7, time, "41.300000", "29.300000");
    }
    db.addReport(7, "not a time", "41.300000", "29.300000");
    program_.start();
    program_.loadMap();
    QTRY_COMPARE(window().positionTable().rows().rowCount(), 61u);
    window()
        .controls()
        .JvTreeView1->findItems("North", Qt::MatchExactly | Qt::MatchRecursive)
        .first()
        ->setCheckState(0, Qt::Checked);
    window().controls().Replay1->trigger();
    QVERIFY(window().controls().ReplayBar1->isVisible());
}

void TestReplay::cleanupTestCase() {
    program_.stop();
}

void TestReplay::barCountsUnreadableTimes() {
    const auto* count = window().findChild<QLabel*>(QStringLiteral("ReplayUnreadable"));
    QVERIFY(count->isVisible());
    QCOMPARE(count->text(), QStringLiteral("1 report without a readable time"));
}

void TestReplay::clickedRadioIsFollowedInTheGrid() {
    replayAt(10 * 60 + 30);
    QTRY_COMPARE(shownMarkers().size(), 2);
    QVERIFY(shownMarkers().contains("40.3333,29"));
    // The page reports a click on radio 12's marker at its point; the program
    // answers with a frame that tells radio 12's report for its bubble, and
    // no other radio's.
    QSignalSpy sent(window().controls().WebBrowser1->external(),
                    &TApplicationWrapper::replayFrameSent);
    window().controls().WebBrowser1->external()->DoMarkerClick(40.3333, 29);
    QTRY_COMPARE(sent.size(), 1);
    const QString frame = sent.first().first().toString();
    QCOMPARE(frame.count(QStringLiteral("Radio ID: ")), 1);
    QVERIFY2(frame.contains(QStringLiteral("Radio ID: 12<")), qPrintable(frame));
    TableCursor& grid = window().positionTable();
    QCOMPARE(grid.filter(), QStringLiteral("radio_short_id=12"));
    QCOMPARE(grid.currentRow(), 10);
    replayAt(20 * 60);
    QCOMPARE(grid.currentRow(), 20);
    QCOMPARE(grid.fieldAsInteger("radio_short_id"), 12);
}

// A real click on a pin, through the page and back: the bubble opens with the
// frame that tells the radio's report.
void TestReplay::clickedMarkerOpensItsBubble() {
    replayAt(12 * 60 + 30);
    QTRY_VERIFY(shownMarkers().contains("40.3666,29"));
    QWebEnginePage* page = window().controls().WebBrowser1->page();
    // The pin's head, above its tip.
    const QPoint pin = mapPixelOf(page, 40.3666, 29) - QPoint(0, 20);
    QWidget* target = window().controls().WebBrowser1->focusProxy();
    QTest::mouseMove(target, pin);
    QTest::qWait(30);
    QTest::mouseClick(target, Qt::LeftButton, {}, pin);
    QTRY_VERIFY(evaluateInPage(page, QStringLiteral("(function () { var b = document.querySelector("
                                                    "'.gmap-infowindow'); return b ? b.textContent "
                                                    ": ''; })()"))
                    .toString()
                    .contains(QStringLiteral("Radio ID: 12")));
}

void TestReplay::appendedReportsReachTheReplay() {
    TestDatabase(program_.databasePath())
        .addReport(7, storedTime(start_.addSecs(45 * 60)), "41.420000", "29.420000");
    window().Timer1Timer();
    replayAt(45 * 60 + 10);
    QTRY_VERIFY2(shownMarkers().contains("41.7,29.7"), qPrintable(shownMarkers().join(' ')));
}

// A slider move that comes before the page has run the frame before is shown
// once it has.
void TestReplay::frameAskedDuringAFrameFollowsIt() {
    QTimer::singleShot(0, this, [this] { replayAt(25 * 60 + 10); });
    replayAt(5 * 60 + 10);
    QTRY_VERIFY2(shownMarkers().contains("40.5833,29"), qPrintable(shownMarkers().join(' ')));
}

// A report the writer corrected in place moves its radio, though the replay
// had read the old one.
void TestReplay::reportChangedInPlaceShowsAnew() {
    replayAt(3 * 60 + 10);
    QTRY_VERIFY(shownMarkers().contains("40.2166,29"));
    TestDatabase(program_.databasePath())
        .exec(QStringLiteral("UPDATE map_coor SET lat='40.500000' WHERE radio_short_id=12 AND "
                             "time='%1'")
                  .arg(storedTime(start_.addSecs(3 * 60))));
    // A change in place is found by the check beside the window within two
    // refreshes; each try is a frame at a time of its own.
    int tries = 0;
    QTRY_VERIFY2_WITH_TIMEOUT(
        [&] {
            window().Timer1Timer();
            replayAt(3 * 60 + 10 + ++tries % 40);
            return shownMarkers().contains("40.8333,29");
        }(),
        qPrintable(shownMarkers().join(' ')), 10000);
}

int main(int argc, char** argv) {
    registerMapUrlScheme();
    Application application(argc, argv);
    TestReplay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_replay.moc"
