/*
 * Builds the script text and JSON that drive the page's GoogleMap object; the functions return
 * strings and send nothing themselves. Free text passes through appendStringContent, either
 * directly or by way of the literal helpers, while coordinate pairs, zooms and the areas' JSON are
 * inserted as they come. A replay frame is written into one growing string, with each radio's
 * trail packed by appendTrail. No state is kept between calls, so the order of commands is up to
 * the caller.
 */
#include "map/ScriptCommands.h"

#include <QStringList>

#include <charconv>
#include <cstdio>
#include <string>

namespace ScriptCommands {

namespace {

// The escape of a character that cannot stand as it is in a double-quoted
// script string literal or a JSON string, or none.
QLatin1StringView escapeOf(char16_t c, char (&hex)[7]) {
    switch (c) {
    case u'\\':
        return QLatin1StringView("\\\\");
    case u'"':
        return QLatin1StringView("\\\"");
    case u'\n':
        return QLatin1StringView("\\n");
    case u'\r':
        return QLatin1StringView("\\r");
    case u'\t':
        return QLatin1StringView("\\t");
    // U+2028 and U+2029 are legal inside JSON strings, but script engines before ES2019 take them
    // as line ends, which would break a string literal.
    case 0x2028:
        return QLatin1StringView("\\u2028");
    case 0x2029:
        return QLatin1StringView("\\u2029");
    default:
        // The default-built view is null, which is how appendStringContent recognizes a character
        // that needs no escape.
        if (c >= 0x20)
            return {};
        std::snprintf(hex, sizeof hex, "\\u%04x", unsigned(c));
        // This view points into the caller's buffer, so it has to be used before the next call
        // overwrites it.
        return QLatin1StringView(hex, 6);
    }
}

// Appends the text escaped, the runs that need no escape whole: a frame
// escapes thousands of characters of labels.
void appendStringContent(QString& out, QStringView text) {
    char hex[7];
    // Start of the run not yet copied. For a"b the quote at index 1 copies "a", adds the escape
    // and moves this to 2; the line after the loop then copies "b".
    qsizetype plainFrom = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QLatin1StringView escape = escapeOf(text[at].unicode(), hex);
        if (escape.isNull())
            continue;
        out += text.sliced(plainFrom, at - plainFrom);
        out += escape;
        plainFrom = at + 1;
    }
    // Copies what follows the last escape, or the whole text when there was none.
    out += text.sliced(plainFrom);
}

void appendStringLiteral(QString& out, QStringView text) {
    out += QLatin1Char('"');
    appendStringContent(out, text);
    out += QLatin1Char('"');
}

} // namespace

QString clearScreen() {
    return QStringLiteral("GoogleMap.clearscreen();");
}

QString startShape() {
    return QStringLiteral("GoogleMap.startShape();");
}

QString startLine() {
    return QStringLiteral("GoogleMap.startLine();");
}

// The pair goes in unquoted, so its comma separates two arguments: "51.5,7.1" is passed as
// latitude and longitude.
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
    // An empty list still gives a complete command, with "[]" as its argument.
    return QStringLiteral("GoogleMap.SetAlertedRadios([") + literals.join(QStringLiteral(", ")) +
           QStringLiteral("]);");
}

QString showAreas(const QByteArray& areasJson) {
    // The JSON is inserted unquoted and unescaped, so the page receives an array and not a string.
    return QStringLiteral("GoogleMap.ShowAreas(") + QString::fromUtf8(areasJson) +
           QStringLiteral(");");
}

QString drawnShapes() {
    // An expression without a closing semicolon: its value, the JSON text, is the result of
    // running it.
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
    // Holds only ASCII digits, signs and punctuation, so it can be built in bytes and widened to
    // UTF-16 once at the end.
    std::string text = "[[";
    // The longest qint64, -9223372036854775808, takes 20 characters, so to_chars has room for each
    // value and its error code needs no check.
    char digits[24];
    const auto append = [&](qint64 value) {
        text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    // Only neighbours are grouped: bands 0, 0, 1 give "0,2,1,1", and a band that returns later
    // starts a new run. An empty trail ends as "[[],[]]".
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
    // Starts at 0, 0, so the first step is the first point itself. Points (515000, 71000) and
    // (515003, 70998) give "515000,71000,3,-2".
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
    // An estimate that spares repeated reallocation, not a limit; the string still grows when
    // titles or bubbles run longer.
    command.reserve(radios.size() * 400 + points * 10);
    for (qsizetype r = 0; r < radios.size(); ++r) {
        const ReplayRadio& radio = radios[r];
        if (r > 0)
            command += QLatin1Char(',');
        command += QLatin1Char('[');
        command += QString::number(radio.radio);
        command += QLatin1Char(',');
        // The pair's own comma makes two array elements of it, which is why title is the fourth
        // element and not the third.
        command += radio.pair;
        command += QLatin1Char(',');
        appendStringLiteral(command, radio.title);
        command += QLatin1Char(',');
        appendStringLiteral(command, radio.age);
        command += radio.stale ? QLatin1StringView(",true,") : QLatin1StringView(",false,");
        appendStringLiteral(command, radio.infoHtml);
        command += QLatin1Char(',');
        appendTrail(command, radio.trail);
        command += QLatin1Char(']');
    }
    return command + QLatin1Char(']');
}

QString replayEnd() {
    return QStringLiteral("GoogleMap.ReplayEnd();");
}

QString shownText(const QString& text, qsizetype maxLength) {
    if (text.size() <= maxLength)
        return text;
    // Leaves room for the ellipsis: at a limit of 200, a text of 201 code units keeps 199.
    // maxLength must be at least 2 for a text that is cut, since text[keep - 1] is read next.
    qsizetype keep = maxLength - 1;
    // A high surrogate in last place would lose its other half, so it is dropped too and the
    // result is one unit shorter than the limit.
    if (text[keep - 1].isHighSurrogate())
        --keep;
    return text.first(keep) + QChar(0x2026);
}

QString infoWindowHtml(const QString& radioId, const QString& station, const QString& time) {
    // Cutting comes before escaping, so an entity such as "&amp;" is never cut in half, though the
    // escaped text may exceed the limit. The plain quotes around the id are escaped later, when
    // the HTML is put into a command or frame.
    return QStringLiteral("<div id=\"infowindowdiv\"> <b>Information</b><hr><br>Radio ID: ") +
           shownText(radioId).toHtmlEscaped() + QStringLiteral("<br>Station: ") +
           shownText(station).toHtmlEscaped() + QStringLiteral("<br>Time: ") +
           shownText(time).toHtmlEscaped() + QStringLiteral("</div>");
}

QString scriptStringContent(const QString& text) {
    QString escaped;
    // Room for a few escapes; a text that needs more makes the string grow.
    escaped.reserve(text.size() + 16);
    appendStringContent(escaped, text);
    return escaped;
}

QString scriptStringLiteral(const QString& text) {
    QString literal;
    // Two more than in scriptStringContent, for the enclosing quotes.
    literal.reserve(text.size() + 18);
    appendStringLiteral(literal, text);
    return literal;
}

} // namespace ScriptCommands
