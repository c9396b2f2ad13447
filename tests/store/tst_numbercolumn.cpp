#include "RowEditSteps.h"

#include "store/DateTimeValue.h"
#include "store/NumberColumn.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

// A column that holds date-times of whole seconds in 32 bits, against a plain
// list of the same doubles: every row reads back to the same bits, whatever
// the values and the edits a re-read makes.
class NumberColumnTest : public QObject {
    Q_OBJECT
private slots:
    void valuesReadBackToTheirBits_data();
    void valuesReadBackToTheirBits();
    void editsKeepEveryValue_data();
    void editsKeepEveryValue();
};

namespace {

DateTimeValue timeOf(const char* text) {
    return readFixedFormDateTime(QString::fromLatin1(text));
}

struct Both {
    NumberColumn column;
    std::vector<double> model;

    void append(double value) {
        column.append(value);
        model.push_back(value);
    }
    // A report's time every 97 seconds, or times with milliseconds.
    void appendTimes(int count, bool withMilliseconds = false) {
        for (int i = 0; i < count; ++i) {
            const qint64 msecsOfDay = (i * 97 % 86400) * 1000 + (withMilliseconds ? 250 : 0);
            append(dateTimeValue(46372 + i / 300, msecsOfDay));
        }
    }
    void verify() const {
        for (quint32 row = 0; row < model.size(); ++row)
            QCOMPARE(std::bit_cast<quint64>(column.at(row)), std::bit_cast<quint64>(model[row]));
    }
};

} // namespace

void NumberColumnTest::valuesReadBackToTheirBits_data() {
    QTest::addColumn<double>("value");
    QTest::newRow("a report's time") << timeOf("2026-12-16 18:37:47");
    QTest::newRow("the last second of a day") << timeOf("2026-12-16 23:59:59");
    QTest::newRow("milliseconds") << timeOf("2026-12-16 18:37:47.250");
    QTest::newRow("early in 1932") << timeOf("1932-01-01 00:00:01");
    QTest::newRow("late in 2067") << timeOf("2067-12-31 23:59:59");
    QTest::newRow("before 1932") << timeOf("1901-12-13 20:45:51");
    QTest::newRow("after 2068") << timeOf("2069-06-01 12:00:00");
    QTest::newRow("before day zero") << -1.25;
    QTest::newRow("day zero") << 0.0;
    QTest::newRow("negative zero") << -0.0;
    QTest::newRow("a real") << 54.1;
    QTest::newRow("a whole real") << 5.0;
    QTest::newRow("a second's fraction short of a day") << 46372.99999999;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("the largest double") << std::numeric_limits<double>::max();
}

// The value between reports' times, and as the first of a column.
void NumberColumnTest::valuesReadBackToTheirBits() {
    QFETCH(double, value);
    Both between;
    between.appendTimes(3);
    between.append(value);
    between.appendTimes(3);
    between.verify();
    Both first;
    first.append(value);
    first.appendTimes(3);
    first.verify();
}

// Steps: "sN" N reports' times, "mN" N times with milliseconds, "tN" a
// truncate to N rows, "eA-B" rows A to B - 1 removed, "jsN" and "jmN" a
// column of such times joined behind, "r" the rows reversed.
void NumberColumnTest::editsKeepEveryValue_data() {
    QTest::addColumn<QString>("steps");
    QTest::newRow("seconds, edited") << "s100 t80 e10-20 r s5";
    QTest::newRow("seconds, then milliseconds") << "s100 m3 s5";
    QTest::newRow("milliseconds, edited") << "s10 m10 e5-12 r t8 s3";
    QTest::newRow("seconds joined to seconds") << "s10 js10 s2";
    QTest::newRow("milliseconds joined to seconds") << "s10 jm10 s2";
    QTest::newRow("seconds joined to milliseconds") << "m10 js10 s2";
    QTest::newRow("joined to an empty column") << "js10 s2";
    QTest::newRow("truncated to nothing, other values") << "s10 t0 m3 s2";
}

void NumberColumnTest::editsKeepEveryValue() {
    QFETCH(QString, steps);
    Both both;
    both.column.reserve(1000);
    for (const QString& step : steps.split(u' ')) {
        if (applyRowEdit(step, both.column, both.model))
            continue;
        const QString argument = step.mid(1);
        switch (step[0].toLatin1()) {
        case 's':
        case 'm':
            both.appendTimes(argument.toInt(), step[0] == u'm');
            break;
        case 'j': {
            Both other;
            other.appendTimes(argument.mid(1).toInt(), argument[0] == u'm');
            both.column.append(other.column);
            both.model.insert(both.model.end(), other.model.begin(), other.model.end());
            break;
        }
        }
    }
    both.verify();
}

QTEST_APPLESS_MAIN(NumberColumnTest)
#include "tst_numbercolumn.moc"
