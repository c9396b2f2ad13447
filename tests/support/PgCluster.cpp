/*
 * Builds, runs and discards a PostgreSQL server by calling its own command-line programs. The
 * constructors fill the data folder, with initdb for a primary or pg_basebackup for a standby,
 * then append the settings and start the server. All programs go through run, which changes to the
 * server's user when the test is root and turns a failure into Error. Pausing bypasses these
 * programs and signals the server's processes directly.
 */
#include "tests/support/PgCluster.h"

#include "app/Error.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString serverPrograms = QStringLiteral("/usr/lib/postgresql/15/bin/");
const char* const serverUser = "postgres";

// A loopback port nobody listens on now: the kernel's pick for port 0.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // Binding to port 0 makes the kernel choose, and getsockname reads the choice back. A failure
    // at any step leaves port at 0, which is reported below after the descriptor is closed.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    if (port == 0)
        throw Error(QStringLiteral("no free loopback port for a test server"));
    return port;
}

// initdb and the server refuse to run as root.
void handToServerUser(const QString& path) {
    // Without root there is no other user to change to: the programs run as the current user, who
    // already owns the folder.
    if (::geteuid() != 0)
        return;
    const passwd* user = ::getpwnam(serverUser);
    if (!user)
        throw Error(QStringLiteral("no user \"postgres\" to run a test server as"));
    if (::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) != 0)
        throw Error(QStringLiteral("cannot hand ") + path + QStringLiteral(" to postgres"));
}

} // namespace

