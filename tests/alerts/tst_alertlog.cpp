/*
 * Checks how AlertLog orders its entries, acknowledges them and drops the surplus. The tests fill
 * a log through add(), which inserts and then drops, and compare the order, the counts and the set
 * of marked radios. Times hang on one fixed start, so a test gives only minutes.
 */
#include "alerts/AlertLog.h"

#include <QTest>

namespace {

const QDateTime kStart(QDate(2026, 3, 1), QTime(8, 0));

// Negative minutes give a time before kStart, which is how an alert older than the others is made.
Alert entered(qint32 radio, const QString& area, int minutes) {
    Alert alert;
    alert.radio = radio;
    alert.area = area;
    alert.time = kStart.addSecs(minutes * 60);
    return alert;
}

void add(AlertLog& log, const QList<Alert>& alerts) {
    for (const Alert& alert : alerts)
        log.insert(alert);
    log.dropOverLimit();
}

QStringList order(const AlertLog& log) {
    QStringList texts;
    for (const AlertLog::Entry& entry : log.entries())
        texts << QString::number(entry.alert.radio) + ' ' + entry.alert.area;
    return texts;
}

} // namespace

class TestAlertLog : public QObject {
    Q_OBJECT

private slots:
    void newestFirst();
    void acknowledgedOneByOneOrAll();
    void keepsTheNewestAndCountsTheDropped();
};

void TestAlertLog::newestFirst() {
    AlertLog log;
    add(log, {entered(7, "A", 1), entered(7, "B", 2)});
    // A silence found later may be older than alerts already listed.
    add(log, {entered(8, "C", 0), entered(9, "D", 2)});
    // D and B share minute 2; D was inserted later and comes first.
    QCOMPARE(order(log), (QStringList{"9 D", "7 B", "7 A", "8 C"}));
}

void TestAlertLog::acknowledgedOneByOneOrAll() {
    AlertLog log;
    add(log, {entered(7, "A", 1), entered(8, "B", 2), entered(7, "C", 3)});
    QCOMPARE(log.unacknowledgedCount(), 3);
    QCOMPARE(log.radiosToMark(), (QSet<qint32>{7, 8}));

    // Entries run newest first, so front() is C of radio 7, while A of the same radio still waits.
    const quint64 newest = log.entries().front().serial;
    QVERIFY(log.acknowledge(newest));
    QVERIFY(!log.acknowledge(999));
    // Radio 7 keeps its mark while one of its alerts waits.
    QCOMPARE(log.radiosToMark(), (QSet<qint32>{7, 8}));
    QCOMPARE(log.unacknowledgedCount(), 2);

    log.acknowledgeAll();
    QCOMPARE(log.unacknowledgedCount(), 0);
    QVERIFY(log.radiosToMark().isEmpty());
    QCOMPARE(log.entries().size(), 3);
}

void TestAlertLog::keepsTheNewestAndCountsTheDropped() {
    AlertLog log(3);
    add(log, {entered(7, "A", 1), entered(8, "B", 2), entered(9, "C", 3)});
    // The back is A, the oldest. Three entries do not exceed the limit of 3, so the next call
    // drops nothing.
    QVERIFY(log.acknowledge(log.entries().back().serial));
    QCOMPARE(log.dropOverLimit(), 0);

    // Past the limit between two drops; then the oldest go, waiting or not.
    log.insert(entered(10, "D", 4));
    log.insert(entered(11, "E", 0));
    QCOMPARE(log.entries().size(), 5);
    // E (minute 0) and the acknowledged A (minute 1) go, which leaves three entries, none of them
    // acknowledged.
    QCOMPARE(log.dropOverLimit(), 2);
    QCOMPARE(order(log), (QStringList{"10 D", "9 C", "8 B"}));
    QCOMPARE(log.droppedCount(), 2);
    QCOMPARE(log.unacknowledgedCount(), 3);
    QCOMPARE(log.radiosToMark(), (QSet<qint32>{8, 9, 10}));

    // An alert older than every one kept comes and goes at once.
    QCOMPARE(log.placeFor(entered(12, "F", -5)), 3);
    add(log, {entered(12, "F", -5)});
    QCOMPARE(order(log), (QStringList{"10 D", "9 C", "8 B"}));
    QCOMPARE(log.droppedCount(), 3);
    QCOMPARE(log.radiosToMark(), (QSet<qint32>{8, 9, 10}));
    QCOMPARE(log.rowOf(log.entries()[1].serial), 1);
    // The last serial is that of F, which was dropped, so it has no row.
    QCOMPARE(log.rowOf(log.lastSerial()), -1);
}

QTEST_APPLESS_MAIN(TestAlertLog)
#include "tst_alertlog.moc"
