#include "store/postgres/PgTableLoad.h"

#include "app/Error.h"
#include "store/WorkerPriority.h"
#include "store/postgres/PgConnection.h"

PgTableLoad::PgTableLoad(const QString& connectionString, const QString& tableName,
                         const QString& indexedColumn, PgTableReader::Progress progress,
                         std::function<void()> done)
    : done_(std::move(done))
    , thread_([this, connectionString, tableName, indexedColumn, progress] {
        run(connectionString, tableName, indexedColumn, progress);
    }) {}

PgTableLoad::~PgTableLoad() {
    cancel();
    {
        std::unique_lock lock(readingMutex_);
        if (!ended_.wait_for(lock, PgConnection::cancelGrace, [this] { return !running_; }) &&
            reading_)
            reading_->abandon();
    }
    wait();
}

void PgTableLoad::cancel() {
    cancel_ = true;
    std::lock_guard lock(readingMutex_);
    if (reading_)
        reading_->requestCancel();
}

void PgTableLoad::wait() {
    if (thread_.joinable())
        thread_.join();
}

PgTableLoad::Outcome PgTableLoad::take() {
    wait();
    return std::move(outcome_);
}

void PgTableLoad::run(const QString& connectionString, const QString& tableName,
                      const QString& indexedColumn, const PgTableReader::Progress& progress) {
    // The read runs at the window's priority to keep the server's pace:
    // lowered, it got a tenth of a core whenever the system put it on the
    // core of a server on the same machine, and the read took half as long
    // again. It waits on the server as much as it works.
    const auto setReading = [this](PgConnection* session) {
        std::lock_guard lock(readingMutex_);
        reading_ = session;
    };
    std::unique_ptr<PgConnection> connection;
    try {
        connection = PgConnection::connectUnlessCancelled(connectionString, cancel_);
        setReading(connection.get());
        // A cancel that came before the session could not stop a statement.
        if (connection && !cancel_)
            outcome_.whole = PgTableReader::readWhole(*connection, tableName, &cancel_, progress);
        if (outcome_.whole)
            buildIndexes(outcome_.whole->rows, indexedColumn);
    } catch (const Error& error) {
        outcome_.whole.reset();
        outcome_.error = error.message();
    } catch (const std::exception& error) {
        outcome_.whole.reset();
        outcome_.error = QString::fromUtf8(error.what());
    }
    setReading(nullptr);
    if (outcome_.whole)
        outcome_.session = std::move(connection);
    done_();
    const std::lock_guard lock(readingMutex_);
    running_ = false;
    ended_.notify_all();
}

// The server has sent everything by now: each radio's times are indexed on
// a thread of their own while the radio column is.
void PgTableLoad::buildIndexes(const ColumnStore& rows, const QString& indexedColumn) {
    const std::jthread times([&] {
        lowerWorkerPriority();
        outcome_.timeIndex.extend(rows);
    });
    outcome_.index.buildOver(rows, indexedColumn);
}
