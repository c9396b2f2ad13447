/*
 * Turns rows of position reports into alerts by keeping a state for each radio: last time, last
 * position, the areas holding it and its silence. reportsOf and newestOf read rows into Report
 * values; settle then takes them into the state without alerts, while applyInTimeOrder sorts them
 * and has apply compare the old areas with the new. Reports ahead of the clock wait in heldAhead_
 * and join a later batch. highestId_ tells rows already seen from new ones when a table is read
 * anew. Silences come from the clock, through silences, and not from rows.
 */
#include "alerts/AlertEvaluator.h"

#include "app/Error.h"
#include "store/CoordinateText.h"
#include "store/PositionTable.h"
#include "store/ReportFields.h"

#include <algorithm>
#include <cmath>

namespace {

// Time differences are in days, so limits in minutes are divided by this; being a double, it keeps
// 5 / 1440 from becoming 0.
constexpr double kMinutesPerDay = 24 * 60;

// Gives -1 both for a missing column and for one of another kind, so callers need a single test
// for "no usable ids".
int integerColumn(const ColumnStore& rows, const QString& name) {
    const int column = rows.columnIndex(name);
    return column >= 0 && rows.info(column).kind == ColumnKind::Integer ? column : -1;
}

} // namespace

struct AlertEvaluator::Columns {
    int id;
    int radio;
    int time;
    int ns;
    int lat;
    int ew;
    int lng;

    // The id orders reports only when the table holds it as integers.
    explicit Columns(const ColumnStore& rows)
        : id(integerColumn(rows, PositionTable::id))
        , radio(rows.columnIndex(PositionTable::radioShortId))
        , time(rows.columnIndex(PositionTable::time))
        , ns(rows.columnIndex(PositionTable::ns))
        , lat(rows.columnIndex(PositionTable::lat))
        , ew(rows.columnIndex(PositionTable::ew))
        , lng(rows.columnIndex(PositionTable::lng)) {}

    // The id, ns and ew columns may be missing: idOf then falls back on the row number, and
    // hemisphereOf on a null letter.
    bool usable() const { return radio >= 0 && time >= 0 && lat >= 0 && lng >= 0; }
};

struct AlertEvaluator::Report {
    qint32 radio = 0;
    DateTimeValue time = 0;
    std::optional<GeoPoint> position;
    qint64 id = 0;
};

namespace {

QChar hemisphereOf(const ColumnStore& rows, int column, quint32 row) {
    if (column < 0)
        return QChar();
    const QString letter = rows.displayText(column, row).trimmed();
    return letter.isEmpty() ? QChar() : letter.front().toUpper();
}

std::optional<GeoPoint> positionOf(const ColumnStore& rows, int lat, int ns, int lng, int ew,
                                   quint32 row) {
    // Caught for each row, so that one unreadable coordinate costs only that report's position:
    // the report still shows that its radio was heard.
    try {
        return GeoPoint{decimalDegrees(rows.displayText(lat, row), hemisphereOf(rows, ns, row)),
                        decimalDegrees(rows.displayText(lng, row), hemisphereOf(rows, ew, row))};
    } catch (const Error&) {
        return std::nullopt;
    }
}

qint64 idOf(const ColumnStore& rows, int idColumn, quint32 row) {
    return idColumn >= 0 && !rows.isNull(idColumn, row) ? rows.integer(idColumn, row) : qint64(row);
}

// Rounds down: 9 min 59 s gives 9, while 10 minutes that come out as 9.9999999 still give 10. A
// time ahead of the clock gives a negative number, so it never counts as silence.
int wholeMinutes(DateTimeValue days) {
    // A hair over the whole minute, as the stored milliseconds round.
    return int(std::floor(days * kMinutesPerDay + 1e-6));
}

} // namespace

AlertEvaluator::AlertEvaluator(int silenceMinutes)
    : silenceMinutes_(silenceMinutes) {}

// Defined here because destroying heldAhead_ needs the complete Report, which the header only
// declares.
AlertEvaluator::~AlertEvaluator() = default;

void AlertEvaluator::setAreas(std::vector<Area> areas) {
    areas_ = std::move(areas);
    // Built from the member, since the parameter has been moved from. The places in each radio's
    // `inside` still number the old list until placeAgain renews them.
    index_ = AreaIndex(areas_);
    placeAgain();
}

void AlertEvaluator::setProjectsOfRadios(const QHash<qint32, QList<qint32>>& projects) {
    projects_ = projects;
    placeAgain();
}

