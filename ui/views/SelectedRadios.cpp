/*
 * Keeps the checked ids in a fixed array that is cleared and refilled from entry 1, and read back
 * by skipping entries of 0.
 */
#include "ui/views/SelectedRadios.h"

#include "store/CoordinateText.h"

void SelectedRadios::rebuild(const QStringList& checkedTexts) {
    entries_.fill(0);
    int k = 1;
    for (const QString& text : checkedTexts) {
        bool isNumber = false;
        const qint32 id = FieldOf(text, u'-', 1).toInt(&isNumber, 10);
        // Skipped texts do not advance k, so ids stay packed; an id of 0 does take an entry.
        if (!isNumber || id < 0)
            continue;
        if (k > lastEntry)
            break;
        entries_[k++] = id;
    }
}

qint32 SelectedRadios::firstRadio() const {
    for (int entry = 1; entry <= lastReadEntry; ++entry)
        if (entries_[entry] > 0)
            return entries_[entry];
    return 0;
}

QSet<qint32> SelectedRadios::radios(int upToEntry) const {
    QSet<qint32> radios;
    for (int entry = 1; entry <= upToEntry; ++entry)
        if (entries_[entry] > 0)
            radios.insert(entries_[entry]);
    return radios;
}
