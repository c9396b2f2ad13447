#include "ui/views/MarkerLabels.h"

#include "map/ScriptCommands.h"

QString MarkerLabels::titleOf(const QString& radioId, qint32 radio) const {
    // Texts from the database: only their start can show.
    const QString id = ScriptCommands::shownText(radioId);
    const QString name = ScriptCommands::shownText(names.value(radio));
    QString title = (name.isEmpty() ? id : id + QLatin1Char(' ') + name).simplified();
    if (title.size() > maxTitleLength) {
        qsizetype keep = maxTitleLength - 1;
        if (title[keep - 1].isHighSurrogate())
            --keep;
        title = title.left(keep) + QChar(0x2026);
    }
    return title;
}
