/*
 * Turns the INI text into either a usable number of minutes or no number and a message quoting the
 * text.
 */
#include "ui/alerts/SilenceMinutes.h"

SilenceMinutes SilenceMinutes::fromIni(const QString& value) {
    if (value.isEmpty())
        return {};
    // Both "15 min" and "-5" end in the message below.
    bool isNumber = false;
    const int minutes = value.toInt(&isNumber, 10);
    if (isNumber && minutes >= 0)
        return {minutes, {}};
    return {std::nullopt,
            QStringLiteral("SilenceMinutes in the INI file is not a whole number of minutes, 0 "
                           "or more: \"") +
                value +
                QStringLiteral("\". Radios are announced silent after StaleMinutes without a "
                               "report.")};
}
