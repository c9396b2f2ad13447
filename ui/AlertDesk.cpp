/*
 * Connects the alert evaluator to the radio tree, the alert panel and the map page. Each change of
 * the position table enters through follow, and a timer asks again for silent radios in between;
 * both hand their alerts to raise, which fills the panel, opens it unless it was closed, and
 * notifies the desktop when the dispatcher may not see it. Areas come from a file read on a worker
 * thread or from the dialog, and both ways end in setAreas, which updates the evaluator before the
 * page.
 */
#include "ui/AlertDesk.h"

#include "alerts/AreaFile.h"
#include "app/ApplicationTitle.h"
#include "app/Error.h"
#include "app/Messages.h"
#include "map/ScriptCommands.h"
#include "map/browser/TApplicationWrapper.h"
#include "map/browser/TWebBrowser.h"
#include "ui/ExportActions.h"
#include "ui/alerts/AlertPanel.h"
#include "ui/alerts/AreaMapCommands.h"
#include "ui/alerts/AreasDialog.h"
#include "ui/alerts/DesktopNotifier.h"
#include "ui/views/MarkerLabels.h"
#include "ui/views/RadioTree.h"
#include "ui/views/StaleMinutes.h"

#include <QDockWidget>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMainWindow>
#include <QProgressDialog>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// A radio may fall silent between refreshes, or with auto refresh off.
constexpr int kSilenceCheckMs = 15000;
// The panel's first size: some eight alerts, over the map's lower left corner.
constexpr int kPanelWidth = 760;
constexpr int kPanelHeight = 240;
constexpr int kPanelMargin = 12;
// A read of an areas file shows its progress only when it lasts.
constexpr int kAreasProgressAfterMs = 500;

const QString kAreasFilter = QStringLiteral("GeoJSON areas (*.geojson *.json);;All files (*)");

} // namespace

AlertDesk::AlertDesk(QMainWindow* window, TWebBrowser& page, RadioTree& tree,
                     ExportActions& exports, std::function<QString()> zoom)
    : QObject(window)
    , window_(window)
    , page_(page)
    , tree_(tree)
    , exports_(exports)
    , zoom_(std::move(zoom))
    , evaluator_(std::make_unique<AlertEvaluator>(StaleMinutes::byDefault))
    , dock_(new QDockWidget(QStringLiteral("Alerts"), window))
    , panel_(new AlertPanel(dock_)) {
    dock_->setObjectName(QStringLiteral("AlertsDock"));
    dock_->setWidget(panel_);
    window->addDockWidget(Qt::BottomDockWidgetArea, dock_);
    // A window of its own over the map: the fixed layout keeps all its room
    // and the keys stay where the dispatcher works. Docked by the dispatcher,
    // it stays docked.
    dock_->setFloating(true);
    dock_->setAttribute(Qt::WA_ShowWithoutActivating);
    dock_->hide();
    // The filter is how the desk learns that the panel was closed, which is not the same as
    // hidden.
    dock_->installEventFilter(this);

    connect(panel_, &AlertPanel::markedRadiosChanged, this, &AlertDesk::markRadios);
    connect(panel_, &AlertPanel::centreRequested, this, &AlertDesk::centreOn);
    connect(panel_, &AlertPanel::exportRequested, this, [this] {
        exports_.saveAs(QStringLiteral("Export Alerts"), QStringLiteral("alerts.csv"),
                        QStringLiteral("CSV table (*.csv)"), panel_->csv());
    });
    // Kept for showAreasDialog, which offers the last click as a circle's centre.
    connect(page_.external(), &TApplicationWrapper::mapClicked, this,
            [this](double lat, double lng) {
                lastClick_ = GeoPoint{lat, lng};
            });
    // Only set up here; follow starts it once there are rows to judge.
    silenceCheck_.setInterval(kSilenceCheckMs);
    connect(&silenceCheck_, &QTimer::timeout, this, &AlertDesk::checkSilence);
}

AlertDesk::~AlertDesk() {
    dropAreasRead();
}

// The evaluator is replaced, and of what it held only the areas are carried over.
void AlertDesk::setSilenceMinutes(int minutes) {
    std::vector<Area> areas = evaluator_->areas();
    evaluator_ = std::make_unique<AlertEvaluator>(minutes);
    evaluator_->setAreas(std::move(areas));
}

