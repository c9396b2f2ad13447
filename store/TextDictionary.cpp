#include "store/TextDictionary.h"

#include <cstring>
#include <functional>
#include <string_view>

namespace {

// A column's coded texts are short (names, letters, heights). Up to sixteen
// bytes a text is read as two words that overlap and hold every byte, and
// up to three bytes as its first, middle and last: it then hashes and
// compares as two words, a fraction of what a general hash or memcmp costs
// here.
struct Words {
    quint64 first = 0;
    quint64 last = 0;
};

inline Words wordsOf(const char* bytes, std::size_t size) {
    Words words;
    if (size >= 8) {
        std::memcpy(&words.first, bytes, 8);
        std::memcpy(&words.last, bytes + size - 8, 8);
    } else if (size >= 4) {
        quint32 head, tail;
        std::memcpy(&head, bytes, 4);
        std::memcpy(&tail, bytes + size - 4, 4);
        words.first = head;
        words.last = tail;
    } else if (size > 0) {
        words.first = quint64(uchar(bytes[0])) | quint64(uchar(bytes[size / 2])) << 8 |
                      quint64(uchar(bytes[size - 1])) << 16;
    }
    return words;
}

std::size_t hashOf(QByteArrayView text) {
    const std::size_t size = std::size_t(text.size());
    if (size > 16)
        return std::hash<std::string_view>{}(std::string_view(text.data(), size));
    const Words words = wordsOf(text.data(), size);
    // The two words and the size, mixed into every bit of the result.
    quint64 hash =
        (words.first * 0x9e3779b97f4a7c15ULL) ^ (words.last + size) * 0xc2b2ae3d27d4eb4fULL;
    hash ^= hash >> 31;
    hash *= 0xbf58476d1ce4e5b9ULL;
    hash ^= hash >> 29;
    return std::size_t(hash);
}

// memcmp is given no text of up to sixteen bytes, so neither the null
// pointer an empty view may hold.
inline bool sameText(QByteArrayView a, QByteArrayView b) {
    const std::size_t size = std::size_t(a.size());
    if (size != std::size_t(b.size()))
        return false;
    if (size > 16)
        return std::memcmp(a.data(), b.data(), size) == 0;
    const Words x = wordsOf(a.data(), size);
    const Words y = wordsOf(b.data(), size);
    return x.first == y.first && x.last == y.last;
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
