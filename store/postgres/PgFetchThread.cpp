/*
 * Runs one job on a thread of its own, whenever asked. Requests made before a run begins share
 * that run; one made during a run brings another after it. Callers wait for a numbered run or for
 * idleness, through one mutex and condition variable.
 */
#include "store/postgres/PgFetchThread.h"

PgFetchThread::PgFetchThread(std::function<void()> job)
    : job_(std::move(job))
    , thread_([this] { run(); }) {}

PgFetchThread::~PgFetchThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Waits out a job in progress; a request whose run has not begun is dropped.
    thread_.join();
}

std::uint64_t PgFetchThread::request() {
    std::uint64_t answer = 0;
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
        // With run 3 in progress this gives 4, since run 3 may have passed what the request is
        // about.
        answer = started_ + 1;
    }
    changed_.notify_all();
    return answer;
}

bool PgFetchThread::waitFor(std::uint64_t run, std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patience, [&] { return finished_ >= run; });
}

void PgFetchThread::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || (!requested_ && !running_); });
}

bool PgFetchThread::waitUntilIdleFor(std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patience,
                             [this] { return stopping_ || (!requested_ && !running_); });
}

void PgFetchThread::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || requested_; });
        if (stopping_)
            return;
        requested_ = false;
        running_ = true;
        ++started_;
        lock.unlock();
        // Runs unlocked, so request() does not block for the job's length.
        job_();
        lock.lock();
        running_ = false;
        ++finished_;
        changed_.notify_all();
    }
}
