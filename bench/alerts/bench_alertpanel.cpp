// The alert panel in an alert storm:
//   A3  300 radios crossing an area's border every second: the panel shown in
//       a window of its own at 1000 x 300, each second's 300 alerts added at
//       once as a refresh raises them (all those due by the clock, should a
//       second come late), for --seconds N (60 by default): the lateness of
//       a 10 ms probe timer on the user-interface thread, p50, p99 and worst,
//       against the target p99 <= 100 ms; beside it each second's
//       addAlerts alone, median and worst; the process's processor time
//       over the run; the alerts added, the rows listed
//
//   bench_alertpanel [--seconds N]
// Run headless: QT_QPA_PLATFORM=offscreen

#include "bench/support/BenchSupport.h"
#include "bench/support/LatenessProbe.h"
#include "ui/alerts/AlertPanel.h"
#include "ui/alerts/AlertSound.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRadios = 300;
constexpr double kTargetP99Ms = 100;

// One second of the storm: every radio enters the yard, or leaves it.
QList<Alert> crossings(int second, const QDateTime& start) {
    QList<Alert> alerts;
    for (int radio = bench::firstRadio; radio < bench::firstRadio + kRadios; ++radio) {
        Alert alert;
        alert.kind = second % 2 ? Alert::Kind::Left : Alert::Kind::Entered;
        alert.radio = radio;
        alert.area = QStringLiteral("Yard %1").arg(radio % 7);
        alert.time = start.addSecs(second);
        alert.position = GeoPoint{41.0 + radio * 1e-4, 29.0 + second * 1e-5};
        alerts.append(alert);
    }
    return alerts;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("How long the storm lasts."),
                      QStringLiteral("N"), QStringLiteral("60")});
    parser.process(app);
    const int seconds = parser.value(QStringLiteral("seconds")).toInt();

    AlertPanel panel;
    QHash<qint32, QString> names;
    for (int radio = bench::firstRadio; radio < bench::firstRadio + kRadios; ++radio)
        names.insert(radio, QStringLiteral("Member %1").arg(radio));
    panel.setMemberNames(names);
    panel.sound().setMuted(true);
    panel.resize(1000, 300);
    panel.show();

    const QDateTime start = QDateTime::currentDateTime();
    QElapsedTimer clock;
    clock.start();
    int secondsAdded = 0;
    qint64 added = 0;
    std::vector<double> batchSeconds;
    QTimer refresh;
    refresh.setInterval(1000);
    QObject::connect(&refresh, &QTimer::timeout, [&] {
        const int due = std::min(seconds, int(clock.elapsed() / 1000));
        for (; secondsAdded < due; ++secondsAdded) {
            const QList<Alert> alerts = crossings(secondsAdded, start);
            QElapsedTimer batch;
            batch.start();
            panel.addAlerts(alerts);
            batchSeconds.push_back(batch.nsecsElapsed() / 1e9);
            added += alerts.size();
        }
        if (secondsAdded == seconds)
            app.quit();
    });

    bench::LatenessProbe probe;
    const double cpuBefore = bench::processCpuSeconds();
    probe.start();
    refresh.start();
    app.exec();
    probe.stop();
    const double cpu = bench::processCpuSeconds() - cpuBefore;

    std::printf("A3 alert storm, %d alerts a second for %d s; load average %.1f\n", kRadios,
                seconds, bench::loadAverage());
    std::printf("   probe lateness p50 %.1f ms, p99 %.1f ms, worst %.1f ms (%zu samples)\n",
                probe.percentileMs(0.5), probe.percentileMs(0.99), probe.worstMs(),
                probe.samples());
    bench::printRatio("A3 probe p99", probe.percentileMs(0.99) / 1000, kTargetP99Ms / 1000,
                      "target");
    std::printf("   addAlerts of one second's alerts: median %.2f ms, worst %.2f ms\n",
                bench::median(batchSeconds) * 1000,
                *std::max_element(batchSeconds.begin(), batchSeconds.end()) * 1000);
    std::printf("   processor time %.1f s, %.3f of a core\n", cpu,
                cpu / (clock.elapsed() / 1000.0));
    std::printf("   %lld alerts added, %lld rows listed, %.1f s in all\n",
                static_cast<long long>(added), static_cast<long long>(panel.log().entries().size()),
                clock.elapsed() / 1000.0);
    return 0;
}
