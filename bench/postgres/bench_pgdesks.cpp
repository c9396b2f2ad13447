// P9: twenty desks' readers (not windows) beside the writer, on a private
// primary and a streaming hot standby of it that the benchmark starts:
//   run 1  the simulator writing alone: 300 reports a second, batches of 75
//          every 250 ms committed newest first through 4 connections
//   run 2  the same writer beside the readers, half on the primary and half
//          on the standby, each a PgTableReplica of the position table read
//          whole first, then refreshed every second as a desk's auto refresh
// The writer's rate in run 2 against run 1 (target >= 0.95); the standby's
// lag in both runs (StandbyLag: from a moment on the primary until the
// standby has replayed everything written before it), p50, p99 and worst;
// each reader's refresh time, p50 and p99; and once the writer stops and
// the standby has caught up, each reader's rows against the primary's ids:
// missed, and held twice.
//
//   bench_pgdesks [DATABASE | --reports N] [--seconds N] [--readers N] [--possim PATH]
//
// DATABASE: a simulator file whose reports are counted for the server's
// fill; without it --reports (1,000,000 unless given). --seconds: each
// run's length (60). --readers: 20 unless given, the odd one on the primary.

#include "app/Error.h"
#include "bench/postgres/StandbyLag.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/SimulatorWriter.h"
#include "store/ColumnStore.h"
#include "store/PositionTable.h"
#include "store/postgres/PgTableReplica.h"
#include "tests/support/PgCluster.h"
#include "tests/support/PgSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using bench::SimulatorWriter;

constexpr int radioCount = 300;
constexpr double targetRateRatio = 0.95;
constexpr int refreshEveryMs = 1000;

struct Options {
    QString possim;
    QString database;
    qint64 reports = 1000000;
    int seconds = 60;
    int readers = 20;
};

void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double percentile(const std::vector<double>& sorted, double fraction) {
    if (sorted.empty())
        return 0;
    return sorted[std::min(sorted.size() - 1, std::size_t(fraction * double(sorted.size())))];
}

// One desk's reader: the position table held as a desk holds it, refreshed
// on its own timer as auto refresh does, each refresh timed.
class DeskReader : public QObject {
public:
    DeskReader(const QString& server, bool onStandby)
        : replica_(server, PositionTable::name)
        , onStandby_(onStandby) {
        replica_.setIndexedColumn(PositionTable::radioShortId);
        timer_.setInterval(refreshEveryMs);
        connect(&timer_, &QTimer::timeout, this, &DeskReader::refresh);
    }

    // The whole read, as the window's first one, waited for.
    void load() {
        replica_.refresh();
        replica_.waitForBackgroundWork();
        replica_.adoptLoad();
        if (replica_.rows().rowCount() == 0)
            qFatal("A reader's whole read brought no rows");
    }

    void startRefreshing(int afterMs) {
        QTimer::singleShot(afterMs, this, [this] {
            refresh();
            timer_.start();
        });
    }
    void stopRefreshing() { timer_.stop(); }

