#pragma once

#include "alerts/Area.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <functional>
#include <vector>

// Areas as a GeoJSON FeatureCollection: a polygon is a Polygon feature, a
// circle a Point feature with a "radius" in metres; the properties "name",
// "rule" ("enter", "leave", "both"), "radios" ("all", {"project": id} or
// {"members": [radio, ...]}) and "shown". Names are kept as written.
class AreaFile {
public:
    // What one file may hold. The map page draws every point and names every
    // area shown, and each change sends them all: a thousand areas take it
    // seconds, ten thousand stop it answering. The parsed text takes many
    // times the file's size in memory.
    static constexpr qint64 largestFileBytes = 16 * 1024 * 1024;
    static constexpr int mostAreas = 1000;
    static constexpr int mostPointsOfAnArea = 20000;
    static constexpr int mostPoints = 50000;

    // Told how far a read has come, 0 to 100; answering false stops it with
    // Stopped.
    using Progress = std::function<bool(int percent)>;
    struct Stopped {};

    // All the areas, or Error with one message saying why the text is not
    // an areas file or which bound it passes; nothing of a bad file is kept.
    static std::vector<Area> parse(const QByteArray& json, const Progress& progress = {});
    // parse() of the file's bytes; the message names the file.
    static std::vector<Area> read(const QString& path, const Progress& progress = {});
    static QByteArray toJson(const std::vector<Area>& areas,
                             QJsonDocument::JsonFormat format = QJsonDocument::Indented);
};
