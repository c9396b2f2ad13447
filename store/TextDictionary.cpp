#include "store/TextDictionary.h"

#include <cstring>
#include <functional>
#include <string_view>

// A column's coded texts are short (names, letters, heights). Up to sixteen
// bytes a text is read as two words that overlap and hold every byte, and
// up to three bytes as its first, middle and last: it then hashes as two
// words, a fraction of what a general hash costs here.
inline TextDictionary::Words TextDictionary::wordsOf(const char* bytes, std::size_t size) {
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

// From four to seven bytes the two words of four fit one.
inline TextDictionary::Key TextDictionary::keyOf(const Words& words, std::size_t size) {
    return {size >= 4 && size < 8 ? words.first | words.last << 32 : words.first, quint32(size)};
}

inline std::size_t TextDictionary::hashOf(QByteArrayView text, const Words& words) {
    const std::size_t size = std::size_t(text.size());
    if (size > 16)
        return std::hash<std::string_view>{}(std::string_view(text.data(), size));
    // The two words and the size, mixed into every bit of the result.
    quint64 hash =
        (words.first * 0x9e3779b97f4a7c15ULL) ^ (words.last + size) * 0xc2b2ae3d27d4eb4fULL;
    hash ^= hash >> 31;
    hash *= 0xbf58476d1ce4e5b9ULL;
    hash ^= hash >> 29;
    return std::size_t(hash);
}

// Only a text longer than its key is read, up to sixteen bytes as two
// words; memcmp is given no shorter one, so neither the null pointer an
// empty view may hold.
inline bool TextDictionary::holds(quint16 code, QByteArrayView text, const Words& words,
                                  const Key& key) const {
    if (key.size <= 8)
        return true;
    const char* held = texts_[code].data();
    if (key.size > 16)
        return std::memcmp(held, text.data(), key.size) == 0;
    const Words heldWords = wordsOf(held, key.size);
    return heldWords.first == words.first && heldWords.last == words.last;
}

std::size_t TextDictionary::slotOf(QByteArrayView text, const Words& words, const Key& key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hashOf(text, words) & mask;
    for (;; slot = (slot + 1) & mask) {
        const Slot& held = slots_[slot];
        if (held.entry == 0 || (held.word == key.word && held.size == key.size &&
                                holds(quint16(held.entry - 1), text, words, key)))
            return slot;
    }
}

int TextDictionary::find(QByteArrayView text) {
    if (texts_.empty())
        return -1;
    const Words words = wordsOf(text.data(), std::size_t(text.size()));
    const Key key = keyOf(words, std::size_t(text.size()));
    if (key == lastKey_ && holds(last_, text, words, key))
        return last_;
    const quint32 entry = slots_[slotOf(text, words, key)].entry;
    if (entry == 0)
        return -1;
    last_ = quint16(entry - 1);
    lastKey_ = key;
    return last_;
}

quint16 TextDictionary::add(QByteArrayView text) {
    // At most three quarters full, so that a miss ends soon.
    if ((texts_.size() + 1) * 4 > slots_.size() * 3)
        growSlots();
    storage_.push_back(text.toByteArray());
    texts_.emplace_back(storage_.back());
    last_ = quint16(texts_.size() - 1);
    const Words words = wordsOf(text.data(), std::size_t(text.size()));
    lastKey_ = keyOf(words, std::size_t(text.size()));
    slots_[slotOf(text, words, lastKey_)] = {lastKey_.word, lastKey_.size, quint32(last_) + 1};
    return last_;
}

void TextDictionary::growSlots() {
    slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), Slot());
    for (std::size_t code = 0; code < texts_.size(); ++code) {
        const QByteArrayView text = texts_[code];
        const Words words = wordsOf(text.data(), std::size_t(text.size()));
        const Key key = keyOf(words, std::size_t(text.size()));
        slots_[slotOf(text, words, key)] = {key.word, key.size, quint32(code) + 1};
    }
}
