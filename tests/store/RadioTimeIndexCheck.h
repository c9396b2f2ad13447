#pragma once

#include "store/ColumnStore.h"
#include "store/RadioTimeIndex.h"

#include <QList>
#include <QTest>

#include <algorithm>
#include <span>
#include <vector>

// Compares an index built in steps with one built over the store at once:
// the rows indexed, the radios, each radio's rows and, for `radios`, the
// reports left out because their time does not read.
inline void compareWithOneBuild(const RadioTimeIndex& index, const ColumnStore& store,
                                std::span<const qint64> radios) {
    RadioTimeIndex built;
    built.extend(store);
    QCOMPARE(index.indexedRows(), built.indexedRows());
    std::vector<qint64> indexed = index.radios();
    std::vector<qint64> expected = built.radios();
    std::sort(indexed.begin(), indexed.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(QList<qint64>(indexed.begin(), indexed.end()),
             QList<qint64>(expected.begin(), expected.end()));
    for (const qint64 radio : expected) {
        const std::span<const quint32> rows = index.rowsOf(radio);
        const std::span<const quint32> builtRows = built.rowsOf(radio);
        QCOMPARE(QList<quint32>(rows.begin(), rows.end()),
                 QList<quint32>(builtRows.begin(), builtRows.end()));
    }
    for (const qint64 radio : radios) {
        const qint64 one[] = {radio};
        QCOMPARE(index.unreadableTimes(one), built.unreadableTimes(one));
    }
}
