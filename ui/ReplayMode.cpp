/*
 * Runs the replay: it shows the ticked radios on the map as they were at the replay bar's time and
 * moves the grid to the matching report. open() saves the live filter and row and builds the view,
 * and close() puts them back. In between, signals from the bar, the page and the table lead to
 * showFrame, which keeps one frame under way at a time and remembers that another is owed. A
 * clicked marker makes its radio the followed one, which narrows the grid to that radio's reports.
 */
#include "ui/ReplayMode.h"

#include "app/Application.h"
#include "app/Messages.h"
#include "map/ScriptCommands.h"
#include "map/browser/TApplicationWrapper.h"
#include "map/browser/TWebBrowser.h"
#include "store/EqualityIndex.h"
#include "store/PositionTable.h"
#include "store/RadioTimeIndex.h"
#include "store/TableCursor.h"
#include "ui/CoorPosLayout.h"
#include "ui/views/ExclusiveRun.h"
#include "ui/views/MarkerLabels.h"
#include "ui/views/QuickRange.h"
#include "ui/views/RadioTree.h"
#include "ui/views/ReplayView.h"
#include "ui/widgets/DateTimePicker.h"
#include "ui/widgets/ReplayBar.h"

#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// A mouse's moves come about this often: a waiting frame follows the next.
constexpr int frameRetryMs = 16;

} // namespace

// The connections last as long as the object, not just while a replay runs, so the slots for
// frames, markers and read rows test active_ themselves.
ReplayMode::ReplayMode(CoorPosLayout& ui, TableCursor& positions, const RadioTree& tree,
                       ExclusiveRun& run, QObject* parent)
    : QObject(parent)
    , ui_(ui)
    , positions_(positions)
    , tree_(tree)
    , run_(run)
    , frameWaiting_(new QTimer(this)) {
    frameWaiting_->setSingleShot(true);
    frameWaiting_->setInterval(frameRetryMs);
    connect(frameWaiting_, &QTimer::timeout, this, &ReplayMode::showFrame);
    ReplayBar* bar = ui_.ReplayBar1;
    connect(bar, &ReplayBar::timeChanged, this, &ReplayMode::showFrame);
    connect(bar, &ReplayBar::trailMinutesChanged, this, &ReplayMode::showFrame);
    connect(bar, &ReplayBar::interpolateChanged, this, &ReplayMode::showFrame);
    connect(bar, &ReplayBar::backToLive, this, &ReplayMode::close);
    connect(bar, &ReplayBar::rangeChosen, this,
            [this](ReplayBar::Range range) { chooseRange(int(range)); });
    connect(ui_.WebBrowser1->external(), &TApplicationWrapper::markerClicked, this,
            &ReplayMode::followMarkerAt);
    connect(ui_.WebBrowser1->external(), &TApplicationWrapper::replayFrameAnswered, this,
            &ReplayMode::frameAnswered);
    connect(&positions_, &TableCursor::rowsRead, this, &ReplayMode::indexReadRows);
    // Gives the bar the time of the first report after a given one among the ticked radios, or
    // nothing if there is none. The ids are widened to 64 bits, the type the time index takes.
    bar->setNextReport([this](const QDateTime& after) -> std::optional<QDateTime> {
        const QList<qint32> radios = tickedRadios();
        const std::vector<qint64> ids(radios.begin(), radios.end());
        const auto next = positions_.replica().timeIndex().nextTimeAfter(positions_.rows(), ids,
                                                                         toDateTimeValue(after));
        return next ? std::optional(wallClock(fromDateTimeValue(*next))) : std::nullopt;
    });
}

// Defined here because the unique_ptr needs the complete ReplayView type to delete it.
ReplayMode::~ReplayMode() = default;

