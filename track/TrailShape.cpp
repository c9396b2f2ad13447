#include "track/TrailShape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <queue>
#include <tuple>

namespace {

// A point on a plane where a degree of longitude is as long as it is at the
// path's latitude.
using PlanePoint = QPointF;

// About a metre in degrees of latitude: turns smaller than that are noise.
constexpr double turnTolerance = 1e-5;
// Ranks this close are the same turn seen from two segments (a square block's
// corners): they are kept or left out together.
constexpr double sameRank = 1e-9;
// Distances' squares this close are one distance, rounded two ways.
constexpr double sameMeasure = 1e-12;

// A stretch of one trail between two points kept, and the point in it that
// would be kept next: the farthest from its chord, ranked by that distance,
// never above the rank of the turn that made the stretch.
struct Stretch {
    double rank;
    qint32 trail;
    qint32 first;
    qint32 last;
    qint32 farthest;
};

// The sharpest stretch first; equal ones in the order of their trails and
// points, so that equal turns are met where they start.
struct SharperLast {
    bool operator()(const Stretch& a, const Stretch& b) const {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return std::tie(a.trail, a.first) > std::tie(b.trail, b.first);
    }
};

std::vector<PlanePoint> planePath(std::span<const QPointF> latLng) {
    const double xScale = std::cos(latLng.back().x() * std::numbers::pi / 180.0);
    std::vector<PlanePoint> path;
    path.reserve(latLng.size());
    for (const QPointF& point : latLng)
        path.emplace_back(point.y() * xScale, point.x());
    return path;
}

// The stretch's farthest point from the chord's segment, measured by its
// distance's square times the chord's (no root and no division a point).
// Measures equal but for rounding keep the first.
Stretch farthestIn(const std::vector<PlanePoint>& path, qsizetype trail, qsizetype first,
                   qsizetype last, double ceiling) {
    const PlanePoint& from = path[first];
    const double chordX = path[last].x() - from.x();
    const double chordY = path[last].y() - from.y();
    const double chordSquare = chordX * chordX + chordY * chordY;
    qsizetype farthest = first + 1;
    double farthestMeasure = -1;
    for (qsizetype at = first + 1; at < last; ++at) {
        const double x = path[at].x() - from.x();
        const double y = path[at].y() - from.y();
        const double along = x * chordX + y * chordY;
        double measure;
        if (chordSquare == 0) {
            measure = x * x + y * y; // a trail back where it began: from that point
        } else if (along <= 0) {
            measure = (x * x + y * y) * chordSquare;
        } else if (along >= chordSquare) {
            const double beyondX = x - chordX;
            const double beyondY = y - chordY;
            measure = (beyondX * beyondX + beyondY * beyondY) * chordSquare;
        } else {
            const double across = x * chordY - y * chordX;
            measure = across * across;
        }
        if (measure > farthestMeasure * (1 + sameMeasure)) {
            farthestMeasure = measure;
            farthest = at;
        }
    }
    const double distance =
        std::sqrt(chordSquare == 0 ? farthestMeasure : farthestMeasure / chordSquare);
    return {std::min(distance, ceiling), qint32(trail), qint32(first), qint32(last),
            qint32(farthest)};
}

struct KeptTurn {
    qsizetype point;
    double rank;
};

// The turns kept last that rank the same as the first left out go with it.
void leaveOutTiesOf(double leftOut, std::vector<KeptTurn>& turns) {
    while (!turns.empty() && turns.back().rank <= leftOut * (1 + sameRank))
        turns.pop_back();
}

// A trail's points drawn whatever the frame's room: its ends and where its
// band of age changes, or its ends alone when those are more than its room.
std::vector<qsizetype> endsAndBandChanges(const TrailPath& trail, qsizetype trailRoom) {
    const qsizetype size = qsizetype(trail.latLng.size());
    std::vector<qsizetype> points;
    for (qsizetype at = 0; at < size; ++at) {
        if (at == 0 || at + 1 == size || trail.bands[at] != trail.bands[at - 1])
            points.push_back(at);
    }
    if (qsizetype(points.size()) > trailRoom)
        points = {0, size - 1};
    return points;
}

} // namespace

