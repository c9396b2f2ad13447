#include "RowEditSteps.h"

#include "store/TextCodes.h"

#include <QTest>

#include <vector>

// Row codes held in no bytes, one or two a row, against a plain list of the
// same codes, through the appends and edits a column makes: every row's code.
class TextCodesTest : public QObject {
    Q_OBJECT
private slots:
    void editsKeepEveryCode_data();
    void editsKeepEveryCode();
};

// Steps: "cX*N" N rows of code X, "tN" a truncate to N rows, "eA-B" rows A
// to B - 1 removed, "r" the rows reversed.
void TextCodesTest::editsKeepEveryCode_data() {
    QTest::addColumn<QString>("steps");
    QTest::newRow("one text throughout") << "c0*50";
    QTest::newRow("a second text, a byte a row") << "c0*50 c1*3 c0*2";
    QTest::newRow("a code past a byte, from none") << "c0*50 c300*2 c0*2";
    QTest::newRow("a code past a byte, from a byte") << "c0*5 c7*5 c256*2 c7*2";
    QTest::newRow("one text, edited") << "c0*50 t20 e3-7 r c0*4";
    QTest::newRow("bytes, edited") << "c0*10 c9*10 e5-12 r t8 c200*3";
    QTest::newRow("two bytes, edited") << "c0*10 c999*10 e0-3 r t12 c1*3";
    QTest::newRow("truncated to nothing, other codes") << "c0*10 t0 c5*3 c0*2";
}

void TextCodesTest::editsKeepEveryCode() {
    QFETCH(QString, steps);
    TextCodes codes;
    codes.reserve(1000);
    std::vector<quint16> model;
    for (const QString& step : steps.split(u' ')) {
        if (applyRowEdit(step, codes, model))
            continue;
        const QStringList parts = step.mid(1).split(u'*'); // the rest are "cX*N"
        for (int i = 0; i < parts[1].toInt(); ++i) {
            codes.push_back(parts[0].toUShort());
            model.push_back(parts[0].toUShort());
        }
    }
    QCOMPARE(codes.size(), quint32(model.size()));
    for (quint32 row = 0; row < model.size(); ++row)
        QCOMPARE(codes[row], model[row]);
}

QTEST_APPLESS_MAIN(TextCodesTest)
#include "tst_textcodes.moc"
