// The window on a PostgreSQL server named by the INI file's Database= key.

#include "../support/PageScript.h"
#include "../support/ProgramFiles.h"
#include "../support/ProgramUnderTest.h"
#include "../support/SilentServer.h"
#include "app/AppPaths.h"
#include "app/Application.h"
#include "app/Error.h"
#include "map/browser/MapUrlScheme.h"
#include "map/browser/TWebBrowser.h"
#include "store/TableCursor.h"
#include "tests/support/MessageBoxWatcher.h"
#include "tests/support/PgCluster.h"
#include "tests/support/PgSession.h"
#include "tests/support/ResumeWatchdog.h"
#include "tests/support/WorkingDirectory.h"
#include "ui/coorposunit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

class PgDeskTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void readsTheFourTablesFromTheServer();
    void serverDownAtStart();
    void silentServerLeavesTheWindowTurning();
    void lockedTableAtStartLeavesTheWindowTurning();
    void boxesBelongToTheWindow();
    void runDuringTheFirstLoadFollowsIt();
    void refreshGoesOnThroughARestartWithTheBoxOpen();
    void unusableSettingIsSaidOnceUntilCorrected_data();
    void unusableSettingIsSaidOnceUntilCorrected();
    void hungServerNeverHoldsTheExit();

private:
    // A report of radio 12 that shows at latitude `lat`.
    void addReport(const QString& time, const QString& lat);

    std::unique_ptr<PgCluster> server_;
};

namespace {

void writeIni(const QString& connectionString) {
    QFile ini(iniBesideExecutable());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(("[General]\nDatabase=" + connectionString + "\n").toUtf8());
}

} // namespace

void PgDeskTest::initTestCase() {
    server_ = std::make_unique<PgCluster>();
    PgSession writer(server_->connectionString());
    QFile schema(QStringLiteral(PG_SCHEMA_PATH));
    QVERIFY(schema.open(QIODevice::ReadOnly));
    writer.exec(QString::fromUtf8(schema.readAll()));
    writer.exec(QStringLiteral(
        "INSERT INTO projects VALUES (1, 'North'); INSERT INTO project_members VALUES (1, 10);"
        " INSERT INTO personel_team VALUES (10, 'Ann', 'Lee', 12);"
        " INSERT INTO map_coor(station_name, time, radio_short_id, ns, lat, ew, long, alt)"
        " VALUES ('Base', '2024-03-01 10:00:00', 12, 'N', '41.000000', 'E', '29.000000', '')"));
}

void PgDeskTest::addReport(const QString& time, const QString& lat) {
    PgSession(server_->connectionString())
        .exec(QStringLiteral("INSERT INTO map_coor(radio_short_id, time, ns, lat, ew, long) "
                             "VALUES (12, '%1', 'N', '%2', 'E', '29.000000')")
                  .arg(time, lat));
}

void PgDeskTest::cleanup() {
    QFile::remove(iniBesideExecutable());
}

// The radio tree and the reports come from the server, the title names it,
// and no database file is made in the working folder.
void PgDeskTest::readsTheFourTablesFromTheServer() {
    WorkingDirectory cwd;
    writeIni(server_->connectionString());
    MessageBoxWatcher boxes;
    Tcoor_pos window;
    QVERIFY(boxes.boxes().isEmpty());
    QCOMPARE(window.windowTitle(),
             QStringLiteral("GPS Positions - PostgreSQL postgres on ") + server_->socketFolder());
    // The reports are read after the tree.
    QTRY_COMPARE(window.positionTable().rowCount(), 1);
    QCOMPARE(window.controls().JvTreeView1->topLevelItem(0)->child(0)->child(0)->text(0),
             QStringLiteral("12-Ann Lee"));
    QVERIFY(!QFile::exists(cwd.filePath("tavirelmonkas.db")));

    PgSession(server_->connectionString())
        .exec(QStringLiteral("INSERT INTO map_coor(radio_short_id, time) VALUES "
                             "(12, '2024-03-01 10:01:00')"));
    TableCursor& reports = window.positionTable();
    QTRY_COMPARE((reports.refresh(), reports.rowCount()), 2);
}

// A server that does not answer at start: the window opens, says why once,
// and reads the tables once the server answers.
void PgDeskTest::serverDownAtStart() {
    WorkingDirectory cwd;
    writeIni(server_->connectionString());
    server_->stop();
    MessageBoxWatcher boxes;
    Tcoor_pos window;
    QTest::qWait(1500);
    server_->start();
    QTRY_COMPARE_WITH_TIMEOUT(window.positionTable().rowCount(), 2, 40000);
    QCOMPARE(window.controls().JvTreeView1->topLevelItem(0)->child(0)->child(0)->text(0),
             QStringLiteral("12-Ann Lee"));
    QCOMPARE(boxes.boxes().size(), 1);
    QVERIFY2(boxes.boxes().first().text.contains(u"not running"),
             qPrintable(boxes.boxes().first().text));
}

