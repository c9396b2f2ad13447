#include "store/postgres/CopyRowFields.h"

#include <QTest>

#include <random>
#include <vector>

// A row's fields against a split a byte at a time, for rows whose tabs and
// backslashes fall on every side of the sixteen-byte steps. Each row lies in
// a buffer that goes on with tabs and backslashes, which a read past the
// row's end would find.
class CopyRowFieldsTest : public QObject {
    Q_OBJECT
private slots:
    void fieldsAsSplitByteByByte_data();
    void fieldsAsSplitByteByByte();
};

namespace {

struct Split {
    std::vector<QByteArray> fields;
    bool backslash = false;
};

Split byteByByte(const QByteArray& row) {
    Split split{{QByteArray()}, false};
    for (const char c : row) {
        if (c == '\t')
            split.fields.emplace_back();
        else
            split.fields.back() += c;
        split.backslash = split.backslash || c == '\\';
    }
    return split;
}

} // namespace

void CopyRowFieldsTest::fieldsAsSplitByteByByte_data() {
    QTest::addColumn<QByteArray>("row");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one tab") << QByteArray("\t");
    QTest::newRow("a report") << QByteArray("17\tGalata Relay\t2026-12-12 22:13:44\t101\tN\t"
                                            "40.578373\tE\t28.563803\t98.9\t727");
    QTest::newRow("NULLs and escapes") << QByteArray("\\N\tline\\nbreak\t\\\\\t\\N");
    for (int size = 1; size <= 50; ++size) {
        for (const char mark : {'\t', '\\'}) {
            for (int at = 0; at < size; ++at) {
                QByteArray row(size, 'a');
                row[at] = mark;
                QTest::addRow("%s at %d of %d", mark == '\t' ? "tab" : "backslash", at, size)
                    << row;
            }
        }
        QTest::addRow("%d tabs", size) << QByteArray(size, '\t');
    }
    std::mt19937 random(11);
    for (int i = 0; i < 200; ++i) {
        QByteArray row(int(random() % 100), 'a');
        for (char& c : row)
            c = "a\t\\b"[random() % 4];
        QTest::addRow("mixed %d", i) << row;
    }
}

void CopyRowFieldsTest::fieldsAsSplitByteByByte() {
    QFETCH(QByteArray, row);
    const QByteArray buffer = row + QByteArray("\t\\\t\t\\\t\t\t\\\t\t\t\t\t\t\t\t\t");
    CopyRowFields fields;
    const bool backslash = fields.split(QByteArrayView(buffer).first(row.size()));
    const Split expected = byteByByte(row);
    QCOMPARE(backslash, expected.backslash);
    QCOMPARE(fields.count(), expected.fields.size());
    for (std::size_t i = 0; i < fields.count(); ++i)
        QCOMPARE(fields[i], QByteArrayView(expected.fields[i]));
}

QTEST_APPLESS_MAIN(CopyRowFieldsTest)
#include "tst_copyrowfields.moc"
