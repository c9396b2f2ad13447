/*
 * Presents a sliding window of a source model's rows by adding first_ to each requested row, so
 * cells are read from the source and not stored here. Both setWindow and a source reset clamp
 * first_ and then, unless the column count changed, let showRows turn the difference into row
 * signals. rows_ is the count views have been told of, so it changes only between a begin and an
 * end call.
 */
#include "ui/widgets/RowWindowModel.h"

#include <algorithm>

RowWindowModel::RowWindowModel(QAbstractItemModel* source, QObject* parent)
    : QAbstractTableModel(parent)
    , source_(source)
    , columns_(source->columnCount()) {
    connect(source_, &QAbstractItemModel::modelReset, this, &RowWindowModel::sourceReset);
}

int RowWindowModel::clampedFirst(int first) const {
    // The inner max keeps the upper bound at 0 for an empty source; with 10 rows, a first of 25
    // becomes 9.
    return std::clamp(first, 0, std::max(0, source_->rowCount() - 1));
}

void RowWindowModel::setWindow(int first, int size) {
    // rowsInWindow uses the size as a clamp's upper bound, which must not fall below 0.
    size = std::max(size, 0);
    if (size == size_ && clampedFirst(first) == first_)
        return;
    size_ = size;
    first_ = clampedFirst(first);
    showRows();
}

// Other columns are another table: only then is the window reset.
void RowWindowModel::sourceReset() {
    if (source_->columnCount() != columns_) {
        beginResetModel();
        columns_ = source_->columnCount();
        first_ = clampedFirst(first_);
        rows_ = rowsInWindow();
        endResetModel();
        return;
    }
    first_ = clampedFirst(first_);
    showRows();
}

int RowWindowModel::rowsInWindow() const {
    // With 100 source rows, first_ 95 and size_ 20, this gives 5.
    return std::clamp(source_->rowCount() - first_, 0, size_);
}

void RowWindowModel::showRows() {
    const int rows = rowsInWindow();
    if (rows < rows_) {
        // Going from 20 rows to 5 removes rows 5 to 19.
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    } else if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    }
    // Surviving rows may now stand for other source rows, so their cells are announced as changed
    // even when the count is the same.
    if (rows_ > 0 && columns_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

int RowWindowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int RowWindowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant RowWindowModel::data(const QModelIndex& index, int role) const {
    return index.isValid() ? source_->index(first_ + index.row(), index.column()).data(role)
                           : QVariant();
}

QVariant RowWindowModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return orientation == Qt::Horizontal ? source_->headerData(section, orientation, role)
                                         : QVariant();
}

Qt::ItemFlags RowWindowModel::flags(const QModelIndex& index) const {
    return index.isValid() ? source_->flags(source_->index(first_ + index.row(), index.column()))
                           : Qt::NoItemFlags;
}
