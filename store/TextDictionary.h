#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <deque>
#include <vector>

// The distinct texts of a coded text column, each with a two-byte code in
// the order added. A column looks up most of the rows it reads, so the codes
// sit in an open-addressed table of their own: a general hash map cost it
// several times more per row.
class TextDictionary {
public:
    static constexpr std::size_t maxSize = 65536;

    std::size_t size() const { return texts_.size(); }
    // Stays valid as texts are added.
    QByteArrayView at(quint16 code) const { return texts_[code]; }
    // The text's code, or -1 when it is not held. Tries the text found or
    // added last first: rows come in runs that share a text.
    int find(QByteArrayView text);
    // Adds a text not held yet, while size() < maxSize; returns its code.
    quint16 add(QByteArrayView text);

private:
    // A text's bytes as two words: see wordsOf.
    struct Words {
        quint64 first = 0;
        quint64 last = 0;
    };
    // A text's size and a word of its bytes: the whole of a text of up to
    // eight bytes (heights, letters), which then compares without reading
    // the text held.
    struct Key {
        quint64 word = 0;
        quint32 size = 0;
        bool operator==(const Key& other) const { return word == other.word && size == other.size; }
    };
    // Sixteen bytes a slot, the keys inside: a lookup then reads one place
    // of a table small enough to stay in the processor's cache while a
    // load streams millions of rows past it.
    struct Slot {
        quint64 word = 0;
        quint32 size = 0;
        quint32 entry = 0; // a code + 1, or 0 for a free slot
    };

    static Words wordsOf(const char* bytes, std::size_t size);
    static Key keyOf(const Words& words, std::size_t size);
    static std::size_t hashOf(QByteArrayView text, const Words& words);
    bool holds(quint16 code, QByteArrayView text, const Words& words, const Key& key) const;
    // The slot holding the text, or the free slot where it would go.
    std::size_t slotOf(QByteArrayView text, const Words& words, const Key& key) const;
    void growSlots();

    std::deque<QByteArray> storage_; // never moves its texts, which texts_ view
    std::vector<QByteArrayView> texts_;
    std::vector<Slot> slots_;
    quint16 last_ = 0;
    Key lastKey_;
};
