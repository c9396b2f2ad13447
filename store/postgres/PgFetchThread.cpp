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
    thread_.join();
}

void PgFetchThread::request() {
    {
        std::lock_guard lock(mutex_);
        requested_ = true;
    }
    changed_.notify_all();
}

void PgFetchThread::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || (!requested_ && !running_); });
}

void PgFetchThread::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || requested_; });
        if (stopping_)
            return;
        requested_ = false;
        running_ = true;
        lock.unlock();
        job_();
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}
