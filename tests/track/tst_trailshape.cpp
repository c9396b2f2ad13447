/*
 * Checks trailPointsKept, which takes the trails of one frame and returns, for each trail, the
 * indices of the points to draw. Its two limits are tested apart: pointsKept passes a single trail
 * with the limit per trail in play, and frameCut passes several trails that share the frame's
 * room. The helpers lay out trails whose corners fall on known indices, so the expected lists can
 * be worked out by counting steps.
 */
#include "track/TrailShape.h"

#include <QTest>

#include <vector>

using Points = std::vector<QPointF>;
using Kept = std::vector<qsizetype>;
using Bands = std::vector<int>;
using Trails = std::vector<TrailPath>;
using KeptOfTrails = std::vector<Kept>;

// Which points of a trail are drawn: its ends, its turns and where its band
// of age changes.
class TrailShapeTest : public QObject {
    Q_OBJECT
private slots:
    void pointsKept_data();
    void pointsKept();
    void frameCut_data();
    void frameCut();
};

namespace {

// n points a step apart from the start, in the direction (dLat, dLng).
Points leg(QPointF start, double dLat, double dLng, int n) {
    // Counting from 1 leaves the start itself out, so legs put end to end do not repeat the corner
    // where they meet.
    Points points;
    for (int i = 1; i <= n; ++i)
        points.emplace_back(start.x() + i * dLat, start.y() + i * dLng);
    return points;
}

// Puts the starting point at index 0 and the legs after it, so a first leg of n steps ends at
// index n. Each later leg has to be given the place where the one before it ended.
Points joined(std::initializer_list<Points> legs) {
    Points points{{41.0, 29.0}};
    for (const Points& part : legs)
        points.insert(points.end(), part.begin(), part.end());
    return points;
}

// Latitude in x, longitude in y, as in all the points here. It is the same place joined() starts
// from.
const QPointF origin{41.0, 29.0};

// Along a street, then off it at point 50, `off` degrees of latitude by point 100.
TrailPath cornerTrail(double off) {
    // The corner is index 50 of 101 points and always a right angle; only the length of the second
    // leg varies with `off`.
    Points points = joined({leg(origin, 0, 1e-4, 50), leg({41.0, 29.005}, off / 50, 0, 50)});
    return {points, Bands(points.size(), 0)};
}

} // namespace

// Expected lists hold indices into the trail, first and last included.
void TrailShapeTest::pointsKept_data() {
    QTest::addColumn<Points>("points");
    QTest::addColumn<Bands>("bands"); // empty: all in one band
    QTest::addColumn<qsizetype>("maxPoints");
    QTest::addColumn<Kept>("expected");

    QTest::newRow("two points: both")
        << joined({leg(origin, 1e-4, 0, 1)}) << Bands{} << qsizetype(120) << Kept{0, 1};
    QTest::newRow("a few points down a street: its ends")
        << joined({leg(origin, 1e-4, 0, 4)}) << Bands{} << qsizetype(120) << Kept{0, 4};
    QTest::newRow("a long straight street: its ends")
        << joined({leg(origin, 0, 1e-4, 300)}) << Bands{} << qsizetype(120) << Kept{0, 300};
    // The trail has 374 points, but the limit of 120 is on those kept, and three are enough.
    QTest::newRow("round a corner: the corner too")
        << joined({leg(origin, 0, 1e-4, 173), leg({41.0, 29.0173}, 1e-4, 0, 200)}) << Bands{}
        << qsizetype(120) << Kept{0, 173, 373};
    QTest::newRow("round a block and back along it")
        << joined({leg(origin, 0, 1e-4, 100), leg({41.0, 29.01}, 1e-4, 0, 100),
                   leg({41.01, 29.01}, 0, -1e-4, 100)})
        << Bands{} << qsizetype(120) << Kept{0, 100, 200, 300};
    // No point here is a turn. Indices 3 and 6 stay because the band goes from 2 to 1 and from 1
    // to 0 there.
    QTest::newRow("a straight street through bands: where each begins")
        << joined({leg(origin, 0, 1e-4, 9)}) << Bands{2, 2, 2, 1, 1, 1, 0, 0, 0, 0}
        << qsizetype(120) << Kept{0, 3, 6, 9};
    // Start and end share a place, so there is no line between them to measure from. The far end
    // at 100 still has to be found, and it fills the room for three exactly.
    QTest::newRow("out and back to where it began: the far end")
        << joined({leg(origin, 0, 1e-4, 100), leg({41.0, 29.01}, 0, -1e-4, 100)}) << Bands{}
        << qsizetype(3) << Kept{0, 100, 200};
    // Both ends are kept even though they are the same place.
    QTest::newRow("standing still: first and last")
        << Points(200, origin) << Bands{} << qsizetype(120) << Kept{0, 199};
    // The corners are 3, 6 and 9, and with the ends that makes five points for a room of four.
    // Corners 3 and 9 lie equally far off the lines from 0 to 6 and from 6 to 12, so the one place
    // left goes to neither.
    QTest::newRow("more corners than room: no more than the room, bands aside")
        << joined({leg(origin, 0, 1e-4, 3), leg({41.0, 29.0003}, 1e-4, 0, 3),
                   leg({41.0003, 29.0003}, 0, 1e-4, 3), leg({41.0003, 29.0006}, -1e-4, 0, 3)})
        << Bands{} << qsizetype(4) << Kept{0, 6, 12};
}

