#include "ui/alerts/SilenceMinutes.h"

#include <QTest>

// The INI key of the silence alerts: what each value sets, and a message
// naming the key and the value for anything unusable.
class TestSilenceMinutes : public QObject {
    Q_OBJECT
private slots:
    void values_data();
    void values();
};

void TestSilenceMinutes::values_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("minutes"); // -1: as StaleMinutes
    QTest::addColumn<bool>("problem");
    QTest::newRow("missing key") << "" << -1 << false;
    QTest::newRow("minutes") << "30" << 30 << false;
    QTest::newRow("zero, never") << "0" << 0 << false;
    QTest::newRow("negative") << "-5" << -1 << true;
    QTest::newRow("fraction") << "2.5" << -1 << true;
    QTest::newRow("word") << "off" << -1 << true;
}

void TestSilenceMinutes::values() {
    QFETCH(QString, value);
    QFETCH(int, minutes);
    QFETCH(bool, problem);
    const SilenceMinutes read = SilenceMinutes::fromIni(value);
    QCOMPARE(read.minutes.value_or(-1), minutes);
    QCOMPARE(!read.problem.isEmpty(), problem);
    if (problem)
        QVERIFY(read.problem.contains("SilenceMinutes") && read.problem.contains(value));
}

QTEST_APPLESS_MAIN(TestSilenceMinutes)
#include "tst_silenceminutes.moc"
