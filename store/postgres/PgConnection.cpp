#include "store/postgres/PgConnection.h"

#include "app/Error.h"

#include <QDeadlineTimer>

#include <array>
#include <thread>

#include <poll.h>

namespace {

struct KnownCause {
    const char* libpqText;
    const char* cause;
};

// libpq's words for the faults a desk meets, and what the desk is told.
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
    KnownCause{"Connection refused",
               "The database server is not running or does not accept connections on that "
               "port."},
    KnownCause{"No such file or directory",
               "The database server is not running (no socket in the folder given as host)."},
    KnownCause{"timeout expired", "The database server did not answer in time."},
    KnownCause{"does not exist", "The database or the user named in Database= does not exist."},
};

} // namespace

PgConnection::PgConnection(pg_conn* established)
    : connection_(established) {
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);
}

// The session's fixed settings around the given connection string. The
// timeouts come before it, so that the string may set its own; the
// string comes next (expand_dbname); what follows it wins. A whole read
// wants the table's rows in the order they were written: a scan that joined
// another session's scan of the table (another desk's, or one that ended
// there) would begin half-way and hand them over turned, to be sorted back.
pg_conn* PgConnection::startConnecting(const QString& connectionString) {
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
    return PQconnectStartParams(keywords, values, 1);
}

std::unique_ptr<PgConnection>
PgConnection::connectUnlessCancelled(const QString& connectionString,
                                     const std::atomic_bool& cancelled) {
    pg_conn* connection = startConnecting(connectionString);
    if (!connection)
        throw Error(failureMessage(QStringLiteral("out of memory")));
    const int seconds = connectTimeoutSeconds(connection);
    const QDeadlineTimer deadline(seconds > 0 ? seconds * 1000 : -1);
    // As libpq asks: first wait until the socket can be written.
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    QString failure = QStringLiteral("timeout expired");
    while (!cancelled && !deadline.hasExpired()) {
        if (PQstatus(connection) == CONNECTION_BAD || status == PGRES_POLLING_FAILED) {
            failure = QString::fromUtf8(PQerrorMessage(connection));
            break;
        }
        if (status == PGRES_POLLING_OK)
            return std::make_unique<PgConnection>(connection);
        // A tenth of a second at most between looks at the cancel.
        pollfd socket{PQsocket(connection),
                      short(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (::poll(&socket, 1, 100) != 0)
            status = PQconnectPoll(connection);
    }
    PQfinish(connection);
    if (cancelled)
        return nullptr;
    throw Error(failureMessage(failure));
}

int PgConnection::connectTimeoutSeconds(pg_conn* connection) {
    PQconninfoOption* options = PQconninfo(connection);
    int seconds = 0;
    for (const PQconninfoOption* option = options; option && option->keyword; ++option)
        if (qstrcmp(option->keyword, "connect_timeout") == 0 && option->val)
            seconds = QByteArray(option->val).trimmed().toInt();
    PQconninfoFree(options);
    return seconds;
}

PgConnection::~PgConnection() {
    PQfinish(connection_);
}

bool PgConnection::isBroken() const {
    return PQstatus(connection_) != CONNECTION_OK;
}

void PgConnection::requestCancel() const {
    PGcancel* request = PQgetCancel(connection_);
    if (!request)
        return;
    std::thread([request] {
        char error[256];
        PQcancel(request, error, sizeof error);
        PQfreeCancel(request);
    }).detach();
}

PgResult PgConnection::exec(const QString& sql) {
    return check(PgResult(PQexec(connection_, sql.toUtf8().constData())));
}

PgResult PgConnection::exec(const QString& sql, const QByteArray& parameter) {
    const char* values[] = {parameter.constData()};
    return check(PgResult(PQexecParams(connection_, sql.toUtf8().constData(), 1, nullptr, values,
                                       nullptr, nullptr, 0)));
}

QByteArray PgConnection::value(const QString& sql) {
    const PgResult result = exec(sql);
    return result.rows() > 0 ? QByteArray(result.value(0, 0)) : QByteArray();
}

PgResult PgConnection::check(PgResult result) {
    const ExecStatusType status = result.status();
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_OUT)
        return result;
    throw Error(QString::fromUtf8(PQerrorMessage(connection_)).trimmed());
}

QString PgConnection::failureMessage(const QString& libpqMessage) {
    const QString detail = libpqMessage.trimmed();
    for (const KnownCause& known : knownCauses) {
        if (detail.contains(QLatin1String(known.libpqText)))
            return QString::fromLatin1(known.cause) + QStringLiteral(" (") + detail +
                   QLatin1Char(')');
    }
    return detail;
}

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
    return QStringLiteral("PostgreSQL %1 on %2").arg(database, host).simplified();
}
