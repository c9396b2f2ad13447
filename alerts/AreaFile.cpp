/*
 * Turns GeoJSON text into areas and areas back into text. read() checks the path, loads the bytes
 * in chunks and hands them to parse(), which tests the JSON, then the bounds of the whole
 * collection, and only then builds one area per feature; toJson() goes the other way. The helpers
 * throw Error with a fragment of a message: parse() puts the feature's number before it, and
 * read() wraps it in a sentence with the path. Stopped is not an Error, so it passes through those
 * handlers to the caller.
 */
#include "alerts/AreaFile.h"

#include "app/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

namespace {

// Of a read's progress, reading the bytes takes this share, parsing the rest;
// of parsing, the JSON text this share and building the areas the rest.
constexpr int kBytesShare = 40;
constexpr int kTextShare = 30;
// read() tells its progress once per chunk, so a 16 MiB file gives at least 16 chances to stop it.
constexpr qint64 kChunkBytes = 1024 * 1024;

// An empty function counts as "go on".
void tell(const AreaFile::Progress& progress, int percent) {
    if (progress && !progress(percent))
        throw AreaFile::Stopped{};
}

// Grouped the English way whatever the user's locale, to suit the English messages: 20000 becomes
// "20,000".
QString counted(qint64 number) {
    return QLocale(QLocale::English).toString(number);
}

// Indexed by the value of AreaRule, here and in toJson(), so the order must stay that of the enum.
const QString kRuleNames[] = {QStringLiteral("enter"), QStringLiteral("leave"),
                              QStringLiteral("both")};

// GeoJSON puts longitude first, GeoPoint latitude: [37.5, 55.7] gives lat 55.7 and lng 37.5.
// Further numbers, such as a height, are ignored, and ranges are not checked here.
GeoPoint pointOf(const QJsonValue& value) {
    const QJsonArray pair = value.toArray();
    if (pair.size() < 2 || !pair[0].isDouble() || !pair[1].isDouble())
        throw Error(QStringLiteral("a position is not a [longitude, latitude] pair"));
    return {pair[1].toDouble(), pair[0].toDouble()};
}

QJsonArray pairOf(GeoPoint point) {
    return QJsonArray{point.lng, point.lat};
}

// Only a missing rule means Both. A null or a number reads as an empty string, matches no name and
// is refused; so is "Enter", as case counts.
AreaRule ruleOf(const QJsonValue& value) {
    if (value.isUndefined())
        return AreaRule::Both;
    for (int rule = 0; rule < 3; ++rule) {
        if (value.toString() == kRuleNames[rule])
            return AreaRule(rule);
    }
    throw Error(QStringLiteral("its \"rule\" is not \"enter\", \"leave\" or \"both\""));
}

// A radio or project id as the database holds them: a whole number of 32
// bits. Another number would have become 0, some radio the file never meant.
qint32 idOf(const QJsonValue& value, const QString& what) {
    const double number = value.toDouble();
    if (number != std::trunc(number) || number < std::numeric_limits<qint32>::min() ||
        number > std::numeric_limits<qint32>::max())
        throw Error(QStringLiteral("%1 %2 is not a whole number from %3 to %4")
                        .arg(what)
                        .arg(number)
                        .arg(std::numeric_limits<qint32>::min())
                        .arg(std::numeric_limits<qint32>::max()));
    return qint32(number);
}

// A missing value or "all" keeps the default kind. A numeric "project" is looked at first, so an
// object that also has "members" is read as a project. An empty "members" array is accepted and
// chooses no radio.
AreaRadios radiosOf(const QJsonValue& value) {
    AreaRadios radios;
    if (value.isUndefined() || value.toString() == QLatin1String("all"))
        return radios;
    const QJsonObject object = value.toObject();
    if (object.value(QLatin1String("project")).isDouble()) {
        radios.kind = AreaRadios::Kind::Project;
        radios.project =
            idOf(object.value(QLatin1String("project")), QStringLiteral("its \"radios\" project"));
        return radios;
    }
    if (object.value(QLatin1String("members")).isArray()) {
        radios.kind = AreaRadios::Kind::Members;
        for (const QJsonValue member : object.value(QLatin1String("members")).toArray()) {
            if (!member.isDouble())
                throw Error(QStringLiteral("a member in \"radios\" is not a radio id"));
            radios.members.append(idOf(member, QStringLiteral("its \"radios\" member")));
        }
        return radios;
    }
    throw Error(
        QStringLiteral("its \"radios\" is not \"all\", {\"project\": id} or {\"members\": [...]}"));
}

// The reverse of radiosOf(); All leaves the switch and is written as text, not as an object.
QJsonValue radiosValue(const AreaRadios& radios) {
    switch (radios.kind) {
    case AreaRadios::Kind::All:
        break;
    case AreaRadios::Kind::Project:
        return QJsonObject{{QStringLiteral("project"), radios.project}};
    case AreaRadios::Kind::Members: {
        QJsonArray members;
        for (const qint32 radio : radios.members)
            members.append(radio);
        return QJsonObject{{QStringLiteral("members"), members}};
    }
    }
    return QStringLiteral("all");
}

// Counts positions as written, a closing repeat included: a square closed in the usual way counts
// 5. Whatever is not a Polygon counts 1; areaOf() decides later whether it is usable.
qint64 pointsOf(const QJsonObject& feature) {
    const QJsonObject geometry = feature.value(QLatin1String("geometry")).toObject();
    if (geometry.value(QLatin1String("type")).toString() != QLatin1String("Polygon"))
        return 1;
    qint64 points = 0;
    for (const QJsonValue ring : geometry.value(QLatin1String("coordinates")).toArray())
        points += ring.toArray().size();
    return points;
}

// Counting comes before any area is built: building a polygon checks all
// of its edges against each other.
void checkBounds(const QJsonArray& features) {
    if (features.size() > AreaFile::mostAreas)
        throw Error(QStringLiteral("it holds %1 areas, more than the %2 a file may hold")
                        .arg(counted(features.size()), counted(AreaFile::mostAreas)));
    qint64 total = 0;
    for (qsizetype k = 0; k < features.size(); ++k) {
        const qint64 points = pointsOf(features[k].toObject());
        if (points > AreaFile::mostPointsOfAnArea)
            throw Error(
                QStringLiteral("feature %1 has %2 points, more than the %3 an area may have")
                    .arg(k + 1)
                    .arg(counted(points), counted(AreaFile::mostPointsOfAnArea)));
        total += points;
    }
    // Areas can each keep their own bound and still fail together: three of 20,000 points make
    // 60,000, over the 50,000 for a file.
    if (total > AreaFile::mostPoints)
        throw Error(QStringLiteral("its areas have %1 points, more than the %2 a file may hold")
                        .arg(counted(total), counted(AreaFile::mostPoints)));
}

// `number` counts from 1 and only serves to name an area whose "name" is missing or not text: the
// third becomes "Area 3".
Area areaOf(const QJsonObject& feature, int number) {
    const QJsonObject properties = feature.value(QLatin1String("properties")).toObject();
    const QJsonValue nameValue = properties.value(QLatin1String("name"));
    const QString name =
        nameValue.isString() ? nameValue.toString() : QStringLiteral("Area %1").arg(number);
    const QJsonObject geometry = feature.value(QLatin1String("geometry")).toObject();
    const QString type = geometry.value(QLatin1String("type")).toString();
    const QJsonValue coordinates = geometry.value(QLatin1String("coordinates"));

    // Optional because Area has no public default constructor. Each branch below fills it or
    // throws, so it holds an area when the properties are set.
    std::optional<Area> area;
    if (type == QLatin1String("Polygon")) {
        QList<QList<GeoPoint>> rings;
        for (const QJsonValue ring : coordinates.toArray()) {
            QList<GeoPoint> points;
            for (const QJsonValue position : ring.toArray())
                points.append(pointOf(position));
            rings.append(points);
        }
        // A ring that is not an array arrives here as an empty list; judging the rings is left to
        // Area::polygon().
        area = Area::polygon(name, rings);
    } else if (type == QLatin1String("Point")) {
        const QJsonValue radius = properties.value(QLatin1String("radius"));
        if (!radius.isDouble())
            throw Error(QStringLiteral("a Point needs a \"radius\" in metres to be a circle"));
        area = Area::circle(name, pointOf(coordinates), radius.toDouble());
    } else {
        throw Error(QStringLiteral("its geometry is not a Polygon or a Point with a radius"));
    }
    area->setRule(ruleOf(properties.value(QLatin1String("rule"))));
    area->setRadios(radiosOf(properties.value(QLatin1String("radios"))));
    // A missing "shown", or one that is not a boolean, leaves the area shown.
    area->setShown(properties.value(QLatin1String("shown")).toBool(true));
    return *area;
}

// QFileInfo tells a path whose links go round in a loop as one that does
// not exist.
bool leadsRoundInALoop(const QString& path) {
    // With an error code the call reports a failure instead of throwing, which lets a loop be told
    // from a file that is simply absent.
    std::error_code error;
    return !std::filesystem::exists(QFile::encodeName(path).toStdString(), error) &&
           error == std::errc::too_many_symbolic_link_levels;
}

} // namespace

