#pragma once

#include "store/postgres/PgResult.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>

// One read-only session on a PostgreSQL server: every transaction is read
// only (default_transaction_read_only) and every statement is bounded
// (statement_timeout), so a lock or a slow server cannot hold a reader.
class PgConnection {
public:
    static constexpr std::chrono::milliseconds statementTimeout{30000};

    // Takes a connection established by connectUnlessCancelled.
    explicit PgConnection(pg_conn* established);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    pg_conn* handle() const { return connection_; }
    // The session ended under us: the server went away or was restarted.
    bool isBroken() const;
    // Asks the server to stop the statement this session runs, from any
    // thread, without waiting: the ask makes a connection of its own, on a
    // thread of its own. A session between statements ignores it.
    void requestCancel() const;

    // Runs a statement; throws Error with the server's message.
    PgResult exec(const QString& sql);
    // The same with one text parameter.
    PgResult exec(const QString& sql, const QByteArray& parameter);
    // The first value of a query that returns one.
    QByteArray value(const QString& sql);

    // A session made on this thread, given up (null) soon after `cancelled`
    // is set: a server that takes the connection and never answers holds
    // the caller only until it cancels, or for the string's connect_timeout.
    // The connection string is libpq's (keywords or a URI, several hosts
    // allowed); passwords come from libpq's own files. Throws Error with a
    // message naming the cause when the server cannot be reached or refuses.
    static std::unique_ptr<PgConnection> connectUnlessCancelled(const QString& connectionString,
                                                                const std::atomic_bool& cancelled);
    // The server and database a connection string names, for the window's
    // title: never its password. Empty when the string does not parse.
    static QString describe(const QString& connectionString);
    // A failure to connect as the window shows it: the cause first.
    static QString failureMessage(const QString& libpqMessage);

private:
    // Starts a connection with the session's settings without waiting for
    // it (PQconnectPoll goes on); null only when memory runs out.
    static pg_conn* startConnecting(const QString& connectionString);
    // The connect_timeout libpq took from the settings and the string, in
    // seconds; 0 waits without end, as libpq does. libpq leaves it to the
    // caller of PQconnectPoll.
    static int connectTimeoutSeconds(pg_conn* connection);
    PgResult check(PgResult result);

    pg_conn* connection_ = nullptr;
};