    void refresh() {
        QElapsedTimer timer;
        timer.start();
        bool appended = false;
        try {
            replica_.adoptLoad();
            appended = replica_.refresh().appended > 0;
        } catch (const Error& error) {
            if (failures_++ == 0)
                firstFailure_ = error.message();
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        if (appended && firstAppendMs_ < 0)
            firstAppendMs_ = ms;
        else
            refreshMs_.push_back(ms);
    }

    bool onStandby() const { return onStandby_; }
    const ColumnStore& rows() const { return replica_.rows(); }
    int failures() const { return failures_; }
    const QString& firstFailure() const { return firstFailure_; }
    // The first refresh that appended to the rows the whole read made, told
    // apart from the rest; 0 when none did.
    double firstAppendMs() const { return std::max(0.0, firstAppendMs_); }
    // The other refreshes' times so far, in milliseconds, sorted.
    std::vector<double> sortedRefreshMs() const {
        std::vector<double> ms = refreshMs_;
        std::sort(ms.begin(), ms.end());
        return ms;
    }

private:
    PgTableReplica replica_;
    bool onStandby_;
    QTimer timer_;
    std::vector<double> refreshMs_;
    double firstAppendMs_ = -1;
    int failures_ = 0;
    QString firstFailure_;
};

struct Exactness {
    qint64 missed = 0;
    qint64 twice = 0;
};

// The reader's ids against the server's, both sorted.
Exactness compareIds(const ColumnStore& rows, const std::vector<qint64>& stored) {
    const int id = rows.columnIndex(u"id");
    std::vector<qint64> held(rows.rowCount());
    for (quint32 row = 0; row < rows.rowCount(); ++row)
        held[row] = rows.integer(id, row);
    std::sort(held.begin(), held.end());
    Exactness result;
    const auto distinctEnd = std::unique(held.begin(), held.end());
    result.twice = held.end() - distinctEnd;
    held.erase(distinctEnd, held.end());
    std::vector<qint64> missing;
    std::set_difference(stored.begin(), stored.end(), held.begin(), held.end(),
                        std::back_inserter(missing));
    result.missed = qint64(missing.size());
    return result;
}

qint64 serverRows(PgSession& session) {
    return session.integers(QStringLiteral("SELECT count(*) FROM map_coor")).value(0);
}

void printLag(const char* what, const StandbyLag& lag) {
    const std::vector<double> ms = lag.sortedLagsMs();
    std::printf("   standby lag %s: p50 %.1f ms, p99 %.1f ms, worst %.1f ms (%zu samples, %zu "
                "not replayed at the stop)\n",
                what, percentile(ms, 0.5), percentile(ms, 0.99), ms.empty() ? 0 : ms.back(),
                ms.size(), lag.unreplayed());
    if (!lag.failure().isEmpty())
        std::printf("   the lag's sampling failed: %s\n", qPrintable(lag.failure()));
}

struct WriterRun {
    SimulatorWriter::Result written;
    qint64 serverAppended = 0;
};

// The writer for `seconds`, the standby's lag sampled meanwhile and for a
// second after it stops, so that its last samples are replayed.
WriterRun runWriter(const Options& options, const QString& primaryFleet,
                    const QString& standbyFleet, PgSession& session) {
    const qint64 before = serverRows(session);
    StandbyLag fromCommit(primaryFleet, standbyFleet, StandbyLag::From::Inserted);
    StandbyLag fromFlush(primaryFleet, standbyFleet, StandbyLag::From::Flushed);
    fromCommit.start();
    fromFlush.start();
    WriterRun run;
    {
        SimulatorWriter writer(options.possim, radioCount,
                               {QStringLiteral("--pg"), primaryFleet,
                                QStringLiteral("--pg-connections"), QStringLiteral("4"),
                                QStringLiteral("--batch"), QStringLiteral("75"),
                                QStringLiteral("--interval-ms"), QStringLiteral("250")});
        waitMs(options.seconds * 1000);
        run.written = writer.stop();
    }
    waitMs(1000);
    fromCommit.stop();
    fromFlush.stop();
    run.serverAppended = serverRows(session) - before;
    std::printf("   writer: %lld reports appended in %.1f s, %.1f a second; the server counts "
                "%lld more rows\n",
                run.written.appended, run.written.seconds, run.written.rate(), run.serverAppended);
    printLag("from the commit", fromCommit);
    printLag("from the primary's flush", fromFlush);
    return run;
}

// Waits until the standby has replayed what the primary has written.
void waitForReplay(PgSession& primary, PgSession& standby) {
    const qint64 written =
        primary.integers(QStringLiteral("SELECT pg_current_wal_lsn() - '0/0'")).value(0);
    QElapsedTimer timer;
    timer.start();
    while (standby.integers(QStringLiteral("SELECT pg_last_wal_replay_lsn() - '0/0'")).value(0) <
           written) {
        if (timer.elapsed() > 60000)
            qFatal("The standby did not catch up within 60 s");
        waitMs(10);
    }
}

void printRefreshes(const char* which, const std::vector<DeskReader*>& readers) {
    std::vector<double> later, first;
    for (const DeskReader* reader : readers) {
        const std::vector<double> ms = reader->sortedRefreshMs();
        later.insert(later.end(), ms.begin(), ms.end());
        first.push_back(reader->firstAppendMs());
    }
    std::sort(later.begin(), later.end());
    std::sort(first.begin(), first.end());
    std::printf("   refreshes on the %s, %zu readers: %zu, p50 %.2f ms, p99 %.2f ms, worst "
                "%.2f ms; besides, the first to append: p50 %.1f ms, worst %.1f ms\n",
                which, readers.size(), later.size(), percentile(later, 0.5),
                percentile(later, 0.99), later.empty() ? 0 : later.back(), percentile(first, 0.5),
                first.empty() ? 0 : first.back());
}

int compare(const Options& options) {
    PgCluster primaryServer;
    PgSession(primaryServer.connectionString()).exec(QStringLiteral("CREATE DATABASE fleet"));
    const QString fleet = primaryServer.connectionString(QStringLiteral("fleet"));
    QElapsedTimer timer;
    timer.start();
    bench::fillServer(options.possim, fleet, radioCount, options.reports);
    PgSession primary(fleet);
    primary.exec(QStringLiteral("VACUUM (ANALYZE) map_coor"));
    std::printf("P9: %lld reports, 300 radios; server filled in %.1f s; load average %.2f\n",
                options.reports, timer.elapsed() / 1000.0, bench::loadAverage());
    timer.start();
    const std::unique_ptr<PgCluster> standbyServer = primaryServer.makeStandby();
    const QString standbyFleet = standbyServer->connectionString(QStringLiteral("fleet"));
    // As the README asks of a standby that desks read whole.
    PgSession(standbyServer->connectionString())
        .exec(QStringLiteral("ALTER SYSTEM SET hot_standby_feedback = on"))
        .exec(QStringLiteral("SELECT pg_reload_conf()"));
    PgSession standby(standbyFleet);
    waitForReplay(primary, standby);
    std::printf("   standby made and caught up in %.1f s\n", timer.elapsed() / 1000.0);

    std::printf("Run 1: the writer alone, %d s; load average %.2f\n", options.seconds,
                bench::loadAverage());
    const WriterRun alone = runWriter(options, fleet, standbyFleet, primary);

    const int onStandby = options.readers / 2;
    std::printf("Run 2: the writer beside %d readers (%d on the primary, %d on the standby), %d "
                "s\n",
                options.readers, options.readers - onStandby, onStandby, options.seconds);
    waitForReplay(primary, standby);
    std::vector<std::unique_ptr<DeskReader>> readers;
    timer.start();
    for (int i = 0; i < options.readers; ++i) {
        const bool standbyReader = i >= options.readers - onStandby;
        readers.push_back(
            std::make_unique<DeskReader>(standbyReader ? standbyFleet : fleet, standbyReader));
        readers.back()->load();
    }
    std::printf("   readers loaded whole in %.1f s; %.1f MiB resident at the peak; load average "
                "%.2f\n",
                timer.elapsed() / 1000.0, bench::peakResidentMiB(), bench::loadAverage());
    // Desks' timers are not in step: their first refreshes are spread over a second.
    for (int i = 0; i < options.readers; ++i)
        readers[std::size_t(i)]->startRefreshing(i * refreshEveryMs / options.readers);
    waitMs(refreshEveryMs);
    const double cpuBefore = bench::processCpuSeconds();
    const WriterRun beside = runWriter(options, fleet, standbyFleet, primary);
    const double cpu = bench::processCpuSeconds() - cpuBefore;
    for (const auto& reader : readers)
        reader->stopRefreshing();
    std::printf("   load average at the writer's stop %.2f; readers' process CPU %.1f s in "
                "%.1f s = %.3f of one core\n",
                bench::loadAverage(), cpu, beside.written.seconds + 1,
                cpu / (beside.written.seconds + 1));

    const double rateAlone = alone.written.rate();
    const double rateBeside = beside.written.rate();
    std::printf("%-46s %10.2f /s   alone %.2f /s   ratio %.3f   target >= %.2f\n",
                "P9 writer's rate beside the readers", rateBeside, rateAlone,
                rateBeside / rateAlone, targetRateRatio);

    std::vector<DeskReader*> onPrimaryReaders, onStandbyReaders;
    for (const auto& reader : readers)
        (reader->onStandby() ? onStandbyReaders : onPrimaryReaders).push_back(reader.get());
    printRefreshes("primary", onPrimaryReaders);
    printRefreshes("standby", onStandbyReaders);

    // Every reader catches up once the standby has, and holds each stored report once.
    waitForReplay(primary, standby);
    const QList<qint64> storedList = primary.integers(QStringLiteral("SELECT id FROM map_coor"));
    std::vector<qint64> stored(storedList.begin(), storedList.end());
    std::sort(stored.begin(), stored.end());
    qint64 missedAll = 0, twiceAll = 0;
    for (std::size_t i = 0; i < readers.size(); ++i) {
        DeskReader& reader = *readers[i];
        const std::vector<double> ms = reader.sortedRefreshMs();
        const double firstMs = reader.firstAppendMs();
        QElapsedTimer catchingUp;
        catchingUp.start();
        reader.refresh();
        while (reader.rows().rowCount() < stored.size() && catchingUp.elapsed() < 15000) {
            waitMs(100);
            reader.refresh();
        }
        const Exactness exact = compareIds(reader.rows(), stored);
        missedAll += exact.missed;
        twiceAll += exact.twice;
        std::printf("   reader %2zu, %s: first to append %.1f ms, %zu others: p50 %.2f ms, p99 "
                    "%.2f ms; "
                    "%u rows: %lld missed, %lld twice; %d failed refreshes%s%s\n",
                    i + 1, reader.onStandby() ? "standby" : "primary", firstMs, ms.size(),
                    percentile(ms, 0.5), percentile(ms, 0.99), reader.rows().rowCount(),
                    exact.missed, exact.twice, reader.failures(),
                    reader.failures() > 0 ? ", first: " : "", qPrintable(reader.firstFailure()));
    }
    std::printf("%-46s %10lld     of %zu stored, in all readers, target 0\n", "P9 reports missed",
                missedAll, stored.size());
    std::printf("%-46s %10lld     target 0\n", "P9 reports held twice", twiceAll);
    std::printf("load average at the end %.2f\n", bench::loadAverage());
    return 0;
}

Options parseOptions(const QStringList& arguments) {
    Options options;
    options.possim =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../possim"));
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QStringLiteral("--reports") && hasValue)
            options.reports = arguments[++i].toLongLong();
        else if (argument == QStringLiteral("--seconds") && hasValue)
            options.seconds = arguments[++i].toInt();
        else if (argument == QStringLiteral("--readers") && hasValue)
            options.readers = arguments[++i].toInt();
        else if (argument == QStringLiteral("--possim") && hasValue)
            options.possim = arguments[++i];
        else if (!argument.startsWith(QStringLiteral("--")) && options.database.isEmpty())
            options.database = QFileInfo(argument).absoluteFilePath();
        else
            return {};
    }
    if (!options.database.isEmpty())
        options.reports = bench::reportCount(options.database);
    return options;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Each line as it comes, also into a file: a run takes minutes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        const Options options = parseOptions(app.arguments());
        if (options.possim.isEmpty() || options.reports < 1 || options.seconds < 1 ||
            options.readers < 1) {
            std::fprintf(stderr, "usage: bench_pgdesks [DATABASE | --reports N] [--seconds N] "
                                 "[--readers N] [--possim PATH]\n");
            return 2;
        }
        return compare(options);
    } catch (const Error& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
}
