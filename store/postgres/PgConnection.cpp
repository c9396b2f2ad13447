/*
 * Opens a read-only PostgreSQL session through libpq and runs statements on it, waiting in slices
 * of a tenth of a second so that a cancel or an abandonment is noticed. connectUnlessCancelled
 * polls the connection until it stands and wraps it. exec then sends a statement, and
 * finishStatement collects its results through nextResult and awaitInput; the rows of a COPY are
 * fetched afterwards through copyRow. A lost session ends in throwBroken, and exec refuses further
 * statements while isBroken holds. The functions at the top turn libpq's messages into advice,
 * with libpq's words kept beneath.
 */
#include "store/postgres/PgConnection.h"

#include <QStringList>

#include <array>
#include <thread>

#include <cerrno>
#include <poll.h>

namespace {

// A tenth of a second at most between looks at a cancel or an abandonment.
constexpr int lookIntervalMs = 100;

struct KnownCause {
    const char* libpqText;
    // Begins with "The ", which inSentence lowers where the cause follows a host's name on the
    // same line.
    const char* cause;
};

// libpq's words for the faults a desk meets while it connects or while its
// session lasts, and what the desk is told; the first that fits is told.
constexpr std::array knownCauses = {
    KnownCause{"password authentication failed",
               "The database server refused the password. Check the password kept for this "
               "user in ~/.pgpass (or PGPASSFILE)."},
    KnownCause{"no password supplied",
               "The database server asks for a password and none was found. Keep it in "
               "~/.pgpass (or PGPASSFILE); it is never read from the INI file."},
    KnownCause{"could not translate host name",
               "The database server's host name is unknown. Check the host in Database=."},
    KnownCause{"server does not support SSL",
               "The database server does not offer TLS, which the connection string requires "
               "(sslmode). Ask for TLS on the server, or change sslmode."},
    KnownCause{"SSL error", "The TLS connection to the database server failed."},
    KnownCause{"session is read-only",
               "The server gives read-only sessions, as a desk's always are, where "
               "target_session_attrs=read-write asks for another kind. Use "
               "target_session_attrs=primary, prefer-standby or any."},
    KnownCause{"server is in hot standby mode",
               "The server is a standby, and target_session_attrs in Database= asks for the "
               "primary."},
    KnownCause{"server is not in hot standby mode",
               "The server is a primary, and target_session_attrs in Database= asks for a "
               "standby."},
    KnownCause{"too many clients",
               "The database server takes no more connections (its max_connections)."},
    KnownCause{"the database system is starting up", "The database server is starting up."},
    KnownCause{"the database system is shutting down", "The database server is shutting down."},
    KnownCause{"terminating connection due to administrator command",
               "The database server is shutting down, or an administrator ended the session."},
    KnownCause{"server closed the connection unexpectedly",
               "The database server closed the connection."},
    KnownCause{"no connection to the server", "The connection to the database server is lost."},
    KnownCause{"Connection reset by peer", "The connection to the database server broke."},
    KnownCause{"Connection refused",
               "The database server is not running or does not accept connections on that "
               "port."},
    KnownCause{"No such file or directory",
               "The database server is not running (no socket in the folder given as host)."},
    KnownCause{"timeout expired", "The database server did not answer in time."},
    KnownCause{"does not exist", "The database or the user named in Database= does not exist."},
};

const QString unusableString = QStringLiteral(
    "The connection string in Database= cannot be used: correct it in the INI file.");

// The phrase may stand anywhere in the message, and the table's order decides when several do: a
// broad one such as "does not exist" has to stay behind the narrower ones. The result is empty
// when none fits.
QString knownCauseOf(const QString& libpqText) {
    for (const KnownCause& known : knownCauses) {
        if (libpqText.contains(QLatin1String(known.libpqText)))
            return QString::fromLatin1(known.cause);
    }
    return QString();
}

// libpq's message of a failed connect, one part for each host it tried:
// each begins with the host, its hints follow on lines of their own.
QStringList hostAttempts(const QString& libpqMessage) {
    QStringList attempts;
    for (const QString& line : libpqMessage.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const bool startsAttempt = line.startsWith(QStringLiteral("connection to server ")) ||
                                   line.startsWith(QStringLiteral("could not translate host"));
        // The first line opens a part whatever it says, so that attempts.last() has a string to
        // add to and a message of another form stays whole as one part.
        if (startsAttempt || attempts.isEmpty())
            attempts.append(line);
        else
            attempts.last() += QLatin1Char('\n') + line;
    }
    return attempts;
}

// "server at "db1", port 5432" out of one host's part.
QString hostOf(const QString& attempt) {
    const QString firstLine = attempt.section(QLatin1Char('\n'), 0, 0);
    const QString connection = QStringLiteral("connection to server ");
    if (firstLine.startsWith(connection)) {
        // From "connection to server at "db1", port 5432 failed: Connection refused" the 21
        // characters of the prefix are dropped and the text before " failed:" is kept: at "db1",
        // port 5432.
        const qsizetype failed = firstLine.indexOf(QStringLiteral(" failed:"));
        return QStringLiteral("server ") +
               firstLine.mid(connection.size(), failed - connection.size());
    }
    // "could not translate host name "db1" to address" holds the name between its first two
    // quotes, which gives "host db1".
    return QStringLiteral("host ") + firstLine.section(QLatin1Char('"'), 1, 1);
}

// What one host's part says went wrong: the known cause, else libpq's words.
QString causeOfAttempt(const QString& attempt) {
    // The whole part is searched, hints included, while the fallback below takes only the first
    // line, from its first "failed: " to its end.
    const QString cause = knownCauseOf(attempt);
    if (!cause.isEmpty())
        return PgConnection::inSentence(cause);
    const QString firstLine = attempt.section(QLatin1Char('\n'), 0, 0);
    return firstLine.section(QStringLiteral("failed: "), 1).trimmed();
}

} // namespace

