/*
 * Checks ColumnStore by making the same edits to it and to plain vectors, then comparing them row
 * by row. One test appends, erases, truncates, reorders and appends again; the other fills two
 * stores, joins them and goes on appending. Both feed rows through appendBoth, which keeps store
 * and model in step, and both use one integer column and one text column. The data rows vary the
 * number of different texts, their width, the size of the integers and the places of NULLs, so
 * that a change of any of these falls before, inside or after an edit.
 */
#include "store/ColumnStore.h"

#include <QTest>

#include <numeric>
#include <random>
#include <vector>

// The compact columns against a plain model of the same rows, through the
// appends, cuts and removals a re-read makes, and a whole read's sort.
class ColumnStoreTest : public QObject {
    Q_OBJECT
private slots:
    void editsKeepEveryRow_data();
    void editsKeepEveryRow();
    void joinedPartsEqualOneStore_data();
    void joinedPartsEqualOneStore();
};

namespace {

// One entry per row in each vector. The nulls and integers describe column 0 and the texts column
// 1, whose cells are not NULL in these tests, so an edit has to be made to the three vectors
// alike.
struct Model {
    std::vector<bool> nulls;
    std::vector<qint64> integers;
    std::vector<QByteArray> texts;
};

void appendBoth(ColumnStore& store, Model& model, qint64 integer, const QByteArray& text,
                bool isNull) {
    std::vector<ColumnStore::Cell> cells(2);
    // The cells stand in the order of the store's columns: the integer first, then the text. A
    // NULL carries the integer 0 on both sides, because the tests compare the integer of NULL rows
    // as well.
    cells[0].isNull = isNull;
    cells[0].integer = isNull ? 0 : integer;
    cells[1].text = text;
    store.appendRow(cells);
    model.nulls.push_back(isNull);
    model.integers.push_back(isNull ? 0 : integer);
    model.texts.push_back(text);
}

// "value N", its number padded to `width` digits when one is given: texts of
// one width, as a writer's coordinates mostly are, or of several.
QByteArray textOf(int number, int width) {
    // With width 5 the number 7 gives "value 00007", with width 0 "value 7". A number longer than
    // the width is kept whole, not cut.
    const QByteArray digits = QByteArray::number(number);
    return "value " + (width > 0 ? digits.rightJustified(width, '0') : digits);
}

} // namespace

// The erased range is half open and given in row numbers before the removal; truncateTo counts the
// rows left after it. In the first row, erasing 10 to 300 leaves 210 of the 500 rows, and the cut
// then leaves 150.
void ColumnStoreTest::editsKeepEveryRow_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("distinctTexts");
    QTest::addColumn<qint64>("integerScale");
    QTest::addColumn<int>("eraseFirst");
    QTest::addColumn<int>("eraseLast");
    QTest::addColumn<int>("truncateTo");
    QTest::addColumn<int>("oneWidthUntil"); // texts of one width before this row
    QTest::addColumn<bool>("countingUp");   // integers i + 7, none NULL, as ids written in order
    QTest::newRow("coded texts, narrow integers")
        << 500 << 7 << qint64(1) << 10 << 300 << 150 << 0 << false;
    QTest::newRow("texts past the dictionary")
        << 9000 << 9000 << qint64(1) << 4000 << 4100 << 8000 << 0 << false;
    QTest::newRow("wide integers") << 600 << 3 << qint64(1) << 0 << 100 << 499 << 0 << false;
    // With 20000 possible texts, the 9000 rows and the 30 appended later all differ. Erasing
    // leaves 8600 rows, so the truncation to 8600 has nothing to cut.
    QTest::newRow("removal at the end")
        << 9000 << 20000 << qint64(1) << 8500 << 8900 << 8600 << 0 << false;
    // Equal ends make an empty range and truncateTo is the full count, so both calls must change
    // nothing. The scale takes the integers past 32 bits from the second row on.
    QTest::newRow("nothing removed")
        << 50 << 50 << qint64(10000000000) << 20 << 20 << 50 << 0 << false;
    // The limit lies beyond the last row, so the appended texts are padded too.
    QTest::newRow("bytes of one width throughout")
        << 9000 << 9000 << qint64(1) << 4000 << 4100 << 8000 << 1000000 << false;
    QTest::newRow("another width among the bytes before the removals")
        << 9000 << 9000 << qint64(1) << 4000 << 4100 << 8000 << 6000 << false;
    // The appended rows start the texts over without padding: row 9000 gives "value 0" after 9000
    // texts of five digits.
    QTest::newRow("another width only in the rows appended after the sort")
        << 9000 << 9000 << qint64(1) << 4000 << 4100 << 8000 << 9000 << false;
    QTest::newRow("another width while coded")
        << 9000 << 9000 << qint64(1) << 10 << 20 << 8000 << 2000 << false;
    // The removal leaves a gap in the run: row 3999 holds 4006 and the row after it 4107.
    QTest::newRow("ids counting up, removed in the middle")
        << 9000 << 9000 << qint64(1) << 4000 << 4100 << 8000 << 0 << true;
    // The erased range reaches the last row, so what is left still counts up without a gap.
    QTest::newRow("ids counting up, removed at the end")
        << 9000 << 9000 << qint64(1) << 8500 << 9000 << 8400 << 0 << true;
    QTest::newRow("ids counting up, nothing removed")
        << 50 << 50 << qint64(1) << 20 << 20 << 50 << 0 << true;
}

