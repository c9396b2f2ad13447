#pragma once

#include <QtGlobal>

#include <vector>

// A column of 64-bit integers held in 16 bits each until a value needs more,
// then in 32, then in 64: radio numbers then cost a quarter. While each
// value is the one before plus one, as the ids of a table written in order
// are, it holds none of them: only the first and the count.
class IntegerColumn {
public:
    void append(qint64 value);
    void append(const IntegerColumn& other);
    qint64 at(quint32 row) const {
        if (counting_)
            return qint64(quint64(lowest_) + row);
        switch (width_) {
        case Width::Short:
            return shortValues_[row];
        case Width::Narrow:
            return narrowValues_[row];
        case Width::Wide:
            break;
        }
        return wideValues_[row];
    }
    // No value lies outside them; removals leave them as they were.
    qint64 lowest() const { return lowest_; }
    qint64 highest() const { return highest_; }
    // The distance of the bounds; it fits 64 bits unsigned, not one more.
    quint64 span() const { return quint64(highest_) - quint64(lowest_); }
    // Whether an array with an entry for every value between the bounds
    // costs about what one entry per row does (radio ids lie so).
    bool spanFitsRows(quint32 rows) const { return span() < quint64(rows) + 1024; }

    // Calls visit(row, value) for every row in order, in a loop per width.
    template <typename Visit> void forEach(Visit&& visit) const {
        if (counting_) {
            for (quint32 row = 0; row < counted_; ++row)
                visit(row, qint64(quint64(lowest_) + row));
            return;
        }
        withValues(*this, [&](const auto& values) {
            for (std::size_t row = 0; row < values.size(); ++row)
                visit(quint32(row), qint64(values[row]));
        });
    }
    void reserve(quint32 rows);
    void truncate(quint32 rows);
    void eraseRows(quint32 first, quint32 last); // rows first .. last - 1
    // Row i becomes the row order[i] was; order holds every row once.
    void reorder(const std::vector<quint32>& order);

private:
    enum class Width { Short, Narrow, Wide }; // 16, 32 and 64 bits

    static Width widthOf(qint64 value);
    // Calls use(values) with the values held, in their width.
    template <typename Self, typename Use> static void withValues(Self& self, Use&& use) {
        switch (self.width_) {
        case Width::Short:
            return use(self.shortValues_);
        case Width::Narrow:
            return use(self.narrowValues_);
        case Width::Wide:
            return use(self.wideValues_);
        }
    }
    // Whether `value` is the next one while counting.
    bool continuesCount(qint64 value) const;
    void stopCounting();
    void widenTo(Width width);

    bool counting_ = true; // the values are lowest_, lowest_ + 1, … counted_ of them
    quint32 counted_ = 0;
    quint32 reservedRows_ = 0;
    Width width_ = Width::Short;
    qint64 lowest_ = 0;
    qint64 highest_ = 0;
    std::vector<qint16> shortValues_;
    std::vector<qint32> narrowValues_;
    std::vector<qint64> wideValues_;
};
