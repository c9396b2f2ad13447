#pragma once

#include "alerts/AlertEvaluator.h"
#include "store/TableReplica.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class AlertPanel;
class ExportActions;
class QDockWidget;
class QMainWindow;
class QProgressDialog;
class RadioTree;
class TWebBrowser;

// The alerts in the main window: the evaluator fed by every read of the
// position table, the alert panel in a dock that floats in a window of its
// own (hidden until the first alert or Map > Alerts), the areas file and
// dialog, and what the map shows of them. Nothing here changes a run's
// commands: areas and marks are sent apart.
class AlertDesk : public QObject {
    Q_OBJECT
public:
    AlertDesk(QMainWindow* window, TWebBrowser& page, RadioTree& tree, ExportActions& exports,
              std::function<QString()> zoom);
    ~AlertDesk() override;

    // Before the first rows are read: after how long without a report a
    // ticked radio is announced silent; 0 for never.
    void setSilenceMinutes(int minutes);
    // Reads the file beside the window, which answers meanwhile; a progress
    // dialog with Cancel shows when the read takes a while. The file's areas
    // replace those held; a file that does not read keeps them and shows one
    // message, a cancelled read keeps them. A read still going is cancelled.
    // areasFileEnded tells the end.
    void openAreasFile(const QString& path);
    // After a refresh or an adopted load of the position table.
    void follow(const ColumnStore& rows, const RadioTimeIndex& index,
                const TableReplica::Change& change);
    // The areas and the marked radios again, on a page just loaded.
    void showOnPage();

    void showAreasDialog();
    void openAreas();
    void saveAreasAs();
    void showPanel();
    QDockWidget* dock() const { return dock_; }
    AlertPanel& panel() const { return *panel_; }
    const std::vector<Area>& areas() const { return evaluator_->areas(); }

signals:
    // After openAreasFile: whether the file's areas are held now.
    void areasFileEnded(bool opened);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct AreasRead {
        std::vector<Area> areas;
        QString problem; // the message for a file that does not read
    };

    void endAreasRead();
    void dropAreasRead();
    void raise(const QList<Alert>& alerts);
    void openPanel();
    void checkSilence();
    QList<Alert> silences(const QDateTime& now);
    void setAreas(std::vector<Area> areas);
    void markRadios(const QSet<qint32>& radios);
    void centreOn(GeoPoint position);
    void runOnPage(const QString& command);

    QMainWindow* window_;
    TWebBrowser& page_;
    RadioTree& tree_;
    ExportActions& exports_;
    std::function<QString()> zoom_;
    std::unique_ptr<AlertEvaluator> evaluator_;
    QDockWidget* dock_;
    AlertPanel* panel_;
    bool panelPlaced_ = false;
    // Closed by the dispatcher: new alerts ring and mark, but leave it closed.
    bool panelClosed_ = false;
    QTimer silenceCheck_;
    std::optional<GeoPoint> lastClick_;
    QString areasFile_;
    QFutureWatcher<AreasRead>* areasRead_ = nullptr;
    QString areasReadPath_;
    QPointer<QProgressDialog> areasProgress_;
};
