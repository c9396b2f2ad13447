#pragma once

#include "app/Error.h"
#include "store/postgres/PgResult.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QString>

#include <atomic>
#include <chrono>
#include <memory>

// One read-only session on a PostgreSQL server: every transaction is read
// only (default_transaction_read_only) and every statement is bounded
// (statement_timeout), so a lock or a slow server cannot hold a reader.
// Every wait on the server is bounded as well: a server that says nothing
// for longer than a statement may take (its processes stopped, its machine
// hung) breaks the session instead of holding its reader.
class PgConnection {
public:
    static constexpr std::chrono::milliseconds statementTimeout{30000};
    // A server that answers ends every statement within the statement
    // timeout, with its rows or an error; the rest is for the way there.
    static constexpr std::chrono::milliseconds answerPatience =
        statementTimeout + std::chrono::seconds(3);
    // How long a statement asked to stop is waited for before its session is
    // abandoned: a server that answers stops one at once.
    static constexpr std::chrono::milliseconds cancelGrace{2000};

    // Takes a connection established by connectUnlessCancelled.
    explicit PgConnection(pg_conn* established);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    pg_conn* handle() const { return connection_; }
    // The session ended under us: the server went away or was restarted,
    // stopped answering, or the session was abandoned.
    bool isBroken() const;
    // Since when the server has said nothing to a statement that it took,
    // once it said nothing for answerPatience; invalid while it answers.
    const QDateTime& silentSince() const { return silentSince_; }
    // Asks the server to stop the statement running on this connection,
    // from any thread, without waiting: the ask makes a connection of its
    // own, on a thread of its own. A connection between statements ignores it.
    void requestCancel() const;
    // From any thread: the wait on the server in progress, and every one
    // after it, ends within a tenth of a second with an Error; the session
    // is broken. For one whose server may never answer again.
    void abandon() { abandoned_ = true; }

    // Runs a statement; throws Error with the cause first and the server's
    // message after it.
    PgResult exec(const QString& sql);
    // The same with one text parameter.
    PgResult exec(const QString& sql, const QByteArray& parameter);
    // The first value of a query that returns one.
    QByteArray value(const QString& sql);
    // The next row of a COPY TO STDOUT that exec started: its length, with
    // `buffer` for PQfreemem; -1 after the last row, -2 when it failed (the
    // results then say why).
    int copyRow(char** buffer);
    // The next result of the statement in progress, null after the last.
    PgResult nextResult();

    // A session made on this thread, given up (null) soon after `cancelled`
    // is set: a server that takes the connection and never answers holds
    // the caller only until it cancels, or for the string's connect_timeout.
    // The connection string is libpq's (keywords or a URI, several hosts
    // allowed); passwords come from libpq's own files. Throws Error with a
    // message naming the cause when the server cannot be reached or refuses,
    // ConfigurationError when the string itself cannot be used.
    static std::unique_ptr<PgConnection> connectUnlessCancelled(const QString& connectionString,
                                                                const std::atomic_bool& cancelled);
    // Why a connection string can never make a desk's session, before any
    // server is asked: one libpq does not read, or one that asks for a
    // read-write session. Empty when it may.
    static QString configurationProblem(const QString& connectionString);
    // The server and database a connection string names, for the window's
    // title: never its password. Empty when the string does not parse.
    static QString describe(const QString& connectionString);
    // A failure to connect as the window shows it: the cause first, on a
    // line of its own, then libpq's words. With several hosts, each host's
    // cause.
    static QString failureMessage(const QString& libpqMessage);
    // A statement's failure as the window shows it: the cause first, on a
    // line of its own, when it is one a desk meets; then the server's words.
    static QString statementFailureMessage(const PgResult& failed);
    // A cause as told after a colon: "The server…" becomes "the server…".
    static QString inSentence(const QString& cause);

private:
    // Starts a connection with the session's settings without waiting for
    // it (PQconnectPoll goes on); null only when memory runs out.
    static pg_conn* startConnecting(const QString& connectionString);
    // The connect_timeout libpq took from the settings and the string, in
    // seconds; 0 waits without end, as libpq does. libpq leaves it to the
    // caller of PQconnectPoll.
    static int connectTimeoutSeconds(pg_conn* connection);
    PgResult finishStatement(bool sent);
    // Sends what is left of the statement and waits for more of the
    // answer, until the server says something; throws when it says nothing
    // for answerPatience, the session breaks or is abandoned.
    void awaitInput();
    [[noreturn]] void throwBroken();
    PgResult check(PgResult result);

    pg_conn* connection_ = nullptr;
    std::atomic_bool abandoned_ = false;
    QDeadlineTimer answerDue_;
    QDateTime silentSince_;
};

// A connection string that can never make a session as it stands; trying it
// again before it changes would only fail again.
class ConfigurationError : public Error {
public:
    using Error::Error;
};
