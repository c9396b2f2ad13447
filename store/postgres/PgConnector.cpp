#include "store/postgres/PgConnector.h"

#include "app/Error.h"
#include "store/postgres/PgConnection.h"

#include <QCoreApplication>
#include <QPointer>

#include <atomic>
#include <mutex>
#include <thread>

struct PgConnector::Attempt {
    std::atomic_bool cancelled = false;
    // Both below are the thread's until it reports, then the connector's;
    // a session made after the connector went is closed at once.
    std::mutex mutex;
    std::unique_ptr<PgConnection> session;
    QString failure;
    bool failedOnConfiguration = false;
};

PgConnector::PgConnector(const QString& connectionString, QObject* parent)
    : QObject(parent)
    , attempt_(std::make_shared<Attempt>()) {
    // The report is queued to the window's thread, where the connector is
    // looked for: heard only once the caller has connected to finished(),
    // and not at all when the connector went first.
    std::thread([attempt = attempt_, connectionString, connector = QPointer(this)] {
        std::unique_ptr<PgConnection> session;
        QString failure;
        bool failedOnConfiguration = false;
        try {
            session = PgConnection::connectUnlessCancelled(connectionString, attempt->cancelled);
        } catch (const ConfigurationError& error) {
            failure = error.message();
            failedOnConfiguration = true;
        } catch (const Error& error) {
            failure = error.message();
        }
        {
            const std::lock_guard lock(attempt->mutex);
            if (attempt->cancelled)
                return;
            attempt->session = std::move(session);
            attempt->failure = failure;
            attempt->failedOnConfiguration = failedOnConfiguration;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [attempt, connector] {
                if (connector)
                    connector->finish(*attempt);
            },
            Qt::QueuedConnection);
    }).detach();
}

PgConnector::~PgConnector() {
    const std::lock_guard lock(attempt_->mutex);
    attempt_->cancelled = true;
    attempt_->session.reset();
}

std::unique_ptr<PgConnection> PgConnector::take() {
    return std::move(session_);
}

void PgConnector::finish(Attempt& attempt) {
    {
        const std::lock_guard lock(attempt.mutex);
        session_ = std::move(attempt.session);
        failure_ = attempt.failure;
        failedOnConfiguration_ = attempt.failedOnConfiguration;
    }
    succeeded_ = session_ != nullptr;
    emit finished();
}
