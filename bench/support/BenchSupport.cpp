/*
 * Times work as the median of repeated runs and supplies what the benchmarks compare it with:
 * sqlite3 shell timings, memory and processor figures, appended rows and a fully loaded cursor.
 * The shell timing is itself built on the median timer, so both sides of a ratio are taken the
 * same way. Rows are counted and appended through separate SQLite handles, so a cursor under test
 * sees an append as a change made by another connection. A failed query, append or child process
 * ends the program through qFatal, while an unreadable /proc file yields 0.
 */
#include "bench/support/BenchSupport.h"

#include "store/PositionTable.h"
#include "store/SqliteTableReplica.h"
#include "store/TableCursor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {

QStringList radioTexts(int count) {
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts << QString::number(firstRadio + i) + QStringLiteral("-Radio");
    return texts;
}

// Takes a copy because sorting reorders it. The list must not be empty. Five values give the one
// at index 2; an even count gives the upper of the middle two, so four values also give index 2.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The preparation runs before each run, the first included, and outside the timer. Effects of the
// work add up over the runs: a counter raised inside it must be divided by the run count, as
// bench_replay does with 201. At least one run is needed.
double medianSeconds(int runs, const std::function<void()>& work,
                     const std::function<void()>& prepare) {
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    return median(std::move(seconds));
}

// A ratio below 1 means the measured side was faster: 0.5 s against 2.0 s prints 0.250.
void printRatio(const char* name, double seconds, double referenceSeconds, const char* reference) {
    std::printf("%-46s %10.4f s   %s %.4f s   ratio %.3f\n", name, seconds, reference,
                referenceSeconds, seconds / referenceSeconds);
    // Redirected output is block buffered; flushing shows each figure at once and keeps it if a
    // later step aborts.
    std::fflush(stdout);
}

void printTime(const char* name, double seconds, const QString& detail) {
    std::printf("%-46s %10.4f s   %s\n", name, seconds, qPrintable(detail));
    std::fflush(stdout);
}

double sqliteShellSeconds(const QString& database, const QString& sql, int runs) {
    return medianSeconds(runs, [&] {
        QProcess shell;
        shell.setStandardOutputFile(QProcess::nullDevice());
        shell.start(QStringLiteral("sqlite3"), {database, sql});
        // waitForFinished() is also false when the shell could not be started, so a missing
        // sqlite3 stops the benchmark instead of giving a tiny time.
        if (!shell.waitForFinished(-1) || shell.exitCode() != 0)
            qFatal("sqlite3 failed on %s", qPrintable(database));
    });
}

// The peak does not fall when memory is freed, so the cost of a step is the growth between a
// reading before it and one after it.
double peakResidentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// User plus system time over all threads of this process, without child processes. It counts from
// the process start, so a span is the difference of two calls.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return double(time.tv_sec) + double(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

qint64 reportCount(const QString& database) {
    sqlite3* db = nullptr;
    sqlite3_stmt* count = nullptr;
    // Opening read-only makes a missing file an error instead of creating an empty database.
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT count(*) FROM map_coor", -1, &count, nullptr) != SQLITE_OK ||
        sqlite3_step(count) != SQLITE_ROW)
        qFatal("Cannot count the reports of %s: %s", qPrintable(database), sqlite3_errmsg(db));
    const qint64 reports = sqlite3_column_int64(count, 0);
    // The statement goes first, since sqlite3_close refuses to close a handle with unfinalized
    // statements.
    sqlite3_finalize(count);
    sqlite3_close(db);
    return reports;
}

double loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').first().toDouble() : 0;
}

void fillServer(const QString& possim, const QString& connectionString, int radios,
                qint64 reports) {
    QProcess filler;
    filler.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    filler.setStandardOutputFile(QProcess::nullDevice());
    filler.start(possim, {QStringLiteral("--pg"), connectionString, QStringLiteral("--radios"),
                          QString::number(radios), QStringLiteral("--reports"),
                          QString::number(reports), QStringLiteral("--fresh")});
    if (!filler.waitForFinished(-1) || filler.exitStatus() != QProcess::NormalExit ||
        filler.exitCode() != 0)
        qFatal("The simulator did not fill the server");
}

// Adds one report for each of count consecutive radios: radio 105 with count 3 gives 105, 106 and
// 107. The seed row has no condition, so a count below 1 still adds one.
void appendReport(const QString& database, int radio, int count) {
    sqlite3* db = nullptr;
    sqlite3_open(database.toUtf8().constData(), &db);
    // Waits up to a second for a lock held by another connection to the file instead of failing at
    // once.
    sqlite3_busy_timeout(db, 1000);
    // A single statement, so the rows are committed together. arg() replaces only numbered
    // markers, which leaves the strftime letters such as %Y intact.
    const QByteArray sql =
        QStringLiteral("WITH RECURSIVE r(id) AS (SELECT %1 UNION ALL SELECT id + 1 FROM r"
                       " WHERE id < %2)"
                       " INSERT INTO map_coor(station_name, time, radio_short_id,"
                       " ns, lat, ew, long, alt) SELECT 'Bench', "
                       "strftime('%Y-%m-%d %H:%M:%S', 'now'), id, 'N',"
                       " '40.590000', 'E', '29.020000', '10' FROM r")
            .arg(radio)
            .arg(radio + count - 1)
            .toUtf8();
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        qFatal("Appending reports failed: %s", sqlite3_errmsg(db));
    sqlite3_close(db);
}

std::unique_ptr<TableCursor> openLoaded(Connection& connection) {
    auto replica = sqliteReplica(connection, PositionTable::name);
    // The options are set while the replica is still held here; the move below hands it to the
    // cursor.
    replica->setIncrementalRefresh(true);
    replica->setIndexedColumn(PositionTable::radioShortId);
    auto cursor = std::make_unique<TableCursor>(std::move(replica));
    cursor->open();
    // Background work is waited for before the refresh, so that work started by the open does not
    // run into the caller's timings.
    cursor->replica().waitForBackgroundWork();
    cursor->refresh();
    return cursor;
}

} // namespace bench
