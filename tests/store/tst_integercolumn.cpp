#include "RowEditSteps.h"

#include "store/IntegerColumn.h"

#include <QTest>

#include <optional>
#include <vector>

// A column that holds only a first value and a count while its values count
// up by one, against a plain list of the same values, through the edits a
// re-read makes: every row and every value a pass over the column gives.
class IntegerColumnTest : public QObject {
    Q_OBJECT
private slots:
    void editsKeepEveryValue_data();
    void editsKeepEveryValue();
};

namespace {

struct Both {
    IntegerColumn column;
    std::vector<qint64> model;

    void append(qint64 value) {
        column.append(value);
        model.push_back(value);
    }
    // `count` values on from the last, or from `from`.
    void countOn(int count, std::optional<qint64> from = std::nullopt) {
        qint64 value = from ? *from : model.empty() ? 7 : model.back() + 1;
        for (int i = 0; i < count; ++i)
            append(value++);
    }
};

} // namespace

// Steps: "+N" N values counting on, "vX" the value X, "tN" a truncate to N
// rows, "eA-B" rows A to B - 1 removed, "jN" and "jX+N" a column of N values
// counting on, or from X, joined behind, "JX+N" one of N values counting
// down from X joined behind, "r" the rows reversed.
void IntegerColumnTest::editsKeepEveryValue_data() {
    QTest::addColumn<QString>("steps");
    QTest::newRow("counting, truncated, counting on") << "+100 t50 +20";
    QTest::newRow("counting, removed at the end, counting on") << "+100 e90-100 +10";
    QTest::newRow("counting, removed in the middle") << "+100 e10-20 +5";
    QTest::newRow("a value out of the count") << "+100 v5 +3";
    QTest::newRow("a value out of 32 bits") << "+10 v1099511627776 +3";
    QTest::newRow("counting from below 32 bits, then not") << "v-3000000000 +20 v5";
    QTest::newRow("joined, counting on") << "+100 j50 +3";
    QTest::newRow("joined after a gap") << "+100 j500+50 +3";
    QTest::newRow("joined to an empty column") << "j50 +10";
    QTest::newRow("an empty column joined") << "+10 j0 +10";
    QTest::newRow("truncated to nothing, counting anew") << "+10 t0 v40 +5";
    QTest::newRow("reversed") << "+100 r +5";
    QTest::newRow("values out of count joined with counting ones") << "v3 v1 j5 +2";
    QTest::newRow("a value out of 16 bits") << "v3 v1 v70000 +3";
    QTest::newRow("16 bits, then 32, then 64") << "v5 v-3 v-70000 v1099511627776 v2";
    QTest::newRow("32-bit values joined behind 16-bit ones") << "v3 v1 J70000+4 +2";
    QTest::newRow("16-bit values joined behind 32-bit ones") << "v70000 v1 J9+4 e2-4 r";
    QTest::newRow("64-bit values joined behind none") << "J1099511627776+3 +2";
}

void IntegerColumnTest::editsKeepEveryValue() {
    QFETCH(QString, steps);
    Both both;
    both.column.reserve(1000);
    for (const QString& step : steps.split(u' ')) {
        if (applyRowEdit(step, both.column, both.model))
            continue;
        const QString argument = step.mid(1);
        switch (step[0].toLatin1()) {
        case '+':
            both.countOn(argument.toInt());
            break;
        case 'v':
            both.append(argument.toLongLong());
            break;
        case 'j': {
            const QStringList parts = argument.split(u'+');
            Both other;
            const std::optional<qint64> from =
                parts.size() == 2    ? std::optional(parts[0].toLongLong())
                : both.model.empty() ? std::optional<qint64>(7)
                                     : std::optional(both.model.back() + 1);
            other.countOn(parts.back().toInt(), from);
            both.column.append(other.column);
            both.model.insert(both.model.end(), other.model.begin(), other.model.end());
            break;
        }
        case 'J': {
            const QStringList parts = argument.split(u'+');
            Both other;
            for (int i = 0; i < parts[1].toInt(); ++i)
                other.append(parts[0].toLongLong() - i);
            both.column.append(other.column);
            both.model.insert(both.model.end(), other.model.begin(), other.model.end());
            break;
        }
        }
    }

    std::vector<qint64> visited;
    both.column.forEach([&](quint32 row, qint64 value) {
        QCOMPARE(row, quint32(visited.size()));
        visited.push_back(value);
    });
    QCOMPARE(visited, both.model);
    for (quint32 row = 0; row < both.model.size(); ++row) {
        QCOMPARE(both.column.at(row), both.model[row]);
        QVERIFY(both.column.lowest() <= both.model[row]);
        QVERIFY(both.column.highest() >= both.model[row]);
    }
}

QTEST_APPLESS_MAIN(IntegerColumnTest)
#include "tst_integercolumn.moc"