// Douglas-Peucker across all trails at once, sharpest stretch first, so that
// the frame's cut ends the search: the stretches it leaves out are never
// split.
std::vector<std::vector<qsizetype>> trailPointsKept(std::span<const TrailPath> trails,
                                                    qsizetype trailRoom, qsizetype frameRoom) {
    trailRoom = std::max<qsizetype>(trailRoom, 2);
    const qsizetype trailCount = qsizetype(trails.size());
    std::vector<std::vector<qsizetype>> fixed(trailCount); // ends and band changes
    std::vector<std::vector<PlanePoint>> paths(trailCount);
    qsizetype fixedCount = 0;
    for (qsizetype t = 0; t < trailCount; ++t) {
        fixed[t] = endsAndBandChanges(trails[t], trailRoom);
        fixedCount += qsizetype(fixed[t].size());
    }
    // Too many radios for their bands: the trails' ends only, and no turn.
    const bool endsOnly = fixedCount > frameRoom;

    std::priority_queue<Stretch, std::vector<Stretch>, SharperLast> stretches;
    std::vector<qsizetype> keptCount(trailCount);
    for (qsizetype t = 0; t < trailCount && !endsOnly; ++t) {
        keptCount[t] = qsizetype(fixed[t].size());
        if (fixed[t].size() < 2 || keptCount[t] >= trailRoom)
            continue;
        paths[t] = planePath(trails[t].latLng);
        for (std::size_t at = 1; at < fixed[t].size(); ++at) {
            if (fixed[t][at] - fixed[t][at - 1] < 2)
                continue;
            const Stretch stretch = farthestIn(paths[t], t, fixed[t][at - 1], fixed[t][at],
                                               std::numeric_limits<double>::infinity());
            if (stretch.rank > turnTolerance)
                stretches.push(stretch);
        }
    }

    std::vector<std::vector<KeptTurn>> turns(trailCount);
    std::vector<bool> full(trailCount);
    qsizetype keptInFrame = fixedCount;
    while (!stretches.empty()) {
        const Stretch stretch = stretches.top();
        stretches.pop();
        const qsizetype t = stretch.trail;
        if (full[t])
            continue;
        if (keptCount[t] == trailRoom) {
            full[t] = true;
            keptInFrame -= qsizetype(turns[t].size());
            leaveOutTiesOf(stretch.rank, turns[t]);
            keptInFrame += qsizetype(turns[t].size());
            continue;
        }
        if (keptInFrame >= frameRoom) {
            for (std::vector<KeptTurn>& trailTurns : turns)
                leaveOutTiesOf(stretch.rank, trailTurns);
            break;
        }
        turns[t].push_back({stretch.farthest, stretch.rank});
        ++keptCount[t];
        ++keptInFrame;
        for (const auto& [first, last] : {std::pair{stretch.first, stretch.farthest},
                                          std::pair{stretch.farthest, stretch.last}}) {
            if (last - first < 2)
                continue;
            const Stretch part = farthestIn(paths[t], t, first, last, stretch.rank);
            if (part.rank > turnTolerance)
                stretches.push(part);
        }
    }

    std::vector<std::vector<qsizetype>> kept(trailCount);
    for (qsizetype t = 0; t < trailCount; ++t) {
        if (endsOnly && fixed[t].size() > 2) {
            kept[t] = {fixed[t].front(), fixed[t].back()};
            continue;
        }
        kept[t] = std::move(fixed[t]);
        for (const KeptTurn& turn : turns[t])
            kept[t].push_back(turn.point);
        std::sort(kept[t].begin(), kept[t].end());
    }
    return kept;
}
