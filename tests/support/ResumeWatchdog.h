#pragma once

#include "tests/support/PgCluster.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Resumes a paused server (PgCluster::pause) after a minute unless dismissed
// first, so that whatever waits for the server ends; dismiss tells whether
// it had to.
class ResumeWatchdog {
public:
    explicit ResumeWatchdog(const PgCluster& server)
        : thread_([this, &server] {
            std::unique_lock lock(mutex_);
            if (!dismissed_.wait_for(lock, std::chrono::minutes(1), [this] { return done_; })) {
                fired_ = true;
                server.resume();
            }
        }) {}
    ~ResumeWatchdog() { dismiss(); }
    ResumeWatchdog(const ResumeWatchdog&) = delete;
    ResumeWatchdog& operator=(const ResumeWatchdog&) = delete;

    // True when the server had to be resumed for the wait to end.
    bool dismiss() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        dismissed_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable dismissed_;
    bool done_ = false;
    bool fired_ = false;
    std::thread thread_; // last: it starts once the rest is made
};