void ColumnStoreTest::editsKeepEveryRow() {
    QFETCH(int, rows);
    QFETCH(int, distinctTexts);
    QFETCH(qint64, integerScale);
    QFETCH(int, eraseFirst);
    QFETCH(int, eraseLast);
    QFETCH(int, truncateTo);
    QFETCH(int, oneWidthUntil);
    QFETCH(bool, countingUp);
    ColumnStore store(
        {{QStringLiteral("n"), ColumnKind::Integer}, {QStringLiteral("t"), ColumnKind::Text}});
    Model model;
    const auto append = [&](int i) {
        // Unless counting up, the values start at -3, so a negative one is included, and row 400
        // alone jumps to 2^40: a column of smaller values has to take in one that needs more than
        // 32 bits.
        const qint64 integer = countingUp ? i + 7
                               : i == 400 ? qint64(1) << 40
                                          : i * integerScale - 3;
        appendBoth(store, model, integer, textOf(i % distinctTexts, i < oneWidthUntil ? 5 : 0),
                   !countingUp && i % 11 == 5);
    };
    for (int i = 0; i < rows; ++i)
        append(i);

    // Equal arguments and a range ending at the last row are both among the data. The model's
    // iterators use the same half-open range.
    store.eraseRows(quint32(eraseFirst), quint32(eraseLast));
    model.nulls.erase(model.nulls.begin() + eraseFirst, model.nulls.begin() + eraseLast);
    model.integers.erase(model.integers.begin() + eraseFirst, model.integers.begin() + eraseLast);
    model.texts.erase(model.texts.begin() + eraseFirst, model.texts.begin() + eraseLast);
    // The model's resize would add blank rows if it were given more than are left; the minimum
    // keeps it a cut.
    const int kept = std::min<int>(truncateTo, int(model.texts.size()));
    store.truncate(quint32(kept));
    model.nulls.resize(kept);
    model.integers.resize(kept);
    model.texts.resize(kept);
    // Rows put in another order, as a whole read sorted after reading.
    std::vector<quint32> order(kept);
    std::iota(order.begin(), order.end(), 0u);
    // The fixed seed repeats the same order on each run, so a failure can be reproduced.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    store.reorder(order);
    Model reordered;
    // Entry k of the order names the old row that becomes row k. The model is rebuilt by that
    // reading, which is the meaning reorder has to share.
    for (const quint32 row : order) {
        reordered.nulls.push_back(model.nulls[row]);
        reordered.integers.push_back(model.integers[row]);
        reordered.texts.push_back(model.texts[row]);
    }
    model = std::move(reordered);
    // The numbering goes on from the original row count, whatever was removed. These rows show
    // that the store still takes appends after the cuts and the sort.
    for (int i = rows; i < rows + 30; ++i)
        append(i);

    QCOMPARE(store.rowCount(), quint32(model.texts.size()));
    for (quint32 row = 0; row < store.rowCount(); ++row) {
        // An element of vector<bool> is a proxy object, and QCOMPARE wants the same type on both
        // sides.
        QCOMPARE(store.isNull(0, row), bool(model.nulls[row]));
        QCOMPARE(store.integer(0, row), model.integers[row]);
        QCOMPARE(store.utf8(1, row), model.texts[row]);
    }
}

