#include "map/ScriptCommands.h"

#include <QStringList>

#include <charconv>
#include <string>

namespace ScriptCommands {

QString clearScreen() {
    return QStringLiteral("GoogleMap.clearscreen();");
}

QString startShape() {
    return QStringLiteral("GoogleMap.startShape();");
}

QString startLine() {
    return QStringLiteral("GoogleMap.startLine();");
}

QString addMarker(const QString& pair, const QString& infoHtml) {
    return QStringLiteral("GoogleMap.AddMarker(") + pair + QStringLiteral(", \"") +
           scriptStringContent(infoHtml) + QStringLiteral("\", false);");
}

QString centreOnMarkers(const QString& pair, const QString& zoom) {
    return QStringLiteral("GoogleMap.Render(") + pair + QLatin1Char(',') + zoom +
           QStringLiteral(");");
}

QString labelMarker(const QString& title, const QString& age, bool stale) {
    return QStringLiteral("GoogleMap.LabelMarker(") + scriptStringLiteral(title) +
           QStringLiteral(", ") + scriptStringLiteral(age) +
           (stale ? QStringLiteral(", true);") : QStringLiteral(", false);"));
}

QString setAlertedRadios(const QStringList& titles) {
    QStringList literals;
    for (const QString& title : titles)
        literals << scriptStringLiteral(title);
    return QStringLiteral("GoogleMap.SetAlertedRadios([") + literals.join(QStringLiteral(", ")) +
           QStringLiteral("]);");
}

QString showAreas(const QByteArray& areasJson) {
    return QStringLiteral("GoogleMap.ShowAreas(") + QString::fromUtf8(areasJson) +
           QStringLiteral(");");
}

QString drawnShapes() {
    return QStringLiteral("JSON.stringify(GoogleMap.DrawnShapes())");
}

QString placeRadio(qint32 radio, const QString& pair, const QString& infoHtml) {
    return QStringLiteral("GoogleMap.PlaceRadio(") + QString::number(radio) + QStringLiteral(", ") +
           pair + QStringLiteral(", ") + scriptStringLiteral(infoHtml) + QStringLiteral(");");
}

QString keepRadios(const QList<qint32>& radios) {
    QStringList ids;
    for (const qint32 radio : radios)
        ids << QString::number(radio);
    return QStringLiteral("GoogleMap.KeepRadios([") + ids.join(QLatin1Char(',')) +
           QStringLiteral("]);");
}

QString clusterRadios(bool on) {
    return on ? QStringLiteral("GoogleMap.ClusterRadios(true);")
              : QStringLiteral("GoogleMap.ClusterRadios(false);");
}

QString fitMarkers(const QString& zoom) {
    return QStringLiteral("GoogleMap.FitMarkers(") + zoom + QStringLiteral(");");
}

QString initLine() {
    return QStringLiteral("GoogleMap.initline();");
}

QString fillLine(const QString& pair) {
    return QStringLiteral("GoogleMap.fillline(") + pair + QStringLiteral(");");
}

QString drawLine() {
    return QStringLiteral("GoogleMap.drawline();");
}

QString centreOnRoute(const QString& pair, const QString& zoom) {
    return QStringLiteral("GoogleMap.Render(") + pair + QStringLiteral(", ") + zoom +
           QStringLiteral(");");
}

QString markRoute(const QString& startPair, const QString& startText, const QString& endPair,
                  const QString& endText) {
    return QStringLiteral("GoogleMap.markroute(") + startPair + QStringLiteral(", ") +
           scriptStringLiteral(startText) + QStringLiteral(", ") + endPair + QStringLiteral(", ") +
           scriptStringLiteral(endText) + QStringLiteral(");");
}

QString fitRoute() {
    return QStringLiteral("GoogleMap.fitroute();");
}

QString replayStart() {
    return QStringLiteral("GoogleMap.ReplayStart();");
}

namespace {

// A trail as the page reads it: its runs of one band of age (band, number
// of points), then its first point and each next one's step from the one
// before, all in ten-thousandths of a degree. A frame sends thousands of
// points, and steps along a street take a few digits where a pair took 15.
void appendTrail(QString& command, const QList<ReplayTrailPoint>& trail) {
    std::string text = "[[";
    char digits[24];
    const auto append = [&](qint64 value) {
        text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    for (qsizetype at = 0; at < trail.size();) {
        qsizetype end = at + 1;
        while (end < trail.size() && trail[end].band == trail[at].band)
            ++end;
        if (at > 0)
            text += ',';
        append(trail[at].band);
        text += ',';
        append(end - at);
        at = end;
    }
    text += "],[";
    ReplayTrailPoint before;
    for (qsizetype at = 0; at < trail.size(); ++at) {
        if (at > 0)
            text += ',';
        append(trail[at].lat - before.lat);
        text += ',';
        append(trail[at].lng - before.lng);
        before = trail[at];
    }
    text += "]]";
    command += QLatin1StringView(text.data(), qsizetype(text.size()));
}

} // namespace

QString replayFrameJson(const QList<ReplayRadio>& radios) {
    QString command = QStringLiteral("[");
    qsizetype points = 0;
    for (const ReplayRadio& radio : radios)
        points += radio.trail.size();
    command.reserve(radios.size() * 400 + points * 10);
    for (qsizetype r = 0; r < radios.size(); ++r) {
        const ReplayRadio& radio = radios[r];
        if (r > 0)
            command += QLatin1Char(',');
        command += QLatin1Char('[') + QString::number(radio.radio) + QLatin1Char(',') + radio.pair +
                   QLatin1Char(',') + scriptStringLiteral(radio.title) + QLatin1Char(',') +
                   scriptStringLiteral(radio.age) +
                   (radio.stale ? QStringLiteral(",true,") : QStringLiteral(",false,")) +
                   scriptStringLiteral(radio.infoHtml) + QLatin1Char(',');
        appendTrail(command, radio.trail);
        command += QLatin1Char(']');
    }
    return command + QLatin1Char(']');
}

QString replayEnd() {
    return QStringLiteral("GoogleMap.ReplayEnd();");
}

QString infoWindowHtml(const QString& radioId, const QString& station, const QString& time) {
    return QStringLiteral("<div id=\"infowindowdiv\"> <b>Information</b><hr><br>Radio ID: ") +
           radioId.toHtmlEscaped() + QStringLiteral("<br>Station: ") + station.toHtmlEscaped() +
           QStringLiteral("<br>Time: ") + time.toHtmlEscaped() + QStringLiteral("</div>");
}

QString scriptStringContent(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 16);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            escaped += QLatin1String("\\\\");
            break;
        case u'"':
            escaped += QLatin1String("\\\"");
            break;
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        case 0x2028:
            escaped += QLatin1String("\\u2028");
            break;
        case 0x2029:
            escaped += QLatin1String("\\u2029");
            break;
        default:
            if (c.unicode() < 0x20)
                escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    return escaped;
}

QString scriptStringLiteral(const QString& text) {
    return QLatin1Char('"') + scriptStringContent(text) + QLatin1Char('"');
}

} // namespace ScriptCommands
