#pragma once

#include <QtGlobal>

#include <vector>

// The dictionary codes of a coded text column's rows: none while every row
// has the first text (a hemisphere letter mostly does), a byte a row while
// the codes fit one (a fleet's few stations), else two bytes a row.
class TextCodes {
public:
    quint16 operator[](quint32 row) const {
        switch (width_) {
        case Width::None:
            return 0;
        case Width::Byte:
            return bytes_[row];
        case Width::Two:
            break;
        }
        return pairs_[row];
    }
    quint32 size() const { return rows_; }
    bool empty() const { return rows_ == 0; }

    void push_back(quint16 code);
    // Room for this many rows, kept also when the codes widen.
    void reserve(quint32 rows);
    void truncate(quint32 rows);
    void eraseRows(quint32 first, quint32 last); // rows first .. last - 1
    // Row i gets the code row order[i] had; order holds every row once.
    void reorder(const std::vector<quint32>& order);

private:
    enum class Width { None, Byte, Two };

    // Calls use(codes) with the codes held, in their width; nothing while
    // no row holds any.
    template <typename Self, typename Use> static void withCodes(Self& self, Use&& use) {
        if (self.width_ == Width::Byte)
            use(self.bytes_);
        else if (self.width_ == Width::Two)
            use(self.pairs_);
    }
    void widenTo(Width width);

    Width width_ = Width::None;
    quint32 rows_ = 0;
    quint32 reservedRows_ = 0;
    std::vector<quint8> bytes_;
    std::vector<quint16> pairs_;
};