// A host that takes the connection and never answers: the window is made
// and keeps turning while it connects, then says once that the server did
// not answer.
void PgDeskTest::silentServerLeavesTheWindowTurning() {
    const SilentServer silent;
    WorkingDirectory cwd;
    writeIni(silent.connectionString());
    MessageBoxWatcher boxes;
    int turnsBeforeTheMessage = 0;
    QTimer turn;
    connect(&turn, &QTimer::timeout, this, [&] {
        if (boxes.boxes().isEmpty() && !QApplication::activeModalWidget())
            ++turnsBeforeTheMessage;
    });
    turn.start(0);
    Tcoor_pos window;
    QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes().size(), 1, 15000);
    QVERIFY2(turnsBeforeTheMessage > 10, qPrintable(QString::number(turnsBeforeTheMessage)));
    QVERIFY2(boxes.boxes().first().text.contains(u"did not answer in time"),
             qPrintable(boxes.boxes().first().text));
    QTest::qWait(2500);
    QCOMPARE(boxes.boxes().size(), 1);
}

// A table locked on the server at start (the writer changing its columns,
// say): the window keeps turning without a message while it waits, and
// builds the radio tree once the lock goes.
void PgDeskTest::lockedTableAtStartLeavesTheWindowTurning() {
    WorkingDirectory cwd;
    writeIni(server_->connectionString());
    PgSession locker(server_->connectionString());
    locker.exec(QStringLiteral("BEGIN; LOCK TABLE project_members IN ACCESS EXCLUSIVE MODE"));
    MessageBoxWatcher boxes;
    int turns = 0;
    QTimer turn;
    connect(&turn, &QTimer::timeout, this, [&] { ++turns; });
    turn.start(0);
    Tcoor_pos window;
    QTest::qWait(2500);
    QVERIFY2(turns > 10, qPrintable(QString::number(turns)));
    QCOMPARE(window.controls().JvTreeView1->topLevelItem(0)->childCount(), 0);
    locker.exec(QStringLiteral("COMMIT"));
    // The tree is built again: its root is another item.
    const auto projects = [&] { return window.controls().JvTreeView1->topLevelItem(0); };
    QTRY_COMPARE_WITH_TIMEOUT(projects()->childCount(), 1, 10000);
    QCOMPARE(projects()->child(0)->child(0)->text(0), QStringLiteral("12-Ann Lee"));
    QVERIFY(boxes.boxes().isEmpty());
}

// A box at start-up, while no window is active (no window manager has
// activated one yet), belongs to the main window, so that it comes up above
// it and not hidden under it.
void PgDeskTest::boxesBelongToTheWindow() {
    WorkingDirectory cwd;
    writeIni(server_->connectionString() + QStringLiteral(" dbname=nosuchdatabase"));
    MessageBoxWatcher boxes;
    Tcoor_pos window;
    QVERIFY(!QApplication::activeWindow());
    QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes().size(), 1, 20000);
    QCOMPARE(boxes.boxes().first().owner, &window);
}

// Pressed while the first read of the reports waits on the server (held up
// by a lock here), a run says they are loading instead of finding none, and
// follows by itself once they are read.
void PgDeskTest::runDuringTheFirstLoadFollowsIt() {
    writeIni(server_->connectionString());
    addReport(QStringLiteral("2024-03-01 10:02:00"), QStringLiteral("41.100000"));
    PgSession locker(server_->connectionString());
    locker.exec(QStringLiteral("BEGIN; LOCK TABLE map_coor IN ACCESS EXCLUSIVE MODE"));
    MessageBoxWatcher boxes;
    ProgramUnderTest program;
    program.start();
    const auto projects = [&] { return program.window().controls().JvTreeView1->topLevelItem(0); };
    QTRY_COMPARE_WITH_TIMEOUT(projects()->childCount(), 1, 20000);
    program.loadMap();
    projects()->setCheckState(0, Qt::Checked);
    QVERIFY(program.window().positionTable().isLoading());

    program.runHandler("ToolButton1Click");
    QCOMPARE(program.window().statusText(),
             QStringLiteral("The reports are still loading; the map follows once they are read"));
    QCOMPARE(program.markerCount(), 0);
    locker.exec(QStringLiteral("COMMIT"));
    QTRY_COMPARE_WITH_TIMEOUT(program.window().statusText(), QStringLiteral("Record found"), 20000);
    QTRY_COMPARE(program.markerCount(), 1);
    QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
}

