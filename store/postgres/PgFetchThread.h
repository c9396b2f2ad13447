#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// A thread of its own that runs one job whenever asked, so that the
// writer's wake-ups, the poll and the window's refreshes fetch rows without
// holding up the window. Asks made while the job runs fold into one more run.
class PgFetchThread {
public:
    explicit PgFetchThread(std::function<void()> job);
    // Lets a running job end, then stops: a job waiting on a server is to
    // be made to end first (PgConnection::abandon).
    ~PgFetchThread();
    PgFetchThread(const PgFetchThread&) = delete;
    PgFetchThread& operator=(const PgFetchThread&) = delete;

    // Returns the number of the run that answers the ask.
    std::uint64_t request();
    // Waits at most `patience` for that run to end; true when it has.
    bool waitFor(std::uint64_t run, std::chrono::milliseconds patience);
    // Returns once no run is asked for or running (tests and benchmarks).
    void waitUntilIdle();
    // The same, waiting at most `patience`; true when idle.
    bool waitUntilIdleFor(std::chrono::milliseconds patience);

private:
    void run();

    std::function<void()> job_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool requested_ = false;
    bool running_ = false;
    std::uint64_t started_ = 0;
    std::uint64_t finished_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};
