/*
 * Keeps a current position among the rows that pass a filter, over rows that a replica holds and
 * updates. Positions count passing rows, and passing_ turns them into store rows before a value is
 * read. A refresh or an adopted load yields a Change, from which settle recomputes the passing
 * rows, finds the current row again and sends the signals. A filter change takes a shorter path
 * through reapplyFilter, because the store itself stays as it was.
 */
#include "store/TableCursor.h"

#include "app/Error.h"

#include <cmath>
#include <limits>

namespace {

// Both limits are included: 2147483647 passes, 2147483648 throws.
qint32 checkedInteger(qint64 value, const QString& column) {
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw Error(QStringLiteral("The value %1 of column %2 is not a 32-bit integer")
                        .arg(value)
                        .arg(column));
    return qint32(value);
}

} // namespace

// The rows are reached through the member replica_, as the parameter is empty after the move. This
// needs replica_ to stay declared before passing_, since members are initialised in declaration
// order.
TableCursor::TableCursor(std::unique_ptr<TableReplica> replica, QObject* parent)
    : QObject(parent)
    , replica_(std::move(replica))
    , passing_(replica_->rows()) {
    // Models over the rows hear of a change before the rows change.
    connect(replica_.get(), &TableReplica::rowsAboutToChange, this, &TableCursor::rowsAboutToReset);
    connect(replica_.get(), &TableReplica::loadingChanged, this, &TableCursor::loadingChanged);
    connect(replica_.get(), &TableReplica::loadProgress, this, &TableCursor::loadProgress);
    connect(replica_.get(), &TableReplica::loadFailed, this, &TableCursor::loadFailed);
}

TableCursor::~TableCursor() = default;

void TableCursor::open() {
    adoptLoad();
    const TableReplica::Change change = replica_->refresh();
    // settle is told to reset even when nothing changed, and the replica announces only real
    // changes, so the warning before that reset has to come from here.
    if (!change.any())
        emit rowsAboutToReset();
    settle(change, {}, true);
}

void TableCursor::refresh() {
    try {
        adoptLoad();
        // Taken after adoptLoad, which may move the current row, and in a statement of its own,
        // because the evaluation order of function arguments would not ensure that it precedes the
        // read.
        const Remembered before = rememberCurrent();
        settle(replica_->refresh(), before, false);
    } catch (const Error& error) {
        refreshError_ = error.message();
        refreshWasBusy_ = error.isBusy();
        throw;
    }
    refreshError_.clear();
    refreshWasBusy_ = false;
}

// An error from settle goes to the caller; only refresh records it in refreshError_.
bool TableCursor::adoptLoad() {
    if (!replica_->hasLoad())
        return false;
    const Remembered before = rememberCurrent();
    settle(replica_->adoptLoad(), before, false);
    return true;
}

void TableCursor::resumeLoading() {
    replica_->resumeLoading();
    refresh();
}

// Sets both members or neither; settle tests the values alone before it uses both.
TableCursor::Remembered TableCursor::rememberCurrent() const {
    Remembered remembered;
    remembered.storeRow = currentStoreRow();
    if (remembered.storeRow)
        remembered.values = rows().snapshot(*remembered.storeRow);
    return remembered;
}

// Takes what the replica did to the rows and finds the current row again:
// the one before while its values all match and it passes, else the first
// passing row that matches it. Rows that did not change need no reset,
// which would make a grid lay them out again. A filter that no longer fits
// the table's columns lets no row pass, and throws.
void TableCursor::settle(const TableReplica::Change& change, const Remembered& before, bool reset) {
    // The error is held back to the end: the rows are already replaced by then, so listeners must
    // first get the reset and the change that go with them.
    std::optional<Error> unbound;
    if (change.replaced) {
        try {
            passing_.rebind(expression_);
        } catch (const Error& error) {
            unbound = error;
        }
    }
    if (change.any())
        passing_.compute(filtered_, replica_->index());
    int row = rowCount() > 0 ? 0 : -1;
    if (before.values)
        row = rowMatching(*before.values, *before.storeRow).value_or(row);
    if (reset || change.any())
        finishReset(row);
    else
        moveToRow(row, row <= 0, rowCount() == 0);
    if (change.any())
        emit rowsRead(change);
    if (unbound)
        throw *unbound;
}

