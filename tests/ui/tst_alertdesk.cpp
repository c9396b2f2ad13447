#include "../support/MessageBoxWatcher.h"
#include "../support/PageScript.h"
#include "../support/ProgramFiles.h"
#include "../support/ProgramUnderTest.h"
#include "../support/TestDatabase.h"
#include "alerts/AlertLog.h"
#include "alerts/AreaFile.h"
#include "app/Application.h"
#include "map/browser/MapUrlScheme.h"
#include "map/browser/TWebBrowser.h"
#include "store/TableCursor.h"
#include "ui/AlertDesk.h"
#include "ui/alerts/AlertPanel.h"
#include "ui/coorposunit.h"
#include "ui/widgets/OwnerDrawnTabWidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {

// A block north-east of the radio's first report, alerting on enter.
const QByteArray kAreas = R"({"type":"FeatureCollection","features":[{"type":"Feature",
  "properties":{"name":"Yard <b>","rule":"enter"},"geometry":{"type":"Polygon",
  "coordinates":[[[29.05,41.05],[29.15,41.05],[29.15,41.15],[29.05,41.15],[29.05,41.05]]]}}]})";

// As many areas and points as a file may hold, each with a long note: square
// blocks in rows east of the yard.
QByteArray areasAtTheBounds() {
    const int sidePoints = AreaFile::mostPoints / AreaFile::mostAreas / 4;
    const QByteArray note(8000, 'x');
    QByteArray features;
    for (int k = 0; k < AreaFile::mostAreas; ++k) {
        const double west = 30 + (k % 100) * 0.01;
        const double south = 41 + (k / 100) * 0.01;
        QByteArray ring;
        for (int side = 0; side < 4; ++side) {
            for (int step = 0; step < sidePoints; ++step) {
                const double along = 0.008 * step / sidePoints;
                const double lng = side == 0   ? west + along
                                   : side == 1 ? west + 0.008
                                   : side == 2 ? west + 0.008 - along
                                               : west;
                const double lat = side == 0   ? south
                                   : side == 1 ? south + along
                                   : side == 2 ? south + 0.008
                                               : south + 0.008 - along;
                ring += (ring.isEmpty() ? "[" : ",[") + QByteArray::number(lng) + ',' +
                        QByteArray::number(lat) + ']';
            }
        }
        features += (k ? "," : "") + QByteArray(R"({"type":"Feature","properties":{"note":")") +
                    note + R"("},"geometry":{"type":"Polygon",)" + R"("coordinates":[[)" + ring +
                    "]]}}";
    }
    return R"({"type":"FeatureCollection","features":[)" + features + "]}";
}

// Opens the file and waits for its read's end: whether its areas are held.
bool openAreasFile(AlertDesk& desk, const QString& path) {
    QSignalSpy ended(&desk, &AlertDesk::areasFileEnded);
    desk.openAreasFile(path);
    if (ended.isEmpty() && !ended.wait(60000))
        return false;
    return ended.size() == 1 && ended.front().front().toBool();
}

// What the fixed layout gives the dispatcher, and where the keys go.
struct LayoutSeen {
    QSize map;
    QSize tree;
    QSize options;
    QWidget* focus = nullptr;
    QWidget* active = nullptr;
};

LayoutSeen layoutOf(const Tcoor_pos& window) {
    const CoorPosLayout& ui = window.controls();
    return {ui.WebBrowser1->size(), ui.JvTreeView1->size(), ui.JvgPageControl2->size(),
            QApplication::focusWidget(), QApplication::activeWindow()};
}

} // namespace

// The alerts in the whole window: the areas file named in the INI file, a
// radio driving in, the panel, the marked marker, acknowledging.
class TestAlertDesk : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void areasFileIsReadAtStartUp();
    void aRadioDrivingInIsAlertedAndMarkedUntilAcknowledged();
    void theDispatchersChoiceOfThePanelHolds();
    void aBadAreasFileKeepsTheAreasHeld();
    void aCancelledReadKeepsTheAreasHeld();
    void theWindowAnswersWhileALargeAreasFileIsRead();
    void cleanupTestCase();

private:
    Tcoor_pos& window() const { return program_.window(); }
    // The radio drives into the yard and the next run raises the alert of it.
    void crossTheYard();
    // Every window event handled, the layout done.
    void settle();
    void verifyLayoutAsSeen(const LayoutSeen& before);

    ProgramUnderTest program_;
    std::unique_ptr<MessageBoxWatcher> boxes_;
};

