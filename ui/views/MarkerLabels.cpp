#include "ui/views/MarkerLabels.h"

#include "map/ScriptCommands.h"

QString MarkerLabels::titleOf(const QString& radioId, qint32 radio) const {
    // Texts from the database: only their start can show.
    const QString id = ScriptCommands::shownText(radioId);
    const QString name = ScriptCommands::shownText(names.value(radio));
    return ScriptCommands::shownText(
        (name.isEmpty() ? id : id + QLatin1Char(' ') + name).simplified(), maxTitleLength);
}
