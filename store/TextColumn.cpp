#include "store/TextColumn.h"

#include "app/Error.h"

#include <algorithm>
#include <limits>

namespace {

// Past this many distinct values a dictionary must also save room to stay.
constexpr std::size_t smallDictionary = 4096;

// A row's end must fit 32 bits.
void checkBytes(std::size_t bytes) {
    if (bytes > std::numeric_limits<quint32>::max())
        throw Error(QStringLiteral("The texts of a column are too large to be read"));
}

} // namespace

void TextColumn::append(QByteArrayView text) {
    if (coded_)
        appendCoded(text);
    else
        appendBytes(text);
}

QByteArrayView TextColumn::at(quint32 row) const {
    if (coded_)
        return dictionary_.at(codes_[row]);
    if (oneWidth_)
        return QByteArrayView(bytes_.data() + std::size_t(row) * width_, width_);
    const quint32 begin = row == 0 ? 0 : ends_[row - 1];
    return QByteArrayView(bytes_.data() + begin, ends_[row] - begin);
}

quint32 TextColumn::endOf(quint32 row) const {
    return oneWidth_ ? (row + 1) * width_ : ends_[row];
}

// Coded texts join through a map of the other dictionary's codes to this
// one's, while both dictionaries fit in one; otherwise as bytes.
void TextColumn::append(const TextColumn& other) {
    if (coded_ && other.coded_ && joinCodes(other))
        return;
    if (other.coded_) {
        if (coded_)
            switchToBytes();
        for (quint32 row = 0; row < other.codes_.size(); ++row)
            appendBytes(other.dictionary_.at(other.codes_[row]));
        return;
    }
    if (coded_)
        switchToBytes();
    checkBytes(bytes_.size() + other.bytes_.size());
    const quint32 offset = quint32(bytes_.size());
    if (oneWidth_ && (!other.oneWidth_ || (other.byteRows_ > 0 && other.width_ != width_)))
        spellOutEnds();
    bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
    // No reserve of the exact sum: a refresh appends a few rows to millions,
    // and an exact reserve would copy the whole column at every refresh.
    if (!oneWidth_) {
        for (quint32 row = 0; row < other.byteRows_; ++row)
            ends_.push_back(other.endOf(row) + offset);
    }
    byteRows_ += other.byteRows_;
}

void TextColumn::reserve(quint32 rows) {
    reservedRows_ = rows;
    if (coded_)
        codes_.reserve(rows);
    else if (oneWidth_)
        bytes_.reserve(std::size_t(rows) * width_);
    else
        ends_.reserve(rows);
}

void TextColumn::truncate(quint32 rows) {
    if (coded_) {
        codes_.truncate(rows);
        return;
    }
    bytes_.resize(rows == 0 ? 0 : endOf(rows - 1));
    if (!oneWidth_)
        ends_.resize(rows);
    byteRows_ = rows;
}

void TextColumn::eraseRows(quint32 first, quint32 last) {
    if (first >= last)
        return;
    if (coded_) {
        codes_.eraseRows(first, last);
        return;
    }
    const quint32 begin = first == 0 ? 0 : endOf(first - 1);
    const quint32 end = endOf(last - 1);
    bytes_.erase(bytes_.begin() + begin, bytes_.begin() + end);
    byteRows_ -= last - first;
    if (oneWidth_)
        return;
    ends_.erase(ends_.begin() + first, ends_.begin() + last);
    for (auto it = ends_.begin() + first; it != ends_.end(); ++it)
        *it -= end - begin;
}

// The room kept for appends stays.
void TextColumn::reorder(const std::vector<quint32>& order) {
    if (coded_) {
        codes_.reorder(order);
        return;
    }
    std::vector<char> bytes;
    bytes.reserve(bytes_.capacity());
    std::vector<quint32> ends;
    if (!oneWidth_)
        ends.reserve(ends_.capacity());
    for (const quint32 row : order) {
        const QByteArrayView text = at(row);
        bytes.insert(bytes.end(), text.begin(), text.end());
        if (!oneWidth_)
            ends.push_back(quint32(bytes.size()));
    }
    bytes_ = std::move(bytes);
    ends_ = std::move(ends);
}

void TextColumn::appendCoded(QByteArrayView text) {
    if (const int found = dictionary_.find(text); found >= 0) {
        codes_.push_back(quint16(found));
        return;
    }
    const std::size_t distinct = dictionary_.size();
    if (distinct == TextDictionary::maxSize ||
        (distinct >= smallDictionary && distinct * 2 > codes_.size())) {
        switchToBytes();
        appendBytes(text);
        return;
    }
    codes_.push_back(dictionary_.add(text));
}

bool TextColumn::joinCodes(const TextColumn& other) {
    std::size_t added = 0;
    for (std::size_t code = 0; code < other.dictionary_.size(); ++code)
        added += dictionary_.find(other.dictionary_.at(quint16(code))) < 0 ? 1 : 0;
    if (dictionary_.size() + added > TextDictionary::maxSize)
        return false;
    std::vector<quint16> codeMap;
    codeMap.reserve(other.dictionary_.size());
    for (std::size_t code = 0; code < other.dictionary_.size(); ++code) {
        const QByteArrayView text = other.dictionary_.at(quint16(code));
        const int found = dictionary_.find(text);
        codeMap.push_back(found >= 0 ? quint16(found) : dictionary_.add(text));
    }
    // Grown by doubling, not to the exact sum: see append.
    for (quint32 row = 0; row < other.codes_.size(); ++row)
        codes_.push_back(codeMap[other.codes_[row]]);
    return true;
}

void TextColumn::appendBytes(QByteArrayView text) {
    const std::size_t end = bytes_.size() + std::size_t(text.size());
    checkBytes(end);
    if (oneWidth_ && byteRows_ == 0)
        width_ = quint32(text.size());
    if (oneWidth_ && quint32(text.size()) != width_)
        spellOutEnds();
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    if (!oneWidth_)
        ends_.push_back(quint32(end));
    ++byteRows_;
}

void TextColumn::spellOutEnds() {
    ends_.reserve(std::max(byteRows_, reservedRows_));
    for (quint32 row = 0; row < byteRows_; ++row)
        ends_.push_back((row + 1) * width_);
    oneWidth_ = false;
}

// The texts are checked to fit first: the column stays as it was when they
// do not. They go through appendBytes, which tells whether they share one
// width.
void TextColumn::switchToBytes() {
    std::size_t length = 0;
    for (quint32 row = 0; row < codes_.size(); ++row)
        length += std::size_t(dictionary_.at(codes_[row]).size());
    checkBytes(length);
    // The texts so far tell the room the reserved rows need.
    const std::size_t rows = std::max<std::size_t>(codes_.size(), reservedRows_);
    bytes_.reserve(codes_.empty() ? length : length / codes_.size() * rows + length);
    coded_ = false;
    for (quint32 row = 0; row < codes_.size(); ++row)
        appendBytes(dictionary_.at(codes_[row]));
    codes_ = {};
    dictionary_ = {};
}