std::vector<Area> AreaFile::parse(const QByteArray& json, const Progress& progress) {
    // Not trimmed(): that copies the whole text.
    if (std::all_of(json.cbegin(), json.cend(), [](char c) { return QChar::isSpace(uchar(c)); }))
        throw Error(QStringLiteral("the file is empty"));
    QJsonParseError parseError;
    // On a syntax error the document is null, so the error is tested before anything is looked up
    // in it.
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw Error(QStringLiteral("it is not JSON (%1 at character %2)")
                        .arg(parseError.errorString())
                        .arg(parseError.offset));
    }
    tell(progress, kTextShare);
    const QJsonObject root = document.object();
    // A root that is an array gives an empty object and fails here as well.
    if (root.value(QLatin1String("type")).toString() != QLatin1String("FeatureCollection") ||
        !root.value(QLatin1String("features")).isArray())
        throw Error(QStringLiteral("it is not a GeoJSON FeatureCollection"));

    const QJsonArray features = root.value(QLatin1String("features")).toArray();
    checkBounds(features);
    std::vector<Area> areas;
    areas.reserve(features.size());
    for (qsizetype k = 0; k < features.size(); ++k) {
        // With 100 features, k = 50 tells 30 + 70 * 50 / 100 = 65. As k stays below the size, 100
        // is not told from here; with no features the loop is skipped and nothing is divided by
        // zero.
        tell(progress, kTextShare + int((100 - kTextShare) * k / features.size()));
        try {
            // A feature that is not an object becomes an empty one, which areaOf() refuses for its
            // geometry.
            areas.push_back(areaOf(features[k].toObject(), int(k) + 1));
        } catch (const Error& error) {
            throw Error(QStringLiteral("feature %1: %2").arg(k + 1).arg(error.message()));
        }
    }
    return areas;
}

