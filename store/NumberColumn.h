#pragma once

#include <QtGlobal>

#include <vector>

// A column of reals and date-times. While every value is a date-time of whole
// seconds between 1932 and 2068, as reports' times are, it holds the seconds
// from the start of 2000 in 32 bits: half the room of doubles. The first
// other value writes the doubles out. Each value reads back to the same bits.
class NumberColumn {
public:
    void append(double value);
    void append(const NumberColumn& other);
    double at(quint32 row) const { return inSeconds_ ? fromSeconds(seconds_[row]) : values_[row]; }

    void reserve(quint32 rows);
    void truncate(quint32 rows);
    void eraseRows(quint32 first, quint32 last); // rows first .. last - 1
    // Row i becomes the row order[i] was; order holds every row once.
    void reorder(const std::vector<quint32>& order);

private:
    static double fromSeconds(qint32 seconds);
    // False when the value is no such date-time or does not read back alike.
    static bool toSeconds(double value, qint32* seconds);
    void writeOutDoubles();

    bool inSeconds_ = true;
    quint32 reservedRows_ = 0;
    std::vector<qint32> seconds_;
    std::vector<double> values_;
};
