/*
 * Builds replay frames of radios at a past time and maps a clicked point back to a radio.
 * frameJson() finds a radio's report through the time index, gathers its trail with trailOf(),
 * moves the marker between two reports when asked, and lets keepTrailTurns() thin the trails
 * together before the JSON is made. Rows read for trails are kept in readTrails_ from frame to
 * frame, so forgetReadRows() must be called when the stored rows are replaced. The coordinate
 * readers use column numbers that frameJson() looks up first.
 */
#include "ui/views/ReplayView.h"

#include "app/Error.h"
#include "map/ScriptCommands.h"
#include "store/ColumnStore.h"
#include "store/CoordinateText.h"
#include "store/PositionTable.h"
#include "store/RadioTimeIndex.h"
#include "track/TrailShape.h"
#include "ui/views/MarkerLabels.h"
#include "ui/views/ReportAge.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

constexpr double minutesPerDay = 24 * 60;
constexpr double degreesPerUnit = 1e-4;

} // namespace

ReplayView::ReplayView(const ColumnStore& rows, const RadioTimeIndex& index)
    : rows_(rows)
    , index_(index) {}

QString ReplayView::frameJson(const QList<qint32>& radios, const MarkerLabels& labels,
                              int trailMinutes, bool interpolate,
                              std::optional<qint32> bubbleRadio) {
    const DateTimeValue time = toDateTimeValue(labels.now);
    // Looked up once a frame: a trail converts hundreds of reports.
    columns_ = {rows_.columnIndex(PositionTable::lat), rows_.columnIndex(PositionTable::ns),
                rows_.columnIndex(PositionTable::lng), rows_.columnIndex(PositionTable::ew)};
    const int radioColumn = rows_.columnIndex(PositionTable::radioShortId);
    const int stationColumn = rows_.columnIndex(PositionTable::stationName);
    // The last frame's points move to shownBefore_ and shownAt_ starts empty, so radioAt() has two
    // frames to search.
    shownBefore_ = std::exchange(shownAt_, {});
    QList<ScriptCommands::ReplayRadio> shown;
    std::vector<TrailReports> trails;
    const ReportAge ages(labels.now);
    for (const qint32 radio : radios) {
        const std::optional<quint32> row = index_.rowAt(rows_, radio, time);
        if (!row)
            continue;
        ScriptCommands::ReplayRadio frame;
        try {
            frame.pair = pairOf(*row);
        } catch (const Error&) {
            continue;
        }
        TrailReports trail = trailOf(radio, time, trailMinutes);
        const DateTimeValue stamp = index_.timeOf(rows_, *row);
        const QString radioId = rows_.displayText(radioColumn, *row);
        const QString age = ages.text(stamp);
        frame.radio = radio;
        frame.title = labels.titleOf(radioId, radio);
        frame.stale = ages.isStale(stamp, labels.staleMinutes);
        frame.age = frame.stale ? QStringLiteral("stale \u00b7 ") + age : age;
        // An empty bubbleRadio equals no radio, so no report text is built then.
        if (radio == bubbleRadio) {
            frame.infoHtml = ScriptCommands::infoWindowHtml(
                radioId, stationColumn < 0 ? QString() : rows_.displayText(stationColumn, *row),
                displayText(stamp));
        }
        // From here to the end of the loop body nothing skips the radio, so trails and shown stay
        // in step; keepTrailTurns() pairs them by index.
        trails.push_back(std::move(trail));
        if (const std::optional<QString> between =
                interpolate ? pairBetween(radio, *row, time, labels.staleMinutes) : std::nullopt) {
            frame.pair = *between;
            frame.age = QStringLiteral("~ ") + frame.age;
            trails.back().interpolatedEnd = pairUnits(*between);
        }
        shownAt_.append({frame.pair, radio});
        shown << frame;
    }
    // Drops the rows of radios no longer asked for. The trails above point into the entries that
    // stay, and erasing other entries of an unordered_map does not move those.
    std::erase_if(readTrails_, [&](const auto& trail) { return !radios.contains(trail.first); });
    keepTrailTurns(trails, shown);
    return ScriptCommands::replayFrameJson(shown);
}