// Takes the connection over: the destructor finishes it, so the caller must not. It has to be
// connected already.
PgConnection::PgConnection(pg_conn* established)
    : connection_(established) {
    // libpq's default processor prints the server's notices to stderr; this one drops them.
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);
    // Nothing is then sent or read but in awaitInput, which bounds the wait.
    PQsetnonblocking(connection_, 1);
}

// The session's fixed settings around the given connection string. The
// timeouts come before it, so that the string may set its own; the
// string comes next (expand_dbname); what follows it wins. A whole read
// wants the table's rows in the order they were written: a scan that joined
// another session's scan of the table (another desk's, or one that ended
// there) would begin half-way and hand them over turned, to be sorted back.
pg_conn* PgConnection::startConnecting(const QString& connectionString) {
    // The arrays below hold bare pointers into given and options, so both must be named variables
    // that live until PQconnectStartParams has returned.
    const QByteArray given = connectionString.toUtf8();
    const QByteArray options =
        "-c default_transaction_read_only=on -c synchronize_seqscans=off -c statement_timeout=" +
        QByteArray::number(qint64(statementTimeout.count()));
    // The keep-alives find a link that died while a statement's answer was
    // awaited in about 25 s; the system's own wait is two hours.
    const char* keywords[] = {"connect_timeout",  "keepalives_idle",  "keepalives_interval",
                              "keepalives_count", "dbname",           "options",
                              "client_encoding",  "application_name", nullptr};
    const char* values[] = {"10",   "10",      "5",    "3", given.constData(), options.constData(),
                            "UTF8", "coorpos", nullptr};
    // The 1 is expand_dbname: the value of dbname is read as a whole connection string. Of a
    // keyword given twice the later one counts, so a connect_timeout in the string replaces the 10
    // above, while options in the string give way to those set here.
    return PQconnectStartParams(keywords, values, 1);
}

