/*
 * Serves the map page's requests from inside the program: the API script, tiles and marker icons,
 * chosen by the path of the address. One handler belongs to each profile it is installed on, so
 * the views of that profile share its map files. Files named in the configuration are opened on
 * construction and others may be added later; each adds a layer description for the script and a
 * file to the tile reader, under the same number. Errors from construction are kept until someone
 * takes them.
 */
#include "map/browser/MapSchemeHandler.h"

#include "app/AppPaths.h"
#include "app/Error.h"
#include "app/IniReader.h"
#include "map/MarkerIcons.h"
#include "map/MbtilesFile.h"
#include "map/TileReader.h"
#include "map/browser/MapUrlScheme.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <memory>

namespace {

void reply(QWebEngineUrlRequestJob* job, const QByteArray& contentType, const QByteArray& body) {
    // The job owns the buffer, which must stay open and alive while the engine reads from it after
    // this function has returned.
    auto* buffer = new QBuffer(job);
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    job->reply(contentType, buffer);
}

const QString tileFolder = QStringLiteral("/tiles/");

QStringList configuredMapFiles() {
    // Relative names start at the INI file's folder: beside the executable
    // that is the executable's folder, in /etc/coorpos that folder.
    const QString iniPath = iniFilePath();
    const IniReader ini(iniPath);
    const QDir iniFolder = QFileInfo(iniPath).absoluteDir();
    QString entries;
    try {
        entries = ini.readString(QStringLiteral("General"), QStringLiteral("MapFile"));
    } catch (const Error&) {
        // The configuration's message tells; the map goes on without files.
    }
    QStringList paths;
    // "a.mbtiles; b.mbtiles;" gives two paths: blanks are trimmed and the empty last entry is
    // skipped. Absolute names stay as they are.
    for (const QString& entry : entries.split(QLatin1Char(';')))
        if (!entry.trimmed().isEmpty())
            paths << QDir::cleanPath(iniFolder.absoluteFilePath(entry.trimmed()));
    return paths;
}

} // namespace

MapSchemeHandler::MapSchemeHandler(QObject* parent)
    : QWebEngineUrlSchemeHandler(parent)
    , tiles_(configuredMapTiles())
    , tileReader_(new TileReader(this)) {
    connect(tileReader_, &TileReader::tileRefused, this, &MapSchemeHandler::tileRefused);
    for (const QString& path : configuredMapFiles()) {
        // Not used further here: addMapFile() has already stored the description in layers_.
        QJsonObject layer;
        const QString error = addMapFile(path, &layer);
        if (!error.isEmpty())
            openErrors_ << error;
    }
}

MapSchemeHandler::~MapSchemeHandler() = default;

void MapSchemeHandler::installOn(QWebEngineProfile* profile) {
    // The profile does not take ownership of a handler, so it is made the parent, which deletes
    // it.
    if (!profile->urlSchemeHandler(mapSchemeName()))
        profile->installUrlSchemeHandler(mapSchemeName(), new MapSchemeHandler(profile));
}

MapSchemeHandler* MapSchemeHandler::of(QWebEngineProfile* profile) {
    // Null when the profile has no handler for the scheme, so installOn() must come first.
    return qobject_cast<MapSchemeHandler*>(
        const_cast<QWebEngineUrlSchemeHandler*>(profile->urlSchemeHandler(mapSchemeName())));
}

QString MapSchemeHandler::addMapFile(const QString& path, QJsonObject* layer) {
    auto file = std::make_unique<MbtilesFile>(path);
    // A file that fails to open takes no number and leaves *layer untouched.
    if (!file->isOpen())
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file->path()), file->error());
    *layer = QJsonObject{
        {QStringLiteral("url"), mapHostAddress() + tileFolder + QString::number(layers_.size()) +
                                    QStringLiteral("/{z}/{x}/{y}")},
        {QStringLiteral("vector"), file->isVector()},
        {QStringLiteral("minZoom"), file->minZoom()},
        {QStringLiteral("maxZoom"), file->maxZoom()},
        {QStringLiteral("attribution"), file->attribution()},
    };
    // This and the add() below must stay together: the address was built from layers_.size()
    // before the append, and the reader numbers its files the same way. With two files open, the
    // third is "/tiles/2/..." in both.
    layers_.append(*layer);
    tileReader_->add(std::move(file));
    return QString();
}

QStringList MapSchemeHandler::takeOpenErrors() {
    return std::exchange(openErrors_, {});
}

void MapSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    // The path leaves out the query, so "/maps?file=api" still matches "/maps". The script is
    // built for each request and thus includes files added since the last one.
    const QString path = job->requestUrl().path();
    if (path == QLatin1String("/maps")) {
        reply(job, "text/javascript; charset=utf-8", mapApiScript(tiles_, layers_));
        return;
    }
    if (path.startsWith(tileFolder)) {
        // The job is the requester as well: the reader drops the answer once the job is destroyed,
        // so the captured pointer is not used after that.
        tileReader_->read(path.mid(tileFolder.size()), job, [job](const TileReader::Reply& tile) {
            if (tile.found)
                reply(job, tile.contentType, tile.body);
            else
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        });
        return;
    }
    static const QString iconFolder = QStringLiteral("/mapfiles/ms/micons/");
    if (path.startsWith(iconFolder) && path.endsWith(QLatin1String(".png"))) {
        // The 4 is the length of ".png": ".../micons/red.png" gives "red". A name without an icon
        // falls through to not found.
        const QString name = path.mid(iconFolder.size(), path.size() - iconFolder.size() - 4);
        const QByteArray png = markerIconPng(name);
        if (!png.isEmpty()) {
            reply(job, "image/png", png);
            return;
        }
    }
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
}
