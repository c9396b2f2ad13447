/*
 * Plays rows of refresh results into a BusyPatience and checks after each one whether it is passed
 * over or reported. The times are made up from whole seconds, so nothing waits for a real clock. A
 * successful refresh counts as not passed over, since there is nothing to hide.
 */
#include "ui/views/BusyPatience.h"

#include <QTest>

using namespace std::chrono_literals;

// Refreshes in a row, each at a second of its own: failed, busy, and
// whether the window passes over it with a patience of 10 s.
struct Refresh {
    int second;
    bool failed;
    bool busy;
    bool passedOver;
};
Q_DECLARE_METATYPE(QList<Refresh>)

class TestBusyPatience : public QObject {
    Q_OBJECT

private slots:
    void passesOverShortLocksOnly_data() {
        QTest::addColumn<QList<Refresh>>("refreshes");
        QTest::newRow("a lock gone at the next tick")
            << QList<Refresh>{{0, true, true, true}, {1, false, false, false}};
        // The limit itself is outside the patience: 9 s after the first lock is passed over, 10 s
        // is reported.
        QTest::newRow("a lock that lasts is reported once it has lasted")
            << QList<Refresh>{{0, true, true, true},
                              {9, true, true, true},
                              {10, true, true, false},
                              {11, true, true, false}};
        // The read at second 8 ends the first wait, so second 18 is only 9 s into the wait begun
        // at 9.
        QTest::newRow("a read between two locks starts the wait again")
            << QList<Refresh>{{0, true, true, true},
                              {8, false, false, false},
                              {9, true, true, true},
                              {18, true, true, true}};
        QTest::newRow("any other failure is reported at once")
            << QList<Refresh>{{0, true, false, false}, {1, true, true, true}};
        QTest::newRow("another failure in a lock ends the wait")
            << QList<Refresh>{{0, true, true, true},
                              {5, true, false, false},
                              {6, true, true, true},
                              {15, true, true, true}};
    }

    void passesOverShortLocksOnly() {
        QFETCH(QList<Refresh>, refreshes);
        // One object serves the whole row, because the start of a wait has to carry over from one
        // refresh to the next.
        BusyPatience patience(10s);
        const BusyPatience::Clock::time_point start{};
        for (const Refresh& refresh : refreshes)
            QVERIFY2(patience.passOver(refresh.failed, refresh.busy,
                                       start + std::chrono::seconds(refresh.second)) ==
                         refresh.passedOver,
                     qPrintable(QStringLiteral("at second %1").arg(refresh.second)));
    }
};

QTEST_GUILESS_MAIN(TestBusyPatience)
#include "tst_busypatience.moc"
