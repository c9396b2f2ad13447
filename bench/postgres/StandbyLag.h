#pragma once

#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// The time from a moment on the primary until the standby has replayed its
// write-ahead log up to a position taken at that moment: every 100 ms the
// primary's position is taken, and the standby's replay position is polled
// every 5 ms until it reaches it. Runs on a thread of its own, on sessions
// of its own, so that the desks' work on the event loop does not delay the
// polls.
class StandbyLag {
public:
    enum class From {
        Inserted, // everything committed before the moment: what a desk sees
        Flushed,  // what the primary had flushed, so could send, at the moment
    };

    StandbyLag(const QString& primary, const QString& standby, From from);
    ~StandbyLag();
    StandbyLag(const StandbyLag&) = delete;
    StandbyLag& operator=(const StandbyLag&) = delete;

    void start();
    void stop();

    // One lag per sample replayed before the stop, in milliseconds, sorted.
    std::vector<double> sortedLagsMs() const;
    // Samples the standby had not replayed when stopped.
    std::size_t unreplayed() const { return unreplayed_; }
    // A session's error that ended the sampling early; empty when none.
    QString failure() const;

private:
    void run();

    QString primary_;
    QString standby_;
    From from_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<double> lagsMs_;
    std::size_t unreplayed_ = 0;
    QString failure_;
};
