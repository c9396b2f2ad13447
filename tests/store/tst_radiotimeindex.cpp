/*
 * Checks lookups of a radio's rows by time, where the index holds the order and the ColumnStore
 * holds the rows. The short strings of each case become a store through positions(), the index is
 * extended over it, and the rows it finds are compared with row numbers written in the case, with
 * a scan of the whole store, or with an index built in one go. Each case runs with the time column
 * as numbers and again as text, and both must give the same answers. The store has to hold its
 * rows before the index is extended or joined over it.
 */
#include "store/ColumnStore.h"
#include "store/DateTimeValue.h"
#include "store/PositionTable.h"
#include "store/RadioTimeIndex.h"
#include "tests/store/RadioTimeIndexCheck.h"

#include <QRandomGenerator>
#include <QTest>

#include <vector>

// Where each radio was at a time, against the stored times as written: the
// time column held as date-time numbers and as text, built at once and in
// appended parts.
class RadioTimeIndexTest : public QObject {
    Q_OBJECT
private slots:
    void rowAtTime_data();
    void rowAtTime();
    void trailAndNextTime_data();
    void trailAndNextTime();
    void appendedPartsEqualOneBuild_data();
    void appendedPartsEqualOneBuild();
    void rowsReadAnewFromARow_data();
    void rowsReadAnewFromARow();
};

namespace {

// "radio hh:mm" on the day the clocks go back; "radio garbage" for a time
// that does not read, "- hh:mm" for a row without a radio.
ColumnStore positions(ColumnKind timeKind, const QStringList& rows) {
    // The order of the columns matters: cells are filled by position below, and the scan in
    // appendedPartsEqualOneBuild reads the radio as column 2.
    ColumnStore store({{PositionTable::id, ColumnKind::Integer},
                       {PositionTable::time, timeKind},
                       {PositionTable::radioShortId, ColumnKind::Integer}});
    for (qsizetype row = 0; row < rows.size(); ++row) {
        // Each string needs its one space, since parts[1] is read without a check: "1 10:05"
        // splits into radio "1" and time "10:05".
        const QStringList parts = rows[row].split(u' ');
        // A colon marks a time of day, so "10:05" becomes "2026-10-25 10:05:00.000". "garbage" and
        // "2026/13/01" have none and are stored as they stand.
        const QByteArray text = parts[1].contains(u':')
                                    ? ("2026-10-25 " + parts[1] + ":00.000").toUtf8()
                                    : parts[1].toUtf8();
        std::vector<ColumnStore::Cell> cells(3);
        // Ids count from 1, while the rows expected by the tests count from 0.
        cells[0].integer = row + 1;
        if (timeKind == ColumnKind::Text) {
            // Text is stored even when it does not read as a time and is not marked NULL, so with
            // this kind the index itself has to find out that "garbage" is no time.
            cells[1].text = text;
        } else {
            cells[1].number = readStoredDateTime(QString::fromUtf8(text));
            // A number of 0 counts as no time and is stored as NULL, so the two kinds present an
            // unreadable time to the index in different forms.
            cells[1].isNull = cells[1].number == 0;
        }
        cells[2].isNull = parts[0] == u"-";
        // For "-" the conversion fails and gives 0, which is also a radio id in
        // appendedPartsEqualOneBuild; only the NULL mark set above tells the two apart.
        cells[2].integer = parts[0].toLongLong();
        store.appendRow(cells);
    }
    return store;
}

// Unlike the stored text, this has no milliseconds. Both forms must read to the same value, or the
// cases that ask exactly at a report would miss it.
DateTimeValue at(const QString& hhmm) {
    return readStoredDateTime(QStringLiteral("2026-10-25 ") + hhmm + QStringLiteral(":00"));
}

// Adds the case once for each kind and streams the kind first; `add` then streams the remaining
// values. A data function that uses it must therefore declare timeKind as its first column and the
// others in the order they are streamed.
void addForBothKinds(const char* name, const auto& add) {
    for (const auto& [kind, kindName] :
         {std::pair{ColumnKind::DateTime, "numbers"}, std::pair{ColumnKind::Text, "text"}})
        add(QTest::addRow("%s, times as %s", name, kindName) << int(kind));
}

// Radio 1 has rows 0, 2, 3 and 5, with rows 2 and 3 at the same time; radio 2 has rows 1 and 4.
const QStringList twoRadios = {"1 10:00", "2 10:02", "1 10:05", "1 10:05", "2 10:07", "1 10:12"};
// The clock went back at 03:00 to 02:00: 02:30 and 02:50 come twice.
const QStringList clockBack = {"1 02:30", "1 02:50", "1 02:10", "1 02:30", "1 02:50"};
// Radio 1 has readable times in rows 0 and 2 and unreadable ones in rows 1 and 4, radio 2 has just
// the unreadable row 5, and row 3 belongs to no radio.
const QStringList unreadable = {"1 10:00", "1 garbage",    "1 10:04",
                                "- 10:05", "1 2026/13/01", "2 garbage"};

} // namespace