PgCluster::PgCluster()
    : port_(freeLoopbackPort()) {
    folder_.setAutoRemove(true);
    // Must come before initdb, which runs as the server's user and creates the data folder inside
    // this one.
    handToServerUser(folder_.path());
    run(QStringLiteral("initdb"),
        {QStringLiteral("-D"), dataFolder(), QStringLiteral("-U"), QStringLiteral("postgres"),
         QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
         QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")});
    // Passwords for the roles that tests give one; everyone else is trusted.
    QFile hba(dataFolder() + QStringLiteral("/pg_hba.conf"));
    // The rules initdb wrote are read whole before the file is truncated, then written back after
    // the new ones. PostgreSQL applies the first line that matches, so the password lines must
    // precede the trust lines, or they would have no effect. The plus sign means members of the
    // role password_users.
    const QByteArray trusted = [&] {
        hba.open(QIODevice::ReadOnly);
        return hba.readAll();
    }();
    hba.close();
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        hba.write("local all +password_users scram-sha-256\n"
                  "host all +password_users 127.0.0.1/32 scram-sha-256\n" +
                  trusted) < 0)
        throw Error(QStringLiteral("cannot write ") + hba.fileName());
    hba.close();
    writeSettings();
    start();
}

PgCluster::PgCluster(const PgCluster& primary, StandbyTag)
    : port_(freeLoopbackPort()) {
    folder_.setAutoRemove(true);
    handToServerUser(folder_.path());
    // The primary must be running, as the copy is taken over a connection to it. -R writes the
    // standby's signal file and its connection settings, -X stream fetches the log written during
    // the copy, and -c fast asks for a checkpoint at once instead of a slow, spread-out one.
    run(QStringLiteral("pg_basebackup"),
        {QStringLiteral("-h"), primary.socketFolder(), QStringLiteral("-p"),
         QString::number(primary.port()), QStringLiteral("-U"), QStringLiteral("postgres"),
         QStringLiteral("-D"), dataFolder(), QStringLiteral("-R"), QStringLiteral("-X"),
         QStringLiteral("stream"), QStringLiteral("-c"), QStringLiteral("fast"),
         QStringLiteral("--no-sync")});
    // The copied configuration still names the primary's port and socket folder. The appended
    // lines override them, because the last value given for a setting counts.
    writeSettings();
    start();
}

PgCluster::~PgCluster() {
    // This body runs before folder_ is destroyed, so the server is stopped before its files are
    // removed.
    if (!running_)
        return;
    try {
        // Immediate mode skips the shutdown checkpoint, which is pointless for data about to be
        // deleted. The catch keeps an Error from leaving the destructor, which would end the
        // program.
        run(QStringLiteral("pg_ctl"),
            {QStringLiteral("stop"), QStringLiteral("-D"), dataFolder(), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-w")});
    } catch (const Error&) {
        // The folder goes anyway; a server left behind dies with its socket.
    }
}

std::unique_ptr<PgCluster> PgCluster::makeStandby() const {
    // std::make_unique cannot reach the private constructor, hence the plain new.
    return std::unique_ptr<PgCluster>(new PgCluster(*this, StandbyTag{}));
}

// The folder is quoted: a program's name with spaces (the window's) names
// its temporary folders.
QString PgCluster::connectionString(const QString& database) const {
    return QStringLiteral("host='%1' port=%2 user=postgres dbname=%3")
        .arg(socketFolder())
        .arg(port_)
        .arg(database);
}

void PgCluster::start() {
    // -w waits until the server accepts connections, so callers can connect as soon as this
    // returns. -l sends the server's output to a file; otherwise the server would hold on to the
    // output pipe of pg_ctl.
    run(QStringLiteral("pg_ctl"),
        {QStringLiteral("start"), QStringLiteral("-D"), dataFolder(), QStringLiteral("-w"),
         QStringLiteral("-l"), folder_.filePath(QStringLiteral("server.log"))});
    // Set after run, so a failed start leaves it false and the destructor does not try to stop
    // anything.
    running_ = true;
}

void PgCluster::stop() {
    // The data folder and port stay as they are, so start can bring the same server back.
    run(QStringLiteral("pg_ctl"),
        {QStringLiteral("stop"), QStringLiteral("-D"), dataFolder(), QStringLiteral("-m"),
         QStringLiteral("fast"), QStringLiteral("-w")});
    running_ = false;
}

void PgCluster::promote() {
    run(QStringLiteral("pg_ctl"),
        {QStringLiteral("promote"), QStringLiteral("-D"), dataFolder(), QStringLiteral("-w")});
}

QList<pid_t> PgCluster::serverProcesses() const {
    QFile pidFile(dataFolder() + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("cannot read ") + pidFile.fileName());
    // The first line of postmaster.pid is the main process's id.
    const pid_t main = pid_t(pidFile.readLine().trimmed().toInt());
    QList<pid_t> processes{main};
    // A process's parent is the fourth field of /proc/PID/stat, after its
    // name in parentheses.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Entries such as "self" fail the number test, and a process that ended since the listing
        // fails to open; both are skipped.
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        bool isNumber = false;
        const pid_t pid = pid_t(entry.toInt(&isNumber));
        if (!isNumber || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray fields = stat.readAll();
        // The name may itself hold spaces or parentheses, so the split starts two characters after
        // the last ")". For "4242 (postgres) S 4200 ..." that leaves "S", "4200" and so on, with
        // the parent at index 1. An empty read yields a single empty field and is skipped by the
        // size test.
        const QList<QByteArray> afterName = fields.mid(fields.lastIndexOf(')') + 2).split(' ');
        if (afterName.size() > 1 && pid_t(afterName[1].toInt()) == main)
            processes.append(pid);
    }
    return processes;
}

// The main process first, so that no new child starts meanwhile.
void PgCluster::pause() const {
    for (const pid_t pid : serverProcesses())
        ::kill(pid, SIGSTOP);
}

void PgCluster::resume() const {
    // The processes are looked up again rather than remembered from pause, so the two calls share
    // no state in this object.
    for (const pid_t pid : serverProcesses())
        ::kill(pid, SIGCONT);
}

QString PgCluster::dataFolder() const {
    return folder_.filePath(QStringLiteral("data"));
}

// Small and careless with the disk: a test server holds a few thousand rows
// and is thrown away.
void PgCluster::writeSettings() const {
    QFile conf(dataFolder() + QStringLiteral("/postgresql.conf"));
    const QByteArray settings = QStringLiteral("\nport = %1\n"
                                               "listen_addresses = '127.0.0.1'\n"
                                               "unix_socket_directories = '%2'\n"
                                               "shared_buffers = 16MB\n"
                                               "max_connections = 40\n"
                                               "fsync = off\n"
                                               "synchronous_commit = off\n"
                                               "wal_receiver_status_interval = 1s\n"
                                               "password_encryption = 'scram-sha-256'\n")
                                    .arg(port_)
                                    .arg(socketFolder())
                                    .toUtf8();
    if (!conf.open(QIODevice::Append) || conf.write(settings) < 0)
        throw Error(QStringLiteral("cannot write ") + conf.fileName());
}

void PgCluster::run(const QString& program, const QStringList& arguments) const {
    QProcess process;
    // Puts error output and normal output in one stream, so readAll below returns both for the
    // Error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The server's user cannot enter root's working folder.
    process.setWorkingDirectory(folder_.path());
    if (::geteuid() == 0) {
        // The arguments go as a list without a shell, so paths with spaces need no quoting. The
        // "--" ends runuser's own options, leaving those that follow to the program.
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QString::fromLatin1(serverUser),
                                  QStringLiteral("--"), serverPrograms + program} +
                          arguments);
    } else {
        process.start(serverPrograms + program, arguments);
    }
    // The wait of up to two minutes also returns false when the program could not be started;
    // there is no output then, and errorString gives the reason.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        throw Error(program + QStringLiteral(" failed: ") +
                    QString::fromLocal8Bit(process.readAll()) + process.errorString());
    }
}