void AlertDesk::openAreasFile(const QString& path) {
    dropAreasRead();
    areasReadPath_ = path;
    areasRead_ = new QFutureWatcher<AreasRead>(this);
    areasProgress_ = new QProgressDialog(
        QStringLiteral("Reading the areas file \"%1\"\u2026").arg(QFileInfo(path).fileName()),
        QStringLiteral("Cancel"), 0, 100, window_);
    areasProgress_->setObjectName(QStringLiteral("AreasFileProgress"));
    areasProgress_->setWindowTitle(applicationTitle());
    areasProgress_->setWindowModality(Qt::WindowModal);
    // Left on, these would reset and hide the dialog at 100 percent, before the result is taken.
    // It stays until dropAreasRead deletes it.
    areasProgress_->setAutoClose(false);
    areasProgress_->setAutoReset(false);
    areasProgress_->setMinimumDuration(kAreasProgressAfterMs);
    connect(areasRead_, &QFutureWatcherBase::progressValueChanged, areasProgress_,
            &QProgressDialog::setValue);
    connect(areasProgress_, &QProgressDialog::canceled, areasRead_, &QFutureWatcherBase::cancel);
    // Connected before setFuture, so that a read that ends at once is not missed.
    connect(areasRead_, &QFutureWatcherBase::finished, this, &AlertDesk::endAreasRead);
    // Runs on a pool thread, so it captures the path by value and touches no member of the desk.
    // It ends in one of three ways: a result with areas, a result with a problem, or no result
    // when the read was stopped.
    areasRead_->setFuture(QtConcurrent::run([path](QPromise<AreasRead>& promise) {
        promise.setProgressRange(0, 100);
        AreasRead read;
        try {
            read.areas = AreaFile::read(path, [&promise](int percent) {
                promise.setProgressValue(percent);
                return !promise.isCanceled();
            });
        } catch (const AreaFile::Stopped&) {
            return;
        } catch (const Error& error) {
            read.problem = error.message();
        }
        promise.addResult(std::move(read));
    }));
}

void AlertDesk::endAreasRead() {
    QFuture<AreasRead> future = areasRead_->future();
    const QString path = areasReadPath_;
    // A stopped read leaves no result to take, so the count is checked as well as the cancel.
    const bool cancelled = future.isCanceled() || future.resultCount() == 0;
    AreasRead read = cancelled ? AreasRead() : future.takeResult();
    // The result and path are taken first, as this lets go of the watcher. It also removes the
    // progress dialog before a message can show.
    dropAreasRead();
    if (cancelled) {
        emit areasFileEnded(false);
        return;
    }
    if (!read.problem.isEmpty()) {
        showPlainMessage(read.problem);
        emit areasFileEnded(false);
        return;
    }
    setAreas(std::move(read.areas));
    areasFile_ = path;
    emit areasFileEnded(true);
}

// A read still going stops at its next step; what it finds is not taken.
void AlertDesk::dropAreasRead() {
    if (!areasRead_)
        return;
    // Disconnected before the cancel, so the end of a dropped read never reaches endAreasRead and
    // is not mistaken for that of the read replacing it.
    areasRead_->disconnect(this);
    if (!areasRead_->isFinished())
        areasRead_->cancel();
    // Not deleted at once: endAreasRead gets here from the watcher's own finished signal.
    areasRead_->deleteLater();
    areasRead_ = nullptr;
    delete areasProgress_;
}

void AlertDesk::follow(const ColumnStore& rows, const RadioTimeIndex& index,
                       const TableReplica::Change& change) {
    const QDateTime now = QDateTime::currentDateTime();
    // Needed before the evaluator's first rows; setAreas hands the projects over again later.
    if (!evaluator_->isStarted())
        evaluator_->setProjectsOfRadios(tree_.projectsOfRadios());
    QList<Alert> alerts = evaluator_->follow(rows, index, change, now);
    alerts += silences(now);
    raise(alerts);
    // Starting a running timer would begin its wait anew: with a refresh every 10 s, the 15 s
    // check would never come.
    if (!silenceCheck_.isActive())
        silenceCheck_.start();
}

void AlertDesk::checkSilence() {
    raise(silences(QDateTime::currentDateTime()));
}

// Of the ticked radios only: a fleet switched off at the end of a shift is
// no news.
QList<Alert> AlertDesk::silences(const QDateTime& now) {
    // Read at each check, so a radio ticked or unticked since the last one counts at once.
    evaluator_->setFollowedRadios(tree_.selectedRadios().radios());
    return evaluator_->silences(now);
}

void AlertDesk::raise(const QList<Alert>& alerts) {
    if (alerts.isEmpty())
        return;
    const QHash<qint32, QString> names = tree_.memberNames();
    panel_->setMemberNames(names);
    panel_->addAlerts(alerts);
    if (!panelClosed_)
        openPanel();
    // Tested after openPanel, so with the window active only a panel left closed leads to a
    // notification. Several alerts make one notification, which tells the last of the list.
    if (!window_->isActiveWindow() || !dock_->isVisible()) {
        const Alert& newest = alerts.back();
        const QString name = names.value(newest.radio);
        DesktopNotifier::notify(
            alerts.size() == 1 ? QStringLiteral("An alert")
                               : QStringLiteral("%1 alerts").arg(alerts.size()),
            QStringLiteral("Radio %1%2 %3")
                .arg(newest.radio)
                .arg(name.isEmpty() ? QString() : QStringLiteral(" (") + name + u')',
                     newest.what()));
    }
}

// The list is moved into the evaluator, so the page is sent the evaluator's copy.
void AlertDesk::setAreas(std::vector<Area> areas) {
    evaluator_->setProjectsOfRadios(tree_.projectsOfRadios());
    evaluator_->setAreas(std::move(areas));
    runOnPage(AreaMapCommands::showAreas(evaluator_->areas()));
}

