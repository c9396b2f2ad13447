/*
 * Tests the replay bar through its public calls and through keys sent to its slider, comparing the
 * bar's time with seconds counted from the start of the range. Each test sets a range first, since
 * times are held within it, and then a time, a speed or play; only the Escape test needs neither.
 * Playing is tested by handing advance() a fixed number of milliseconds, so no result depends on
 * how long the test takes. Short ranges expect one slider step a second, while the long ones check
 * that the time stays exact when an int cannot count the seconds.
 */
#include "ui/widgets/ReplayBar.h"

#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <limits>

// The replay bar's time under the keys, play and the range, without a map.
class ReplayBarTest : public QObject {
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
    void advance_data();
    void advance();
    void rangeKeepsOrResetsTheTime();
    void longRanges_data();
    void longRanges();
    void escapeGoesBackToLive();
};

namespace {

// In UTC no change to or from summer time can fall between two of the times compared.
const QDateTime start(QDate(2026, 3, 10), QTime(10, 0), Qt::UTC);

} // namespace

void ReplayBarTest::keys_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("seconds"); // from the start of the range, at 10:30
    QTest::addColumn<int>("speed");
    QTest::addColumn<bool>("playing");
    // The casts make QList deduce int. A QList of Qt::Key would be another type than the column's,
    // and Qt Test would reject the row.
    QTest::newRow("right steps a minute") << QList{int(Qt::Key_Right)} << 1860 << 1 << false;
    QTest::newRow("left twice") << QList{int(Qt::Key_Left), int(Qt::Key_Left)} << 1680 << 1
                                << false;
    QTest::newRow("space plays, again pauses")
        << QList{int(Qt::Key_Space), int(Qt::Key_Space)} << 1800 << 1 << false;
    QTest::newRow("space plays") << QList{int(Qt::Key_Space)} << 1800 << 1 << true;
    QTest::newRow("plus twice: 60x")
        << QList{int(Qt::Key_Plus), int(Qt::Key_Plus)} << 1800 << 60 << false;
    QTest::newRow("plus stops at 600x") << QList<int>(6, Qt::Key_Plus) << 1800 << 600 << false;
    // One plus and one minus are back at 1x, so the second minus is the press that has to do
    // nothing.
    QTest::newRow("minus stops at 1x")
        << QList{int(Qt::Key_Plus), int(Qt::Key_Minus), int(Qt::Key_Minus)} << 1800 << 1 << false;
}

void ReplayBarTest::keys() {
    QFETCH(QList<int>, keys);
    QFETCH(int, seconds);
    QFETCH(int, speed);
    QFETCH(bool, playing);

    ReplayBar bar;
    bar.setRange(start, start.addSecs(7200));
    bar.setTime(start.addSecs(1800));
    bar.show();
    // The slider is found by its object name, here and in longRanges(), so both tests depend on
    // that name staying the same.
    QSlider* slider = bar.findChild<QSlider*>(QStringLiteral("ReplaySlider"));
    slider->setFocus();
    for (const int key : keys)
        QTest::keyClick(slider, Qt::Key(key));
    QCOMPARE(bar.rangeStart().secsTo(bar.time()), seconds);
    QCOMPARE(slider->value(), seconds);
    QCOMPARE(bar.speed(), speed);
    QCOMPARE(bar.isPlaying(), playing);
}

void ReplayBarTest::advance_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<int>("nextReport"); // seconds after the start; -1 for none
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<int>("seconds"); // from the start, which is at 10:00
    QTest::addColumn<bool>("playing");
    QTest::newRow("real time") << 1 << false << -1 << 1000 << 1 << true;
    // The step is the elapsed time multiplied by the speed: 500 ms at 60x is 30 s. In the next row
    // 20 s at 600x would be 12000 s, so the time stops at the range's end, 7200, and play ends
    // with it.
    QTest::newRow("60x") << 60 << false << -1 << 500 << 30 << true;
    QTest::newRow("600x to the end stops play") << 600 << false << -1 << 20000 << 7200 << false;
    // Each of the skip rows has a plain step of 60 s. A report at 10 s lies within it, so the step
    // stays as it is; one at 3000 s lies beyond it, so the time jumps there; with none left it
    // jumps to the end and play stops.
    QTest::newRow("skip: a report within the step") << 60 << true << 10 << 1000 << 60 << true;
    QTest::newRow("skip: straight to the next report")
        << 60 << true << 3000 << 1000 << 3000 << true;
    QTest::newRow("skip: no report left, the end") << 60 << true << -1 << 1000 << 7200 << false;
}

