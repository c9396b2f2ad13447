// Starts the program as usual, optionally ticks tree nodes and presses
// buttons once the map has loaded, saves a picture of the main window (or of
// the About dialog) once the map is drawn, and quits. For headless demos and
// the README pictures.
#include "app/Application.h"
#include "map/browser/MapUrlScheme.h"
#include "map/browser/TWebBrowser.h"
#include "store/TableCursor.h"
#include "ui/coorposunit.h"
#include "ui/views/SelectedRadios.h"
#include "ui/widgets/DateTimePicker.h"
#include "ui/widgets/ReplayBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QCommandLineParser>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <cstdio>
#include <optional>

namespace {

void tickNodes(Tcoor_pos& window, const QStringList& texts) {
    auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("JvTreeView1"));
    for (const QString& text : texts)
        for (QTreeWidgetItem* node : tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive)) {
            node->setCheckState(0, Qt::Checked);
            node->setExpanded(true);
        }
}

void setFields(Tcoor_pos& window, const QStringList& assignments) {
    for (const QString& assignment : assignments)
        if (auto* field = window.findChild<QLineEdit*>(assignment.section('=', 0, 0)))
            field->setText(assignment.section('=', 1));
}

void pressButtons(Tcoor_pos& window, const QStringList& names) {
    for (const QString& name : names) {
        if (auto* button = window.findChild<QAbstractButton*>(name))
            button->click();
        else if (auto* action = window.findChild<QAction*>(name))
            action->trigger();
    }
}

// Shows the tab page with this object name in whichever tab control holds it.
void showPage(Tcoor_pos& window, const QString& name) {
    auto* page = window.findChild<QWidget*>(name);
    for (auto* tabs : window.findChildren<QTabWidget*>())
        if (page && tabs->indexOf(page) >= 0)
            tabs->setCurrentWidget(page);
}

// The window as grabbed, optionally under a bar with its title, since a grab
// leaves out the frame the window manager draws.
QPixmap windowPicture(QWidget& window, bool withTitle) {
    const QPixmap content = window.grab();
    if (!withTitle)
        return content;
    const int bar = window.fontMetrics().height() * 2;
    QPixmap picture(content.width(), content.height() + bar);
    picture.fill(window.palette().color(QPalette::Window).darker(115));
    QPainter painter(&picture);
    painter.setFont(window.font());
    painter.drawText(QRect(0, 0, content.width(), bar), Qt::AlignCenter, window.windowTitle());
    painter.drawPixmap(0, bar, content);
    return picture;
}

void saveAboutWhenOpen(const QString& file) {
    QTimer::singleShot(1000, [file] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->grab().save(file);
            dialog->close();
        }
    });
}

// What the page answers about itself: whether the map exists, how many
// markers carry a radio's label, and whether every tile of the map files in
// view is drawn (true when no map file is open).
const char* const pageStateScript = R"js((function () {
    var canvas = document.getElementById("Canvas");
    var map = canvas && typeof GMap2 !== "undefined" ? GMap2.fromContainer(canvas) : null;
    if (!map)
        return null;
    var labelled = map.getOverlays().filter(function (overlay) {
        return overlay instanceof GMarker && overlay.labelTitle() !== null;
    }).length;
    var pane = document.querySelector(".leaflet-mapfiles-pane");
    var tiles = pane ? pane.querySelectorAll(".leaflet-tile").length : 0;
    var waiting = pane ? pane.querySelectorAll(".leaflet-tile:not(.leaflet-tile-loaded)").length : 0;
    return { labelled: labelled, tilesDrawn: !pane || (tiles > 0 && waiting === 0) };
})())js";

// Waits for the map page, the reports and the tree before acting, then for a
// labelled marker of every selected radio (after a last-position run) and the
// map file's tiles before saving. The map is asked a few times a second; a
// fixed wait would save an empty map on a busy machine. Past the time limit
// it says what it waited for and ends with status 1, saving nothing.
class ShotSequence : public QObject {
public:
    ShotSequence(Tcoor_pos& window, const QCommandLineParser& options)
        : window_(window)
        , options_(options) {
        poll_.setInterval(250);
        connect(&poll_, &QTimer::timeout, this, &ShotSequence::poll);
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, &ShotSequence::giveUp);
        deadline_.start(int(options.value("timeout").toDouble() * 1000));
        QTimer::singleShot(int(options.value("after").toDouble() * 1000), this,
                           [this] { poll_.start(); });
    }

