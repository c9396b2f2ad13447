/*
 * Looks up one key by going through the lines from the top and returning the first match. Nothing
 * is kept between calls: each one opens and decodes the file again, so a change on disk shows at
 * the next call.
 */
#include "app/IniReader.h"

#include "app/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Bytes that are not valid UTF-8 are taken as Latin-1, which has a character for every byte and so
// cannot fail.
QString decodeFile(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

// Both ends must be the same quote; a lone quote is kept.
QString unquoted(const QString& value) {
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

IniReader::IniReader(const QString& path)
    : path_(path) {}

QString IniReader::readString(const QString& section, const QString& key,
                              const QString& defaultValue) const {
    // Anything but a regular file counts as missing: reading a FIFO or a
    // device would block start-up for ever.
    QFile file(path_);
    if (!QFileInfo(path_).isFile() || !file.open(QIODevice::ReadOnly))
        return defaultValue;
    // The one byte extra tells a file that is too long from one exactly at the limit.
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes)
        throw Error(QStringLiteral("The INI file %1 is longer than %2 bytes.")
                        .arg(QDir::toNativeSeparators(path_))
                        .arg(maxFileBytes));
    const QString text = decodeFile(bytes);

    bool inSection = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // Without a closing bracket the rest of the line is the name.
            const QStringView name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || line.startsWith(u';'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        // Only the first "=" divides, so a value may contain more. Trimming comes before
        // unquoting, which keeps spaces inside the quotes.
        return unquoted(line.mid(equals + 1).trimmed().toString()).left(maxLength);
    }
    return defaultValue;
}
