#pragma once

#include "alerts/Alert.h"

#include <QHash>
#include <QList>
#include <QSet>

// The alerts raised so far, newest first, each until the dispatcher
// acknowledges it. Only the newest `limit` are kept: in an alert storm the
// older ones are dropped and counted, so that the log stays the same size.
class AlertLog {
public:
    struct Entry {
        quint64 serial = 0; // names the entry while others come and go
        Alert alert;
        bool acknowledged = false;
    };
    static constexpr int defaultLimit = 10000;

    explicit AlertLog(int limit = defaultLimit);

    // Where `alert` goes: before the older ones; of one time, the later added
    // first.
    int placeFor(const Alert& alert) const;
    // Puts the alert at placeFor(alert); the log may hold more than its limit
    // until dropOverLimit().
    void insert(const Alert& alert);
    // Drops the oldest entries past the limit; how many.
    int dropOverLimit();
    int limit() const { return limit_; }
    // All the entries dropped so far.
    qint64 droppedCount() const { return dropped_; }

    const QList<Entry>& entries() const { return entries_; }
    // The serial of the entry added last; 0 before the first.
    quint64 lastSerial() const { return lastSerial_; }
    // The entry's row; -1 when no entry has that serial.
    int rowOf(quint64 serial) const;
    // False when no entry has that serial.
    bool acknowledge(quint64 serial);
    void acknowledgeAll();
    int unacknowledgedCount() const { return waiting_; }
    // The radios with an alert not yet acknowledged: the map marks them.
    QSet<qint32> radiosToMark() const;

private:
    void stopWaiting(const Entry& entry);

    QList<Entry> entries_;
    int limit_;
    qint64 dropped_ = 0;
    quint64 lastSerial_ = 0;
    int waiting_ = 0;
    QHash<qint32, int> waitingOfRadio_;
};