void AlertEvaluator::placeAgain() {
    for (auto it = radios_.begin(); it != radios_.end(); ++it) {
        // A radio without a position needs no renewal: position and `inside` are set together, so
        // its `inside` is empty already.
        if (it->position)
            it->inside = areasHolding(it.key(), *it->position);
    }
}

void AlertEvaluator::start(const ColumnStore& rows, const RadioTimeIndex& index,
                           const QDateTime& now) {
    radios_.clear();
    heldAhead_.clear();
    highestId_ = std::numeric_limits<qint64>::min();
    started_ = true;
    const DateTimeValue nowValue = toDateTimeValue(now);
    settle(newestOf(rows, index, std::numeric_limits<qint64>::max(), nowValue));
    // Rows without a radio or a readable time are seen too: they are not new later.
    const int idColumn = Columns(rows).id;
    // settle saw only each radio's newest report by time. A row sent late can have a higher id, so
    // all rows are looked at.
    for (quint32 row = 0; row < rows.rowCount(); ++row)
        highestId_ = std::max(highestId_, idOf(rows, idColumn, row));
    // silences announces only radios in the Reporting state, so this mark keeps an old silence
    // quiet, and its end as well.
    for (RadioState& state : radios_) {
        if (isSilentAt(state.time, nowValue))
            state.silence = RadioState::Silence::Unannounced;
    }
}

QList<Alert> AlertEvaluator::evaluate(const ColumnStore& rows, quint32 first, quint32 end,
                                      const QDateTime& now) {
    return applyInTimeOrder(reportsOf(rows, first, end), toDateTimeValue(now));
}

QList<Alert> AlertEvaluator::follow(const ColumnStore& rows, const RadioTimeIndex& index,
                                    const TableReplica::Change& change, const QDateTime& now) {
    if (!started_) {
        start(rows, index, now);
        return {};
    }
    if (!change.replaced && change.erased == 0)
        return evaluate(rows, change.kept, change.kept + change.appended, now);

    // Read anew: the rows seen before set the places quietly, and are held
    // ahead anew; the rest are new.
    const DateTimeValue nowValue = toDateTimeValue(now);
    // newestOf below holds the same rows ahead again; without clearing, each would be held twice.
    heldAhead_.clear();
    const Columns columns(rows);
    // Without ids nothing tells new rows from old ones after a fresh read, as row numbers may have
    // shifted: all places are set quietly.
    if (columns.id < 0) {
        settle(newestOf(rows, index, std::numeric_limits<qint64>::max(), nowValue));
        return {};
    }
    const qint64 seen = highestId_;
    // With 120 as the highest id seen, a changed row 80 can move its radio only quietly, while row
    // 121 goes through apply and may raise alerts.
    settle(newestOf(rows, index, seen, nowValue));
    return applyInTimeOrder(reportsOf(rows, 0, rows.rowCount(), seen), nowValue);
}

QList<Alert> AlertEvaluator::silences(const QDateTime& now) {
    const DateTimeValue nowValue = toDateTimeValue(now);
    QList<Alert> alerts;
    for (auto it = radios_.begin(); it != radios_.end(); ++it) {
        RadioState& state = *it;
        // Leaving the Reporting state is what limits a silence to one alert; apply sets it back
        // when a present report comes.
        if (state.silence != RadioState::Silence::Reporting || !isSilentAt(state.time, nowValue))
            continue;
        // Followed later, this silence stays unannounced: it began unseen.
        if (!followed_.contains(it.key())) {
            state.silence = RadioState::Silence::Unannounced;
            continue;
        }
        state.silence = RadioState::Silence::Announced;
        // Kept apart from state.time, which late reports still move. Last report 10:00, silence
        // announced, then a buffered one of 10:05: a report of 10:31 says 31 minutes, not 26.
        state.silentAfter = state.time;
        Alert alert;
        alert.kind = Alert::Kind::Silent;
        alert.radio = it.key();
        // The moment the limit was reached, not the moment of the check: a last report at 10:00
        // and a limit of 10 give 10:10, even when checked at 10:12.
        alert.time = fromDateTimeValue(state.time + silenceMinutes_ / kMinutesPerDay);
        alert.position = state.position;
        alert.minutes = silenceMinutes_;
        alerts.append(alert);
    }
    // radios_ is a hash, so the alerts were gathered in no useful order.
    std::stable_sort(alerts.begin(), alerts.end(),
                     [](const Alert& a, const Alert& b) { return a.time < b.time; });
    return alerts;
}

