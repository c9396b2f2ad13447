/*
 * Draws the newest report of the selected radios on the map and returns a text per radio whose
 * coordinates do not convert. showLastPositions() walks the selection, reads the reports through
 * PositionTable and queues marker and label commands in a CommandBatch, which goes to the page at
 * the end or when an error stops the walk. The helpers above it turn a report into a command or a
 * text and keep no state.
 */
#include "ui/views/LastPositionDisplay.h"

#include "app/Error.h"
#include "map/ScriptCommands.h"
#include "map/ScriptSink.h"
#include "store/PositionTable.h"
#include "ui/views/CommandBatch.h"
#include "ui/views/MarkerLabels.h"
#include "ui/views/ReportAge.h"
#include "ui/views/SelectedRadios.h"
#include "ui/views/ViewOutput.h"

namespace {

QString markerCommand(const PositionTable::ReportInfo& report, const QString& pair, qint32 radio,
                      MapViewMode mode) {
    const QString info =
        ScriptCommands::infoWindowHtml(report.radioId, report.station, report.time);
    return mode == MapViewMode::KeepMine ? ScriptCommands::placeRadio(radio, pair, info)
                                         : ScriptCommands::addMarker(pair, info);
}

QString viewCommand(MapViewMode mode, const QString& lastPair, const QString& zoom) {
    return mode == MapViewMode::FitAll ? ScriptCommands::fitMarkers(zoom)
                                       : ScriptCommands::centreOnMarkers(lastPair, zoom);
}

QString labelCommand(const PositionTable::ReportInfo& report, qint32 radio,
                     const MarkerLabels& labels, const ReportAge& ages) {
    // One stale test drives both the prefix in the text and the flag sent with it, so the two
    // agree.
    const QString age = ages.text(report.stamp);
    const bool stale = ages.isStale(report.stamp, labels.staleMinutes);
    return ScriptCommands::labelMarker(labels.titleOf(report.radioId, radio),
                                       stale ? QStringLiteral("stale \u00b7 ") + age : age, stale);
}

QString unreadableError(qint32 radio, const PositionTable::ReportInfo& report,
                        const QString& error) {
    // The last two texts go in through one arg() call, so a percent sign with a digit in the time
    // is not taken for the place of the error.
    return QStringLiteral("Radio %1 is not shown: its report of %2 cannot be read. %3")
        .arg(radio)
        .arg(report.time, error);
}

// The fixed status text, followed by the radios left off.
QString statusWithUnreadable(const QString& status, const QList<qint32>& unreadable) {
    QStringList radios;
    for (const qint32 radio : unreadable)
        radios << QString::number(radio);
    // arg() applies to the bracketed text alone, so a percent sign in status stays as it is. With
    // 7 and 9 unreadable the end reads "positions of radios 7, 9 cannot be read".
    return status + (unreadable.size() == 1
                         ? QStringLiteral(" \u00b7 position of radio %1 cannot be read")
                         : QStringLiteral(" \u00b7 positions of radios %1 cannot be read"))
                        .arg(radios.join(QStringLiteral(", ")));
}

} // namespace

QStringList showLastPositions(const SelectedRadios& radios, TableCursor& table, const QString& zoom,
                              const ViewOutput& out, const MarkerLabels* labels, MapViewMode mode) {
    const bool keepView = mode == MapViewMode::KeepMine;
    // Sent at once and not through the batch, so the clear goes out before the first report is
    // read.
    if (!keepView)
        out.page.runScriptCommand(ScriptCommands::clearScreen());
    PositionTable positions(table);
    CommandBatch batch(out.page);
    bool statusSet = false;
    QString lastPair;
    QList<qint32> shown;
    QList<qint32> unreadable;
    QStringList errors;
    const ReportAge ages(labels ? labels->now : QDateTime());
    try {
        for (int entry = 1; entry <= SelectedRadios::lastReadEntry; ++entry) {
            const qint32 radio = radios[entry];
            if (radio == 0)
                continue;
            if (!positions.selectNewestOf(radio))
                continue;
            // Read ahead of the conversion, because the error text needs the report's time.
            const PositionTable::ReportInfo report = positions.currentInfo();
            QString pair;
            try {
                pair = positions.currentPair(QuotientRule::Truncating);
            } catch (const Error& error) {
                unreadable << radio;
                errors << unreadableError(radio, report, error.message());
                continue;
            }
            if (!statusSet) {
                statusSet = true;
                out.setStatus(QStringLiteral("Record found"));
            }
            // By the time the batch is sent, the walk has moved on to later radios, so the step
            // asks for this radio's report again. It holds a reference to positions, which must
            // outlive the sending.
            const auto restore = [&positions, radio] { positions.returnToNewestOf(radio); };
            batch.add(markerCommand(report, pair, radio, mode), restore);
            if (labels)
                batch.add(labelCommand(report, radio, *labels, ages), restore);
            lastPair = pair;
            shown << radio;
        }
    } catch (...) {
        // The markers before the failure were shown before it.
        batch.send();
        // Reached when the send went through; a failing send puts its own error in place of this
        // one.
        throw;
    }
    const QString status =
        lastPair.isEmpty() ? QStringLiteral("No records found") : QStringLiteral("Record found");
    if (lastPair.isEmpty()) {
        // With unreadable radios the status waits, as the text set at the end includes it.
        if (unreadable.isEmpty())
            out.setStatus(status);
    } else if (!keepView) {
        batch.add(viewCommand(mode, lastPair, zoom));
    }
    // Sent even when no radio was shown, with an empty list, and after the markers it names.
    if (keepView)
        batch.add(ScriptCommands::keepRadios(shown));
    batch.send();
    if (!unreadable.isEmpty())
        out.setStatus(statusWithUnreadable(status, unreadable));
    return errors;
}
