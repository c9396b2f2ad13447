#include "store/TextColumn.h"

#include "app/Error.h"

#include <algorithm>
#include <limits>

namespace {

// Past this many distinct values a dictionary must also save room to stay.
constexpr std::size_t smallDictionary = 4096;

void appendTo(std::vector<char>& bytes, std::vector<quint32>& ends, QByteArrayView text) {
    const std::size_t end = bytes.size() + std::size_t(text.size());
    if (end > std::numeric_limits<quint32>::max())
        throw Error(QStringLiteral("The texts of a column are too large to be read"));
    bytes.insert(bytes.end(), text.begin(), text.end());
    ends.push_back(quint32(end));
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
    const quint32 begin = row == 0 ? 0 : ends_[row - 1];
    return QByteArrayView(bytes_.data() + begin, ends_[row] - begin);
}

// Coded texts join through a map of the other dictionary's codes to this
// one's, while both dictionaries fit in one; otherwise as bytes.
void TextColumn::append(const TextColumn& other) {
    if (coded_ && other.coded_ && joinCodes(other))
        return;
    if (other.coded_) {
        if (coded_)
            switchToBytes();
        for (const quint16 code : other.codes_)
            appendBytes(other.dictionary_.at(code));
        return;
    }
    if (coded_)
        switchToBytes();
    const quint32 offset = ends_.empty() ? 0 : ends_.back();
    if (std::size_t(offset) + other.bytes_.size() > std::numeric_limits<quint32>::max())
        throw Error(QStringLiteral("The texts of a column are too large to be read"));
    bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
    // No reserve of the exact sum: a refresh appends a few rows to millions,
    // and an exact reserve would copy the whole column at every refresh.
    for (const quint32 end : other.ends_)
        ends_.push_back(end + offset);
}

void TextColumn::reserve(quint32 rows) {
    reservedRows_ = rows;
    if (coded_)
        codes_.reserve(rows);
    else
        ends_.reserve(rows);
}

void TextColumn::truncate(quint32 rows) {
    if (coded_) {
        codes_.resize(rows);
        return;
    }
    bytes_.resize(rows == 0 ? 0 : ends_[rows - 1]);
    ends_.resize(rows);
}

void TextColumn::eraseRows(quint32 first, quint32 last) {
    if (first >= last)
        return;
    if (coded_) {
        codes_.erase(codes_.begin() + first, codes_.begin() + last);
        return;
    }
    const quint32 begin = first == 0 ? 0 : ends_[first - 1];
    const quint32 end = ends_[last - 1];
    bytes_.erase(bytes_.begin() + begin, bytes_.begin() + end);
    ends_.erase(ends_.begin() + first, ends_.begin() + last);
    for (auto it = ends_.begin() + first; it != ends_.end(); ++it)
        *it -= end - begin;
}

// The room kept for appends stays.
void TextColumn::reorder(const std::vector<quint32>& order) {
    if (coded_) {
        std::vector<quint16> codes;
        codes.reserve(codes_.capacity());
        for (const quint32 row : order)
            codes.push_back(codes_[row]);
        codes_ = std::move(codes);
        return;
    }
    std::vector<char> bytes;
    bytes.reserve(bytes_.capacity());
    std::vector<quint32> ends;
    ends.reserve(ends_.capacity());
    for (const quint32 row : order) {
        const QByteArrayView text = at(row);
        bytes.insert(bytes.end(), text.begin(), text.end());
        ends.push_back(quint32(bytes.size()));
    }
    bytes_ = std::move(bytes);
    ends_ = std::move(ends);
}

void TextColumn::appendCoded(QByteArrayView text) {
    if (const std::optional<quint16> found = dictionary_.find(text)) {
        codes_.push_back(*found);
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
        added += dictionary_.find(other.dictionary_.at(quint16(code))) ? 0 : 1;
    if (dictionary_.size() + added > TextDictionary::maxSize)
        return false;
    std::vector<quint16> codeMap;
    codeMap.reserve(other.dictionary_.size());
    for (std::size_t code = 0; code < other.dictionary_.size(); ++code) {
        const QByteArrayView text = other.dictionary_.at(quint16(code));
        const std::optional<quint16> found = dictionary_.find(text);
        codeMap.push_back(found ? *found : dictionary_.add(text));
    }
    // Grown by doubling, not to the exact sum: see append.
    for (const quint16 code : other.codes_)
        codes_.push_back(codeMap[code]);
    return true;
}

void TextColumn::appendBytes(QByteArrayView text) {
    appendTo(bytes_, ends_, text);
}

// Leaves the column as it was when the texts do not fit.
void TextColumn::switchToBytes() {
    std::vector<char> bytes;
    std::vector<quint32> ends;
    std::size_t length = 0;
    for (const quint16 code : codes_)
        length += std::size_t(dictionary_.at(code).size());
    // The texts so far tell the room the reserved rows need.
    const std::size_t rows = std::max<std::size_t>(codes_.size(), reservedRows_);
    ends.reserve(rows);
    bytes.reserve(codes_.empty() ? length : length / codes_.size() * rows + length);
    for (const quint16 code : codes_)
        appendTo(bytes, ends, dictionary_.at(code));
    bytes_ = std::move(bytes);
    ends_ = std::move(ends);
    coded_ = false;
    codes_ = {};
    dictionary_ = {};
}
