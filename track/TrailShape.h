#pragma once

#include <QPointF>

#include <span>
#include <vector>

// A trail as drawn: (latitude, longitude) in degrees, oldest first, and the
// band of age of each point.
struct TrailPath {
    std::vector<QPointF> latLng;
    std::vector<int> bands;
};

// Which points of a frame's trails to draw: each trail's ends, those where
// its band of age changes (each band is drawn in its own shade) and, between
// them, those where it turns most, by the Douglas-Peucker tolerance below
// which each is kept: a trail along streets keeps its corners, and a straight
// stretch costs two points however often the radio reported on it. Turns of
// less than about a metre are never drawn.
//
// No trail keeps more than trailRoom points, nor all together more than
// frameRoom, the sharpest turns of the whole frame first; turns ranked the
// same are kept or left out together. Each trail's points, as indices into
// its latLng, in order.
std::vector<std::vector<qsizetype>> trailPointsKept(std::span<const TrailPath> trails,
                                                    qsizetype trailRoom, qsizetype frameRoom);
