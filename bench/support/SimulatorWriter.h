#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

namespace bench {

// The simulator in follow mode as a process of its own, appending with no
// reports made first; stopped with SIGINT, it tells what it appended and how
// many commits met a reader's lock.
class SimulatorWriter {
public:
    struct Result {
        qint64 appended = -1;
        qint64 busyFailures = -1;
        double seconds = 0; // from the start of following to the stop
        double rate() const { return appended / seconds; }
    };

    // `target` names the database and the pace (--db FILE or --pg CONNINFO,
    // --interval-ms, --batch, …). Returns once the simulator follows.
    SimulatorWriter(const QString& possim, int radios, const QStringList& target);
    ~SimulatorWriter();
    SimulatorWriter(const SimulatorWriter&) = delete;
    SimulatorWriter& operator=(const SimulatorWriter&) = delete;

    Result stop();

private:
    QProcess process_;
    QByteArray output_;
    QElapsedTimer running_;
};

} // namespace bench