// Ends in one of four ways: a connection, a null pointer when cancelled, ConfigurationError when
// the string itself cannot be used, or Error when no server could be reached. Each way that gives
// no connection, once libpq has made one, finishes it first.
std::unique_ptr<PgConnection>
PgConnection::connectUnlessCancelled(const QString& connectionString,
                                     const std::atomic_bool& cancelled) {
    pg_conn* connection = startConnecting(connectionString);
    if (!connection)
        throw Error(failureMessage(QStringLiteral("out of memory")));
    // libpq reads the string, and the service file it names, before it
    // tries a host: a failure that names none is the string's own.
    if (PQstatus(connection) == CONNECTION_BAD) {
        // Copied before PQfinish, which frees the message with the connection. A failure that has
        // a known cause or names a server is not thrown here: the loop below meets the same bad
        // status and reports it.
        const QString failure = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
        if (knownCauseOf(failure).isEmpty() &&
            !failure.startsWith(QStringLiteral("connection to server "))) {
            PQfinish(connection);
            throw ConfigurationError(unusableString + QLatin1Char('\n') + failure);
        }
    }
    const int seconds = connectTimeoutSeconds(connection);
    // libpq leaves connect_timeout to the caller when a connection is polled, so it is kept here,
    // as one deadline for all the hosts together. 10 gives 10000 ms; 0 or less gives -1, a timer
    // that never expires.
    const QDeadlineTimer deadline(seconds > 0 ? seconds * 1000 : -1);
    // As libpq asks: first wait until the socket can be written.
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    // Stands when the loop ends by its deadline, and is worded as libpq would so that knownCauseOf
    // finds it.
    QString failure = QStringLiteral("timeout expired");
    while (!cancelled && !deadline.hasExpired()) {
        if (PQstatus(connection) == CONNECTION_BAD || status == PGRES_POLLING_FAILED) {
            failure = QString::fromUtf8(PQerrorMessage(connection));
            break;
        }
        if (status == PGRES_POLLING_OK)
            return std::make_unique<PgConnection>(connection);
        // The socket is asked for at each turn, since libpq may open another one when it goes on
        // to the next host or address.
        pollfd socket{PQsocket(connection),
                      short(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        // 0 means that nothing happened within the interval: PQconnectPoll is then left alone, and
        // only the cancel and the deadline are looked at again.
        if (::poll(&socket, 1, lookIntervalMs) != 0)
            status = PQconnectPoll(connection);
    }
    PQfinish(connection);
    // A cancel goes before a failure or a timeout that came at the same moment: the caller gets
    // the null pointer, not an exception.
    if (cancelled)
        return nullptr;
    throw Error(failureMessage(failure));
}

// Reads the value libpq settled on, whether it came from the string, a service file, the
// environment or the default of startConnecting. A value that is no number counts as 0, which
// means no limit.
int PgConnection::connectTimeoutSeconds(pg_conn* connection) {
    PQconninfoOption* options = PQconninfo(connection);
    int seconds = 0;
    for (const PQconninfoOption* option = options; option && option->keyword; ++option)
        if (qstrcmp(option->keyword, "connect_timeout") == 0 && option->val)
            seconds = QByteArray(option->val).trimmed().toInt();
    PQconninfoFree(options);
    return seconds;
}

// In non-blocking mode libpq's goodbye to the server waits for nothing.
PgConnection::~PgConnection() {
    PQfinish(connection_);
}

// A silent server leaves libpq's status at CONNECTION_OK, so silentSince_ has to be asked as well.
// The session must not be used again: the late answer would be taken for that of the next
// statement.
bool PgConnection::isBroken() const {
    return abandoned_ || silentSince_.isValid() || PQstatus(connection_) != CONNECTION_OK;
}

// PQcancel opens a connection of its own and blocks until the server has taken the ask, hence the
// thread. PGcancel holds its own copy of what that needs, so the thread may outlive this object.
// The statement is not ended here: its failure reaches whoever waits in finishStatement.
void PgConnection::requestCancel() const {
    PGcancel* request = PQgetCancel(connection_);
    if (!request)
        return;
    // A server whose processes are stopped never answers the ask: its
    // thread then waits, and goes with the program.
    std::thread([request] {
        char error[256];
        PQcancel(request, error, sizeof error);
        PQfreeCancel(request);
    }).detach();
}

PgResult PgConnection::exec(const QString& sql) {
    if (isBroken())
        throwBroken();
    return finishStatement(PQsendQuery(connection_, sql.toUtf8().constData()) == 1);
}

// The parameter goes as text for $1, and the server infers its type. It ends at its first zero
// byte, and an empty or null array is sent as an empty text, not as SQL NULL.
PgResult PgConnection::exec(const QString& sql, const QByteArray& parameter) {
    if (isBroken())
        throwBroken();
    const char* values[] = {parameter.constData()};
    return finishStatement(PQsendQueryParams(connection_, sql.toUtf8().constData(), 1, nullptr,
                                             values, nullptr, nullptr, 0) == 1);
}

// A result without rows gives an empty array, just as an empty text in the first field does; use
// exec where the two must be told apart.
QByteArray PgConnection::value(const QString& sql) {
    const PgResult result = exec(sql);
    return result.rows() > 0 ? QByteArray(result.value(0, 0)) : QByteArray();
}

// The statement's results as PQexec gives them: the first failure, else
// the last; one that starts a COPY ends the wait.
PgResult PgConnection::finishStatement(bool sent) {
    if (!sent)
        throwBroken();
    // The patience starts anew with each statement, and awaitInput renews it whenever something
    // arrives: it limits silence, not the length of a statement.
    answerDue_.setRemainingTime(answerPatience);
    PgResult kept;
    bool failed = false;
    // Read until the null result, before which libpq accepts no further statement. After a failure
    // the later results are still fetched, but dropped.
    while (PgResult result = nextResult()) {
        const ExecStatusType status = result.status();
        const bool copying = status == PGRES_COPY_OUT || status == PGRES_COPY_IN;
        if (!failed) {
            failed = status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && !copying;
            kept = std::move(result);
        }
        // While a COPY runs, PQgetResult returns the same status again and again, so going on
        // would never end. The rows must be read first.
        if (copying)
            break;
    }
    return check(std::move(kept));
}

// PQgetResult would block while the answer is incomplete, without a look at abandoned_ or the
// patience; PQisBusy tells when it will not. A null result marks the statement's end.
PgResult PgConnection::nextResult() {
    while (PQisBusy(connection_))
        awaitInput();
    return PgResult(PQgetResult(connection_));
}

// Returns the row's length, with the row in a buffer that the caller frees by PQfreemem, or -1 at
// the end of the COPY and -2 on an error. The 0 libpq gives while no whole row has come never
// leaves the loop.
int PgConnection::copyRow(char** buffer) {
    for (;;) {
        const int length = PQgetCopyData(connection_, buffer, 1);
        if (length != 0)
            return length;
        awaitInput();
    }
}

void PgConnection::awaitInput() {
    for (;;) {
        if (abandoned_)
            throwBroken();
        const int unsent = PQflush(connection_);
        if (unsent < 0 || PQsocket(connection_) < 0)
            throwBroken();
        // POLLOUT is asked for only while bytes are unsent: an idle socket can nearly always be
        // written, and poll would return at once, turn after turn. POLLIN stays on meanwhile, as
        // the server may need its answers read before it takes more.
        pollfd socket{PQsocket(connection_), short(POLLIN | (unsent > 0 ? POLLOUT : 0)), 0};
        const int ready = ::poll(&socket, 1, lookIntervalMs);
        // Besides input this lets POLLHUP and POLLERR through, so that PQconsumeInput meets the
        // fault and libpq words it. With POLLOUT alone the loop goes round to flush the rest.
        if (ready > 0 && (socket.revents & ~POLLOUT) != 0) {
            if (!PQconsumeInput(connection_))
                throwBroken();
            answerDue_.setRemainingTime(answerPatience);
            return;
        }
        if (ready < 0 && errno != EINTR)
            throwBroken();
        if (ready == 0 && answerDue_.hasExpired()) {
            // Dated back to when the silence began: with a patience of 60 s, one noticed at
            // 12:01:00 would be dated 12:00:00. Once set, it makes isBroken true.
            silentSince_ = QDateTime::currentDateTimeUtc().addMSecs(-answerPatience.count());
            throwBroken();
        }
    }
}

// Throws on every path, and its callers rely on that to go no further. The abandonment and the
// silence come first because libpq knows of neither and its message would not tell them.
void PgConnection::throwBroken() {
    if (abandoned_)
        throw Error(QStringLiteral("The connection to the database server was given up."));
    if (silentSince_.isValid())
        throw Error(QStringLiteral("The database server has said nothing for %1 s to a statement "
                                   "it took: its processes may be stopped, or its machine hung.")
                        .arg(answerPatience.count() / 1000));
    throw Error(failureMessage(QString::fromUtf8(PQerrorMessage(connection_))));
}

// A null result means that no statement's answer is there to explain the failure, so the
// connection's message is used. PGRES_COPY_IN is refused here too, although finishStatement stops
// at it.
PgResult PgConnection::check(PgResult result) {
    const ExecStatusType status = result.status();
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_OUT)
        return result;
    if (!result.get())
        throwBroken();
    throw Error(statementFailureMessage(result));
}

// With two or more hosts tried, each gets a line such as "- server at "db1", port 5432: the
// database server is starting up." Otherwise the known cause, if there is one, stands first.
// libpq's full message follows in both cases.
QString PgConnection::failureMessage(const QString& libpqMessage) {
    const QString detail = libpqMessage.trimmed();
    const QStringList attempts = hostAttempts(detail);
    if (attempts.size() > 1) {
        QStringList lines{QStringLiteral("None of the servers named in Database= could be used:")};
        for (const QString& attempt : attempts)
            lines.append(QStringLiteral("- ") + hostOf(attempt) + QStringLiteral(": ") +
                         causeOfAttempt(attempt));
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + detail;
    }
    const QString cause = knownCauseOf(detail);
    return cause.isEmpty() ? detail : cause + QLatin1Char('\n') + detail;
}

QString PgConnection::inSentence(const QString& cause) {
    if (cause.startsWith(QStringLiteral("The ")))
        return QLatin1Char('t') + cause.mid(1);
    return cause;
}

QString PgConnection::statementFailureMessage(const PgResult& failed) {
    const QByteArray sqlState = PQresultErrorField(failed.get(), PG_DIAG_SQLSTATE);
    const QString detail = QString::fromUtf8(PQresultErrorMessage(failed.get())).trimmed();
    QString cause;
    // 57014 also stands for a statement cancelled on request, and 40001 for other serialization
    // failures, so the message's text has to settle which one it is.
    if (sqlState == "57014" && detail.contains(QStringLiteral("statement timeout")))
        cause = QStringLiteral("The database server stopped a read that took longer than %1 s: "
                               "a lock on the table (the writer changing it) or a busy server "
                               "held it.")
                    .arg(statementTimeout.count() / 1000);
    else if (sqlState == "42501")
        cause = QStringLiteral("The database role of this desk may not read a table it needs: "
                               "grant it SELECT on map_coor, projects, project_members, "
                               "personel_team and coorpos_table_changes.");
    else if (sqlState == "40001" && detail.contains(QStringLiteral("conflict with recovery")))
        cause = QStringLiteral("The standby stopped a read to replay the primary's changes: set "
                               "hot_standby_feedback = on on the standby.");
    else if (sqlState.isEmpty() || sqlState.startsWith("08") || sqlState.startsWith("57P"))
        cause = knownCauseOf(detail); // libpq's own, or the session ended
    // Other SQLSTATEs keep the server's words alone. A missing table (42P01) also says "does not
    // exist", and knownCauseOf would blame the database's name for it.
    return cause.isEmpty() ? detail : cause + QLatin1Char('\n') + detail;
}

// Returns what is wrong with the string, or an empty string; no server is contacted.
QString PgConnection::configurationProblem(const QString& connectionString) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connectionString.toUtf8().constData(), &error);
    if (!options) {
        const QString detail =
            error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
        PQfreemem(error);
        return unusableString + QLatin1Char('\n') + detail;
    }
    // PQconninfoParse fills in only what the string itself sets, so the environment is read first
    // and the string's value, where given, replaces it, which is libpq's own order.
    QByteArray sessionKind = qgetenv("PGTARGETSESSIONATTRS");
    for (const PQconninfoOption* option = options; option->keyword; ++option)
        if (qstrcmp(option->keyword, "target_session_attrs") == 0 && option->val)
            sessionKind = option->val;
    PQconninfoFree(options);
    if (sessionKind.trimmed() == "read-write")
        return QStringLiteral(
            "A desk only reads: every session it opens is read only, so "
            "target_session_attrs=read-write in Database= finds no server. Use "
            "target_session_attrs=primary to read from the writer's server, prefer-standby to "
            "read from a standby while there is one, or any.");
    return QString();
}

// Names the database and the host for display, from the string alone and without the password.
// Gives an empty string when libpq cannot parse it.
QString PgConnection::describe(const QString& connectionString) {
    PQconninfoOption* options = PQconninfoParse(connectionString.toUtf8().constData(), nullptr);
    if (!options)
        return QString();
    QString host, database, user;
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        const QString value = QString::fromUtf8(option->val ? option->val : "");
        const QByteArray keyword(option->keyword);
        if (keyword == "host" || (keyword == "hostaddr" && host.isEmpty()))
            host = value;
        else if (keyword == "dbname")
            database = value;
        else if (keyword == "user")
            user = value;
    }
    PQconninfoFree(options);
    // libpq's defaults: the local socket, and a database named as the user.
    if (host.isEmpty())
        host = QStringLiteral("localhost");
    if (database.isEmpty())
        database = user;
    // With neither a database nor a user given the name is empty, and simplified() closes the
    // double space: "PostgreSQL on localhost".
    return QStringLiteral("PostgreSQL %1 on %2").arg(database, host).simplified();
}
