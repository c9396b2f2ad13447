/*
 * Reads one cell as a radio id or a time, settling NULL first and then choosing the getter by the
 * column's kind.
 */
#include "store/ReportFields.h"

std::optional<qint64> radioIdAt(const ColumnStore& rows, int column, quint32 row) {
    if (rows.isNull(column, row))
        return std::nullopt;
    if (rows.info(column).kind == ColumnKind::Integer)
        return rows.integer(column, row);
    bool ok = false;
    // Text " 12 " gives 12, while "12a" or a number beyond 64 bits fails and gives none.
    const qint64 radio = rows.displayText(column, row).trimmed().toLongLong(&ok);
    return ok ? std::optional(radio) : std::nullopt;
}

DateTimeValue reportTimeAt(const ColumnStore& rows, int column, quint32 row) {
    if (rows.isNull(column, row))
        return 0;
    switch (rows.info(column).kind) {
    case ColumnKind::Integer:
        return double(rows.integer(column, row));
    case ColumnKind::Real:
    case ColumnKind::DateTime:
        return rows.number(column, row);
    case ColumnKind::Text:
        break;
    }
    return readStoredDateTime(rows.text(column, row));
}
