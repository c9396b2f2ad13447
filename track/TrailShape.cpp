#include "track/TrailShape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// A point on a plane where a degree of longitude is as long as it is at the
// path's latitude.
using PlanePoint = QPointF;

// About a metre in degrees of latitude: turns smaller than that are noise.
constexpr double turnTolerance = 1e-5;
// Band changes rank above every turn, the trail's ends above them.
constexpr double bandChangeRank = std::numeric_limits<double>::max();
constexpr double endRank = std::numeric_limits<double>::infinity();
// Ranks this close are the same turn seen from two segments (a square block's
// corners): they are kept or dropped together.
constexpr double sameRank = 1e-9;
// Distances' squares this close are one distance, rounded two ways.
constexpr double sameMeasure = 1e-12;

// Douglas-Peucker in one pass: each point between first and last gets the
// tolerance below which the simplification keeps it, so that any tolerance,
// or any number of points, is one cut of the ranks instead of a run per try.
void rankBetween(const std::vector<PlanePoint>& path, qsizetype first, qsizetype last,
                 std::vector<double>& ranks) {
    struct Stretch {
        qsizetype first;
        qsizetype last;
        double ceiling; // a point is kept no longer than the split above it
    };
    std::vector<Stretch> stretches{{first, last, endRank}};
    while (!stretches.empty()) {
        const Stretch stretch = stretches.back();
        stretches.pop_back();
        if (stretch.last - stretch.first < 2)
            continue;
        // The farthest point from the chord's segment, measured by its
        // distance's square times the chord's (no root and no division a
        // point). Measures equal but for rounding keep the first, so that
        // equal turns split where they start.
        const PlanePoint& from = path[stretch.first];
        const double chordX = path[stretch.last].x() - from.x();
        const double chordY = path[stretch.last].y() - from.y();
        const double chordSquare = chordX * chordX + chordY * chordY;
        qsizetype farthest = stretch.first + 1;
        double farthestMeasure = -1;
        for (qsizetype at = stretch.first + 1; at < stretch.last; ++at) {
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
        const double rank = std::min(distance, stretch.ceiling);
        if (rank <= turnTolerance) {
            // Nothing in it turns enough to be drawn: splitting a straight
            // stretch on would peel one point a scan.
            std::fill(ranks.begin() + stretch.first + 1, ranks.begin() + stretch.last, rank);
            continue;
        }
        ranks[farthest] = rank;
        stretches.push_back({stretch.first, farthest, rank});
        stretches.push_back({farthest, stretch.last, rank});
    }
}

} // namespace

double rankToPass(std::span<const double> ranks, qsizetype room) {
    room = std::max<qsizetype>(room, 2);
    std::vector<double> turns;
    for (const double rank : ranks) {
        if (rank > turnTolerance)
            turns.push_back(rank);
    }
    if (qsizetype(turns.size()) <= room)
        return turnTolerance;
    std::nth_element(turns.begin(), turns.begin() + room, turns.end(), std::greater<>());
    const double firstLeftOut = turns[room];
    return firstLeftOut == bandChangeRank ? bandChangeRank : firstLeftOut * (1 + sameRank);
}

std::vector<double> trailPointRanks(std::span<const QPointF> latLng, std::span<const int> bands) {
    const qsizetype size = qsizetype(latLng.size());
    std::vector<double> ranks(size, endRank);
    if (size <= 2)
        return ranks;
    const double xScale = std::cos(latLng.back().x() * std::numbers::pi / 180.0);
    std::vector<PlanePoint> path;
    path.reserve(size);
    for (const QPointF& point : latLng)
        path.emplace_back(point.y() * xScale, point.x());

    // Each stretch of one band on its own, so that where the band changes
    // stays a point of the line.
    qsizetype start = 0;
    for (qsizetype at = 1; at < size; ++at) {
        if (at + 1 < size && bands[at] == bands[at - 1])
            continue;
        if (at + 1 < size)
            ranks[at] = bandChangeRank;
        rankBetween(path, start, at, ranks);
        start = at;
    }
    return ranks;
}
