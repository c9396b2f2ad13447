/*
 * Keeps a column's codes in the narrowest form that has fitted them so far. push_back widens
 * through widenTo before it stores a code, and the other changes reach the vector in use through
 * withCodes. While every code pushed is 0 no vector is in use, so rows_ alone counts the rows.
 */
#include "store/TextCodes.h"

#include "store/KeepingRoom.h"

#include <algorithm>
#include <type_traits>

void TextCodes::push_back(quint16 code) {
    const Width needed = code > 0xff ? Width::Two : code > 0 ? Width::Byte : Width::None;
    if (needed > width_)
        widenTo(needed);
    withCodes(*this, [code](auto& codes) {
        codes.push_back(typename std::decay_t<decltype(codes)>::value_type(code));
    });
    ++rows_;
}

void TextCodes::reserve(quint32 rows) {
    reservedRows_ = rows;
    withCodes(*this, [rows](auto& codes) { codes.reserve(rows); });
}

void TextCodes::truncate(quint32 rows) {
    rows_ = std::min(rows_, rows);
    // Resized to rows_, not to rows: a count past the end would otherwise add rows of code 0.
    withCodes(*this, [this](auto& codes) { codes.resize(rows_); });
}

void TextCodes::eraseRows(quint32 first, quint32 last) {
    if (first >= last)
        return;
    withCodes(*this, [first, last](auto& codes) {
        codes.erase(codes.begin() + first, codes.begin() + last);
    });
    rows_ -= last - first;
}

void TextCodes::reorder(const std::vector<quint32>& order) {
    withCodes(*this, [&order](auto& codes) { reorderKeepingRoom(codes, order); });
}

// The codes so far are written out in the wider form, with room for the rows
// reserved.
void TextCodes::widenTo(Width width) {
    const auto writeInto = [&](auto& wider) {
        if (width_ == Width::None) {
            // The code that made push_back widen follows at once, hence one row more.
            wider.reserve(std::max<std::size_t>(reservedRows_, std::size_t(rows_) + 1));
            wider.assign(rows_, 0);
        }
        withCodes(*this, [&](auto& codes) { widenKeepingRoom(codes, wider, reservedRows_); });
    };
    if (width == Width::Byte)
        writeInto(bytes_);
    else
        writeInto(pairs_);
    width_ = width;
}