private:
    enum class Stage { BeforeActing, AfterActing, Saving };

    TWebBrowser& browser() { return *window_.controls().WebBrowser1; }

    // Acts and saves from the timer, never from the page's answer: a command
    // the window waits for hears no answer while another answer is handled.
    void poll() {
        if (pageState_.has_value()) {
            const bool ready = stage_ == Stage::BeforeActing
                                   ? !window_.positionTable().isLoading() && treeHasTickedTexts()
                                   : labelled() >= expectedMarkers_ && tilesDrawn();
            if (ready && stage_ == Stage::BeforeActing)
                return act();
            if (ready)
                return save();
        }
        if (browser().readyState() != TWebBrowser::Complete)
            return;
        const Stage askedAt = stage_;
        browser().page()->runJavaScript(QLatin1String(pageStateScript),
                                        [this, askedAt](const QVariant& answer) {
                                            const QVariantMap state = answer.toMap();
                                            if (stage_ == askedAt && !state.isEmpty())
                                                pageState_ = state;
                                        });
    }

    int labelled() const { return pageState_ ? pageState_->value("labelled").toInt() : 0; }
    bool tilesDrawn() const { return pageState_ && pageState_->value("tilesDrawn").toBool(); }

    // A tree read from a server is built once the server answers.
    bool treeHasTickedTexts() {
        auto* tree = window_.controls().JvTreeView1;
        for (const QString& text : options_.values("tick"))
            if (tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).isEmpty())
                return false;
        return true;
    }

    void act() {
        stage_ = Stage::AfterActing;
        pageState_.reset();
        tickNodes(window_, options_.values("tick"));
        setFields(window_, options_.values("set"));
        if (options_.isSet("route-days"))
            window_.controls().DateTimePicker1->setValue(
                QDateTime::currentDateTime().addDays(-options_.value("route-days").toInt()));
        const QStringList presses = options_.values("press");
        pressButtons(window_, presses);
        if (presses.contains(QLatin1String("ToolButton1")))
            expectedMarkers_ = selectedRadioCount();
    }

    int selectedRadioCount() const {
        return int(window_.selectedRadios().radios(SelectedRadios::lastReadEntry).size());
    }

    void save() {
        stage_ = Stage::Saving;
        poll_.stop();
        deadline_.stop();
        if (options_.isSet("page"))
            showPage(window_, options_.value("page"));
        if (options_.isSet("replay-minutes")) {
            window_.controls().Replay1->trigger();
            window_.controls().ReplayBar1->setTime(wallClock(QDateTime::currentDateTime().addSecs(
                -60 * options_.value("replay-minutes").toInt())));
        }
        QTimer::singleShot(int(options_.value("settle").toDouble() * 1000), this, [this] {
            windowPicture(window_, options_.isSet("with-title")).save(options_.value("screenshot"));
            if (options_.isSet("about")) {
                saveAboutWhenOpen(options_.value("about"));
                window_.About2Click();
            }
            QApplication::quit();
        });
    }

    void giveUp() {
        poll_.stop();
        const QString limit = options_.value("timeout");
        QString waitedFor;
        if (stage_ == Stage::BeforeActing)
            waitedFor = QStringLiteral("the map page, the reports and the ticked nodes");
        else if (labelled() < expectedMarkers_)
            waitedFor = QStringLiteral("the markers: %1 of %2 selected radios shown")
                            .arg(labelled())
                            .arg(expectedMarkers_);
        else
            waitedFor = QStringLiteral("the map file's tiles");
        std::fprintf(stderr, "coorpos-shot: no picture saved; waited %s s for %s\n",
                     qPrintable(limit), qPrintable(waitedFor));
        stage_ = Stage::Saving;
        QApplication::exit(1);
    }

    Tcoor_pos& window_;
    const QCommandLineParser& options_;
    QTimer poll_;
    QTimer deadline_;
    Stage stage_ = Stage::BeforeActing;
    int expectedMarkers_ = 0;
    // The page's last answer since the stage began: a map exists, its
    // labelled markers and whether the map files' tiles are drawn.
    std::optional<QVariantMap> pageState_;
};

} // namespace

int main(int argc, char** argv) {
    registerMapUrlScheme();
    Application application(argc, argv);

    QCommandLineParser options;
    options.addHelpOption();
    options.addOptions({
        {"screenshot", "Save the main window to <file>.", "file", "screenshot.png"},
        {"about", "Also save the About dialog to <file>.", "file"},
        {"after", "Wait at least this many seconds before acting.", "seconds", "0"},
        {"timeout",
         "Give up, saving nothing and ending with status 1, when the map page, the reports, the "
         "ticked nodes, the markers of a last-position run (--press ToolButton1) or the map "
         "file's tiles are not there within this many seconds.",
         "seconds", "120"},
        {"tick", "Tick the tree node with this text (repeatable).", "text"},
        {"set", "Set a field's text, NAME=TEXT (repeatable).", "assignment"},
        {"route-days", "Start the route's date range this many days back.", "days"},
        {"press", "Click the button, or trigger the menu item, with this object name (repeatable).",
         "name"},
        {"settle", "Seconds to wait after the map is drawn.", "seconds", "2"},
        {"page", "Show the tab page with this object name, e.g. TabSheet2.", "name"},
        {"size", "Size the window WIDTHxHEIGHT instead of maximizing it.", "size"},
        {"replay-minutes", "Open Map > Replay at this many minutes before now.", "minutes"},
        {"with-title", "Draw the window's title above the picture."},
    });
    options.process(application);

    Tcoor_pos coor_pos;
    const QStringList size = options.value("size").split(u'x');
    if (size.size() == 2) {
        coor_pos.resize(size[0].toInt(), size[1].toInt());
        coor_pos.show();
    } else {
        coor_pos.showMaximized();
    }
    ShotSequence sequence(coor_pos, options);
    return application.exec();
}