// Each trail's turns that pass its own limit and the frame's; an
// interpolated position ends its trail.
void ReplayView::keepTrailTurns(std::vector<TrailReports>& trails,
                                QList<ScriptCommands::ReplayRadio>& shown) {
    std::vector<TrailPath> paths;
    paths.reserve(trails.size());
    for (TrailReports& trail : trails)
        paths.push_back(std::move(trail.path));
    // The limits are applied to the paths together, because one of them counts the points of the
    // whole frame. The result holds, per trail, indices into its points.
    const std::vector<std::vector<qsizetype>> kept =
        trailPointsKept(paths, maxTrailPoints, maxFramePoints);
    for (std::size_t t = 0; t < trails.size(); ++t) {
        const TrailReports& trail = trails[t];
        for (const qsizetype at : kept[t]) {
            // units has a value here, as trailOf() lists just the rows that converted.
            const PairUnits& units = *(*trail.rows)[trail.points[at]].units;
            shown[t].trail.append({units.lat, units.lng, paths[t].bands[at]});
        }
        // Added after the thinning, so this point is not counted in the limits; band 0 is the
        // newest.
        if (trail.interpolatedEnd)
            shown[t].trail.append({trail.interpolatedEnd->lat, trail.interpolatedEnd->lng, 0});
    }
}

std::optional<QString> ReplayView::pairBetween(qint32 radio, quint32 row, DateTimeValue time,
                                               int staleMinutes) const {
    const DateTimeValue before = index_.timeOf(rows_, row);
    const std::optional<quint32> next = index_.rowAfter(rows_, radio, time);
    // A report at the very moment needs no interpolation. Past this test before is less than time,
    // which keeps the divisor of share above zero.
    if (before >= time || !next)
        return std::nullopt;
    const DateTimeValue after = index_.timeOf(rows_, *next);
    // Times count in days, hence the factor. With staleMinutes 10, reports 9 minutes apart are
    // joined and reports 10 minutes apart are not.
    if ((after - before) * minutesPerDay >= staleMinutes)
        return std::nullopt;
    QString nextPair;
    try {
        nextPair = pairOf(*next);
    } catch (const Error&) {
        return std::nullopt;
    }
    const QString pair = pairOf(row);
    // With reports at 10:00 and 10:08 and the frame at 10:02, share is 2 / 8 = 0.25, so a latitude
    // going from 41.0000 to 41.0400 is shown as 41.0100.
    const double share = (time - before) / (after - before);
    const auto between = [&](int part) {
        const double from = pair.section(u',', part, part).toDouble();
        const double to = nextPair.section(u',', part, part).toDouble();
        return QString::number(from + (to - from) * share, 'f', 4);
    };
    return between(0) + u',' + between(1);
}

// The radio's reports in the last minutes, oldest first; those the frame
// before read are taken from it.
ReplayView::TrailReports ReplayView::trailOf(qint32 radio, DateTimeValue time, int trailMinutes) {
    // The minutes become a fraction of a day: a trail of 36 minutes starts 36 / 1440 = 0.025
    // before time.
    const std::span<const quint32> rows =
        index_.rowsBetween(rows_, radio, time - trailMinutes / minutesPerDay, time);
    ReadTrail& before = readTrails_[radio];
    // The pointer difference gives the place of the trail's first row in the radio's whole list,
    // so rowsBetween() must return a part of what rowsOf() returns. An empty span has no such
    // place and counts as 0.
    ReadTrail read{rows.empty() ? 0 : rows.data() - index_.rowsOf(radio).data(), {}};
    read.rows.reserve(rows.size());
    // If the old trail held places 10 to 19 and the new one starts at 12, at 0 finds held 2 and
    // reuses that row, while at 8 gives held 10, past the end, and is read from the store.
    for (qsizetype at = 0; at < qsizetype(rows.size()); ++at) {
        // Rows joining the index out of time order move those after them.
        const qsizetype held = read.first + at - before.first;
        if (held >= 0 && held < qsizetype(before.rows.size()) && before.rows[held].row == rows[at])
            read.rows.push_back(std::move(before.rows[held]));
        else
            read.rows.push_back(readRow(rows[at]));
    }
    // Replaced after the loop, which still takes rows out of the old trail.
    before = std::move(read);

    TrailReports trail;
    trail.rows = &before.rows;
    trail.points.reserve(rows.size());
    trail.path.bands.reserve(rows.size());
    trail.path.latLng.reserve(rows.size());
    for (qsizetype at = 0; at < qsizetype(before.rows.size()); ++at) {
        const ReadRow& row = before.rows[at];
        if (!row.units)
            continue;
        // Band 0 is the newest. In a trail of 30 minutes an age of 13 gives 13 / 30 * 5 = 2.17, so
        // band 2; an age of 30 gives 5 and is clamped to 4. A trail of zero minutes skips the
        // division.
        const double age = (time - row.time) * minutesPerDay;
        trail.points.push_back(at);
        trail.path.bands.push_back(
            trailMinutes > 0 ? std::clamp(int(age / trailMinutes * trailBands), 0, trailBands - 1)
                             : 0);
        trail.path.latLng.emplace_back(row.units->lat * degreesPerUnit,
                                       row.units->lng * degreesPerUnit);
    }
    return trail;
}