void ReplayBarTest::advance() {
    QFETCH(int, speed);
    QFETCH(bool, skip);
    QFETCH(int, nextReport);
    QFETCH(int, elapsedMs);
    QFETCH(int, seconds);
    QFETCH(bool, playing);

    ReplayBar bar;
    bar.setRange(start, start.addSecs(7200));
    bar.setSpeed(speed);
    bar.setSkipQuietStretches(skip);
    bar.setNextReport([&](const QDateTime& after) -> std::optional<QDateTime> {
        // Only a report strictly later than the time asked about counts, otherwise play could find
        // the one it stands on again.
        if (nextReport < 0 || start.addSecs(nextReport) <= after)
            return std::nullopt;
        return start.addSecs(nextReport);
    });
    bar.setPlaying(true);
    // The spy starts after the set-up, so it counts only what advance() sends: one signal, even
    // for a jump or a stop at the end.
    QSignalSpy moved(&bar, &ReplayBar::timeChanged);
    bar.advance(elapsedMs);
    QCOMPARE(bar.rangeStart().secsTo(bar.time()), seconds);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(bar.isPlaying(), playing);
}

void ReplayBarTest::rangeKeepsOrResetsTheTime() {
    ReplayBar bar;
    bar.setRange(start, start.addSecs(7200));
    bar.setTime(start.addSecs(3600));
    // The new range, 1800 to 9000, still contains 3600, so the moment is kept. The next one ends
    // before it, and the time goes to that range's start.
    bar.setRange(start.addSecs(1800), start.addSecs(9000));
    QCOMPARE(bar.time(), start.addSecs(3600));
    bar.setRange(start.addSecs(-86400), start.addSecs(-3600));
    QCOMPARE(bar.time(), start.addSecs(-86400));
    // This time lies an hour past the range's end, so it is held at the end instead of being
    // refused.
    bar.setTime(start);
    QCOMPARE(bar.time(), start.addSecs(-3600));
}

void ReplayBarTest::longRanges_data() {
    QTest::addColumn<QDateTime>("first");
    QTest::addColumn<QDateTime>("last");
    const QDateTime now(QDate(2026, 3, 10), QTime(10, 0, 7), Qt::UTC);
    // 30,000 days are 2,592,000,000 seconds, more than the 2,147,483,647 an int can hold.
    QTest::newRow("a Fast Search range 30,000 days back") << now.addDays(-30000) << now;
    QTest::newRow("the pickers' widest range")
        << QDateTime(QDate(1752, 9, 14), QTime(0, 0), Qt::UTC)
        << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    // The cast comes before the addition, since adding 1 to the largest int would overflow.
    QTest::newRow("a second past an int of seconds")
        << now << now.addSecs(qint64(std::numeric_limits<int>::max()) + 1);
}

// Longer than a slider's int of seconds: the keys still reach both ends
// exactly and step whole minutes.
void ReplayBarTest::longRanges() {
    QFETCH(QDateTime, first);
    QFETCH(QDateTime, last);

    ReplayBar bar;
    bar.setRange(first, last);
    bar.show();
    QSlider* slider = bar.findChild<QSlider*>(QStringLiteral("ReplaySlider"));
    slider->setFocus();
    const QDateTime middle = first.addSecs(first.secsTo(last) / 2);
    bar.setTime(middle);

    QTest::keyClick(slider, Qt::Key_Right);
    QCOMPARE(bar.time(), middle.addSecs(60));
    QTest::keyClick(slider, Qt::Key_PageDown);
    // One minute forward and then a page of ten minutes back: 60 - 600 = -540.
    QCOMPARE(bar.time(), middle.addSecs(-540));
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(bar.time(), last);
    QCOMPARE(slider->value(), slider->maximum());
    QTest::keyClick(slider, Qt::Key_Left);
    QCOMPARE(bar.time(), last.addSecs(-60));
    QTest::keyClick(slider, Qt::Key_Home);
    QCOMPARE(bar.time(), first);
    QCOMPARE(slider->value(), 0);

    // Dragging the slider's middle lands near the range's middle.
    slider->setValue(slider->maximum() / 2);
    // The widest range has about 260 billion seconds, so even a slider using every positive int
    // would cover some two minutes a step. A dragged position can therefore only be near, and ten
    // minutes is allowed.
    QVERIFY(qAbs(bar.time().secsTo(middle)) <= 600);
}

void ReplayBarTest::escapeGoesBackToLive() {
    QWidget window;
    auto* bar = new ReplayBar(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy back(bar, &ReplayBar::backToLive);
    // Escape goes to the window, not to the bar, so a visible bar has to react without being sent
    // the key itself. Once hidden it must stay silent, and the count stays at 1.
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(back.count(), 1);
    bar->hide();
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(back.count(), 1);
}

QTEST_MAIN(ReplayBarTest)
#include "tst_replaybar.moc"
