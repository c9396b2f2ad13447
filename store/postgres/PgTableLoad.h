#pragma once

#include "store/EqualityIndex.h"
#include "store/RadioTimeIndex.h"
#include "store/postgres/PgTableReader.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// A whole read of a table on a thread of its own, with a connection of its
// own, beside the window.
class PgConnection;

class PgTableLoad {
public:
    struct Outcome {
        std::optional<PgTableReader::Whole> whole; // none when cancelled or failed
        EqualityIndex index;                       // over whole's rows, when asked for
        RadioTimeIndex timeIndex;                  // over whole's rows, of a position table
        QString error;
        // The load's session, kept after a read, so that the window's
        // thread does not connect again.
        std::unique_ptr<PgConnection> session;
    };

    // `done` is called on the load's thread once the outcome is ready.
    PgTableLoad(const QString& connectionString, const QString& tableName,
                const QString& indexedColumn, PgTableReader::Progress progress,
                std::function<void()> done);
    // Cancels and waits; a read the server does not stop within
    // PgConnection::cancelGrace is abandoned, its server never waited for.
    ~PgTableLoad();
    PgTableLoad(const PgTableLoad&) = delete;
    PgTableLoad& operator=(const PgTableLoad&) = delete;

    // Stops the read, the statement it waits on too (a lock or a slow
    // server would otherwise hold whoever waits for the load).
    void cancel();
    void wait();
    Outcome take(); // after wait

private:
    void run(const QString& connectionString, const QString& tableName,
             const QString& indexedColumn, const PgTableReader::Progress& progress);
    void buildIndexes(const ColumnStore& rows, const QString& indexedColumn);

    std::atomic_bool cancel_ = false;
    std::mutex readingMutex_;
    PgConnection* reading_ = nullptr; // the load's session while it reads
    std::condition_variable ended_;
    bool running_ = true; // under readingMutex_
    Outcome outcome_;
    std::function<void()> done_;
    std::thread thread_;
};