// In the scan one integer column is compared first: rows appended behind
// leave the current row where it was, and a view's step refreshes once per
// radio.
std::optional<int> TableCursor::rowMatching(const ColumnStore::RowSnapshot& remembered,
                                            quint32 storeRowBefore) const {
    const ColumnStore& store = rows();
    // Replaced rows may have other columns, while the code below indexes the remembered cells by
    // the store's columns and compares them as the same kind.
    if (!store.holdsKindsOf(remembered))
        return std::nullopt;
    // The old place may lie past the end after rows were erased. A row that is equal there but
    // filtered out does not end the search, as a duplicate further on may pass.
    if (storeRowBefore < store.rowCount() && store.rowEquals(storeRowBefore, remembered.cells)) {
        if (const auto row = passing_.indexOf(storeRowBefore))
            return row;
    }
    int key = 0;
    // Finds the first integer column with a remembered value. With text, a NULL integer and the
    // integer 7, key becomes 2; with no such column it ends at columnCount() and the scan compares
    // whole rows.
    while (key < columnCount() &&
           (store.info(key).kind != ColumnKind::Integer || remembered.cells[key].isNull))
        ++key;
    for (int candidate = 0; candidate < rowCount(); ++candidate) {
        const quint32 row = passing_.storeRow(candidate);
        if (key < columnCount() && store.integers(key).at(row) != remembered.cells[key].integer)
            continue;
        if (store.rowEquals(row, remembered.cells))
            return candidate;
    }
    return std::nullopt;
}

// The filter and whether it is on outlast the close, so a later open applies them again.
void TableCursor::close() {
    replica_->close();
    passing_.clear();
    finishReset(-1);
}

void TableCursor::setFiltered(bool on) {
    if (on == filtered_)
        return;
    filtered_ = on;
    if (isOpen())
        reapplyFilter();
}

void TableCursor::setFilter(const QString& text) {
    takeFilter(parseFilter(text), text);
    if (isOpen() && filtered_)
        reapplyFilter();
}

// The expression bound to the rows held; throws and keeps the filter before
// when it names no column.
void TableCursor::takeFilter(FilterExpression expression, std::optional<QString> text) {
    // Binding comes before both assignments, so a throw leaves the old filter whole. While closed,
    // column names go unchecked until settle rebinds the expression to a replaced store.
    if (isOpen())
        passing_.bind(expression);
    filterText_ = std::move(text);
    expression_ = std::move(expression);
}

QString TableCursor::filter() const {
    return filterText_ ? *filterText_ : filterText(expression_);
}

void TableCursor::applyFilter(const QString& text) {
    // Parsing is passed on as a function so that a parse error arises inside the try of
    // applyFilterFrom, which turns filtering off.
    applyFilterFrom([&text] { return parseFilter(text); }, text);
}

void TableCursor::applyFilter(FilterExpression expression) {
    // Moves the expression out, so this function can be called only once.
    applyFilterFrom([&expression] { return std::move(expression); }, std::nullopt);
}

// As its three steps would, with one reset instead of three: a grid lays out
// its rows at every reset, and a view filters once per radio.
void TableCursor::applyFilterFrom(const std::function<FilterExpression()>& expression,
                                  std::optional<QString> text) {
    try {
        takeFilter(expression(), std::move(text));
    } catch (...) {
        setFiltered(false);
        throw;
    }
    // Set directly, because setFiltered would cause a reset of its own or, with filtering already
    // on, do nothing.
    filtered_ = true;
    if (isOpen())
        reapplyFilter();
}

void TableCursor::first() {
    moveToRow(rowCount() > 0 ? 0 : -1, true, rowCount() == 0);
}

// Sets atEnd_ at once, whereas next() reaches the last row with it still false. In an empty table
// the row becomes -1 and both flags are true.
void TableCursor::last() {
    moveToRow(rowCount() - 1, rowCount() == 0, true);
}

// With three rows, a call on row 1 moves to row 2 and a further call only sets atEnd_, without a
// signal. A loop that runs until atEnd() therefore still handles the last row.
void TableCursor::next() {
    if (current_ + 1 < rowCount() && current_ >= 0)
        moveToRow(current_ + 1, false, false);
    else
        atEnd_ = true;
}