void TrailShapeTest::pointsKept() {
    QFETCH(Points, points);
    QFETCH(Bands, bands);
    QFETCH(qsizetype, maxPoints);
    QFETCH(Kept, expected);
    // A trail needs one band for each point, so an empty column is filled up to the trail's
    // length.
    if (bands.empty())
        bands.assign(points.size(), 0);
    const Trails trails{{points, bands}};
    // A frame room of 8000 is more than any trail here has points, so only maxPoints can cut.
    QCOMPARE(trailPointsKept(trails, maxPoints, 8000), KeptOfTrails{expected});
}

// A frame's room goes to the sharpest turns of all its trails.
void TrailShapeTest::frameCut_data() {
    QTest::addColumn<Trails>("trails");
    QTest::addColumn<qsizetype>("frameRoom");
    QTest::addColumn<KeptOfTrails>("expected");

    // Three points for each of two trails fill the room of six exactly.
    QTest::newRow("room for every turn")
        << Trails{cornerTrail(0.01), cornerTrail(0.001)} << qsizetype(6)
        << KeptOfTrails{{0, 50, 100}, {0, 50, 100}};
    // The four ends come first, which leaves one place. Both corners are right angles, so it is
    // the one reaching farther out, 0.01 against 0.001 degrees, that wins, although its trail
    // comes second.
    QTest::newRow("room for one turn: the sharper")
        << Trails{cornerTrail(0.001), cornerTrail(0.01)} << qsizetype(5)
        << KeptOfTrails{{0, 100}, {0, 50, 100}};
    // Choosing one would favour a trail for its order alone. The fifth place stays unused.
    QTest::newRow("room for one of two equal turns: neither")
        << Trails{cornerTrail(0.01), cornerTrail(0.01)} << qsizetype(5)
        << KeptOfTrails{{0, 100}, {0, 100}};
    // Each trail changes band at index 2, so six points are wanted and five allowed. Both band
    // starts go, and the ends stay.
    QTest::newRow("no room for every band's start: the ends")
        << Trails{{leg(origin, 0, 1e-4, 4), {1, 1, 0, 0}}, {leg(origin, 0, 1e-4, 4), {1, 1, 0, 0}}}
        << qsizetype(5) << KeptOfTrails{{0, 3}, {0, 3}};
    // The result has an entry for each trail, even an empty one, so its positions match those of
    // the input.
    QTest::newRow("a trail of one point, and none")
        << Trails{{{origin}, {0}}, {}} << qsizetype(8000) << KeptOfTrails{{0}, {}};
}

void TrailShapeTest::frameCut() {
    QFETCH(Trails, trails);
    QFETCH(qsizetype, frameRoom);
    QFETCH(KeptOfTrails, expected);
    // These trails want three points at most, far below 120, so only the frame's room can cut.
    QCOMPARE(trailPointsKept(trails, 120, frameRoom), expected);
}

QTEST_GUILESS_MAIN(TrailShapeTest)
#include "tst_trailshape.moc"
