#pragma once

#include <QByteArrayView>

#include <vector>

// The fields of one row of COPY's text format, which lie between tabs (the
// data's own tabs come escaped), found in one pass over the row's bytes:
// sixteen at a time where the processor compares so, which took a third of
// the time a search per field did.
class CopyRowFields {
public:
    // Splits a row given without its line end; returns whether it holds a
    // backslash, without which it holds neither a NULL (\N) nor an escape.
    bool split(QByteArrayView row);
    std::size_t count() const { return tabCount_ + 1; }
    QByteArrayView operator[](std::size_t index) const {
        const char* first = index == 0 ? begin_ : tabs_[index - 1] + 1;
        return QByteArrayView(first, (index < tabCount_ ? tabs_[index] : end_) - first);
    }

private:
    const char* begin_ = nullptr;
    const char* end_ = nullptr;
    std::vector<const char*> tabs_; // the first tabCount_ are the row's
    std::size_t tabCount_ = 0;
};