// The reports of the rows whose id is past `afterId`.
std::vector<AlertEvaluator::Report> AlertEvaluator::reportsOf(const ColumnStore& rows,
                                                              quint32 first, quint32 end,
                                                              qint64 afterId) const {
    std::vector<Report> reports;
    const Columns columns(rows);
    if (!columns.usable())
        return reports;
    end = std::min(end, rows.rowCount());
    for (quint32 row = first; row < end; ++row) {
        Report report;
        report.id = idOf(rows, columns.id, row);
        if (report.id <= afterId)
            continue;
        const std::optional<qint64> radio = radioIdAt(rows, columns.radio, row);
        report.time = reportTimeAt(rows, columns.time, row);
        // A report without its radio or a time that reads cannot be placed in time.
        if (!radio || report.time == 0)
            continue;
        report.radio = qint32(*radio);
        report.position = positionOf(rows, columns.lat, columns.ns, columns.lng, columns.ew, row);
        reports.push_back(report);
    }
    return reports;
}

// Each radio's newest report among the rows whose id is at most `upToId`,
// holding apart those ahead of `now`: from the index, the newest first, so a
// table of millions read whole costs a few rows per radio.
std::vector<AlertEvaluator::Report> AlertEvaluator::newestOf(const ColumnStore& rows,
                                                             const RadioTimeIndex& index,
                                                             qint64 upToId, DateTimeValue now) {
    std::vector<Report> newest;
    const Columns columns(rows);
    if (!columns.usable())
        return newest;
    // Relies on the index listing a radio's rows by time. At 12:00, with reports of 11:50, 11:58
    // and 12:20, the last is held ahead, 11:58 is taken and 11:50 is not read.
    for (const qint64 radio : index.radios()) {
        const std::span<const quint32> held = index.rowsOf(radio);
        for (auto row = held.rbegin(); row != held.rend(); ++row) {
            if (idOf(rows, columns.id, *row) > upToId)
                continue;
            // Reading a single row reuses the checks of reportsOf; an empty result means an
            // unreadable row, and the next older one is tried.
            const std::vector<Report> one = reportsOf(rows, *row, *row + 1);
            if (one.empty())
                continue;
            if (!isAhead(one.front().time, now)) {
                newest.push_back(one.front());
                break;
            }
            holdAhead(one.front(), now);
        }
    }
    return newest;
}

void AlertEvaluator::settle(const std::vector<Report>& reports) {
    QHash<qint32, const Report*> newest;
    for (const Report& report : reports) {
        // A radio met for the first time gets a null pointer here. Of two reports of one time the
        // later in the list wins, as in apply.
        const Report*& kept = newest[report.radio];
        if (!kept || report.time >= kept->time)
            kept = &report;
    }
    for (auto it = newest.cbegin(); it != newest.cend(); ++it) {
        const Report& report = **it;
        RadioState& state = radios_[report.radio];
        // Unlike apply, this may move the time back, when a changed table no longer holds the
        // newer row. The silence state stays as it was.
        state.time = report.time;
        state.position = report.position;
        state.inside =
            report.position ? areasHolding(report.radio, *report.position) : std::vector<int>();
    }
    for (const Report& report : reports)
        highestId_ = std::max(highestId_, report.id);
}

// The reports, and those held ahead that the clock has reached, in time order.
QList<Alert> AlertEvaluator::applyInTimeOrder(std::vector<Report> reports, DateTimeValue now) {
    // Reports still ahead move to the front; the tail is taken out before the loop, because
    // holdAhead may grow the vector and invalidate `reached`.
    const auto reached =
        std::stable_partition(heldAhead_.begin(), heldAhead_.end(),
                              [&](const Report& held) { return isAhead(held.time, now); });
    std::vector<Report> taken(reached, heldAhead_.end());
    heldAhead_.erase(reached, heldAhead_.end());
    for (const Report& report : reports) {
        // Raised for reports held ahead or refused too, so that a later fresh read does not count
        // their rows as new.
        highestId_ = std::max(highestId_, report.id);
        if (isAhead(report.time, now))
            holdAhead(report, now);
        else
            taken.push_back(report);
    }
    // apply ignores a report older than its radio's last one: with rows of 10:05 and 10:03 left
    // unsorted, the second would be lost.
    std::stable_sort(taken.begin(), taken.end(),
                     [](const Report& a, const Report& b) { return a.time < b.time; });
    QList<Alert> alerts;
    for (const Report& report : taken)
        apply(report, now, alerts);
    return alerts;
}