void RadioTimeIndexTest::rowAtTime_data() {
    QTest::addColumn<int>("timeKind");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<qint64>("radio");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("row"); // -1: not shown
    QTest::addColumn<int>("unreadableTimes");

    const auto add = [](const char* name, QStringList rows, qint64 radio, QString time, int row,
                        int unread = 0) {
        addForBothKinds(name,
                        [&](QTestData& data) { data << rows << radio << time << row << unread; });
    };
    add("before the first report", twoRadios, 1, "09:59", -1);
    add("exactly at the first report", twoRadios, 1, "10:00", 0);
    add("exactly at a later report", twoRadios, 2, "10:07", 4);
    // Radio 2 reported at 10:02 in row 1 and at 10:07 in row 4, so at 10:06 row 1 still holds.
    add("between two reports", twoRadios, 2, "10:06", 1);
    add("equal times: the later row", twoRadios, 1, "10:05", 3);
    add("a radio that stopped keeps its last", twoRadios, 2, "23:00", 4);
    add("a radio with no reports", twoRadios, 3, "10:05", -1);
    add("clock back: the second 02:30", clockBack, 1, "02:30", 3);
    // Rows 0 and 1 were stored earlier but are stamped 02:30 and 02:50, after the time asked for;
    // 02:10 in row 2 is the newest at or before 02:20.
    add("clock back: between the passes", clockBack, 1, "02:20", 2);
    add("clock back: the second 02:50", clockBack, 1, "02:59", 4);
    // The answer is row 2 at 10:04: row 3 is later but has no radio, and rows 1 and 4 are the two
    // counted as unreadable.
    add("unreadable times left out", unreadable, 1, "23:00", 2, 2);
    add("a radio with only unreadable times", unreadable, 2, "23:00", -1, 1);
}

void RadioTimeIndexTest::rowAtTime() {
    QFETCH(int, timeKind);
    QFETCH(QStringList, rows);
    QFETCH(qint64, radio);
    QFETCH(QString, time);
    QFETCH(int, row);
    QFETCH(int, unreadableTimes);

    const ColumnStore store = positions(ColumnKind(timeKind), rows);
    RadioTimeIndex index;
    index.extend(store);
    const std::optional<quint32> found = index.rowAt(store, radio, at(time));
    QCOMPARE(found ? int(*found) : -1, row);
    const qint64 radios[] = {radio};
    // The count covers just the radios passed in: the rows hold three unreadable times, yet radio
    // 1 alone gives 2 and radio 2 alone gives 1.
    QCOMPARE(int(index.unreadableTimes(radios)), unreadableTimes);
}

void RadioTimeIndexTest::trailAndNextTime_data() {
    QTest::addColumn<int>("timeKind");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<qint64>>("radios");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QList<int>>("trail"); // of the first radio, oldest first
    QTest::addColumn<QString>("next");     // after `to`; empty: none

    const auto add = [](const char* name, QStringList rows, QList<qint64> radios, QString from,
                        QString to, QList<int> trail, QString next) {
        addForBothKinds(
            name, [&](QTestData& data) { data << rows << radios << from << to << trail << next; });
    };
    // Radio 2's report at 10:07 comes sooner than 10:12 but is not among the radios asked for; the
    // case with both radios below does expect 10:07.
    add("both ends included", twoRadios, {1}, "10:00", "10:05", {0, 2, 3}, "10:12");
    add("ties in row order", twoRadios, {1}, "10:05", "10:11", {2, 3}, "10:12");
    add("a range with no reports", twoRadios, {1, 2}, "10:13", "11:00", {}, "");
    add("next of any radio", twoRadios, {1, 2}, "10:01", "10:05", {2, 3}, "10:07");
    add("next skips a quiet stretch", twoRadios, {1}, "09:00", "10:06", {0, 2, 3}, "10:12");
    // By time the rows are 02:10 (row 2), then 02:30 twice (rows 0 and 3), so the trail does not
    // follow the order of storing.
    add("clock back: by time, ties in row order", clockBack, {1}, "02:00", "02:40", {2, 0, 3},
        "02:50");
    add("unreadable times left out", unreadable, {1}, "09:00", "23:00", {0, 2}, "");
}

