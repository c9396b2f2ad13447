/*
 * Keeps table rows as parallel per-column arrays, where a column's kind picks the one typed array
 * that it fills and the other two stay empty. Cells enter through appendRow, or a whole second
 * store is joined on by append; truncate, eraseRows and reorder then change every column in step.
 * The shared rule is that each used array, and the null flags once a column has them, holds
 * exactly rowCount_ entries, so one row number addresses all columns. A snapshot taken from one
 * store can be checked with holdsKindsOf and then compared through rowEquals with rows of another.
 */
#include "store/ColumnStore.h"

#include "app/Error.h"
#include "store/DateTimeValue.h"

#include <limits>

// columns_ is sized from infos_, not from the parameter, which has been moved from by then; this
// relies on infos_ being declared first in the class.
ColumnStore::ColumnStore(std::vector<ColumnInfo> columns)
    : infos_(std::move(columns))
    , columns_(infos_.size()) {}

int ColumnStore::columnIndex(QStringView name) const {
    for (int c = 0; c < columnCount(); ++c) {
        // With names that differ only in case, the first column wins.
        if (infos_[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

void ColumnStore::appendRow(const std::vector<Cell>& row) {
    if (rowCount_ == std::numeric_limits<quint32>::max())
        throw Error(QStringLiteral("The table has too many rows to be read"));
    for (int c = 0; c < columnCount(); ++c) {
        Column& column = columns_[c];
        const Cell& cell = row[c];
        // Flags start at the column's first NULL: if that is row 5, five false entries are filled
        // in for rows 0 to 4 and the push below adds the true one.
        if (cell.isNull && !column.hasNulls) {
            column.nulls.assign(rowCount_, false);
            column.hasNulls = true;
        }
        if (column.hasNulls)
            column.nulls.push_back(cell.isNull);
        // A NULL cell still stores its placeholder value, otherwise later rows of this column
        // would shift up by one.
        switch (infos_[c].kind) {
        case ColumnKind::Integer:
            column.integers.append(cell.integer);
            break;
        case ColumnKind::Real:
        case ColumnKind::DateTime:
            column.numbers.append(cell.number);
            break;
        case ColumnKind::Text:
            column.texts.append(cell.text);
            break;
        }
    }
    // Counted last, so an exception in the loop leaves rowCount_ at the complete rows and
    // truncate(rowCount()) can even out the columns.
    ++rowCount_;
}

// Makes room only in the array the kind uses; rowCount_ stays the same and the null flags grow on
// their own.
void ColumnStore::reserve(quint32 rows) {
    for (int c = 0; c < columnCount(); ++c) {
        Column& column = columns_[c];
        switch (infos_[c].kind) {
        case ColumnKind::Integer:
            column.integers.reserve(rows);
            break;
        case ColumnKind::Real:
        case ColumnKind::DateTime:
            column.numbers.reserve(rows);
            break;
        case ColumnKind::Text:
            column.texts.reserve(rows);
            break;
        }
    }
}

bool ColumnStore::rowEquals(quint32 row, const std::vector<Cell>& cells) const {
    for (int c = 0; c < columnCount(); ++c) {
        const Cell& cell = cells[c];
        if (isNull(c, row) != cell.isNull)
            return false;
        // Values are compared for NULLs too, so a NULL cell must carry the same placeholder that
        // was stored for the row to count as equal.
        switch (infos_[c].kind) {
        case ColumnKind::Integer:
            if (integer(c, row) != cell.integer)
                return false;
            break;
        case ColumnKind::Real:
        case ColumnKind::DateTime:
            if (number(c, row) != cell.number)
                return false;
            break;
        case ColumnKind::Text:
            if (utf8(c, row) != cell.text)
                return false;
            break;
        }
    }
    return true;
}

// Also cuts a row that failed half-way through appendRow.
void ColumnStore::append(ColumnStore&& other) {
    // Added in 64 bits because a 32-bit sum would wrap: 4294967295 + 1 would give 0 and pass the
    // check.
    if (quint64(rowCount_) + other.rowCount_ > std::numeric_limits<quint32>::max())
        throw Error(QStringLiteral("The table has too many rows to be read"));
    for (int c = 0; c < columnCount(); ++c) {
        Column& column = columns_[c];
        Column& more = other.columns_[c];
        // One side having flags is enough to need them for both: 3 rows without NULLs joined by 2
        // rows flagged true, false become false, false, false, true, false.
        if (column.hasNulls || more.hasNulls) {
            column.nulls.resize(rowCount_, false);
            more.nulls.resize(other.rowCount_, false);
            column.nulls.insert(column.nulls.end(), more.nulls.begin(), more.nulls.end());
            column.hasNulls = true;
        }
        switch (infos_[c].kind) {
        case ColumnKind::Integer:
            column.integers.append(more.integers);
            break;
        case ColumnKind::Real:
        case ColumnKind::DateTime:
            column.numbers.append(more.numbers);
            break;
        case ColumnKind::Text:
            column.texts.append(more.texts);
            break;
        }
        // Releases each source column once it is merged, so the two copies of the table never
        // exist in full side by side.
        more = Column();
    }
    rowCount_ += other.rowCount_;
    other.rowCount_ = 0;
}

// hasNulls stays set even when the cut removes the last NULL; the remaining flags are then all
// false and isNull still answers correctly.
void ColumnStore::truncate(quint32 rows) {
    for (int c = 0; c < columnCount(); ++c) {
        Column& column = columns_[c];
        if (column.hasNulls)
            column.nulls.resize(rows);
        switch (infos_[c].kind) {
        case ColumnKind::Integer:
            column.integers.truncate(rows);
            break;
        case ColumnKind::Real:
        case ColumnKind::DateTime:
            column.numbers.truncate(rows);
            break;
        case ColumnKind::Text:
            column.texts.truncate(rows);
            break;
        }
    }
    rowCount_ = rows;
}

void ColumnStore::eraseRows(quint32 first, quint32 last) {
    // An empty or reversed range does nothing; without this the unsigned last - first below could
    // wrap.
    if (first >= last)
        return;
    for (int c = 0; c < columnCount(); ++c) {
        Column& column = columns_[c];
        if (column.hasNulls)
            column.nulls.erase(column.nulls.begin() + first, column.nulls.begin() + last);
        switch (infos_[c].kind) {
        case ColumnKind::Integer:
            column.integers.eraseRows(first, last);
            break;
        case ColumnKind::Real:
        case ColumnKind::DateTime:
            column.numbers.eraseRows(first, last);
            break;
        case ColumnKind::Text:
            column.texts.eraseRows(first, last);
            break;
        }
    }
    rowCount_ -= last - first;
}

// Each column keeps the room it had for growth: without it the first rows
// a refresh appends would copy every column whole.
void ColumnStore::reorder(const std::vector<quint32>& order) {
    for (int c = 0; c < columnCount(); ++c) {
        Column& column = columns_[c];
        if (column.hasNulls) {
            // Built apart because writing in place would overwrite flags still to be read: order
            // {2, 0, 1} takes old row 2 first, then old rows 0 and 1.
            std::vector<bool> nulls(order.size());
            for (std::size_t row = 0; row < order.size(); ++row)
                nulls[row] = column.nulls[order[row]];
            column.nulls = std::move(nulls);
        }
        switch (infos_[c].kind) {
        case ColumnKind::Integer:
            column.integers.reorder(order);
            break;
        case ColumnKind::Real:
        case ColumnKind::DateTime:
            column.numbers.reorder(order);
            break;
        case ColumnKind::Text:
            column.texts.reorder(order);
            break;
        }
    }
}

QString ColumnStore::displayText(int column, quint32 row) const {
    if (isNull(column, row))
        return QString();
    switch (info(column).kind) {
    case ColumnKind::Integer:
        return QString::number(integer(column, row));
    case ColumnKind::Real:
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3.
        return QString::number(number(column, row), 'g', 15);
    case ColumnKind::DateTime:
        // The leading :: reaches the free function for date-times, which this member's own name
        // would otherwise hide.
        return ::displayText(number(column, row));
    case ColumnKind::Text:
        return text(column, row);
    }
    return QString();
}

ColumnStore::RowSnapshot ColumnStore::snapshot(quint32 row) const {
    RowSnapshot result;
    result.texts.reserve(infos_.size());
    for (int c = 0; c < columnCount(); ++c) {
        Cell cell;
        cell.isNull = isNull(c, row);
        switch (infos_[c].kind) {
        case ColumnKind::Integer:
            cell.integer = integer(c, row);
            break;
        case ColumnKind::Real:
        case ColumnKind::DateTime:
            cell.number = number(c, row);
            break;
        case ColumnKind::Text:
            // The cell views this copy rather than the store's bytes, so the snapshot outlives
            // later changes to the store.
            result.texts.push_back(utf8(c, row).toByteArray());
            cell.text = result.texts.back();
            break;
        }
        result.kinds.push_back(infos_[c].kind);
        result.cells.push_back(cell);
    }
    return result;
}

bool ColumnStore::holdsKindsOf(const RowSnapshot& snapshot) const {
    // Checked first so that the loop can index snapshot.kinds safely; column names are not
    // compared, only number and kinds.
    if (snapshot.kinds.size() != infos_.size())
        return false;
    for (int c = 0; c < columnCount(); ++c) {
        if (snapshot.kinds[c] != infos_[c].kind)
            return false;
    }
    return true;
}