// A row that does not convert is kept without units, so it is not tried again in the next frame
// and the places in the trail stay unbroken.
ReplayView::ReadRow ReplayView::readRow(quint32 row) const {
    ReadRow read;
    read.row = row;
    read.time = index_.timeOf(rows_, row);
    try {
        read.units = unitsOf(row);
    } catch (const Error&) {
    }
    return read;
}

// trailOf() knows a held row by its number alone, so a number that now stands for another report
// would bring back the old one.
void ReplayView::forgetReadRows() {
    readTrails_.clear();
}

// The page gives the marker's point back as numbers of the pair text. While
// playing, the click comes in while the next frame is being sent, so the
// point may be one of the frame before.
std::optional<qint32> ReplayView::radioAt(double lat, double lng) const {
    // The current frame is searched first. When radios share a point, the one drawn earlier in the
    // frame's list is returned.
    for (const auto* frame : {&shownAt_, &shownBefore_}) {
        for (const auto& [pair, radio] : *frame) {
            // The tolerance takes up rounding in the conversion to numbers and is far below
            // 0.0001, the step of interpolated pairs.
            if (std::abs(pair.section(u',', 0, 0).toDouble() - lat) < 1e-7 &&
                std::abs(pair.section(u',', 1, 1).toDouble() - lng) < 1e-7)
                return radio;
        }
    }
    return std::nullopt;
}

std::optional<quint32> ReplayView::newestRowAt(const QList<qint32>& radios,
                                               DateTimeValue time) const {
    std::optional<quint32> newest;
    DateTimeValue newestTime = 0;
    for (const qint32 radio : radios) {
        const std::optional<quint32> row = index_.rowAt(rows_, radio, time);
        if (!row)
            continue;
        const DateTimeValue rowTime = index_.timeOf(rows_, *row);
        // The first report found is taken whatever its time, so the starting 0 in newestTime is
        // never compared.
        if (!newest || rowTime > newestTime || (rowTime == newestTime && *row > *newest)) {
            newest = row;
            newestTime = rowTime;
        }
    }
    return newest;
}

// Text as stored, other kinds of column as they display.
template <typename Read> auto ReplayView::readCoordinates(quint32 row, Read read) const {
    // The views handed to read may point into these buffers, one per column, so read must return a
    // value that does not refer to them.
    QByteArray displayed[4];
    const auto stored = [&](int column, QByteArray& held) -> QByteArrayView {
        // A column the table does not have gives an empty view, and read decides what that means.
        if (column < 0)
            return {};
        if (rows_.info(column).kind == ColumnKind::Text && !rows_.isNull(column, row))
            return rows_.utf8(column, row);
        held = rows_.displayText(column, row).toUtf8();
        return held;
    };
    return read(stored(columns_.lat, displayed[0]), stored(columns_.ns, displayed[1]),
                stored(columns_.lng, displayed[2]), stored(columns_.ew, displayed[3]));
}

QString ReplayView::pairOf(quint32 row) const {
    return readCoordinates(
        row, [](QByteArrayView lat, QByteArrayView ns, QByteArrayView lng, QByteArrayView ew) {
            return coordinatePairText(lat, ns, lng, ew, QuotientRule::Truncating);
        });
}

PairUnits ReplayView::unitsOf(quint32 row) const {
    return readCoordinates(
        row, [](QByteArrayView lat, QByteArrayView ns, QByteArrayView lng, QByteArrayView ew) {
            return coordinatePairUnits(lat, ns, lng, ew, QuotientRule::Truncating);
        });
}
