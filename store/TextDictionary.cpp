#include "store/TextDictionary.h"

#include <cstring>
#include <functional>
#include <string_view>

namespace {

// A column's coded texts are short (names, letters, heights): up to sixteen
// bytes are read as two words and mixed, a fraction of what a general hash
// of bytes costs here.
std::size_t hashOf(QByteArrayView text) {
    const char* bytes = text.data();
    const std::size_t size = std::size_t(text.size());
    if (size > 16)
        return std::hash<std::string_view>{}(std::string_view(bytes, size));
    quint64 first = 0, last = 0;
    if (size >= 8) {
        std::memcpy(&first, bytes, 8);
        std::memcpy(&last, bytes + size - 8, 8);
    } else if (size >= 4) {
        quint32 head, tail;
        std::memcpy(&head, bytes, 4);
        std::memcpy(&tail, bytes + size - 4, 4);
        first = head;
        last = tail;
    } else if (size > 0) {
        first = quint64(uchar(bytes[0])) | quint64(uchar(bytes[size / 2])) << 8 |
                quint64(uchar(bytes[size - 1])) << 16;
    }
    // The two words and the size, mixed into every bit of the result.
    quint64 hash = (first * 0x9e3779b97f4a7c15ULL) ^ (last + size) * 0xc2b2ae3d27d4eb4fULL;
    hash ^= hash >> 31;
    hash *= 0xbf58476d1ce4e5b9ULL;
    hash ^= hash >> 29;
    return std::size_t(hash);
}

// An empty view may hold no pointer at all, which memcmp must not be given.
bool sameText(QByteArrayView a, QByteArrayView b) {
    return a.size() == b.size() &&
           (a.isEmpty() || std::memcmp(a.data(), b.data(), std::size_t(a.size())) == 0);
}

} // namespace

// The slot holding the text, or the free slot where it would go.
std::size_t TextDictionary::slotOf(QByteArrayView text) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hashOf(text) & mask;
    while (slots_[slot] != 0 && !sameText(texts_[slots_[slot] - 1], text))
        slot = (slot + 1) & mask;
    return slot;
}

std::optional<quint16> TextDictionary::find(QByteArrayView text) {
    if (texts_.empty())
        return std::nullopt;
    if (sameText(texts_[last_], text))
        return last_;
    const quint32 entry = slots_[slotOf(text)];
    if (entry == 0)
        return std::nullopt;
    last_ = quint16(entry - 1);
    return last_;
}

quint16 TextDictionary::add(QByteArrayView text) {
    // At most half full, so that a miss ends soon.
    if ((texts_.size() + 1) * 2 > slots_.size())
        growSlots();
    storage_.push_back(text.toByteArray());
    texts_.emplace_back(storage_.back());
    last_ = quint16(texts_.size() - 1);
    slots_[slotOf(text)] = quint32(last_) + 1;
    return last_;
}

void TextDictionary::growSlots() {
    slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), 0);
    for (std::size_t code = 0; code < texts_.size(); ++code)
        slots_[slotOf(texts_[code])] = quint32(code) + 1;
}
