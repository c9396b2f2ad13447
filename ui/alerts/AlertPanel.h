#pragma once

#include "alerts/AlertLog.h"

#include <QHash>
#include <QSet>
#include <QWidget>

class AlertListModel;
class AlertSound;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QTreeView;

// The alert list, newest first: time, radio, member, what happened, area.
// Alerts not yet acknowledged are bold and keep the sound ringing; each has
// its own "Acknowledge" button (painted, one delegate for all rows; Space or
// the list's menu acknowledges the selected ones), and "Acknowledge all"
// takes them all. A double-click asks to centre the map on the alert's
// report. The list keeps the newest AlertLog::defaultLimit alerts and says
// how many older ones it dropped.
//   AlertList, AlertsDropped, AcknowledgeAllAlerts, AlertVolume, AlertMute,
//   ExportAlerts
class AlertPanel : public QWidget {
    Q_OBJECT
public:
    explicit AlertPanel(QWidget* parent = nullptr);

    // Members' names by radio id, as the radio tree shows them.
    void setMemberNames(const QHash<qint32, QString>& names);
    void addAlerts(const QList<Alert>& alerts);
    const AlertLog& log() const;
    void acknowledge(quint64 serial);
    void acknowledgeAll();
    AlertSound& sound() { return *sound_; }
    // The list as CSV: time, radio, member, what, area, latitude, longitude,
    // acknowledged; then, when older alerts were dropped, a row that says so.
    QByteArray csv() const;

signals:
    // The radios with an alert not yet acknowledged, after each change.
    void markedRadiosChanged(const QSet<qint32>& radios);
    void centreRequested(GeoPoint position);
    void exportRequested();

private:
    void changed();
    void acknowledgeSelected();
    QString droppedText() const;

    AlertListModel* model_;
    QTreeView* list_;
    QLabel* dropped_;
    QPushButton* acknowledgeAll_;
    QSlider* volume_;
    QCheckBox* mute_;
    AlertSound* sound_;
};
