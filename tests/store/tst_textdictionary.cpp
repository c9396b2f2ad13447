#include "store/TextDictionary.h"

#include <QTest>

#include <string>
#include <vector>

class TextDictionaryTest : public QObject {
    Q_OBJECT
private slots:
    void everyTextFindsItsOwnCode_data();
    void everyTextFindsItsOwnCode();
};

namespace {

// Texts that differ in one byte only, at each place, so that a hash reading
// too few of a text's bytes sends them to one code.
std::vector<std::string> nearTwins(int size) {
    const std::string base(std::size_t(size), 'a');
    std::vector<std::string> texts{base};
    for (int at = 0; at < size; ++at) {
        std::string twin = base;
        twin[std::size_t(at)] = 'b';
        texts.push_back(twin);
    }
    return texts;
}

// The text's code, or -1 when the dictionary does not hold it.
int codeOf(TextDictionary& dictionary, const std::string& text) {
    return dictionary.find(QByteArrayView(text));
}

} // namespace

// Each text added once, in an order that also looks up the earlier ones
// between additions; the views of the first texts stay whole while the
// table grows.
void TextDictionaryTest::everyTextFindsItsOwnCode_data() {
    // Of the near twins; -1 for numbers as text, -2 for runs, -3 for numbered
    // texts.
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("count"); // of numbers as text, runs or numbered texts
    for (const int size : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 40})
        QTest::addRow("twins of %d bytes", size) << size << 0;
    QTest::newRow("thousands of heights") << -1 << 20000;
    QTest::newRow("one letter, each length to 40") << -2 << 41;
    // Names that end in a number ("value 32", "value 33"), each length to
    // 17: they differ in their last bytes only, and in no pattern of bits.
    QTest::newRow("numbered, each length to 17") << -3 << 1600;
}

void TextDictionaryTest::everyTextFindsItsOwnCode() {
    QFETCH(int, size);
    QFETCH(int, count);
    std::vector<std::string> texts = size >= 0 ? nearTwins(size) : std::vector<std::string>();
    for (int i = 0; i < count; ++i) {
        // Runs of one letter differ in their size only.
        if (size == -2)
            texts.push_back(std::string(std::size_t(i), 'a'));
        else if (size == -3)
            texts.push_back(std::string(std::size_t(i / 100), 'v') + std::to_string(i % 100 + 100));
        else
            texts.push_back(std::to_string(i / 10) + "." + std::to_string(i % 10));
    }

    TextDictionary dictionary;
    QCOMPARE(codeOf(dictionary, "absent"), -1);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        QCOMPARE(codeOf(dictionary, texts[i]), -1);
        QCOMPARE(dictionary.add(QByteArrayView(texts[i])), quint16(i));
        // An earlier text again, then this one: the last found is not the
        // only one found.
        QCOMPARE(codeOf(dictionary, texts[i / 2]), int(i / 2));
        QCOMPARE(codeOf(dictionary, texts[i]), int(i));
    }
    const QByteArrayView first = dictionary.at(0);
    QCOMPARE(dictionary.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        QCOMPARE(dictionary.at(quint16(i)), QByteArrayView(texts[i]));
        QCOMPARE(codeOf(dictionary, texts[i]), int(i));
    }
    QCOMPARE(first, QByteArrayView(texts[0]));
    QCOMPARE(codeOf(dictionary, "absent"), -1);
}

QTEST_APPLESS_MAIN(TextDictionaryTest)
#include "tst_textdictionary.moc"
