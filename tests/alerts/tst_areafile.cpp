/*
 * Checks that areas written as GeoJSON read back the same, and that a bad file ends in one exact
 * message and no areas. Small builders put the JSON together as text, so a case can hold what
 * AreaFile::toJson would not write. Tests of parse() work on bytes in memory, and tests of read()
 * use real files in a temporary directory for size, progress, stopping and path errors. GeoJSON
 * puts longitude before latitude, the reverse of GeoPoint as used here.
 */
#include "alerts/AreaFile.h"
#include "app/Error.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// The square is half a degree wide and one degree high, and its ring is closed as GeoJSON asks:
// five positions, the last equal to the first. The name goes in first, so one that held %2 or %3
// would be filled by the later arg() calls; it is not escaped for JSON either. Keep names plain.
QByteArray squareFeature(const QString& name, double west) {
    return QStringLiteral(R"({"type":"Feature","properties":{"name":"%1"},)"
                          R"("geometry":{"type":"Polygon","coordinates":)"
                          R"([[[%2,0],[%3,0],[%3,1],[%2,1],[%2,0]]]}})")
        .arg(name)
        .arg(west)
        .arg(west + 0.5)
        .toUtf8();
}

// An empty list gives a collection with an empty features array, which parse() takes as no areas.
QByteArray collection(const QList<QByteArray>& features) {
    return R"({"type":"FeatureCollection","features":[)" + features.join(',') + "]}";
}

// A polygon of that many points round a circle.
QByteArray roundFeature(int points) {
    QByteArray ring;
    // The ring is left open: the last point is one step short of the first. The number of
    // positions is then exactly the argument, which the messages about limits rely on.
    for (int k = 0; k < points; ++k) {
        const double turn = 2 * M_PI * k / points;
        // Only the first position goes without a leading comma.
        ring += (k ? ",[" : "[") + QByteArray::number(std::cos(turn)) + ',' +
                QByteArray::number(std::sin(turn)) + ']';
    }
    return R"({"type":"Feature","geometry":{"type":"Polygon","coordinates":[[)" + ring + "]]}}";
}

// The list's copies share one buffer, so even a hundred thousand cost little until collection()
// joins them.
QList<QByteArray> copies(const QByteArray& feature, int count) {
    return QList<QByteArray>(count, feature);
}

// A circle is a Point whose properties give a radius in metres.
const QByteArray kCircle =
    R"({"type":"Feature","properties":{"radius":50},"geometry":{"type":"Point","coordinates":[0,0]}})";

// QFile flushes and closes when it goes out of scope, so the bytes can be read as soon as this
// returns.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestAreaFile : public QObject {
    Q_OBJECT

private slots:
    void writtenAreasReadBackTheSame();
    void badFilesAreOneMessage_data();
    void badFilesAreOneMessage();
    void asManyAreasAsAFileMayHold();
    void aFileTooLargeIsNotRead();
    void readTellsItsProgressAndStopsWhenAsked();
    void readNamesTheFile();
};

