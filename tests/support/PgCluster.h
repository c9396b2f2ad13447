#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

#include <memory>

// A private PostgreSQL 15 server for one test, in a temporary folder with its
// Unix socket in it and a loopback port of its own; stopped and removed at
// the end. Run as root, the server runs as the postgres user, which initdb
// and the server insist on.
class PgCluster {
public:
    PgCluster(); // a new primary, started; throws Error when it cannot start
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // A hot standby streaming from this server (pg_basebackup -R), started.
    std::unique_ptr<PgCluster> makeStandby() const;

    // The libpq connection string of the superuser through the socket.
    QString connectionString(const QString& database = QStringLiteral("postgres")) const;
    QString socketFolder() const { return folder_.path(); }
    int port() const { return port_; }

    void start();
    void stop(); // fast: open sessions are ended
    void promote();
    bool isRunning() const { return running_; }
    // Stops the server's processes where they are (SIGSTOP), as a hung
    // machine does: connections stay open and nothing answers. resume lets
    // them go on; safe from any thread, and when not paused.
    void pause() const;
    void resume() const;

private:
    struct StandbyTag {};
    PgCluster(const PgCluster& primary, StandbyTag);

    QString dataFolder() const;
    // The server's main process and its children, the main one first.
    QList<pid_t> serverProcesses() const;
    void writeSettings() const;
    // Runs one of the server's programs as the server's user; throws Error
    // with its output when it fails.
    void run(const QString& program, const QStringList& arguments) const;

    QTemporaryDir folder_;
    int port_ = 0;
    bool running_ = false;
};