// A table read in two parts side by side is joined: the joined store must
// hold exactly what one store fed every row holds, and take rows after.
void ColumnStoreTest::joinedPartsEqualOneStore_data() {
    // Row numbers run on through both parts, so nullsFrom and wideFrom may fall in either. 1000000
    // lies past the last row and means not at all.
    QTest::addColumn<int>("firstRows");
    QTest::addColumn<int>("secondRows");
    QTest::addColumn<int>("firstDistinct");  // texts of the first part
    QTest::addColumn<int>("secondDistinct"); // texts of the second, some shared
    QTest::addColumn<int>("nullsFrom");      // rows from here on are NULL every 7th
    QTest::addColumn<int>("wideFrom");       // rows from here on hold 64-bit values
    QTest::addColumn<int>("firstWidth");     // digits of the first part's texts, 0 for any
    QTest::addColumn<int>("secondWidth");    // and of the second's and the rows after
    QTest::newRow("both coded, shared texts") << 300 << 400 << 5 << 9 << 0 << 1000000 << 0 << 0;
    QTest::newRow("coded then bytes") << 300 << 9000 << 5 << 9000 << 1000000 << 1000000 << 0 << 0;
    QTest::newRow("bytes then coded") << 9000 << 300 << 9000 << 5 << 1000000 << 1000000 << 0 << 0;
    QTest::newRow("both bytes") << 9000 << 9000 << 9000 << 9000 << 4000 << 2000 << 0 << 0;
    QTest::newRow("dictionaries too large together")
        << 9000 << 9000 << 3000 << 3000 << 1000000 << 0 << 0 << 0;
    // The first part ends at row 200 and the first NULL is row 252, the first multiple of 7 from
    // 250 on.
    QTest::newRow("nulls only in the second") << 200 << 200 << 4 << 4 << 250 << 1000000 << 0 << 0;
    QTest::newRow("nulls only in the first") << 200 << 200 << 4 << 4 << 0 << 1000000 << 0 << 0;
    // The wide values begin at row 300, which is row 100 of the second part, so that part holds
    // both sizes itself.
    QTest::newRow("wide only in the second") << 200 << 200 << 4 << 4 << 1000000 << 300 << 0 << 0;
    // The distinct count of an empty part is not used, since no row is appended with it.
    QTest::newRow("empty first") << 0 << 500 << 1 << 7 << 100 << 1000000 << 0 << 0;
    QTest::newRow("empty second") << 500 << 0 << 7 << 1 << 100 << 1000000 << 0 << 0;
    QTest::newRow("both bytes of one width")
        << 9000 << 9000 << 9000 << 9000 << 1000000 << 1000000 << 5 << 5;
    // Each part has a single width, but the two differ by one byte, so the joined column no longer
    // has one.
    QTest::newRow("bytes of one width, then of another")
        << 9000 << 9000 << 9000 << 9000 << 1000000 << 1000000 << 5 << 6;
    QTest::newRow("bytes of one width, then of several")
        << 9000 << 9000 << 9000 << 9000 << 1000000 << 1000000 << 5 << 0;
    QTest::newRow("bytes of several widths, then of one")
        << 9000 << 9000 << 9000 << 9000 << 1000000 << 1000000 << 0 << 5;
    QTest::newRow("coded then bytes, one width")
        << 300 << 9000 << 5 << 9000 << 1000000 << 1000000 << 5 << 5;
    // The first part has no text from which a width could be known; the joined column has to take
    // it from the second.
    QTest::newRow("empty first, bytes of one width")
        << 0 << 9000 << 1 << 9000 << 1000000 << 1000000 << 5 << 5;
}

void ColumnStoreTest::joinedPartsEqualOneStore() {
    QFETCH(int, firstRows);
    QFETCH(int, secondRows);
    QFETCH(int, firstDistinct);
    QFETCH(int, secondDistinct);
    QFETCH(int, nullsFrom);
    QFETCH(int, wideFrom);
    QFETCH(int, firstWidth);
    QFETCH(int, secondWidth);
    const std::vector<ColumnStore::ColumnInfo> columns{{QStringLiteral("n"), ColumnKind::Integer},
                                                       {QStringLiteral("t"), ColumnKind::Text}};
    ColumnStore whole(columns);
    ColumnStore first(columns);
    ColumnStore second(columns);
    // Asks for room for both parts before the first row goes in.
    first.reserve(quint32(firstRows + secondRows));
    Model model;
    // appendBoth needs a model to write to, but the parts are not compared on their own, so this
    // one is filled and ignored.
    Model unused;
    const auto append = [&](ColumnStore& part, int i, int distinct) {
        const qint64 integer = i >= wideFrom ? (qint64(1) << 40) + i : i - 3;
        // Rows appended after the join count as past the first part, so they take the second
        // width.
        const QByteArray text = textOf(i % distinct, i < firstRows ? firstWidth : secondWidth);
        const bool isNull = i >= nullsFrom && i % 7 == 0;
        appendBoth(part, unused, integer, text, isNull);
        appendBoth(whole, model, integer, text, isNull);
    };
    for (int i = 0; i < firstRows; ++i)
        append(first, i, firstDistinct);
    for (int i = firstRows; i < firstRows + secondRows; ++i)
        append(second, i, secondDistinct);

    first.append(std::move(second));
    for (int i = firstRows + secondRows; i < firstRows + secondRows + 20; ++i)
        append(first, i, 3);

    QCOMPARE(first.rowCount(), whole.rowCount());
    // The join moves the rows out, and the second store must be left with none.
    QCOMPARE(second.rowCount(), quint32(0));
    for (quint32 row = 0; row < whole.rowCount(); ++row) {
        QCOMPARE(first.isNull(0, row), bool(model.nulls[row]));
        QCOMPARE(first.integer(0, row), model.integers[row]);
        QCOMPARE(first.utf8(1, row), model.texts[row]);
    }
    // The joined bounds may be wider than those of the single store, but not narrower: a value
    // outside them would contradict them.
    QVERIFY(first.integers(0).lowest() <= whole.integers(0).lowest());
    QVERIFY(first.integers(0).highest() >= whole.integers(0).highest());
}

// Runs without an application object, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(ColumnStoreTest)
#include "tst_columnstore.moc"
