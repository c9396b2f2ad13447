/*
 * Measures replication lag by queueing timestamped WAL positions from the primary and turning each
 * into a lag once the standby's replay position reaches it. The thread begun by start() opens both
 * sessions, samples and polls until stopping_ is set or a query throws. Lags and the failure text
 * pass to the caller under mutex_; the totals are final once stop() has joined the thread.
 */
#include "bench/postgres/StandbyLag.h"

#include "app/Error.h"
#include "tests/support/PgSession.h"

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <deque>

namespace {

constexpr qint64 sampleEveryNs = 100'000'000;
constexpr auto pollEvery = std::chrono::milliseconds(5);

// Positions as byte offsets: an LSN minus the first one is a number.
const QString insertedPosition = QStringLiteral("SELECT pg_current_wal_insert_lsn() - '0/0'");
const QString flushedPosition = QStringLiteral("SELECT pg_current_wal_flush_lsn() - '0/0'");
const QString replayPosition = QStringLiteral("SELECT pg_last_wal_replay_lsn() - '0/0'");

} // namespace

StandbyLag::StandbyLag(const QString& primary, const QString& standby, From from)
    : primary_(primary)
    , standby_(standby)
    , from_(from) {}

StandbyLag::~StandbyLag() {
    stop();
}

// The previous thread must have been joined by stop(), since assigning over a joinable std::thread
// terminates the process.
void StandbyLag::start() {
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

void StandbyLag::stop() {
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
}

std::vector<double> StandbyLag::sortedLagsMs() const {
    std::lock_guard lock(mutex_);
    std::vector<double> lags = lagsMs_;
    std::sort(lags.begin(), lags.end());
    return lags;
}

QString StandbyLag::failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

void StandbyLag::run() {
    struct Sample {
        qint64 position;
        qint64 takenNs;
    };
    std::deque<Sample> waiting;
    try {
        PgSession primary(primary_);
        PgSession standby(standby_);
        const QString& positionQuery = from_ == From::Inserted ? insertedPosition : flushedPosition;
        QElapsedTimer clock;
        clock.start();
        qint64 nextSampleNs = 0;
        while (!stopping_) {
            if (clock.nsecsElapsed() >= nextSampleNs) {
                // Stamped before the query, so the query's own round trip counts towards the lag.
                const qint64 takenNs = clock.nsecsElapsed();
                waiting.push_back({primary.integers(positionQuery).value(0), takenNs});
                nextSampleNs = takenNs + sampleEveryNs;
            }
            const qint64 replayed = standby.integers(replayPosition).value(0);
            const qint64 nowNs = clock.nsecsElapsed();
            {
                std::lock_guard lock(mutex_);
                // Oldest first: with 100, 250 and 400 waiting and 300 replayed, the first two are
                // recorded and 400 stays.
                while (!waiting.empty() && waiting.front().position <= replayed) {
                    lagsMs_.push_back((nowNs - waiting.front().takenNs) / 1e6);
                    waiting.pop_front();
                }
            }
            std::this_thread::sleep_for(pollEvery);
        }
    } catch (const Error& error) {
        std::lock_guard lock(mutex_);
        failure_ = error.message();
    }
    std::lock_guard lock(mutex_);
    // Also reached after an error; unreplayed() takes no lock, so read it after stop().
    unreplayed_ = waiting.size();
}
