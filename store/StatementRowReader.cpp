/*
 * Turns the current row of a statement into cells, converting by the column's kind whatever type
 * SQLite stored, as a column can hold values of several types. The constructor fixes names and
 * kinds once; read() then refills the same cells for each row. In integer and real columns, text
 * that is no number becomes 0, while isNull is set only for a stored null.
 */
#include "store/StatementRowReader.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace {

qint64 integerOfReal(double value) {
    // Just inside the qint64 range of about 9.22e18, as converting a double beyond it is
    // undefined. -3.7 gives -3, and 1e20 gives 9.2e18.
    constexpr double limit = 9.2e18;
    return std::isfinite(value) ? qint64(std::clamp(std::trunc(value), -limit, limit)) : 0;
}

// Text in an integer column: its whole-number value, the integer part of a
// real, else 0.
qint64 integerOfText(QByteArrayView text) {
    const QByteArray trimmed = text.trimmed().toByteArray();
    bool ok = false;
    // Whole numbers are tried first to stay exact, since a double rounds above 2^53; "12.9" fails
    // here and becomes 12 below.
    const qint64 value = trimmed.toLongLong(&ok, 10);
    if (ok)
        return value;
    const double real = trimmed.toDouble(&ok);
    return ok ? integerOfReal(real) : 0;
}

double realOfText(QByteArrayView text) {
    bool ok = false;
    const double value = text.trimmed().toByteArray().toDouble(&ok);
    return ok ? value : 0.0;
}

QByteArrayView textOf(sqlite3_value* value) {
    // The text is asked for before its length, as this call may convert the value and change its
    // byte count.
    const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return data ? QByteArrayView(data, sqlite3_value_bytes(value)) : QByteArrayView();
}

} // namespace

StatementRowReader::StatementRowReader(sqlite3_stmt* statement, int leadingColumns)
    : statement_(statement) {
    const int all = sqlite3_column_count(statement);
    const int count = leadingColumns < 0 ? all : std::min(leadingColumns, all);
    for (int c = 0; c < count; ++c) {
        columns_.push_back(
            {QString::fromUtf8(sqlite3_column_name(statement, c)),
             columnKindOfDeclaredType(QString::fromUtf8(sqlite3_column_decltype(statement, c)))});
    }
    cells_.resize(count);
    timeReaders_.resize(count);
}

// The value interface reads a column in one call where the column interface
// takes three, each entering the connection; the connection stays on this
// thread, which is what that interface asks.
const std::vector<ColumnStore::Cell>& StatementRowReader::read() {
    for (int c = 0; c < int(columns_.size()); ++c) {
        ColumnStore::Cell& cell = cells_[c];
        sqlite3_value* value = sqlite3_column_value(statement_, c);
        const int type = sqlite3_value_type(value);
        // Cells are reused, so a null would otherwise keep the last row's value.
        cell = {};
        cell.isNull = type == SQLITE_NULL;
        if (cell.isNull)
            continue;
        switch (columns_[c].kind) {
        case ColumnKind::Integer:
            if (type == SQLITE_INTEGER)
                cell.integer = sqlite3_value_int64(value);
            else if (type == SQLITE_FLOAT)
                cell.integer = integerOfReal(sqlite3_value_double(value));
            else
                cell.integer = integerOfText(textOf(value));
            break;
        case ColumnKind::Real:
            // sqlite3_value_double would read the text "12abc" as 12, where realOfText gives 0.
            if (type == SQLITE_TEXT || type == SQLITE_BLOB)
                cell.number = realOfText(textOf(value));
            else
                cell.number = sqlite3_value_double(value);
            break;
        case ColumnKind::DateTime:
            cell.number = timeReaders_[c].read(textOf(value));
            break;
        case ColumnKind::Text:
            cell.text = textOf(value);
            break;
        }
    }
    return cells_;
}
