#pragma once

#include <QString>

#include <optional>

// The INI value "SilenceMinutes": after how many minutes without a report a
// followed radio is announced silent, 0 for never. Empty means as long as
// StaleMinutes; anything but a whole number of 0 or more does the same, with
// a message for the user.
struct SilenceMinutes {
    std::optional<int> minutes; // none: StaleMinutes'
    QString problem;            // empty when the value was usable

    static SilenceMinutes fromIni(const QString& value);
};