void TestAlertDesk::initTestCase() {
    TestDatabase db(program_.databasePath());
    db.createSchema().addProject(1, "North").addMember(1, 10).addPerson(10, "Ann", "Lee", 12);
    // 41.000000 is 41 degrees 0 minutes: south-west of the yard.
    db.addReport(12, storedTime(QDateTime::currentDateTime().addSecs(-120)), "41.000000",
                 "29.000000");
    writeFile(QDir(QCoreApplication::applicationDirPath()).filePath("areas.geojson"), kAreas);
    writeFile(iniBesideExecutable(), "[General]\nAreasFile=areas.geojson\n");

    boxes_ = std::make_unique<MessageBoxWatcher>();
    program_.start();
    program_.loadMap();
    QTRY_COMPARE_WITH_TIMEOUT(window().positionTable().rows().rowCount(), quint32(1), 20000);
}

void TestAlertDesk::areasFileIsReadAtStartUp() {
    QTRY_COMPARE(window().alertDesk().areas().size(), size_t(1));
    QVERIFY2(boxes_->texts().isEmpty(), qPrintable(boxes_->texts().join('\n')));
    QCOMPARE(window().alertDesk().areas().front().name(), "Yard <b>");
    // Shown on the map, the name as text.
    QTRY_COMPARE(countInPage(window().controls().WebBrowser1->page(), ".gmap-area"), 1);
    QVERIFY(!window().alertDesk().dock()->isVisible());
}

void TestAlertDesk::aRadioDrivingInIsAlertedAndMarkedUntilAcknowledged() {
    TWebBrowser* page = window().controls().WebBrowser1;
    window()
        .controls()
        .JvTreeView1->findItems("North", Qt::MatchExactly | Qt::MatchRecursive)
        .first()
        ->setCheckState(0, Qt::Checked);
    window().ToolButton1Click();
    QTRY_COMPARE(countInPage(page->page(), "img.gmap-marker"), 1);
    QCOMPARE(countInPage(page->page(), ".gmap-marker-alert"), 0);

    // A dispatcher at work in the tree, on a small screen: the panel that
    // opens by itself takes none of the layout's room, nor the keys.
    window().resize(1280, 800);
    window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window()));
    window().controls().JvTreeView1->setFocus();
    settle();
    const LayoutSeen before = layoutOf(window());
    QCOMPARE(before.focus, window().controls().JvTreeView1);

    crossTheYard();
    AlertPanel& panel = window().alertDesk().panel();
    QCOMPARE(panel.log().entries().size(), 1);
    QVERIFY(window().alertDesk().dock()->isVisible());
    verifyLayoutAsSeen(before);
    const QAbstractItemModel* list = panel.findChild<QTreeView*>("AlertList")->model();
    QCOMPARE(list->index(0, 2).data(), "Ann Lee");
    QCOMPARE(list->index(0, 3).data(), "entered");
    QCOMPARE(list->index(0, 4).data(), "Yard <b>");
    QTRY_COMPARE(countInPage(page->page(), "img.gmap-marker-alert"), 1);
    QVERIFY(evaluateInPage(page->page(), "document.querySelector('.gmap-radio-alert').textContent")
                .toString()
                .contains("alert \u00b7 "));

    // The next run keeps the mark; acknowledged, it goes.
    window().ToolButton1Click();
    QTRY_COMPARE(countInPage(page->page(), "img.gmap-marker-alert"), 1);
    panel.findChild<QPushButton*>("AcknowledgeAllAlerts")->click();
    QTRY_COMPARE(countInPage(page->page(), "img.gmap-marker-alert"), 0);
    QCOMPARE(countInPage(page->page(), "img.gmap-marker"), 1);
}

// Moved, closed, docked and sized by the dispatcher, the panel stays so at
// the next alerts; closed, it is back by Map > Alerts.
void TestAlertDesk::theDispatchersChoiceOfThePanelHolds() {
    QDockWidget* dock = window().alertDesk().dock();
    QAction* showAlerts = window().controls().ShowAlerts;
    QVERIFY(dock->isFloating());
    const QRect moved(dock->geometry().topLeft() + QPoint(40, -30), QSize(700, 260));
    dock->setGeometry(moved);
    settle();
    const LayoutSeen before = layoutOf(window());

    crossTheYard();
    QVERIFY(dock->isVisible());
    QVERIFY(dock->isFloating());
    QCOMPARE(dock->geometry(), moved);

    dock->close();
    crossTheYard();
    QVERIFY(!dock->isVisible());
    verifyLayoutAsSeen(before);
    showAlerts->trigger();
    settle();
    QVERIFY(dock->isVisible());
    QCOMPARE(dock->geometry(), moved);

    // Docked below the map at a height of the dispatcher's: their choice.
    dock->setFloating(false);
    window().resizeDocks({dock}, {150}, Qt::Vertical);
    settle();
    const int height = dock->height();
    const QSize map = window().controls().WebBrowser1->size();
    crossTheYard();
    QVERIFY(!dock->isFloating());
    QCOMPARE(dock->height(), height);
    dock->close();
    crossTheYard();
    QVERIFY(!dock->isVisible());
    showAlerts->trigger();
    settle();
    QVERIFY(dock->isVisible());
    QVERIFY(!dock->isFloating());
    QCOMPARE(dock->height(), height);
    QCOMPARE(window().controls().WebBrowser1->size(), map);
}