void RadioTimeIndexTest::trailAndNextTime() {
    QFETCH(int, timeKind);
    QFETCH(QStringList, rows);
    QFETCH(QList<qint64>, radios);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QList<int>, trail);
    QFETCH(QString, next);

    const ColumnStore store = positions(ColumnKind(timeKind), rows);
    RadioTimeIndex index;
    index.extend(store);
    // The trail is asked for the first radio alone, the next time for the whole list.
    const std::span<const quint32> found = index.rowsBetween(store, radios[0], at(from), at(to));
    QCOMPARE(QList<int>(found.begin(), found.end()), trail);
    const std::optional<DateTimeValue> nextTime =
        index.nextTimeAfter(store, std::span(radios.cbegin(), radios.cend()), at(to));
    // A failed comparison leaves the test here, so a time compared below has a text in `next` to
    // be compared with.
    QCOMPARE(nextTime.has_value(), !next.isEmpty());
    if (nextTime)
        QCOMPARE(*nextTime, at(next));
}

void RadioTimeIndexTest::appendedPartsEqualOneBuild_data() {
    QTest::addColumn<int>("timeKind");
    QTest::addColumn<int>("parts");
    QTest::addColumn<int>("minutesBack"); // how far a report may be stamped before the newest
    QTest::addColumn<qint64>("radioSpacing");
    addForBothKinds("one part, in order", [](QTestData& data) { data << 1 << 0 << 1ll; });
    addForBothKinds("many parts, in order", [](QTestData& data) { data << 40 << 0 << 1ll; });
    addForBothKinds("many parts, clocks astray", [](QTestData& data) { data << 40 << 30 << 1ll; });
    // Ids too far apart for an array of every id between them, one past 32 bits.
    addForBothKinds("radios far apart", [](QTestData& data) { data << 40 << 30 << 3000000007ll; });
    // As a whole read's two halves: each indexed on its own, then joined.
    addForBothKinds("two halves joined, in order", [](QTestData& data) { data << -2 << 0 << 1ll; });
    addForBothKinds("two halves joined, clocks astray",
                    [](QTestData& data) { data << -2 << 30 << 1ll; });
}

