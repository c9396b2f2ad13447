#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A thread of its own that runs one job whenever asked, so that the
// writer's wake-ups and the poll fetch rows without holding up the window.
// Asks made while the job runs fold into one more run.
class PgFetchThread {
public:
    explicit PgFetchThread(std::function<void()> job);
    // Lets a running job end, then stops.
    ~PgFetchThread();
    PgFetchThread(const PgFetchThread&) = delete;
    PgFetchThread& operator=(const PgFetchThread&) = delete;

    void request();
    // Returns once no run is asked for or running (tests and benchmarks).
    void waitUntilIdle();

private:
    void run();

    std::function<void()> job_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool requested_ = false;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
