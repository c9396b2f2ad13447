#pragma once

#include <QObject>
#include <QString>

#include <memory>

class PgConnection;

// One connection made beside the window: PgConnection::connectUnlessCancelled
// on a thread of its own, so that neither a server that never answers nor
// the host name's lookup (which libpq does without a way to wait on it)
// holds up the window. The connection string's connect_timeout (10 s unless
// it says otherwise) bounds the attempt; one whose connector goes first is
// cancelled and ends by itself.
class PgConnector : public QObject {
    Q_OBJECT
public:
    explicit PgConnector(const QString& connectionString, QObject* parent = nullptr);
    ~PgConnector() override;
    PgConnector(const PgConnector&) = delete;
    PgConnector& operator=(const PgConnector&) = delete;

    bool succeeded() const { return succeeded_; }
    // Why the attempt failed, the cause first (PgConnection::failureMessage).
    const QString& failure() const { return failure_; }
    // It failed on the connection string itself, before any server was
    // asked (PgConnection::ConfigurationError).
    bool failedOnConfiguration() const { return failedOnConfiguration_; }
    // The session, once succeeded; null after it was taken.
    std::unique_ptr<PgConnection> take();

signals:
    // The attempt ended, one way or the other; emitted once.
    void finished();

private:
    struct Attempt;
    void finish(Attempt& attempt);

    std::shared_ptr<Attempt> attempt_; // shared with its thread
    bool succeeded_ = false;
    QString failure_;
    bool failedOnConfiguration_ = false;
    std::unique_ptr<PgConnection> session_;
};
