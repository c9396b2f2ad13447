#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <deque>
#include <optional>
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
    // Tries the text found or added last first: rows come in runs that
    // share a text.
    std::optional<quint16> find(QByteArrayView text);
    // Adds a text not held yet, while size() < maxSize; returns its code.
    quint16 add(QByteArrayView text);

private:
    std::size_t slotOf(QByteArrayView text) const;
    void growSlots();

    std::deque<QByteArray> storage_; // never moves its texts, which texts_ view
    std::vector<QByteArrayView> texts_;
    std::vector<quint32> slots_; // a code + 1, or 0 for a free slot
    quint16 last_ = 0;
};