// A desk left alone under auto refresh while its server restarts: the
// failure's box stays open, nobody clicks, and the refreshes go on and show
// the report written once the server is back.
void PgDeskTest::refreshGoesOnThroughARestartWithTheBoxOpen() {
    writeIni(server_->connectionString());
    addReport(QStringLiteral("2024-03-01 10:03:00"), QStringLiteral("41.200000"));
    ProgramUnderTest program;
    program.start();
    Tcoor_pos& window = program.window();
    const auto projects = [&] { return window.controls().JvTreeView1->topLevelItem(0); };
    QTRY_COMPARE_WITH_TIMEOUT(projects()->childCount(), 1, 20000);
    program.loadMap();
    projects()->setCheckState(0, Qt::Checked);
    window.controls().Edit1->setText(QStringLiteral("1"));
    window.controls().CheckBox1->setChecked(true);
    QTRY_COMPARE_WITH_TIMEOUT(window.statusText(), QStringLiteral("Record found"), 20000);

    server_->stop();
    QTRY_VERIFY_WITH_TIMEOUT(openMessageBox(), 60000);
    QMessageBox* box = openMessageBox();
    server_->start();
    addReport(QStringLiteral("2024-03-01 10:04:00"), QStringLiteral("41.300000"));
    const auto shownAtNewPlace = [&] {
        return evaluateInPage(program.browser().page(),
                              QStringLiteral("document.querySelector('.leaflet-marker-icon') && "
                                             "GMap2.fromContainer(document.getElementById("
                                             "'Canvas')).getOverlays().some(function (o) { "
                                             "return o.getLatLng && o.getLatLng().lat()."
                                             "toFixed(4) === '41.5000'; })"))
            .toBool();
    };
    QTRY_VERIFY_WITH_TIMEOUT(shownAtNewPlace(), 60000);
    QCOMPARE(openMessageBox(), box);
    QVERIFY2(box->text().contains(u"could not be read again"), qPrintable(box->text()));
    box->close();
    window.controls().CheckBox1->setChecked(false);
}

void PgDeskTest::unusableSettingIsSaidOnceUntilCorrected_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("said");
    QTest::newRow("unknown keyword") << server_->connectionString() + " nosuchkeyword=1"
                                     << "nosuchkeyword";
    QTest::newRow("unknown service") << "service=no_such_service"
                                     << "no_such_service";
    QTest::newRow("read-write session")
        << server_->connectionString() + " target_session_attrs=read-write"
        << "prefer-standby";
}

// A Database= that can never connect: one message, no box at each retry,
// and the tables are read once the INI file is put right.
void PgDeskTest::unusableSettingIsSaidOnceUntilCorrected() {
    QFETCH(QString, setting);
    QFETCH(QString, said);
    WorkingDirectory cwd;
    writeIni(setting);
    MessageBoxWatcher boxes;
    Tcoor_pos window;
    QTRY_COMPARE_WITH_TIMEOUT(boxes.boxes().size(), 1, 15000);
    QVERIFY2(boxes.boxes().first().text.contains(said), qPrintable(boxes.boxes().first().text));
    // Past the rests retries would take.
    QTest::qWait(2500);
    QCOMPARE(boxes.boxes().size(), 1);

    writeIni(server_->connectionString());
    QTRY_VERIFY_WITH_TIMEOUT(window.positionTable().rowCount() > 0, 30000);
    QCOMPARE(window.controls().JvTreeView1->topLevelItem(0)->child(0)->child(0)->text(0),
             QStringLiteral("12-Ann Lee"));
    QCOMPARE(window.windowTitle(),
             QStringLiteral("GPS Positions - PostgreSQL postgres on ") + server_->socketFolder());
    QCOMPARE(boxes.boxes().size(), 1);
}

// File > Exit while the server's processes are stopped (a hung machine) and
// a read waits on it: the window goes without waiting for the server.
void PgDeskTest::hungServerNeverHoldsTheExit() {
    WorkingDirectory cwd;
    writeIni(server_->connectionString());
    MessageBoxWatcher boxes;
    auto window = std::make_unique<Tcoor_pos>();
    QTRY_VERIFY_WITH_TIMEOUT(window->positionTable().rowCount() > 0, 30000);
    server_->pause();
    const auto resume = qScopeGuard([&] { server_->resume(); });
    try {
        window->positionTable().refresh();
    } catch (const Error&) {
    }
    ResumeWatchdog watchdog(*server_);
    window.reset();
    QVERIFY2(!watchdog.dismiss(), "the window waited for the server to answer");
}

int main(int argc, char** argv) {
    registerMapUrlScheme();
    Application application(argc, argv);
    PgDeskTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_pgdesk.moc"
