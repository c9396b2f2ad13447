#pragma once

#include "store/EqualityIndex.h"
#include "store/RadioTimeIndex.h"
#include "store/TableReplica.h"
#include "store/postgres/PgFetchThread.h"
#include "store/postgres/PgTableLayout.h"
#include "store/postgres/PgTableLoad.h"
#include "store/postgres/PgTableReader.h"

#include <QDateTime>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

class Error;
class PgConnection;
class PgConnector;

// A table of a PostgreSQL server (a primary or a hot standby) held in
// memory. Incremental, the first read runs beside the window and each
// refresh appends exactly what was committed since the last one (see
// PgTableReader); rows changed or deleted in place, or a table without a
// txid column or the change count, are read whole beside the window again,
// and shown at the refresh after that read ends. Every read since the last
// runs on a thread of its own: a refresh's, and ahead of the refreshes the
// writer's wake-ups (LISTEN on a connection of its own; a standby refuses
// it) and a poll, so that a refresh mostly finds its rows ready. A refresh
// waits for its read only as long as one takes on a server that answers:
// rows held up by a lock or a slow server show at a later refresh, and the
// window's thread never waits on the server. A lost connection keeps the
// rows held; each refresh and poll tries again, with growing rests, and the
// first read after it catches up from where the last one stopped. The
// window's thread never waits on a connect either: a refresh that needs a
// connection starts one beside and says so by throwing; the whole read
// hands over the session it made. A table read whole at each refresh (the
// small ones) is read on the fetch thread too, and a read its refresh did
// not wait for is taken by a refresh after wholeReadEnded.
class PgTableReplica : public TableReplica {
    Q_OBJECT
public:
    PgTableReplica(const QString& connectionString, const QString& tableName,
                   QObject* parent = nullptr);
    ~PgTableReplica() override;

    // Off, every refresh reads the table whole at once (the small tables).
    // Set before the first refresh.
    void setIncrementalRefresh(bool on) { incremental_ = on; }
    // Whole reads beside the window build this integer column's index as well.
    void setIndexedColumn(const QString& column) { indexedColumn_ = column; }
    // How often new rows are fetched ahead without a wake-up.
    void setPollInterval(std::chrono::milliseconds interval);
    // Reads from another server from now on: what was held goes, and the
    // next refresh starts again as the first did.
    void setConnectionString(const QString& connectionString);

    bool isOpen() const override { return open_; }
    Change refresh() override;
    void close() override;
    const ColumnStore& rows() const override { return store_; }
    EqualityIndex& index() override { return index_; }
    const RadioTimeIndex& timeIndex() override;

    bool isLoading() const override { return load_ != nullptr; }
    bool isLoadingHeld() const override { return loadHeld_; }
    bool hasLoad() const override { return loaded_.has_value(); }
    Change adoptLoad() override;
    void cancelLoading() override;
    void resumeLoading() override;
    void waitForBackgroundWork() override;
    // Nothing re-reads the rows held here: the server counts changes in
    // place (coorpos_table_changes) and each refresh reads the count in its
    // one statement, so no rows are checked and no time goes to it.
    CheckStats checkStats() const override { return {}; }

    // The writer's wake-ups arrive (a primary with the schema's trigger).
    bool isListening() const { return notifier_ != nullptr; }
    // When the server stopped answering; invalid while it answers.
    const QDateTime& unreachableSince() const { return unreachableSince_; }
    // The connection string can never make a session as it stands (see
    // PgConnection::configurationProblem): every refresh says why, and no
    // connection is tried until the string changes or resumeLoading asks.
    bool isRefusingConfiguration() const { return !configurationProblem_.isEmpty(); }
    // A connection is being made; connectAttemptEnded follows.
    bool isConnecting() const { return connector_ != nullptr; }
    // A table read whole was asked for by a refresh that did not wait for it
    // to end; wholeReadEnded follows.
    bool isAwaitingWholeRead() const { return awaitedRun_.has_value(); }

signals:
    // A connection was made or failed: a refresh now gets its rows or the
    // reason.
    void connectAttemptEnded();
    // Rows committed since the last refresh were fetched ahead: a refresh
    // shows them.
    void rowsFetched();
    // A table read whole beside the window, which its refresh did not wait
    // for, was read or failed: a refresh takes its rows or says why.
    void wholeReadEnded();

private:
    PgConnection& connection();
    void connectorFinished();
    void adoptConnection(std::unique_ptr<PgConnection> session);
    Error unreachable(const QString& cause);
    Error notAnswering(const QDateTime& since, const QString& cause);
    // Drops the lost connection; the error says since when the server is
    // unreachable, or has not answered (a valid `silentSince`).
    Error connectionLost(const QString& cause, const QDateTime& silentSince);
    void fetch();
    void reportFetchFailure();
    quint32 fetchWith(PgConnection& session); // the rows fetched
    void fetchAhead();
    void fetchBeside();
    void readWholeOnFetchThread();
    void startLoadIfDue();
    Change takeFetched();
    Change readWholeBeside();
    void startLoad();
    void finishLoad(quint64 generation);
    void stopLoad();
    void listen();
    void listenerConnected();
    void stopListening();
    void readNotifications();

    QString connectionString_;
    QString configurationProblem_;
    bool incremental_ = true;
    QString indexedColumn_;
    bool open_ = false;

    // Held by whichever thread reads since the mark: the connection, the
    // layout, the mark and whether a whole read is due.
    std::mutex readMutex_;
    // How long a refresh waits for its fetch: one takes a few milliseconds
    // on a server that answers.
    static constexpr std::chrono::milliseconds fetchPatience{100};
    std::unique_ptr<PgConnection> connection_;
    std::unique_ptr<PgConnector> connector_;
    QDateTime unreachableSince_;
    QString unreachableMessage_;
    std::chrono::milliseconds retryRest_{0};
    QDateTime nextAttempt_;

    std::unique_ptr<PgConnector> listenerConnector_;
    std::unique_ptr<PgConnection> listener_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer poll_;

    std::optional<PgTableLayout> layout_;
    PgTableReader::Mark mark_;
    ColumnStore store_;
    struct FetchFailure {
        QString message;
        bool connectionLost = false;
        QDateTime silentSince; // of a server that stopped answering
    };
    // Held only to hand over the rows fetched and the last fetch's failure.
    std::mutex handOverMutex_;
    ColumnStore fetched_; // committed since the last refresh, read ahead
    std::optional<PgTableReader::Whole> wholeFetched_; // a table read whole
    std::optional<FetchFailure> fetchFailure_;
    EqualityIndex index_;
    RadioTimeIndex timeIndex_;
    // Set by whichever thread finds it; read by the window without the lock.
    std::atomic_bool wholeReadDue_ = true;
    std::optional<std::uint64_t> awaitedRun_; // of the fetch thread, reading a table whole

    std::unique_ptr<PgFetchThread> fetchThread_;
    std::unique_ptr<PgTableLoad> load_;
    quint64 loadGeneration_ = 0;
    std::optional<PgTableLoad::Outcome> loaded_;
    bool loadHeld_ = false;
    QString loadError_;
};
