#pragma once

#include "alerts/Alert.h"
#include "alerts/Area.h"
#include "alerts/AreaIndex.h"
#include "store/ColumnStore.h"
#include "store/DateTimeValue.h"
#include "store/RadioTimeIndex.h"
#include "store/TableReplica.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>

#include <limits>
#include <optional>
#include <vector>

// Which radio is in which area, and whether it still reports, kept from the
// position reports as they are appended: each refresh costs the reports it
// brought, not the table. All radios of the table count for the areas,
// ticked or not; only the followed ones are announced silent.
//
// A report stamped more than aheadTolerance past the clock when it arrives
// is held apart: it moves nothing until the clock comes within the tolerance
// of its time, so a radio whose clock runs ahead never hides its later
// reports. One more than heldAheadLimit ahead is never taken.
class AlertEvaluator {
public:
    static constexpr int aheadToleranceMinutes = 5;
    static constexpr int heldAheadLimitMinutes = 24 * 60;

    // After silenceMinutes without a report a followed radio is announced
    // silent; 0 announces none.
    explicit AlertEvaluator(int silenceMinutes);
    ~AlertEvaluator();

    // The radios' places follow the new areas at once, without alerts.
    void setAreas(std::vector<Area> areas);
    const std::vector<Area>& areas() const { return areas_; }
    // The projects of each radio, for the areas that watch a project; the
    // radios' places follow at once, without alerts.
    void setProjectsOfRadios(const QHash<qint32, QList<qint32>>& projects);

    // The radios whose silence is announced; the others fall silent quietly,
    // and stay so when followed later: a silence is announced when it begins.
    void setFollowedRadios(const QSet<qint32>& radios) { followed_ = radios; }

    // Each radio's place and last report from its newest report, raising no
    // alert for the past: a radio already silent at `now` is not announced.
    // The index, over all of the rows, finds each radio's newest report.
    void start(const ColumnStore& rows, const RadioTimeIndex& index, const QDateTime& now);
    bool isStarted() const { return started_; }
    // Rows first .. end - 1, appended since the last call and arriving at
    // `now`, with the reports held ahead that the clock has reached, taken in
    // time order (reports of one time in row order). A report older than its
    // radio's last one moves nothing; a report whose coordinates do not
    // convert only shows that its radio is reporting. A report already
    // older than silenceMinutes when it arrives raises no silence for the
    // past: its radio counts as silent, unannounced, and one announced
    // silent is reporting again only with a report of the present.
    QList<Alert> evaluate(const ColumnStore& rows, quint32 first, quint32 end,
                          const QDateTime& now);
    // After a refresh: appended rows are evaluated. Rows read anew (a table
    // changed in place) are not new reports: each radio's place follows its
    // newest one without alerts, and only rows past the highest row id seen
    // are evaluated. The first call starts.
    QList<Alert> follow(const ColumnStore& rows, const RadioTimeIndex& index,
                        const TableReplica::Change& change, const QDateTime& now);
    // Followed radios without a report for silenceMinutes at `now`, once per
    // silence; the next report clears it with a "reporting again" alert.
    QList<Alert> silences(const QDateTime& now);

private:
    struct Report;
    struct Columns;
    struct RadioState {
        DateTimeValue time = 0;
        std::optional<GeoPoint> position;
        std::vector<int> inside; // sorted places in areas_
        enum class Silence { Reporting, Unannounced, Announced } silence = Silence::Reporting;
        DateTimeValue silentAfter = 0; // announced: the last report before the silence
    };

    std::vector<Report> reportsOf(const ColumnStore& rows, quint32 first, quint32 end,
                                  qint64 afterId = std::numeric_limits<qint64>::min()) const;
    std::vector<Report> newestOf(const ColumnStore& rows, const RadioTimeIndex& index,
                                 qint64 upToId, DateTimeValue now);
    void settle(const std::vector<Report>& reports);
    QList<Alert> applyInTimeOrder(std::vector<Report> reports, DateTimeValue now);
    void apply(const Report& report, DateTimeValue now, QList<Alert>& alerts);
    bool isAhead(DateTimeValue time, DateTimeValue now) const;
    void holdAhead(const Report& report, DateTimeValue now);
    bool isSilentAt(DateTimeValue time, DateTimeValue now) const;
    std::vector<int> areasHolding(qint32 radio, GeoPoint position) const;
    bool watches(const Area& area, qint32 radio) const;
    void placeAgain();

    int silenceMinutes_;
    QSet<qint32> followed_;
    std::vector<Area> areas_;
    AreaIndex index_;
    QHash<qint32, QList<qint32>> projects_;
    QHash<qint32, RadioState> radios_;
    bool started_ = false;
    qint64 highestId_ = std::numeric_limits<qint64>::min();
    std::vector<Report> heldAhead_;
    mutable std::vector<int> candidates_;
};