void TestAlertDesk::crossTheYard() {
    const qsizetype alerts = window().alertDesk().panel().log().entries().size();
    // Out of the yard (41.000000 is south-west of it), then in again
    // (41.060000 is 41.1 degrees): the yard alerts on enter.
    const QString now = storedTime(QDateTime::currentDateTime());
    TestDatabase(program_.databasePath())
        .addReport(12, now, "41.000000", "29.000000")
        .addReport(12, now, "41.060000", "29.060000");
    window().ToolButton1Click();
    QTRY_COMPARE(window().alertDesk().panel().log().entries().size(), alerts + 1);
    settle();
}

void TestAlertDesk::settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void TestAlertDesk::verifyLayoutAsSeen(const LayoutSeen& before) {
    const LayoutSeen now = layoutOf(window());
    QCOMPARE(now.map, before.map);
    QCOMPARE(now.tree, before.tree);
    QCOMPARE(now.options, before.options);
    QCOMPARE(now.focus, before.focus);
    QCOMPARE(now.active, before.active);
    // Every control of the "Fast Search" tab within reach.
    const CoorPosLayout& ui = window().controls();
    ui.JvgPageControl2->setCurrentWidget(ui.TabSheet2);
    settle();
    for (QWidget* control :
         QList<QWidget*>{ui.Button1, ui.QuickRangeCombo, ui.FitRouteCheck, ui.RouteSummaryText})
        QVERIFY2(ui.TabSheet2->rect().contains(control->geometry()),
                 qPrintable(control->objectName()));
    // Back where the dispatcher was.
    ui.JvgPageControl2->setCurrentWidget(ui.TabSheet4);
    before.focus->setFocus();
    settle();
}

void TestAlertDesk::aBadAreasFileKeepsTheAreasHeld() {
    boxes_->clear();
    writeFile("bad.geojson", R"({"type":"FeatureCollection","features":[{"type":"Feature",
      "geometry":{"type":"Polygon","coordinates":[[[0,0],[1,1],[1,0],[0,1],[0,0]]]}}]})");
    QVERIFY(!openAreasFile(window().alertDesk(), "bad.geojson"));
    QCOMPARE(boxes_->texts(),
             QStringList{"The areas file \"bad.geojson\" could not be opened: feature 1: Area "
                         "\"Area 1\" is not a simple polygon: its edges cross each other."});
    QCOMPARE(window().alertDesk().areas().size(), size_t(1));
}

void TestAlertDesk::aCancelledReadKeepsTheAreasHeld() {
    boxes_->clear();
    writeFile("large.geojson", areasAtTheBounds());
    AlertDesk& desk = window().alertDesk();
    QSignalSpy ended(&desk, &AlertDesk::areasFileEnded);
    desk.openAreasFile("large.geojson");
    auto* progress = window().findChild<QProgressDialog*>("AreasFileProgress");
    QVERIFY(progress);
    progress->findChild<QPushButton*>()->click();
    QVERIFY(ended.wait(60000));
    QCOMPARE(ended.front().front().toBool(), false);
    QCOMPARE(desk.areas().size(), size_t(1));
    QVERIFY(boxes_->texts().isEmpty());
    QTRY_VERIFY(!window().findChild<QProgressDialog*>("AreasFileProgress"));
}

// The file is read beside the window: its timers keep firing, and the page
// draws the areas a file may hold.
void TestAlertDesk::theWindowAnswersWhileALargeAreasFileIsRead() {
    boxes_->clear();
    AlertDesk& desk = window().alertDesk();
    int ticks = 0;
    QTimer ticking;
    ticking.setInterval(0);
    connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
    ticking.start();
    int ticksAtTheEnd = -1;
    connect(&desk, &AlertDesk::areasFileEnded, &ticking, [&] { ticksAtTheEnd = ticks; });

    QVERIFY(openAreasFile(desk, "large.geojson"));
    QVERIFY2(ticksAtTheEnd > 0, "the window's timers stood still while the file was read");
    QCOMPARE(desk.areas().size(), size_t(AreaFile::mostAreas));
    QVERIFY(boxes_->texts().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(countInPage(window().controls().WebBrowser1->page(), ".gmap-area"),
                              AreaFile::mostAreas, 60000);
}

void TestAlertDesk::cleanupTestCase() {
    program_.stop();
    QFile::remove(iniBesideExecutable());
    QFile::remove(QDir(QCoreApplication::applicationDirPath()).filePath("areas.geojson"));
    QFile::remove("large.geojson");
}

int main(int argc, char** argv) {
    registerMapUrlScheme();
    Application application(argc, argv);
    TestAlertDesk test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_alertdesk.moc"