void AlertDesk::markRadios(const QSet<qint32>& radios) {
    const MarkerLabels labels{tree_.memberNames(), QDateTime::currentDateTime(),
                              StaleMinutes::byDefault};
    runOnPage(AreaMapCommands::markRadios(radios, labels));
}

void AlertDesk::showOnPage() {
    runOnPage(AreaMapCommands::showAreas(evaluator_->areas()));
    markRadios(panel_->log().radiosToMark());
}

// Areas and marks wait for a page that is still loading, and one replaced
// while they were sent drops them: each load gets them again (showOnPage),
// and a page that stopped working is reported by the runs. Nothing waits for
// the page's answer: at a load they are sent from a queued call, where a wait
// heard no answer and held every command of the window for its whole time.
void AlertDesk::runOnPage(const QString& command) {
    page_.sendScriptCommand(command);
}

// Four decimals, about 11 m of latitude: 52.37403 and 4.88969 are sent as "52.3740,4.8897". The
// zoom is asked for at each call.
void AlertDesk::centreOn(GeoPoint position) {
    runOnPage(ScriptCommands::centreOnMarkers(QString::number(position.lat, 'f', 4) + u',' +
                                                  QString::number(position.lng, 'f', 4),
                                              zoom_()));
}

// Also lifts the dispatcher's earlier close, so later alerts open the panel again.
void AlertDesk::showPanel() {
    panelClosed_ = false;
    openPanel();
}

// As the dispatcher left it: floating or docked, where and at what size.
void AlertDesk::openPanel() {
    if (dock_->isVisible()) {
        dock_->raise();
        return;
    }
    // Only a first opening while floating places the panel, in screen coordinates as it is a
    // window of its own. Over a map 500 wide it is 500 - 24 = 476 wide, over one of 800 the full
    // 760.
    if (!panelPlaced_ && dock_->isFloating()) {
        const QRect map(page_.mapToGlobal(QPoint(0, 0)), page_.size());
        const QSize size(std::min(kPanelWidth, map.width() - 2 * kPanelMargin), kPanelHeight);
        dock_->setGeometry(
            QRect(map.bottomLeft() + QPoint(kPanelMargin, -kPanelMargin - size.height()), size));
    }
    // Set for a docked panel too, so one floated later is not moved from where the dispatcher put
    // it.
    panelPlaced_ = true;
    // Read before show, which may itself change the active window.
    const bool wasActive = window_->isActiveWindow();
    dock_->show();
    dock_->raise();
    // A window system that activates each window shown, whatever it asks,
    // gives the keys back.
    if (wasActive && dock_->isFloating())
        window_->activateWindow();
}

// Hiding the dock sends no Close event, so only a close sets the mark. The event is passed on and
// the dock still closes.
bool AlertDesk::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dock_ && event->type() == QEvent::Close)
        panelClosed_ = true;
    return QObject::eventFilter(watched, event);
}

void AlertDesk::showAreasDialog() {
    QList<AreasDialog::Project> projects;
    for (const auto& [id, name] : tree_.projects())
        projects.append({id, name});
    AreasDialog dialog(evaluator_->areas(), projects, window_);
    dialog.setCircleCentre(lastClick_);
    // Called when the dialog wants the outline, so it reads the shapes as they are then. The last
    // shape is taken, each point as latitude, then longitude: [[[52.1,4.3],[52.2,4.4],[52.2,4.3]]]
    // gives three points. No shapes, or text that is not a JSON array, gives none.
    dialog.setDrawnPolygon([this]() -> std::optional<QList<GeoPoint>> {
        const QJsonArray shapes = QJsonDocument::fromJson(page_.drawnShapesJson()).array();
        if (shapes.isEmpty())
            return std::nullopt;
        QList<GeoPoint> outline;
        for (const QJsonValue point : shapes.last().toArray())
            outline.append({point.toArray().at(0).toDouble(), point.toArray().at(1).toDouble()});
        return outline;
    });
    // Changes are applied while the dialog is still open, not when it closes.
    connect(&dialog, &AreasDialog::areasChanged, this,
            [this](const std::vector<Area>& areas) { setAreas(areas); });
    dialog.exec();
}

void AlertDesk::openAreas() {
    const QString path = QFileDialog::getOpenFileName(
        window_, QStringLiteral("Open Areas"),
        areasFile_.isEmpty() ? QString() : QFileInfo(areasFile_).absolutePath(), kAreasFilter);
    if (!path.isEmpty())
        openAreasFile(path);
}

// An empty path leaves the remembered file, and with it the name and folder offered next, as it
// was.
void AlertDesk::saveAreasAs() {
    const QString path = exports_.saveAs(QStringLiteral("Save Areas As"),
                                         areasFile_.isEmpty() ? QStringLiteral("areas.geojson")
                                                              : QFileInfo(areasFile_).fileName(),
                                         kAreasFilter, AreaFile::toJson(evaluator_->areas()));
    if (!path.isEmpty())
        areasFile_ = path;
}