void TableCursor::prior() {
    if (current_ > 0)
        moveToRow(current_ - 1, false, false);
    else
        atBeginning_ = true;
}

void TableCursor::moveTo(int row) {
    if (row >= 0 && row < rowCount())
        moveToRow(row, false, false);
}

QString TableCursor::fieldAsText(const QString& column) const {
    const int index = requireColumn(column);
    const auto row = currentStoreRow();
    return row ? rows().displayText(index, *row) : QString();
}

// No current row and NULL both give 0, but an unknown column throws even when there are no rows.
qint32 TableCursor::fieldAsInteger(const QString& column) const {
    const int index = requireColumn(column);
    const auto row = currentValueRow(index);
    if (!row)
        return 0;
    switch (rows().info(index).kind) {
    case ColumnKind::Integer:
        return checkedInteger(rows().integer(index, *row), column);
    case ColumnKind::Real:
    case ColumnKind::DateTime: {
        // Cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
        const double value = std::trunc(rows().number(index, *row));
        // NaN (a real column holding "nan") is no integer either.
        if (!(std::fabs(value) <= double(std::numeric_limits<qint32>::max())))
            throw Error(QStringLiteral("The value %1 of column %2 is not a 32-bit integer")
                            .arg(value)
                            .arg(column));
        return qint32(value);
    }
    case ColumnKind::Text:
        break;
    }
    // Surrounding spaces are accepted, so " 42 " gives 42; "4.2" and an empty text throw.
    const QString text = rows().text(index, *row);
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw notAnIntegerError(text, column);
    return value;
}

// Numeric columns are returned as they stand; only text is parsed. A result of 0 may also mean
// NULL or no current row.
DateTimeValue TableCursor::fieldAsDateTime(const QString& column) const {
    const int index = requireColumn(column);
    const auto row = currentValueRow(index);
    if (!row)
        return 0;
    switch (rows().info(index).kind) {
    case ColumnKind::Integer:
        return double(rows().integer(index, *row));
    case ColumnKind::Real:
    case ColumnKind::DateTime:
        return rows().number(index, *row);
    case ColumnKind::Text:
        break;
    }
    return readStoredDateTime(rows().text(index, *row));
}

QString TableCursor::columnName(int column) const {
    return column >= 0 && column < columnCount() ? rows().info(column).name : QString();
}

QString TableCursor::displayText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QString();
    return rows().displayText(column, passing_.storeRow(row));
}

// Remembers the store row, since positions shift with the filter. If store row 3 is current and
// only rows 1 and 3 pass, the new position is 1; if row 3 no longer passes, the first passing row
// becomes current.
void TableCursor::reapplyFilter() {
    const auto kept = currentStoreRow();
    emit rowsAboutToReset();
    passing_.compute(filtered_, replica_->index());
    int row = rowCount() > 0 ? 0 : -1;
    if (kept)
        row = passing_.indexOf(*kept).value_or(row);
    finishReset(row);
}

// The position and flags are set before the signals, so that slots read the new state, and
// rowsReset goes first so that models have the new rows when the current row is announced.
void TableCursor::finishReset(int row) {
    current_ = row;
    atBeginning_ = row <= 0;
    atEnd_ = rowCount() == 0;
    emit rowsReset();
    emit currentRowChanged(current_);
}

std::optional<quint32> TableCursor::currentStoreRow() const {
    if (current_ < 0 || current_ >= rowCount())
        return std::nullopt;
    return passing_.storeRow(current_);
}

// The current row, when there is one and its value in the column is not NULL.
std::optional<quint32> TableCursor::currentValueRow(int column) const {
    const auto row = currentStoreRow();
    return row && !rows().isNull(column, *row) ? row : std::nullopt;
}

int TableCursor::requireColumn(const QString& column) const {
    const int index = rows().columnIndex(column);
    if (index < 0)
        throw Error(QStringLiteral("Column \"%1\" not found in table %2")
                        .arg(column, replica_->tableName()));
    return index;
}

// Does not check the row, so callers must pass a passing position or -1. The signal is sent even
// when the row stays the same.
void TableCursor::moveToRow(int row, bool atBeginning, bool atEnd) {
    current_ = row;
    atBeginning_ = atBeginning;
    atEnd_ = atEnd;
    emit currentRowChanged(current_);
}
