#pragma once

#include "store/TableReplica.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class CoorPosLayout;
class QTimer;
class ExclusiveRun;
class RadioTree;
class ReplayView;
class TableCursor;

// Map > Replay…: the fleet at a past time under the replay bar. Entering puts
// the live map and the grid's filter and row aside; leaving gives them back
// as they were. While it lasts, the live runs leave the map alone.
class ReplayMode : public QObject {
    Q_OBJECT
public:
    ReplayMode(CoorPosLayout& ui, TableCursor& positions, const RadioTree& tree, ExclusiveRun& run,
               QObject* parent = nullptr);
    ~ReplayMode() override;

    bool isActive() const { return active_; }
    void setStaleMinutes(int minutes) { staleMinutes_ = minutes; }
    void open();
    void close();
    // The frame at the bar's time, for the radios ticked now.
    void showFrame();
    // The bar's time as a local time, as the stored times read.
    QDateTime replayTime() const;

private:
    void indexReadRows(const TableReplica::Change& change);
    void showUnreadableTimes();
    void frameAnswered(const QString& error);
    void chooseRange(int range);
    void followMarkerAt(double lat, double lng);
    void moveGridToTime(const QList<qint32>& radios);
    void moveGridTo(std::optional<quint32> row);
    QList<qint32> tickedRadios() const;

    CoorPosLayout& ui_;
    TableCursor& positions_;
    const RadioTree& tree_;
    ExclusiveRun& run_;
    int staleMinutes_ = 10;
    bool active_ = false;
    std::unique_ptr<ReplayView> view_;
    // A frame asked for while another run held the map: shown once it ends,
    // so the map never stays at an earlier time than the bar.
    QTimer* frameWaiting_;
    // One frame on its way to the page at a time: moves meanwhile are owed
    // one frame, of the bar's time once the page has run the one before. A
    // frame the page never answers (it was reloaded) holds the next ones
    // for frameAnswerWaitMs at most.
    static constexpr int frameAnswerWaitMs = 1000;
    bool frameInFlight_ = false;
    bool frameOwed_ = false;
    QElapsedTimer frameSent_;
    std::optional<qint32> followed_;
    // The radio last clicked: the frames tell its report for its bubble.
    std::optional<qint32> bubbleRadio_;
    // The grid as live left it.
    QString liveFilter_;
    int liveRow_ = -1;
};