// At 12:00 a report stamped 12:04 is taken at once; one stamped 12:10 waits until about 12:05.
bool AlertEvaluator::isAhead(DateTimeValue time, DateTimeValue now) const {
    return time - now > aheadToleranceMinutes / kMinutesPerDay;
}

// Farther ahead the radio's clock is wrong, not early: never taken.
void AlertEvaluator::holdAhead(const Report& report, DateTimeValue now) {
    if (report.time - now <= heldAheadLimitMinutes / kMinutesPerDay)
        heldAhead_.push_back(report);
}

// With a limit of 0 nothing is silent, so apply treats no report as late either.
bool AlertEvaluator::isSilentAt(DateTimeValue time, DateTimeValue now) const {
    return silenceMinutes_ > 0 && wholeMinutes(now - time) >= silenceMinutes_;
}

void AlertEvaluator::apply(const Report& report, DateTimeValue now, QList<Alert>& alerts) {
    // Asked before operator[] creates the state. A new radio starts with no areas, so its first
    // position can raise an entry for each area that holds it.
    const bool known = radios_.contains(report.radio);
    RadioState& state = radios_[report.radio];
    if (known && report.time < state.time)
        return;
    // Made only for an alert: a local date-time costs more than placing a report.
    std::optional<QDateTime> time;
    auto timeOfReport = [&] {
        if (!time)
            time = fromDateTimeValue(report.time);
        return *time;
    };
    // A report already old when it arrives (a buffer sent late) is no sign
    // that the radio reports now.
    const bool late = isSilentAt(report.time, now);
    // A late report leaves an announced silence announced; only a present one ends it, and an
    // unannounced silence ends without an alert.
    if (late) {
        if (state.silence == RadioState::Silence::Reporting)
            state.silence = RadioState::Silence::Unannounced;
    } else {
        if (state.silence == RadioState::Silence::Announced) {
            Alert again;
            again.kind = Alert::Kind::ReportingAgain;
            again.radio = report.radio;
            again.time = timeOfReport();
            again.position = report.position ? report.position : state.position;
            again.minutes = wholeMinutes(report.time - state.silentAfter);
            alerts.append(again);
        }
        state.silence = RadioState::Silence::Reporting;
    }
    // Set before the position is checked: a report without one still counts as heard, and the
    // radio keeps its former place.
    state.time = report.time;
    if (!report.position)
        return;

    std::vector<int> inside = areasHolding(report.radio, *report.position);
    // Alerts for the areas in `from` but not in `other`; both must be sorted for set_difference.
    // From {1, 4} to {4, 7}, area 1 is left, 7 is entered and 4 raises nothing.
    auto raise = [&](Alert::Kind kind, const std::vector<int>& from, const std::vector<int>& other,
                     AreaRule skipped) {
        std::vector<int> changed;
        std::set_difference(from.begin(), from.end(), other.begin(), other.end(),
                            std::back_inserter(changed));
        for (const int place : changed) {
            if (areas_[place].rule() == skipped)
                continue;
            Alert alert;
            alert.kind = kind;
            alert.radio = report.radio;
            alert.area = areas_[place].name();
            alert.time = timeOfReport();
            alert.position = report.position;
            alerts.append(alert);
        }
    };
    // A jump leaves the old areas first, then enters the ones it lands in.
    raise(Alert::Kind::Left, state.inside, inside, AreaRule::Enter);
    raise(Alert::Kind::Entered, inside, state.inside, AreaRule::Leave);
    // Only now, as both calls above compare with the old areas.
    state.inside = std::move(inside);
    state.position = report.position;
}

// The index only narrows the choice; contains decides. candidates_ is a shared buffer, so even
// this const method must not run on two threads at once.
std::vector<int> AlertEvaluator::areasHolding(qint32 radio, GeoPoint position) const {
    index_.candidates(position, candidates_);
    std::vector<int> inside;
    for (const int place : candidates_) {
        if (watches(areas_[place], radio) && areas_[place].contains(position))
            inside.push_back(place);
    }
    // apply's set_difference depends on this order.
    std::sort(inside.begin(), inside.end());
    return inside;
}

bool AlertEvaluator::watches(const Area& area, qint32 radio) const {
    switch (area.radios().kind) {
    case AreaRadios::Kind::All:
        return true;
    case AreaRadios::Kind::Project:
        // A radio without an entry gets an empty list, so no project area watches it.
        return projects_.value(radio).contains(area.radios().project);
    case AreaRadios::Kind::Members:
        return area.radios().members.contains(radio);
    }
    return false;
}
