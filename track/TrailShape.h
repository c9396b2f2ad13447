#pragma once

#include <QPointF>

#include <span>
#include <vector>

// Which points of a trail to draw: its ends, those where its band of age
// changes (each band is drawn in its own shade) and, between them, those where
// it turns by more than about a metre; a trail along streets keeps its
// corners, and a straight stretch costs two points however often the radio
// reported on it. Points are (latitude, longitude) in degrees, one band each.
//
// Each point's rank: the ends first, then the band changes, then the others
// by the Douglas-Peucker tolerance below which they are kept. Ranks of several
// trails compare, so a frame of trails can be cut to a number of points.
std::vector<double> trailPointRanks(std::span<const QPointF> latLng, std::span<const int> bands);
// The rank a point must pass to be drawn when no more than `room` of the
// ranked points may be (at least the two ends; points ranked the same go
// together), and never a turn of less than a metre.
double rankToPass(std::span<const double> ranks, qsizetype room);