void TestAreaFile::writtenAreasReadBackTheSame() {
    // The name mixes markup, an ampersand and quotes, which have to survive JSON escaping, and the
    // second ring makes a hole.
    Area yard = Area::polygon(R"(<b>Yard</b> & "depot")",
                              {{{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {{1, 1}, {1, 2}, {2, 2}, {2, 1}}});
    yard.setRule(AreaRule::Enter);
    // The fields are the kind, a project id and a list of members; the id is 0 here as Members
    // does not need it, and the list is empty for Project below.
    yard.setRadios({AreaRadios::Kind::Members, 0, {12, 14}});
    yard.setShown(false);
    Area gate = Area::circle("Gate", {41.0123456789, 28.9876543219}, 150.5);
    gate.setRule(AreaRule::Leave);
    gate.setRadios({AreaRadios::Kind::Project, 3, {}});
    // Nothing is set on this one, so it shows that the defaults come back: rule Both, default
    // radios, shown.
    const Area plain = Area::polygon("plain", {{{0, 179}, {0, -179}, {1, -179}}});
    // A longitude a turn away: the file's closing repeat of the first point
    // must not come back as a point of its own a rounding error off it.
    const Area wound = Area::polygon("wound", {{{45, 30.5}, {40, 29.6}, {40.1, 26.6}, {40, 306}}});

    const std::vector<Area> back = AreaFile::parse(AreaFile::toJson({yard, gate, plain, wound}));

    QCOMPARE(back.size(), size_t(4));
    QCOMPARE(back[0].name(), yard.name());
    QCOMPARE(back[0].kind(), Area::Kind::Polygon);
    QCOMPARE(back[0].rings(), yard.rings());
    QCOMPARE(back[0].rule(), AreaRule::Enter);
    QCOMPARE(back[0].radios(), yard.radios());
    QCOMPARE(back[0].isShown(), false);
    QCOMPARE(back[1].kind(), Area::Kind::Circle);
    // The centre has ten decimals, so the writer must put out enough digits for it to compare
    // equal again.
    QCOMPARE(back[1].centre(), gate.centre());
    QCOMPARE(back[1].radiusMetres(), 150.5);
    QCOMPARE(back[1].rule(), AreaRule::Leave);
    QCOMPARE(back[1].radios(), gate.radios());
    QCOMPARE(back[2].rule(), AreaRule::Both);
    QCOMPARE(back[2].radios(), AreaRadios());
    QVERIFY(back[2].isShown());
    // The point is on the triangle's slanting edge, halfway from (0, 179) to (1, -179), so this
    // holds only if the shape still crosses the antimeridian after the round trip.
    QVERIFY(back[2].contains({0.5, 180}));
    QCOMPARE(back[3].rings(), wound.rings());
}

void TestAreaFile::badFilesAreOneMessage_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");

    // White space alone counts as empty and gets its own message rather than the JSON parser's.
    QTest::newRow("empty") << QByteArray(" \n") << "the file is empty";
    QTest::newRow("not JSON") << QByteArray("name,lat,lng\nDepot,1,2\n")
                              << "it is not JSON (illegal value at character 1)";
    QTest::newRow("JSON, not GeoJSON")
        << QByteArray(R"({"areas":[]})") << "it is not a GeoJSON FeatureCollection";
    // A single Feature is valid GeoJSON, but only a collection is taken.
    QTest::newRow("one Feature, not a collection")
        << squareFeature("a", 0) << "it is not a GeoJSON FeatureCollection";
    // A good first feature is not kept when the second fails.
    QTest::newRow("a crossing polygon after a good one")
        << collection({squareFeature("a", 0),
                       R"({"type":"Feature","properties":{"name":"bow"},"geometry":{"type":)"
                       R"("Polygon","coordinates":[[[0,0],[1,1],[1,0],[0,1],[0,0]]]}})"})
        << "feature 2: Area \"bow\" is not a simple polygon: its edges cross each other.";
    // Features are numbered from 1 in the messages.
    QTest::newRow("a line") << collection({R"({"type":"Feature","geometry":{"type":"LineString",)"
                                           R"("coordinates":[[0,0],[1,1]]}})"})
                            << "feature 1: its geometry is not a Polygon or a Point with a radius";
    QTest::newRow("a point without a radius")
        << collection({R"({"type":"Feature","geometry":{"type":"Point","coordinates":[0,0]}})"})
        << "feature 1: a Point needs a \"radius\" in metres to be a circle";
    QTest::newRow("a position of text")
        << collection({R"({"type":"Feature","geometry":{"type":"Polygon",)"
                       R"("coordinates":[[["0","0"],[1,0],[1,1]]]}})"})
        << "feature 1: a position is not a [longitude, latitude] pair";
    // The replace() slips a property in after the name and depends on the exact text
    // squareFeature() writes. If that text changed, nothing would be replaced, the feature would
    // stay good and the row would fail.
    QTest::newRow("an unknown rule")
        << collection(
               {squareFeature("a", 0).replace(R"("name":"a")", R"("name":"a","rule":"inside")")})
        << "feature 1: its \"rule\" is not \"enter\", \"leave\" or \"both\"";
    QTest::newRow("radios of another form")
        << collection(
               {squareFeature("a", 0).replace(R"("name":"a")", R"("name":"a","radios":[1,2])")})
        << "feature 1: its \"radios\" is not \"all\", {\"project\": id} or {\"members\": [...]}";
    // The first member, 12, is fine; the message names the one that is not. The range is that of a
    // 32-bit signed integer, the type of a radio id.
    QTest::newRow("a member id past any radio")
        << collection({squareFeature("a", 0).replace(
               R"("name":"a")", R"("name":"a","radios":{"members":[12,1e20]})")})
        << "feature 1: its \"radios\" member 1e+20 is not a whole number from -2147483648 to "
           "2147483647";
    // A fraction is refused, not rounded to a neighbouring radio's id.
    QTest::newRow("a member id with a fraction")
        << collection({squareFeature("a", 0).replace(R"("name":"a")",
                                                     R"("name":"a","radios":{"members":[12.5]})")})
        << "feature 1: its \"radios\" member 12.5 is not a whole number from -2147483648 to "
           "2147483647";
    QTest::newRow("a project id past any project")
        << collection({squareFeature("a", 0).replace(R"("name":"a")",
                                                     R"("name":"a","radios":{"project":1e300})")})
        << "feature 1: its \"radios\" project 1e+300 is not a whole number from -2147483648 to "
           "2147483647";
    // The text after "feature 1: " is the message Area itself gives, so the reader only puts the
    // place in front.
    QTest::newRow("a circle wider than the earth")
        << collection({R"({"type":"Feature","properties":{"name":"c","radius":1e300},)"
                       R"("geometry":{"type":"Point","coordinates":[29,41]}})"})
        << "feature 1: Area \"c\" is not a circle: its radius is more than 20,000 km.";
    QTest::newRow("a polygon's longitude far off the globe")
        << collection({R"({"type":"Feature","properties":{"name":"p"},"geometry":{"type":)"
                       R"("Polygon","coordinates":[[[1e20,0],[1,0],[1,1],[1e20,0]]]}})"})
        << "feature 1: Area \"p\" is not a simple polygon: a point's longitude (1e+20) is out of "
           "range -180..180.";
    QTest::newRow("a circle's longitude far off the globe")
        << collection({R"({"type":"Feature","properties":{"name":"c","radius":100},)"
                       R"("geometry":{"type":"Point","coordinates":[1e20,41]}})"})
        << "feature 1: Area \"c\" is not a circle: its centre's longitude (1e+20) is out of "
           "range -180..180.";
    // Past these the map page stops answering; a file of that size is told by
    // the bound, before any area is built.
    QTest::newRow("a hundred thousand circles")
        << collection(copies(kCircle, 100000))
        << "it holds 100,000 areas, more than the 1,000 a file may hold";
    // This row and asManyAreasAsAFileMayHold() hold the limit from both sides: 1,001 is refused
    // there by count, 1,000 is taken.
    QTest::newRow("one more than the areas a file may hold")
        << collection(copies(kCircle, 1001))
        << "it holds 1,001 areas, more than the 1,000 a file may hold";
    // The square before it is within bounds, so the message has to name feature 2.
    QTest::newRow("a polygon of a million points")
        << collection({squareFeature("a", 0), roundFeature(1000000)})
        << "feature 2 has 1,000,000 points, more than the 20,000 an area may have";
    QTest::newRow("one more than the points an area may have")
        << collection({roundFeature(20001)})
        << "feature 1 has 20,001 points, more than the 20,000 an area may have";
    // Each round feature has 20,000 points, just what one area may have, so only the total can
    // fail. It is 3 × 20,000 + 5 = 60,005: the square's closing position is counted, and so is the
    // last feature, though the third had already passed 50,000.
    QTest::newRow("more points in all than a file may hold")
        << collection(copies(roundFeature(20000), 3) + QList<QByteArray>{squareFeature("a", 0)})
        << "its areas have 60,005 points, more than the 50,000 a file may hold";
}

void TestAreaFile::badFilesAreOneMessage() {
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    try {
        // Reaching the QFAIL means parse() threw nothing, which fails the row.
        AreaFile::parse(json);
        QFAIL("the file was taken");
    } catch (const Error& error) {
        QCOMPARE(error.message(), message);
    }
}

void TestAreaFile::asManyAreasAsAFileMayHold() {
    QList<QByteArray> features;
    // Steps of 0.3 degrees keep the last square, from 129.7 to 130.2, within the range of
    // longitudes.
    for (int k = 0; k < AreaFile::mostAreas; ++k)
        features.append(squareFeature(QString::number(k), -170 + k * 0.3));
    const std::vector<Area> areas = AreaFile::parse(collection(features));
    QCOMPARE(areas.size(), size_t(AreaFile::mostAreas));
    // The name of the last area shows that order is kept, and ties mostAreas to 1,000.
    QCOMPARE(areas.back().name(), "999");
    QVERIFY(AreaFile::parse(collection({})).empty());
}

void TestAreaFile::aFileTooLargeIsNotRead() {
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.geojson");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One byte past the limit is enough. The file holds only zero bytes, so the message about size
    // also shows that its content was not judged first.
    QVERIFY(file.resize(AreaFile::largestFileBytes + 1)); // sparse: no room taken
    file.close();
    try {
        AreaFile::read(path);
        QFAIL("the file was taken");
    } catch (const Error& error) {
        QCOMPARE(
            error.message(),
            QStringLiteral("The areas file \"%1\" could not be opened: it is larger than 16 MiB.")
                .arg(path));
    }
}

void TestAreaFile::readTellsItsProgressAndStopsWhenAsked() {
    QTemporaryDir dir;
    const QString path = dir.filePath("areas.geojson");
    QList<QByteArray> features;
    for (int k = 0; k < 1000; ++k)
        features.append(squareFeature(QString::number(k), -170 + k * 0.1));
    writeFile(path, collection(features));

    QList<int> told;
    // The callback gets a percentage and returns whether to go on; here it goes on to the end, and
    // the calls are kept to compare with the stopped run.
    QCOMPARE(AreaFile::read(path,
                            [&](int percent) {
                                told.append(percent);
                                return true;
                            })
                 .size(),
             size_t(1000));
    // Progress must come in more than ten calls, never fall, stay within 0 to 100 and end above
    // 90.
    QVERIFY(told.size() > 10);
    QVERIFY(std::is_sorted(told.begin(), told.end()));
    QVERIFY(told.front() >= 0 && told.back() <= 100 && told.back() > 90);

    // Asked to stop while the areas are built: no areas, no message.
    int calls = 0;
    // The first percentage of 80 or more makes the callback return false, and read() then leaves
    // by throwing Stopped instead of returning a part of the areas.
    QVERIFY_THROWS_EXCEPTION(AreaFile::Stopped, AreaFile::read(path, [&](int percent) {
                                 ++calls;
                                 return percent < 80;
                             }));
    // Fewer calls than in the full run show that the work broke off early.
    QVERIFY(calls < told.size());
}

void TestAreaFile::readNamesTheFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("areas.geojson");
    try {
        // The file has not been created yet; only its path exists.
        AreaFile::read(path);
        QFAIL("a missing file was read");
    } catch (const Error& error) {
        QCOMPARE(error.message(), QStringLiteral("The areas file \"%1\" could not be opened: the "
                                                 "file does not exist.")
                                      .arg(path));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(collection({squareFeature("a", 0)}));
    file.close();
    QCOMPARE(AreaFile::read(path).size(), size_t(1));
    // A directory exists and has a name but cannot be read as a file, so it must be refused too.
    QVERIFY_THROWS_EXCEPTION(Error, AreaFile::read(dir.path()));

    const QString loop = dir.filePath("loop.geojson");
    // The first link points at a name that does not exist yet, which a symbolic link allows. The
    // second then points back at the first and closes the loop.
    QVERIFY(QFile::link(dir.filePath("back.geojson"), loop));
    QVERIFY(QFile::link(loop, dir.filePath("back.geojson")));
    try {
        AreaFile::read(loop);
        QFAIL("a loop of links was read");
    } catch (const Error& error) {
        QCOMPARE(error.message(), QStringLiteral("The areas file \"%1\" could not be opened: its "
                                                 "path cannot be resolved: its links lead round "
                                                 "in a loop.")
                                      .arg(loop));
    }
}

QTEST_APPLESS_MAIN(TestAreaFile)
#include "tst_areafile.moc"
