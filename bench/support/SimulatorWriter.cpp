/*
 * Runs the simulator as a child process around a timed measurement. The constructor blocks until a
 * first full line of output has come and then starts the clock. stop() reads the clock, interrupts
 * the process and takes the counts from its gathered output. A process still running at
 * destruction is killed and waited for.
 */
#include "bench/support/SimulatorWriter.h"

#include <QRegularExpression>

#include <csignal>
#include <cstdio>

namespace bench {

SimulatorWriter::SimulatorWriter(const QString& possim, int radios, const QStringList& target) {
    QStringList arguments = {QStringLiteral("--radios"), QString::number(radios),
                             QStringLiteral("--reports"), QStringLiteral("0"),
                             QStringLiteral("--follow")};
    arguments << target;
    // Only the error channel passes through to the benchmark's own; standard output stays readable
    // here, for the start line and the final counts.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(possim, arguments);
    if (!process_.waitForStarted())
        qFatal("Cannot start %s", qPrintable(possim));
    // The follow loop starts once the counts are printed.
    // Waited for without the event loop, so that a stalled window does
    // not delay the start of the timed run.
    while (!output_.contains('\n')) {
        // The minute's limit holds for each wait for output, not for the whole start.
        if (!process_.waitForReadyRead(60000))
            qFatal("The simulator did not start following");
        output_ += process_.readAllStandardOutput();
    }
    std::printf("   writer: %s", output_.constData());
    running_.start();
}

SimulatorWriter::~SimulatorWriter() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

SimulatorWriter::Result SimulatorWriter::stop() {
    Result result;
    // Read before the signal, so the time the simulator takes to shut down does not lower the
    // rate.
    result.seconds = running_.nsecsElapsed() / 1e9;
    ::kill(pid_t(process_.processId()), SIGINT);
    if (!process_.waitForFinished(30000))
        qFatal("The simulator did not stop on SIGINT");
    output_ += process_.readAllStandardOutput();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("follow: (\\d+) reports appended, (\\d+) busy "
                                          "failures"))
            .match(QString::fromUtf8(output_));
    if (!match.hasMatch() || process_.exitCode() != 0)
        qFatal("The simulator ended without its count (exit %d): %s", process_.exitCode(),
               output_.constData());
    result.appended = match.captured(1).toLongLong();
    result.busyFailures = match.captured(2).toLongLong();
    return result;
}

} // namespace bench
