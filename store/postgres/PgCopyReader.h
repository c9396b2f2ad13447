#pragma once

#include "store/ColumnStore.h"
#include "store/StoredTimeReader.h"
#include "store/postgres/CopyRowFields.h"
#include "store/postgres/PgTableLayout.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

class PgConnection;

// Reads a query's rows with COPY ... TO STDOUT in the text format into a
// store through the layout's column kinds, one message a row. The server
// writes the text format for less than the binary one, which sends every
// value through a buffer of its own: its text columns go out as stored.
// Typed times come as seconds since 1970 (PgTableLayout::selectList).
class PgCopyReader {
public:
    using Progress = std::function<void(quint64 rows)>;

    explicit PgCopyReader(const PgTableLayout& layout);

    // Appends the rows COPY reads from `source` (a SELECT of the layout's
    // select list in parentheses, or PgTableLayout::wholeTable) to `into`.
    // Returns false when `cancel` was set, with the rows read so far
    // appended; throws Error with the server's message.
    bool read(PgConnection& connection, const QString& source, ColumnStore& into,
              const std::atomic_bool* cancel = nullptr, const Progress& progress = {});

private:
    // A typed time's seconds of the row before and its value: reports
    // arrive in bursts that share one time.
    struct TimeMemo {
        std::string seconds;
        double value = 0;
    };

    void readRow(QByteArrayView message, ColumnStore& into);
    void readCell(int column, QByteArrayView field, ColumnStore::Cell& cell);
    // The field as written: most rows hold no backslash, and theirs are read
    // in place.
    QByteArrayView unescaped(int column, QByteArrayView field) {
        return escaped_ ? undoEscapes(column, field) : field;
    }
    QByteArrayView undoEscapes(int column, QByteArrayView field);
    double typedTimeOf(int column, QByteArrayView seconds);

    std::vector<PgTableLayout::Column> columns_;
    std::vector<ColumnStore::Cell> cells_;
    std::vector<std::string> unescaped_; // a column's field with its escapes undone
    std::vector<TimeMemo> timeMemos_;
    std::vector<StoredTimeReader> timeReaders_; // of times stored as text
    CopyRowFields fields_;                      // of the row being read
    bool escaped_ = false;                      // the row being read holds a backslash
};
