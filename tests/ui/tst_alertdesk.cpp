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

#include <QDockWidget>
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

} // namespace

// The alerts in the whole window: the areas file named in the INI file, a
// radio driving in, the panel, the marked marker, acknowledging.
class TestAlertDesk : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void areasFileIsReadAtStartUp();
    void aRadioDrivingInIsAlertedAndMarkedUntilAcknowledged();
    void aBadAreasFileKeepsTheAreasHeld();
    void aCancelledReadKeepsTheAreasHeld();
    void theWindowAnswersWhileALargeAreasFileIsRead();
    void cleanupTestCase();

private:
    Tcoor_pos& window() const { return program_.window(); }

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

    // 41.060000 is 41.1 degrees: inside the yard.
    TestDatabase(program_.databasePath())
        .addReport(12, storedTime(QDateTime::currentDateTime()), "41.060000", "29.060000");
    window().ToolButton1Click();

    AlertPanel& panel = window().alertDesk().panel();
    QTRY_COMPARE(panel.log().entries().size(), 1);
    QVERIFY(window().alertDesk().dock()->isVisible());
    auto* list = panel.findChild<QTreeWidget*>("AlertList");
    QCOMPARE(list->topLevelItem(0)->text(2), "Ann Lee");
    QCOMPARE(list->topLevelItem(0)->text(3), "entered");
    QCOMPARE(list->topLevelItem(0)->text(4), "Yard <b>");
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