std::vector<Area> AreaFile::read(const QString& path, const Progress& progress) {
    const QFileInfo info(path);
    const QString tooLarge =
        QStringLiteral("it is larger than %1 MiB").arg(largestFileBytes / (1024 * 1024));
    // Empty as long as nothing has failed. Each step below runs only while it is empty, and the
    // throw at the end reports what it holds.
    QString why;
    QByteArray bytes;
    if (!info.exists()) {
        why = leadsRoundInALoop(path)
                  ? QStringLiteral("its path cannot be resolved: its links lead round in a loop")
                  : QStringLiteral("the file does not exist");
    } else if (!info.isFile()) {
        why = QStringLiteral("it is not a file");
    } else if (info.size() > largestFileBytes) {
        why = tooLarge;
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            why = file.errorString();
        // Also reached when open() failed; `why` is then set and the loop does not start.
        bytes.reserve(info.size());
        while (why.isEmpty() && !file.atEnd()) {
            // An empty chunk before the end is a failed read. Setting `why` ends the loop, which
            // could otherwise go round without advancing.
            const QByteArray chunk = file.read(kChunkBytes);
            if (chunk.isEmpty())
                why = file.errorString();
            bytes += chunk;
            if (bytes.size() > largestFileBytes)
                why = tooLarge; // it grew while read
            // The size was taken before opening. min() holds the share at 40 if the file has grown
            // since, and max() avoids dividing by zero if it was empty then. Half of the file read
            // tells 20.
            tell(progress, int(kBytesShare * std::min<qint64>(bytes.size(), info.size()) /
                               std::max<qint64>(info.size(), 1)));
        }
    }
    try {
        // Maps parse()'s 0 to 100 onto 40 to 100: its 50 becomes 40 + 60 * 50 / 100 = 70. The
        // lambda itself is never empty, so it must test `progress` before calling it.
        if (why.isEmpty())
            return parse(bytes, [&](int percent) {
                return !progress || progress(kBytesShare + (100 - kBytesShare) * percent / 100);
            });
    } catch (const Error& error) {
        why = error.message();
    }
    // Some system messages end with a full stop, and the sentence below adds its own.
    if (why.endsWith(u'.'))
        why.chop(1);
    throw Error(QStringLiteral("The areas file \"%1\" could not be opened: %2.")
                    .arg(QDir::toNativeSeparators(path), why));
}

// Writes what areaOf() reads, with every property given even where it equals the default.
QByteArray AreaFile::toJson(const std::vector<Area>& areas, QJsonDocument::JsonFormat format) {
    QJsonArray features;
    for (const Area& area : areas) {
        QJsonObject properties{{QStringLiteral("name"), area.name()},
                               {QStringLiteral("rule"), kRuleNames[int(area.rule())]},
                               {QStringLiteral("radios"), radiosValue(area.radios())},
                               {QStringLiteral("shown"), area.isShown()}};
        QJsonObject geometry;
        if (area.kind() == Area::Kind::Circle) {
            geometry = {{QStringLiteral("type"), QStringLiteral("Point")},
                        {QStringLiteral("coordinates"), pairOf(area.centre())}};
            // Must come before the feature is put together below, which takes a copy of the
            // properties.
            properties.insert(QStringLiteral("radius"), area.radiusMetres());
        } else {
            QJsonArray rings;
            for (const QList<GeoPoint>& ring : area.rings()) {
                QJsonArray points;
                for (const GeoPoint& point : ring)
                    points.append(pairOf(point));
                // front() needs a ring with at least one point. Area keeps rings without the
                // repeat, so a triangle's three points are written as four.
                points.append(pairOf(ring.front())); // GeoJSON rings are closed
                rings.append(points);
            }
            geometry = {{QStringLiteral("type"), QStringLiteral("Polygon")},
                        {QStringLiteral("coordinates"), rings}};
        }
        features.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("Feature")},
                                    {QStringLiteral("geometry"), geometry},
                                    {QStringLiteral("properties"), properties}});
    }
    const QJsonObject root{{QStringLiteral("type"), QStringLiteral("FeatureCollection")},
                           {QStringLiteral("features"), features}};
    return QJsonDocument(root).toJson(format);
}