void ReplayMode::open() {
    if (active_)
        return;
    // Sent before any state changes: if the page throws, the replay remains closed and can be
    // opened again.
    ui_.WebBrowser1->runScriptCommand(ScriptCommands::replayStart());
    active_ = true;
    followed_.reset();
    bubbleRadio_.reset();
    // Has to be read before the filter is cleared below, as close() needs both values to restore
    // the live grid.
    liveFilter_ = positions_.filter();
    liveRow_ = positions_.currentRow();
    // view_ is still null at this point, so a time change that the bar signals meanwhile draws no
    // frame.
    chooseRange(int(ui_.ReplayBar1->range()));
    ui_.ReplayBar1->show();
    // The slider is looked up by object name, so this text and the name given in the bar have to
    // agree.
    ui_.ReplayBar1->findChild<QSlider*>(QStringLiteral("ReplaySlider"))->setFocus();
    view_ = std::make_unique<ReplayView>(positions_.rows(), positions_.replica().timeIndex());
    showUnreadableTimes();
    positions_.applyFilter(FilterExpression());
    showFrame();
}

void ReplayMode::close() {
    if (!active_)
        return;
    // Cleared first, so that signals raised by the steps below and a late answer from the page
    // draw no further frame.
    active_ = false;
    frameWaiting_->stop();
    frameOwed_ = false;
    ui_.ReplayBar1->setPlaying(false);
    ui_.ReplayBar1->hide();
    view_.reset();
    try {
        ui_.WebBrowser1->runScriptCommand(ScriptCommands::replayEnd());
        positions_.applyFilter(liveFilter_);
        // The table may have changed during the replay, so the saved row is used only if it still
        // exists.
        if (liveRow_ >= 0 && liveRow_ < positions_.rowCount())
            positions_.moveTo(liveRow_);
    } catch (...) {
        Application::reportCurrentException();
    }
}

// The time index is the replica's, built beside the window with the load;
// reports the writer appends while the replay lasts join it at the next look,
// so the range reaches them.
void ReplayMode::indexReadRows(const TableReplica::Change& change) {
    if (!active_ || !change.any())
        return;
    // Replaced or erased rows shift the row numbers, so whatever the view has read is dropped.
    // Rows that were only appended leave the earlier numbers valid.
    if (view_ && (change.replaced || change.erased > 0))
        view_->forgetReadRows();
    showUnreadableTimes();
}

void ReplayMode::showUnreadableTimes() {
    const QList<qint32> radios = tickedRadios();
    ui_.ReplayBar1->setUnreadableTimes(positions_.replica().timeIndex().unreadableTimes(
        std::vector<qint64>(radios.begin(), radios.end())));
}

// Draws the bar's current time, or notes that it has to be drawn later. If the slider moves five
// times while a frame is under way, the page gets one more frame after its answer, with the latest
// time, not five.
void ReplayMode::showFrame() {
    if (!active_ || !view_)
        return;
    // The time limit keeps the replay going when an answer never comes: after frameAnswerWaitMs
    // the next frame is sent regardless.
    if (frameInFlight_ && frameSent_.elapsed() < frameAnswerWaitMs) {
        // The grid follows the bar at once, the map once the page has run
        // the frame before.
        frameOwed_ = true;
        // A refused run needs no retry here, because the owed frame moves the grid as well.
        run_.run([this] { moveGridToTime(tickedRadios()); });
        return;
    }
    const bool ran = run_.run([this] {
        // Ages and staleness against the replay's time, as a clock then read.
        const MarkerLabels labels{tree_.memberNames(), replayTime(), staleMinutes_};
        const QList<qint32> radios = tickedRadios();
        showUnreadableTimes();
        try {
            frameInFlight_ = ui_.WebBrowser1->sendReplayFrame(
                view_->frameJson(radios, labels, ui_.ReplayBar1->trailMinutes(),
                                 ui_.ReplayBar1->interpolates(), bubbleRadio_));
            frameSent_.start();
            moveGridToTime(radios);
        } catch (...) {
            // Stops the playback, so the same error is not reported again at every step.
            ui_.ReplayBar1->setPlaying(false);
            Application::reportCurrentException();
        }
    });
    // The run was refused, so the frame is tried again after 16 ms. Starting the single-shot timer
    // again only restarts it, so several refusals lead to one retry.
    if (!ran)
        frameWaiting_->start();
}

