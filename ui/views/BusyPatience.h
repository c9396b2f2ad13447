#pragma once

#include <chrono>
#include <optional>

// A refresh that finds the database locked by its writer is passed over
// quietly for a while: the writer's commit usually ends before the next
// tick, and a message box for a lock that is gone a moment later only
// startles. A lock that lasts, or any other failure, is reported as before.
class BusyPatience {
public:
    using Clock = std::chrono::steady_clock;

    explicit BusyPatience(Clock::duration patience)
        : patience_(patience) {}

    // After each refresh: whether its failure is to be passed over.
    bool passOver(bool failed, bool busy, Clock::time_point now);

private:
    Clock::duration patience_;
    std::optional<Clock::time_point> busySince_;
};
