#pragma once

#include <QAbstractTableModel>

// Consecutive rows of a table model, from a first row on: a view over it
// keeps state for the rows it shows only, however many the table holds (a
// table view keeps a header section per row, 80 MB at ten million rows).
// A move of the window or a reset of the table keeps the window's rows and
// says their cells changed, adding or removing rows at the end only: a reset
// would have the view measure its headers anew, and a last-position run
// resets the table at every radio.
class RowWindowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowWindowModel(QAbstractItemModel* source, QObject* parent = nullptr);

    int firstRow() const { return first_; }
    int sourceRowCount() const { return source_->rowCount(); }
    // Shows up to `size` rows from `first` (at most the last row).
    void setWindow(int first, int size);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int clampedFirst(int first) const;
    // The source's rows from the first on, at most the window's size.
    int rowsInWindow() const;
    void sourceReset();
    void showRows();

    QAbstractItemModel* source_;
    int first_ = 0;
    int size_ = 0;
    int rows_ = 0;
    int columns_ = 0;
};
