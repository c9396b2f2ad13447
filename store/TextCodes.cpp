#include "store/TextCodes.h"

#include "store/ReorderKeepingRoom.h"

#include <algorithm>

void TextCodes::push_back(quint16 code) {
    if (code > 0xff && width_ != Width::Two)
        widenTo(Width::Two);
    else if (code > 0 && width_ == Width::None)
        widenTo(Width::Byte);
    if (width_ == Width::Byte)
        bytes_.push_back(quint8(code));
    else if (width_ == Width::Two)
        pairs_.push_back(code);
    ++rows_;
}

void TextCodes::reserve(quint32 rows) {
    reservedRows_ = rows;
    if (width_ == Width::Byte)
        bytes_.reserve(rows);
    else if (width_ == Width::Two)
        pairs_.reserve(rows);
}

void TextCodes::truncate(quint32 rows) {
    rows_ = std::min(rows_, rows);
    if (width_ == Width::Byte)
        bytes_.resize(rows_);
    else if (width_ == Width::Two)
        pairs_.resize(rows_);
}

void TextCodes::eraseRows(quint32 first, quint32 last) {
    if (first >= last)
        return;
    if (width_ == Width::Byte)
        bytes_.erase(bytes_.begin() + first, bytes_.begin() + last);
    else if (width_ == Width::Two)
        pairs_.erase(pairs_.begin() + first, pairs_.begin() + last);
    rows_ -= last - first;
}

void TextCodes::reorder(const std::vector<quint32>& order) {
    if (width_ == Width::Byte)
        reorderKeepingRoom(bytes_, order);
    else if (width_ == Width::Two)
        reorderKeepingRoom(pairs_, order);
}

// The codes so far are written out in the wider form.
void TextCodes::widenTo(Width width) {
    const std::size_t room = std::max<std::size_t>(reservedRows_, std::size_t(rows_) + 1);
    if (width == Width::Byte) {
        bytes_.reserve(room);
        bytes_.assign(rows_, 0);
    } else {
        pairs_.reserve(room);
        if (width_ == Width::Byte)
            pairs_.assign(bytes_.begin(), bytes_.end());
        else
            pairs_.assign(rows_, 0);
        bytes_ = {};
    }
    width_ = width;
}
