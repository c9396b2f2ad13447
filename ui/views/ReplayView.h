#pragma once

#include "map/ScriptCommands.h"
#include "store/CoordinateText.h"
#include "store/DateTimeValue.h"
#include "track/TrailShape.h"

#include <QList>
#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

class ColumnStore;
class RadioTimeIndex;
struct MarkerLabels;

// What the map shows of the fleet at a past time: each radio at its newest
// report at or before it, labelled with its age then, and the trail of its
// last minutes, as one page command per frame.
class ReplayView {
public:
    // Trails keep at most this many points a radio, and a frame's trails this
    // many together, those where they turn most: a frame stays one small
    // command however often and however many radios report.
    static constexpr int maxTrailPoints = 120;
    static constexpr int maxFramePoints = 8000;
    // The page draws a trail in this many bands of age (web/layer/replay.js).
    static constexpr int trailBands = 5;
    static_assert(trailBands <= 10, "the page is sent a band as one digit");

    ReplayView(const ColumnStore& rows, const RadioTimeIndex& index);

    // The frame at labels.now for the radios, radios with no report by then
    // and reports whose coordinates do not convert left out. Interpolating,
    // a radio between two reports less than labels.staleMinutes apart is at
    // the point between them in proportion to the time, its age led by "~ ".
    // Only bubbleRadio's report is told, for its bubble; the others' are
    // left out, as no bubble shows them.
    QString frameJson(const QList<qint32>& radios, const MarkerLabels& labels, int trailMinutes,
                      bool interpolate = false, std::optional<qint32> bubbleRadio = std::nullopt);
    // The radio the last frame, or the one before, drew at the point (a
    // click on its marker).
    std::optional<qint32> radioAt(double lat, double lng) const;
    // Among the radios, the report at or before the time that came last: by
    // time, ties by row.
    std::optional<quint32> newestRowAt(const QList<qint32>& radios, DateTimeValue time) const;
    // The rows held were replaced or removed: what was read of them goes.
    void forgetReadRows();

private:
    // A report as read for the map: frames a drag or a play apart share most
    // of a trail's.
    struct ReadRow {
        quint32 row = 0;
        std::optional<PairUnits> units; // none when the coordinates do not convert
        DateTimeValue time = 0;
    };
    // A radio's trail rows as the last frame read them, from its `first`
    // report in the time index on.
    struct ReadTrail {
        qsizetype first = 0;
        std::vector<ReadRow> rows;
    };

    ReadRow readRow(quint32 row) const;
    template <typename Read> auto readCoordinates(quint32 row, Read read) const;
    // Both throw Error when the coordinates do not convert.
    QString pairOf(quint32 row) const;
    PairUnits unitsOf(quint32 row) const;
    // The pair text between the radio's report at `row` and its next one at
    // the time; none when there is no next report or it is too far off.
    std::optional<QString> pairBetween(qint32 radio, quint32 row, DateTimeValue time,
                                       int staleMinutes) const;
    // A radio's reports in the trail's minutes that convert: the rows of its
    // ReadTrail, which holds them through the frame.
    struct TrailReports {
        const std::vector<ReadRow>* rows = nullptr;
        std::vector<qsizetype> points;            // indices into rows
        TrailPath path;                           // of each point
        std::optional<PairUnits> interpolatedEnd; // the position between reports, when shown there
    };
    TrailReports trailOf(qint32 radio, DateTimeValue time, int trailMinutes);
    static void keepTrailTurns(std::vector<TrailReports>& trails,
                               QList<ScriptCommands::ReplayRadio>& shown);

    struct CoordinateColumns {
        int lat = -1;
        int ns = -1;
        int lng = -1;
        int ew = -1;
    };

    const ColumnStore& rows_;
    const RadioTimeIndex& index_;
    CoordinateColumns columns_;
    QList<std::pair<QString, qint32>> shownAt_; // pair texts
    QList<std::pair<QString, qint32>> shownBefore_;
    std::unordered_map<qint32, ReadTrail> readTrails_;
};
