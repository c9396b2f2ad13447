/*
 * Keeps alerts sorted by time, newest first, and counts those still waiting, in total and for each
 * radio. insert adds to both counts; acknowledging or dropping an entry takes it off them, so
 * neither needs a walk through the log. The limit holds only once dropOverLimit has run after
 * insert.
 */
#include "alerts/AlertLog.h"

#include <algorithm>

AlertLog::AlertLog(int limit)
    : limit_(limit) {}

// An alert is most often the newest: the search stops at the first entry.
int AlertLog::placeFor(const Alert& alert) const {
    const auto place = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.alert.time <= alert.time;
    });
    return int(place - entries_.begin());
}

void AlertLog::insert(const Alert& alert) {
    // Counted up before use, so the first serial is 1 and 0 names no entry.
    entries_.insert(placeFor(alert), Entry{++lastSerial_, alert, false});
    ++waiting_;
    ++waitingOfRadio_[alert.radio];
}

int AlertLog::dropOverLimit() {
    const int over = int(entries_.size()) - limit_;
    if (over <= 0)
        return 0;
    // The counts are corrected while the rows still exist.
    for (int row = limit_; row < entries_.size(); ++row) {
        if (!entries_[row].acknowledged)
            stopWaiting(entries_[row]);
    }
    entries_.remove(limit_, over);
    dropped_ += over;
    return over;
}

int AlertLog::rowOf(quint64 serial) const {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return entry.serial == serial; });
    return found == entries_.end() ? -1 : int(found - entries_.begin());
}

bool AlertLog::acknowledge(quint64 serial) {
    const int row = rowOf(serial);
    if (row < 0)
        return false;
    Entry& entry = entries_[row];
    // A second acknowledgement must not count the entry down twice.
    if (!entry.acknowledged) {
        entry.acknowledged = true;
        stopWaiting(entry);
    }
    return true;
}

void AlertLog::acknowledgeAll() {
    for (Entry& entry : entries_)
        entry.acknowledged = true;
    waiting_ = 0;
    waitingOfRadio_.clear();
}

QSet<qint32> AlertLog::radiosToMark() const {
    QSet<qint32> radios;
    for (auto it = waitingOfRadio_.begin(); it != waitingOfRadio_.end(); ++it)
        radios.insert(it.key());
    return radios;
}

// Call it once for each waiting entry: the radio must still be in the hash. Erasing at zero lets
// radiosToMark take the keys alone.
void AlertLog::stopWaiting(const Entry& entry) {
    --waiting_;
    const auto radio = waitingOfRadio_.find(entry.alert.radio);
    if (--*radio == 0)
        waitingOfRadio_.erase(radio);
}
