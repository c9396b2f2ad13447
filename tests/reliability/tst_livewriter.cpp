// The program on auto refresh while the simulator appends reports every few
// milliseconds: no failure, no report missed, every marker on its radio's
// newest report after every run, the writer never held up, and memory that
// stays flat.
#include "../support/MarkerFreshness.h"
#include "../support/MessageBoxWatcher.h"
#include "../support/ProgramUnderTest.h"
#include "../support/TestDatabase.h"
#include "app/Application.h"
#include "map/browser/MapUrlScheme.h"
#include "store/TableCursor.h"
#include "ui/coorposunit.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>

namespace {

constexpr int radioCount = 50;
constexpr int firstRadio = 101; // the simulator's first radio id
// Memory is first measured after 20 runs, when one-time allocations and caches have mostly
// settled, and compared with the value after run 200.
constexpr int earlyRun = 20;
constexpr int lastRun = 200;

// Reads the process's resident memory from Linux's /proc. A line such as "VmRSS:   123456 kB" is
// cut after the colon, trimmed and split, giving 123456. A result of 0 means it could not be read,
// which the test rejects at its end.
qint64 residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// Returns the first capture group of the first match: "(100 written)" gives 100. No match gives
// -1, to tell missing output from a real count of 0.
qint64 capturedNumber(const QByteArray& output, const QString& pattern) {
    const QRegularExpressionMatch match =
        QRegularExpression(pattern).match(QString::fromUtf8(output));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// The ids of the cursor's passing rows, in its order.
QList<qint64> idsOf(const TableCursor& table) {
    const int column = table.columnIndex(QStringLiteral("id"));
    QList<qint64> ids;
    for (int row = 0; row < table.rowCount(); ++row)
        ids.append(table.displayText(row, column).toLongLong());
    return ids;
}

} // namespace

class TestLiveWriter : public QObject {
    Q_OBJECT
private slots:
    void autoRefreshBesideTheWriter_data();
    void autoRefreshBesideTheWriter();
};

// In rollback mode a reader can hold up the writer's commit, while in write-ahead mode readers and
// the writer go on side by side. The program has to keep up in both.
void TestLiveWriter::autoRefreshBesideTheWriter_data() {
    QTest::addColumn<bool>("wal");
    QTest::newRow("rollback journal") << false;
    QTest::newRow("write-ahead log") << true;
}

void TestLiveWriter::autoRefreshBesideTheWriter() {
    QFETCH(bool, wal);
    ProgramUnderTest program;
    // Two reports a radio to start with, then one report every 10 ms; the
    // writer waits up to a second for our reads before a commit fails.
    QStringList arguments =
        QStringLiteral("--fresh --reports 100 --follow --interval-ms 10 --batch 1 "
                       "--busy-timeout-ms 1000")
            .split(u' ');
    // Appended after the split on spaces, so that a database path containing a space stays one
    // argument.
    arguments << "--db" << program.databasePath() << "--radios" << QString::number(radioCount);
    if (wal)
        arguments << "--wal";
    QProcess writer;
    // A test that dies must not leave the writer running.
    writer.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    writer.start(QStringLiteral(POSSIM_PATH), arguments);
    QVERIFY(writer.waitForStarted());
    QByteArray output;
    // Reading drains the pipe, so the pieces are collected in output; the first count is parsed
    // from it at the end. "written)" shows that the initial reports are in the file before the
    // program starts.
    QVERIFY(QTest::qWaitFor(
        [&] {
            output += writer.readAllStandardOutput();
            return output.contains("written)");
        },
        30000));

    MessageBoxWatcher boxes;
    program.start();
    program.loadMap();
    QList<int> radios;
    for (int i = 0; i < radioCount; ++i)
        radios.append(firstRadio + i);
    program.selectRadios(radios);
    Tcoor_pos& window = program.window();
    // The text is set before CheckBox1 is ticked, and the check below confirms that ticking it has
    // started Timer1.
    window.controls().Edit1->setText(QStringLiteral("1"));
    window.controls().CheckBox1->setChecked(true);
    QVERIFY(window.controls().Timer1->isActive());

    // The timer's own slot, run back to back; the timer still ticks in between.
    MarkerFreshness freshness(window, program.databasePath());
    // The totals at the end assume that all 50 radios are watched.
    QCOMPARE(freshness.viewedRadios().size(), radioCount);
    qint64 earlyKiB = 0;
    int earlyRows = 0;
    for (int run = 1; run <= lastRun; ++run) {
        // The two freshness calls must enclose the slot, so that each run is judged by itself and
        // a problem carries the run's number.
        freshness.runStarting();
        window.Timer1Timer();
        freshness.runEnded(QStringLiteral("run %1").arg(run));
        // The slot is called directly, so without this the loop would hold back the page's answers
        // and the timer's own ticks.
        QCoreApplication::processEvents();
        if (run == earlyRun) {
            earlyKiB = residentKiB();
            earlyRows = window.positionTable().rowCount();
        }
    }
    const qint64 lateKiB = residentKiB();
    const int lateRows = window.positionTable().rowCount();
    window.controls().CheckBox1->setChecked(false);

    // Sends SIGTERM, which the writer must handle by ending normally: QProcess reports a process
    // killed by a signal as crashed. The totals are read only after it has ended.
    writer.terminate();
    QVERIFY(writer.waitForFinished(10000));
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(writer.exitCode(), 0);
    output += writer.readAllStandardOutput();
    const qint64 initial = capturedNumber(output, QStringLiteral("\\((\\d+) written\\)"));
    const qint64 appended = capturedNumber(output, QStringLiteral("(\\d+) reports appended"));
    const qint64 busyFailures = capturedNumber(output, QStringLiteral("(\\d+) busy failures"));
    QVERIFY2(initial >= 0 && appended >= 0 && busyFailures >= 0, output.constData());

    // One more run after the writer has stopped sees every report.
    window.Timer1Timer();
    QCOMPARE(window.statusText(), QStringLiteral("Record found"));
    QTRY_COMPARE(program.markerCount(), radioCount);
    TableCursor& table = window.positionTable();
    const int lastRadio = firstRadio + radioCount - 1;
    // The view goes through the radios one by one and leaves the filter on the last, 101 + 50 - 1
    // = 150.
    QCOMPARE(table.filter(), QStringLiteral("radio_short_id=%1").arg(lastRadio));
    TestDatabase file(program.databasePath());
    QCOMPARE(idsOf(table), file.integers(QStringLiteral("SELECT id FROM map_coor WHERE "
                                                        "radio_short_id = %1")
                                             .arg(lastRadio)
                                             .toUtf8()));
    // With the filter off the table covers all radios. Its ids must equal the file's, and their
    // number the writer's own count: 100 at the start and 900 appended would make 1000.
    table.setFiltered(false);
    const QList<qint64> allIds = file.integers("SELECT id FROM map_coor");
    QCOMPARE(idsOf(table), allIds);
    QCOMPARE(qint64(allIds.size()), initial + appended);

    // Logged before the checks on memory and freshness, so the figures are there even when one of
    // those fails.
    qInfo("%s: reports written %lld (%lld + %lld in follow mode), seen %lld; writer busy "
          "failures %lld; VmRSS after %d runs %lld KiB, after %d runs %lld KiB (%+.1f %%)",
          wal ? "WAL" : "rollback journal", initial + appended, initial, appended,
          qint64(table.rowCount()), busyFailures, earlyRun, earlyKiB, lastRun, lateKiB,
          100.0 * double(lateKiB - earlyKiB) / double(earlyKiB));
    QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    // Flat memory would prove nothing if the table had not grown between the two measurements.
    QVERIFY2(lateRows > earlyRows, "the runs did not see the writer's reports");
    QTRY_COMPARE(freshness.runsAnswered(), lastRun);
    QVERIFY2(freshness.markersBehind() == 0, qPrintable(freshness.firstProblem()));
    QCOMPARE(freshness.runsAllShown(), lastRun);
    // 200 runs with 50 markers each make 10000 checks; a smaller number would mean that some
    // markers were skipped.
    QCOMPARE(freshness.markersChecked(), qint64(lastRun) * radioCount);
    // No read by the program may have blocked a commit beyond the writer's timeout of one second.
    QCOMPARE(busyFailures, 0);
    QVERIFY(earlyKiB > 0);
    // Allows a change of a tenth in either direction, in whole numbers: from 400000 KiB, up to
    // 40000 KiB.
    QVERIFY2(qAbs(lateKiB - earlyKiB) * 10 <= earlyKiB,
             qPrintable(QStringLiteral("%1 KiB after %2 runs, %3 KiB after %4")
                            .arg(earlyKiB)
                            .arg(earlyRun)
                            .arg(lateKiB)
                            .arg(lastRun)));
}

// Has its own main because the scheme must be registered before Application is made, which the
// standard Qt Test macros leave no room for.
int main(int argc, char** argv) {
    registerMapUrlScheme();
    Application application(argc, argv);
    TestLiveWriter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_livewriter.moc"