// Random reports of a few radios, indexed in appended parts (or in two
// halves joined, for a negative count), against a scan of every row: the
// newest at or before the time, ties to the later row.
void RadioTimeIndexTest::appendedPartsEqualOneBuild() {
    QFETCH(int, timeKind);
    QFETCH(int, parts);
    QFETCH(int, minutesBack);
    QFETCH(qint64, radioSpacing);

    // The fixed seed gives the same reports and probes at every run, so a failure can be repeated.
    QRandomGenerator random(7);
    QStringList rows;
    int minute = 0;
    for (int row = 0; row < 2000; ++row) {
        // The minute moves on by 0 or 1, so neighbouring rows can share a time and the rule for
        // ties is put to use.
        minute += random.bounded(2);
        // With minutesBack 30 a report is stamped 0 to 29 minutes early, but not before midnight:
        // minute 10 with a draw of 25 gives 0.
        const int stamped = std::max(0, minute - (minutesBack ? random.bounded(minutesBack) : 0));
        // The ids are -2 to 2 times the spacing, so negative ids and 0 occur as well; with
        // 3000000007 they reach 6000000014 either way.
        rows << QStringLiteral("%1 %2:%3")
                    .arg((random.bounded(5) - 2) * radioSpacing)
                    .arg(stamped / 60 % 24, 2, 10, QChar(u'0'))
                    .arg(stamped % 60, 2, 10, QChar(u'0'));
    }
    const ColumnStore whole = positions(ColumnKind(timeKind), rows);
    RadioTimeIndex index;
    ColumnStore growing = positions(ColumnKind(timeKind), {});
    // Just the sign of a negative count is used; a positive one divides the rows below, so 0 is
    // not allowed.
    if (parts < 0) {
        // 2000 / 2 + 7 is 1007, so the halves hold 1007 and 993 rows, and row 0 of the second half
        // becomes row 1007 once joined.
        const qsizetype half = rows.size() / 2 + 7;
        growing = positions(ColumnKind(timeKind), rows.mid(0, half));
        index.extend(growing);
        const ColumnStore secondHalf = positions(ColumnKind(timeKind), rows.mid(half));
        RadioTimeIndex other;
        other.extend(secondHalf);
        // The store is joined first, because the index is then joined against a store that holds
        // both halves.
        growing.append(positions(ColumnKind(timeKind), rows.mid(half)));
        index.append(std::move(other), growing);
    } else {
        // 40 parts give 50 rows each; one part takes all 2000 in a single step.
        const qsizetype partSize = rows.size() / parts;
        for (qsizetype begin = 0; begin < rows.size(); begin += partSize) {
            growing.append(positions(ColumnKind(timeKind), rows.mid(begin, partSize)));
            index.extend(growing);
        }
    }
    QCOMPARE(index.indexedRows(), whole.rowCount());

    for (int probe = 0; probe < 300; ++probe) {
        const qint64 radio = (random.bounded(5) - 2) * radioSpacing;
        // The bound is exclusive, so probes run from minute 0 to one minute past the newest
        // report.
        const int probeMinute = random.bounded(minute + 2);
        const DateTimeValue time = at(QStringLiteral("%1:%2")
                                          .arg(probeMinute / 60 % 24, 2, 10, QChar(u'0'))
                                          .arg(probeMinute % 60, 2, 10, QChar(u'0')));
        std::optional<quint32> expected;
        DateTimeValue expectedTime = 0;
        for (quint32 row = 0; row < whole.rowCount(); ++row) {
            const DateTimeValue rowTime = index.timeOf(whole, row);
            // With >= a row at an equal time replaces the one found before, so of two reports at
            // 10:05 the later row is expected.
            if (whole.integer(2, row) == radio && rowTime <= time && rowTime >= expectedTime) {
                expected = row;
                expectedTime = rowTime;
            }
        }
        QCOMPARE(index.rowAt(growing, radio, time), expected);
    }
}

void RadioTimeIndexTest::rowsReadAnewFromARow_data() {
    QTest::addColumn<int>("timeKind");
    QTest::addColumn<int>("cut"); // the first row read anew
    addForBothKinds("from the first row", [](QTestData& data) { data << 0; });
    addForBothKinds("from the middle", [](QTestData& data) { data << 3; });
    addForBothKinds("the last row only", [](QTestData& data) { data << 5; });
    // The rows before are six, numbered 0 to 5, so a cut at 6 drops nothing and the new rows
    // simply follow.
    addForBothKinds("none: past the rows indexed", [](QTestData& data) { data << 6; });
}

// Rows changed in place are read anew from a row on: the index forgets the
// rows from there, the store drops them, and the rows read again join as
// appended ones. The index then equals one built over the store as it is,
// unreadable times and radios that went included.
void RadioTimeIndexTest::rowsReadAnewFromARow() {
    QFETCH(int, timeKind);
    QFETCH(int, cut);
    const QStringList before = {"1 10:00", "3 garbage", "1 10:04",
                                "2 10:05", "3 10:06",   "2 garbage"};
    // With a cut at 3 the store keeps rows 0 to 2 and ends with seven rows. Radio 4 appears here
    // for the first time, and with a cut at 0 radio 3 is gone altogether.
    const QStringList readAnew = {"1 09:58", "- 10:07", "2 10:01", "4 garbage"};
    ColumnStore store = positions(ColumnKind(timeKind), before);
    RadioTimeIndex index;
    index.extend(store);

    // The index is cut while the store still holds the rows to forget; after the next line their
    // radios and times can no longer be looked up there.
    index.truncate(store, quint32(cut));
    store.truncate(quint32(cut));
    store.append(positions(ColumnKind(timeKind), readAnew));
    index.extend(store);

    const qint64 radios[] = {1, 2, 3, 4};
    compareWithOneBuild(index, store, radios);
}

QTEST_GUILESS_MAIN(RadioTimeIndexTest)
#include "tst_radiotimeindex.moc"
