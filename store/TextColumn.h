#pragma once

#include "store/TextCodes.h"
#include "store/TextDictionary.h"

#include <QByteArrayView>

#include <vector>

// A column of UTF-8 texts. While it holds few distinct values (station names,
// hemisphere letters) each row is a two-byte code into a dictionary; once the
// values are mostly distinct (coordinates) the rows' bytes follow one another
// in one buffer. Texts of one width, as a writer's coordinates mostly are,
// need no end per row until one differs.
class TextColumn {
public:
    void append(QByteArrayView text); // throws Error past 4 GiB of text
    void append(const TextColumn& other);
    QByteArrayView at(quint32 row) const;
    // Room for this many rows, kept also for the bytes of texts once the
    // column holds them so.
    void reserve(quint32 rows);
    void truncate(quint32 rows);
    void eraseRows(quint32 first, quint32 last); // rows first .. last - 1
    // Row i becomes the row order[i] was; order holds every row once.
    void reorder(const std::vector<quint32>& order);

private:
    void appendCoded(QByteArrayView text);
    void appendBytes(QByteArrayView text);
    bool joinCodes(const TextColumn& other);
    void switchToBytes();
    // Gives every row so far its end, once a text of another width comes.
    void spellOutEnds();
    quint32 endOf(quint32 row) const;

    bool coded_ = true;
    TextCodes codes_;
    TextDictionary dictionary_;
    quint32 reservedRows_ = 0;

    std::vector<char> bytes_;
    quint32 byteRows_ = 0;
    bool oneWidth_ = true; // every row's text is width_ bytes, ends_ empty
    quint32 width_ = 0;
    std::vector<quint32> ends_; // end of each row's text in bytes_
};