void ReplayMode::frameAnswered(const QString& error) {
    // Cleared even after close(), so an answer that arrives late does not hold up the first frame
    // of the next replay.
    frameInFlight_ = false;
    if (!active_)
        return;
    if (!error.isEmpty()) {
        frameOwed_ = false;
        ui_.ReplayBar1->setPlaying(false);
        showErrorReport(error);
    } else if (std::exchange(frameOwed_, false)) {
        showFrame();
    }
}

// The bounds are fixed at the moment of choosing and do not move on with the clock. Chosen at
// 14:30, the last two hours stay 12:30 to 14:30.
void ReplayMode::chooseRange(int range) {
    const QDateTime now = QDateTime::currentDateTime();
    std::pair<QDateTime, QDateTime> bounds{now.addSecs(-2 * 3600), now};
    switch (ReplayBar::Range(range)) {
    case ReplayBar::Range::LastTwoHours:
        break;
    case ReplayBar::Range::LastHour:
        bounds = quickRangeBounds(QuickRange::LastHour, now);
        break;
    case ReplayBar::Range::Today:
        bounds = quickRangeBounds(QuickRange::Today, now);
        break;
    case ReplayBar::Range::Yesterday:
        bounds = quickRangeBounds(QuickRange::Yesterday, now);
        break;
    case ReplayBar::Range::FastSearch:
        bounds = {ui_.DateTimePicker1->value(), ui_.DateTimePicker2->value()};
        break;
    }
    ui_.ReplayBar1->setRange(bounds.first, bounds.second);
}

void ReplayMode::followMarkerAt(double lat, double lng) {
    if (!active_ || !view_)
        return;
    const std::optional<qint32> radio = view_->radioAt(lat, lng);
    if (!radio)
        return;
    // The page opens the radio's bubble with the frame that tells its report.
    bubbleRadio_ = radio;
    // A second click on the followed radio skips the filter and only has the frame drawn again
    // with its bubble.
    if (radio != followed_) {
        followed_ = radio;
        positions_.applyFilter(PositionTable::radioFilter(*radio));
        moveGridToTime({*radio});
    }
    showFrame();
}

// To the newest report at the bar's time of the radios, or of the followed one.
void ReplayMode::moveGridToTime(const QList<qint32>& radios) {
    moveGridTo(
        view_->newestRowAt(followed_ ? QList{*followed_} : radios, toDateTimeValue(replayTime())));
}

// The grid holds every report, or the followed radio's in row order.
void ReplayMode::moveGridTo(std::optional<quint32> row) {
    // No row means that none of these radios had reported by then; the grid stays where it is.
    if (!row)
        return;
    // Without a filter, a row's number is also its place in the grid. With one, it is the place
    // among the followed radio's rows: if these are 4, 9 and 15, row 9 is at place 1. The binary
    // search relies on them being in ascending order.
    qint64 at = *row;
    if (followed_) {
        const ColumnStore& store = positions_.rows();
        const std::span<const quint32> rows = positions_.replica().index().rowsWith(
            store, store.columnIndex(PositionTable::radioShortId), *followed_);
        at = std::lower_bound(rows.begin(), rows.end(), *row) - rows.begin();
    }
    // The grid may hold fewer rows than the store, so a place beyond its end is ignored.
    if (at < positions_.rowCount())
        positions_.moveTo(int(at));
}

// Rebuilt from date and time alone, so the result is plain local time whatever time zone the bar's
// value carries.
QDateTime ReplayMode::replayTime() const {
    const QDateTime time = ui_.ReplayBar1->time();
    return QDateTime(time.date(), time.time());
}

// Entries are numbered from 1 and 0 marks an unused one. The order is kept and repeats are
// dropped: 7, 0, 7, 3 gives 7, 3.
QList<qint32> ReplayMode::tickedRadios() const {
    QList<qint32> radios;
    const SelectedRadios& selected = tree_.selectedRadios();
    for (int entry = 1; entry <= SelectedRadios::lastReadEntry; ++entry) {
        if (selected[entry] != 0 && !radios.contains(selected[entry]))
            radios << selected[entry];
    }
    return radios;
}
