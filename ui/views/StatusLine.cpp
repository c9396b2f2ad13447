/*
 * Picks the first line with text left after whitespace is collapsed, passing over blank ones.
 */
#include "ui/views/StatusLine.h"

#include <QStringList>

QString statusLineOf(const QString& message) {
    for (const QString& line : message.split(QLatin1Char('\n'))) {
        const QString simplified = line.simplified();
        if (!simplified.isEmpty())
            return simplified;
    }
    return QString();
}
