#pragma once

#include "store/ColumnStore.h"
#include "store/StoredTimeReader.h"

#include <vector>

struct sqlite3_stmt;

// Reads a statement's rows into cells through each column's kind, the kind
// following the declared type (see columnKindOfDeclaredType).
class StatementRowReader {
public:
    // Reads the statement's first leadingColumns columns, all when negative.
    explicit StatementRowReader(sqlite3_stmt* statement, int leadingColumns = -1);

    const std::vector<ColumnStore::ColumnInfo>& columns() const { return columns_; }

    // The current row; the cells' texts stay valid until the next step.
    const std::vector<ColumnStore::Cell>& read();

private:
    sqlite3_stmt* statement_;
    std::vector<ColumnStore::ColumnInfo> columns_;
    std::vector<ColumnStore::Cell> cells_;
    std::vector<StoredTimeReader> timeReaders_;
};
