/*
 * Checks the conversion of stored coordinates, degrees and minutes written as in "41.061234" for
 * 41 degrees 06.1234 minutes, into decimal degrees with four decimals. FieldOf splits the text at
 * the point, ToDecimalDegrees converts one value, and the pair functions convert latitude and
 * longitude together, as text or as whole ten-thousandths of a degree. The digits after the point
 * are divided by 60 as one whole number, and QuotientRule decides whether the quotient is cut or
 * rounded, with ties going to the even number. Text that does not convert has to raise an Error
 * quoting it, or give no value in pairUnits.
 */
#include "app/Error.h"
#include "store/CoordinateText.h"

#include <QTest>

#include <limits>

class CoordinateTextTest : public QObject {
    Q_OBJECT
private slots:
    void fieldOf_data();
    void fieldOf();
    void toDecimalDegrees_data();
    void toDecimalDegrees();
    void malformedTextFails_data();
    void malformedTextFails();
    void hemisphere_data();
    void hemisphere();
    void pairTextConvertsLatitudeFirst();
    void pairFromStoredBytes_data();
    void pairFromStoredBytes();
    void pairUnitsOfText_data();
    void pairUnitsOfText();
};

// Fields count from 1. An n below 1 gives the first field, an n past the end the last one, and a
// text without the delimiter is returned whole.
void CoordinateTextTest::fieldOf_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("member text") << "12-Ann Lee" << QChar(u'-') << 1 << "12";
    QTest::newRow("no delimiter") << "Projects" << QChar(u'-') << 1 << "Projects";
    QTest::newRow("field 0 is field 1") << "41.061234" << QChar(u'.') << 0 << "41";
    QTest::newRow("second field") << "41.061234" << QChar(u'.') << 2 << "061234";
    // The whole text comes back as its own second field. This is why "41" converts below as if 41
    // were also its minutes.
    QTest::newRow("no delimiter, field 2") << "41" << QChar(u'.') << 2 << "41";
    QTest::newRow("empty after point") << "41." << QChar(u'.') << 2 << "";
    QTest::newRow("empty between points") << "41..5" << QChar(u'.') << 2 << "";
    QTest::newRow("beyond the last field") << "a.b" << QChar(u'.') << 3 << "b";
    QTest::newRow("negative n") << "a.b" << QChar(u'.') << -4 << "a";
    QTest::newRow("empty text") << "" << QChar(u'.') << 2 << "";
    // Returns at once: the text is unchanged once no delimiter is left.
    QTest::newRow("huge n") << "a.b" << QChar(u'.') << std::numeric_limits<int>::max() << "b";
}

void CoordinateTextTest::fieldOf() {
    QFETCH(QString, text);
    QFETCH(QChar, delimiter);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(FieldOf(text, delimiter, n), expected);
}

void CoordinateTextTest::toDecimalDegrees_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("truncating");
    QTest::addColumn<QString>("rounding");
    // 061234 / 60 is 1020.57, so cutting gives 1020 and rounding 1021.
    QTest::newRow("minutes 06.1234") << "41.061234"
                                     << "41.1020"
                                     << "41.1021";
    // 041234 / 60 is 687.23; without the leading zero the result would read 41.687 in place of
    // 41.0687.
    QTest::newRow("padding to four digits") << "41.041234"
                                            << "41.0687"
                                            << "41.0687";
    QTest::newRow("90 -> 1.5") << "29.000090"
                               << "29.0001"
                               << "29.0002";
    QTest::newRow("30 -> 0.5, tie to even 0") << "29.000030"
                                              << "29.0000"
                                              << "29.0000";
    QTest::newRow("150 -> 2.5, tie to even 2") << "29.000150"
                                               << "29.0002"
                                               << "29.0002";
    QTest::newRow("210 -> 3.5, tie to even 4") << "29.000210"
                                               << "29.0003"
                                               << "29.0004";
    // 599999 / 60 is 9999.98, which rounds to 10000. That does not fit four digits, so the degrees
    // go up by one and the decimals become 0000.
    QTest::newRow("rounding carries into degrees") << "41.599999"
                                                   << "41.9999"
                                                   << "42.0000";
    // The carry moves away from zero: the degrees grow in size and the sign is put back.
    QTest::newRow("carry keeps the sign") << "-41.599999"
                                          << "-41.9999"
                                          << "-42.0000";
    // The carry adds a digit to the degrees, and the leading zero is gone from both results.
    QTest::newRow("carry through nines") << "099.599990"
                                         << "99.9999"
                                         << "100.0000";
    // 599970 / 60 is exactly 9999.5, and the tie goes to the even 10000. One less, as in the next
    // row, gives 9999.48 and stays.
    QTest::newRow("lowest minutes that carry") << "41.599970"
                                               << "41.9999"
                                               << "42.0000";
    QTest::newRow("highest minutes that do not carry") << "41.599969"
                                                       << "41.9999"
                                                       << "41.9999";
    QTest::newRow("negative degrees") << "-41.061234"
                                      << "-41.1020"
                                      << "-41.1021";
    // Without a point the text serves as both fields: 41 / 60 is 0.68, cut to 0 and rounded to 1.
    QTest::newRow("no point") << "41"
                              << "41.0000"
                              << "41.0001";
    // The digits are not filled up on the right: this is 5 / 60, not 500000 / 60, and comes to 0
    // under both rules.
    QTest::newRow("short fraction") << "41.5"
                                    << "41.0000"
                                    << "41.0000";
    // Only the field between the points counts: 06 / 60 is 0.1, and the 1234 after the second
    // point is ignored.
    QTest::newRow("two points") << "41.06.1234"
                                << "41.0000"
                                << "41.0000";
    QTest::newRow("three-digit degrees") << "029.061234"
                                         << "29.1020"
                                         << "29.1021";
    QTest::newRow("three-digit longitude") << "070.400000"
                                           << "70.6666"
                                           << "70.6667";
    QTest::newRow("zero degrees") << "000.061234"
                                  << "0.1020"
                                  << "0.1021";
    QTest::newRow("signed zero-padded") << "-007.061234"
                                        << "-7.1020"
                                        << "-7.1021";
    QTest::newRow("plus sign dropped") << "+41.061234"
                                       << "41.1020"
                                       << "41.1021";
    QTest::newRow("blanks around the degrees") << " 41 .061234"
                                               << "41.1020"
                                               << "41.1021";
    // Missing degrees count as 0, whereas a sign with no digits after it fails in
    // malformedTextFails.
    QTest::newRow("no degrees") << ".061234"
                                << "0.1020"
                                << "0.1021";
    QTest::newRow("zero-padded carry") << "009.599999"
                                       << "9.9999"
                                       << "10.0000";
    // The number of digits is not what is refused: 0000001 is 1, and its quotient fits in four
    // digits.
    QTest::newRow("seven digits, small quotient") << "41.0000001"
                                                  << "41.0000"
                                                  << "41.0000";
}

void CoordinateTextTest::toDecimalDegrees() {
    QFETCH(QString, stored);
    QFETCH(QString, truncating);
    QFETCH(QString, rounding);
    QCOMPARE(ToDecimalDegrees(stored, QuotientRule::Truncating), truncating);
    QCOMPARE(ToDecimalDegrees(stored, QuotientRule::Rounding), rounding);
}

void CoordinateTextTest::malformedTextFails_data() {
    QTest::addColumn<QString>("stored");
    // False where cutting still gives four digits and only rounding has to fail.
    QTest::addColumn<bool>("truncatingFails");
    QTest::newRow("point with nothing after") << "41." << true;
    QTest::newRow("empty text") << "" << true;
    QTest::newRow("letters") << "41.06a234" << true;
    // A number parser would accept the sign, so this row makes sure the fraction is held to
    // digits.
    QTest::newRow("signed fraction") << "41.-5" << true;
    QTest::newRow("plus-signed fraction") << "41.+5" << true;
    QTest::newRow("beyond 32 bits") << "41.99999999999" << true;
    // 600000 / 60 is 10000, one past the largest quotient that four digits hold.
    QTest::newRow("minutes of 60") << "41.600000" << true;
    QTest::newRow("minutes of 99") << "41.990000" << true;
    // Cutting 9999.98 gives 9999, but rounding gives 10000. With seven digits this fails and does
    // not carry, unlike the six digits of "41.599999".
    QTest::newRow("seven digits reaching 10000") << "41.0599999" << false;
    // The minutes would carry when rounded, so the degrees would have to be counted up; the letter
    // must stop that.
    QTest::newRow("letter in the degrees") << "N41.599999" << true;
    QTest::newRow("script in the degrees") << "0);alert(1);(0.061234" << true;
    QTest::newRow("second sign") << "--41.061234" << true;
    QTest::newRow("sign after a blank") << "- 41.061234" << true;
    QTest::newRow("blank inside the degrees") << "4 1.061234" << true;
    QTest::newRow("sign alone") << "-.061234" << true;
    QTest::newRow("non-ASCII digits") << "٤١.061234" << true;
}

// Text that does not convert fails naming the text, with either rule and at
// full precision, and never yields a five-digit fraction.
void CoordinateTextTest::malformedTextFails() {
    QFETCH(QString, stored);
    QFETCH(bool, truncatingFails);
    for (const QuotientRule rule : {QuotientRule::Truncating, QuotientRule::Rounding}) {
        if (rule == QuotientRule::Truncating && !truncatingFails) {
            const QString result = ToDecimalDegrees(stored, rule);
            // The value that is accepted must still have exactly four decimals.
            QCOMPARE(FieldOf(result, u'.', 2).size(), 4);
            continue;
        }
        try {
            const QString result = ToDecimalDegrees(stored, rule);
            QFAIL(qPrintable(QStringLiteral("converted to ") + result));
        } catch (const Error& error) {
            // The text is looked for within its quotes, so that an empty text has to show up as ''
            // and can't match by accident.
            QVERIFY2(error.message().contains(QStringLiteral("'") + stored + QStringLiteral("'")),
                     qPrintable(error.message()));
        }
    }
    // Full precision refuses what the map's rounding refuses.
    QVERIFY_THROWS_EXCEPTION(Error, decimalDegrees(stored));
}

// S and W, in either case, make the result negative; N, E and no letter leave it as it is.
void CoordinateTextTest::hemisphere_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QChar>("hemisphere");
    QTest::addColumn<QString>("expected");
    QTest::newRow("north") << "41.061234" << QChar(u'N') << "41.1020";
    QTest::newRow("east") << "29.041234" << QChar(u'E') << "29.0687";
    QTest::newRow("no letter") << "41.061234" << QChar() << "41.1020";
    QTest::newRow("south") << "33.520000" << QChar(u'S') << "-33.8666";
    QTest::newRow("west") << "70.400000" << QChar(u'W') << "-70.6666";
    QTest::newRow("lower-case west") << "70.400000" << QChar(u'w') << "-70.6666";
    // The sign is already there, and the S must not turn the value positive again.
    QTest::newRow("signed degrees stand") << "-33.520000" << QChar(u'S') << "-33.8666";
    QTest::newRow("zero-padded west") << "070.400000" << QChar(u'W') << "-70.6666";
    // The sign has to be kept apart from the degrees, since a whole number 0 can't carry it:
    // 300000 / 60 gives 5000, and the result is -0.5000.
    QTest::newRow("zero degrees south") << "000.300000" << QChar(u'S') << "-0.5000";
    QTest::newRow("south with carry") << "33.599999" << QChar(u'S') << "-33.9999";
}

void CoordinateTextTest::hemisphere() {
    QFETCH(QString, stored);
    QFETCH(QChar, hemisphere);
    QFETCH(QString, expected);
    QCOMPARE(ToDecimalDegrees(stored, QuotientRule::Truncating, hemisphere), expected);
}

void CoordinateTextTest::pairTextConvertsLatitudeFirst() {
    QCOMPARE(coordinatePairText("41.041234", u'N', "29.061234", u'E', QuotientRule::Truncating),
             QStringLiteral("41.0687,29.1020"));
    QCOMPARE(coordinatePairText("33.520000", u'S', "70.400000", u'W', QuotientRule::Rounding),
             QStringLiteral("-33.8667,-70.6667"));
    try {
        // Both texts are malformed, so the one quoted in the Error shows which was converted
        // first.
        coordinatePairText("41.", u'N', "29.", u'E', QuotientRule::Rounding);
        QFAIL("converted");
    } catch (const Error& error) {
        QVERIFY(error.message().contains(QStringLiteral("'41.'")));
    }
}

// The stored bytes read as their text does, plain or not.
void CoordinateTextTest::pairFromStoredBytes_data() {
    // The letters come as stored bytes here, not as a QChar, so blanks, case and stray bytes
    // around them count too.
    QTest::addColumn<QByteArray>("lat");
    QTest::addColumn<QByteArray>("ns");
    QTest::addColumn<QByteArray>("lng");
    QTest::addColumn<QByteArray>("ew");
    QTest::addColumn<bool>("rounding");
    QTest::addColumn<QString>("expected"); // empty: fails
    QTest::newRow("plain") << QByteArray("41.300000") << QByteArray("N") << QByteArray("29.060000")
                           << QByteArray("E") << false << "41.5000,29.1000";
    QTest::newRow("letters among blanks, lower case")
        << QByteArray("41.300000") << QByteArray(" s ") << QByteArray("29.060000")
        << QByteArray("w\t") << false << "-41.5000,-29.1000";
    // 000060 / 60 is 1, the smallest step the result can show.
    QTest::newRow("degrees padded with zeros")
        << QByteArray("070.300000") << QByteArray("N") << QByteArray("000.000060")
        << QByteArray("E") << false << "70.5000,0.0001";
    QTest::newRow("few digits of minutes")
        << QByteArray("41.5") << QByteArray("N") << QByteArray("29.05") << QByteArray("E") << false
        << "41.0000,29.0000";
    QTest::newRow("no letter") << QByteArray("41.300000") << QByteArray() << QByteArray("29.060000")
                               << QByteArray("  ") << false << "41.5000,29.1000";
    // The length is given because the literal holds a zero byte. That byte is not skipped as a
    // blank, so the S after it does not count and the latitude stays positive.
    QTest::newRow("a letter after a control character")
        << QByteArray("41.300000") << QByteArray("\0S", 2) << QByteArray("29.060000")
        << QByteArray("E") << false << "41.5000,29.1000";
    QTest::newRow("blank before the degrees")
        << QByteArray(" 41.300000") << QByteArray("N") << QByteArray("29.060000") << QByteArray("E")
        << false << "41.5000,29.1000";
    QTest::newRow("signed degrees and a south")
        << QByteArray("-41.300000") << QByteArray("S") << QByteArray("29.060000") << QByteArray("E")
        << false << "-41.5000,29.1000";
    QTest::newRow("rounded up to the next degree")
        << QByteArray("41.599999") << QByteArray("N") << QByteArray("29.060000") << QByteArray("E")
        << true << "42.0000,29.1000";
    // Three bytes that are not the ASCII letter, so the latitude keeps its sign.
    QTest::newRow("a letter that only looks like S")
        << QByteArray("41.300000") << QByteArray("\xEF\xBC\xB3") << QByteArray("29.060000")
        << QByteArray("E") << false << "41.5000,29.1000";
    // 3000000 / 60 is 50000, five digits, so even cutting fails.
    QTest::newRow("seven digits of minutes")
        << QByteArray("41.3000000") << QByteArray("N") << QByteArray("29.060000") << QByteArray("E")
        << false << "";
    QTest::newRow("not a number") << QByteArray("41.300000") << QByteArray("N")
                                  << QByteArray("2x.060000") << QByteArray("E") << false << "";
}

void CoordinateTextTest::pairFromStoredBytes() {
    QFETCH(QByteArray, lat);
    QFETCH(QByteArray, ns);
    QFETCH(QByteArray, lng);
    QFETCH(QByteArray, ew);
    QFETCH(bool, rounding);
    QFETCH(QString, expected);
    const QuotientRule rule = rounding ? QuotientRule::Rounding : QuotientRule::Truncating;
    // Text and units must refuse the same input.
    if (expected.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(Error, coordinatePairText(lat, ns, lng, ew, rule));
        QVERIFY_THROWS_EXCEPTION(Error, coordinatePairUnits(lat, ns, lng, ew, rule));
        return;
    }
    QCOMPARE(coordinatePairText(lat, ns, lng, ew, rule), expected);
    // The units are the text's digits, whichever way they were read.
    const PairUnits units = coordinatePairUnits(lat, ns, lng, ew, rule);
    // Writes units back as text: 415000 becomes 41.5000. The sign is written separately because -1
    // / 10000 is 0 and would lose it; -1 has to give -0.0001, with the remainder padded to four
    // digits.
    const auto decimal = [](qint64 value) {
        return QStringLiteral("%1%2.%3")
            .arg(value < 0 ? "-" : "")
            .arg(std::abs(value) / 10000)
            .arg(std::abs(value) % 10000, 4, 10, QLatin1Char('0'));
    };
    // A whole number has no negative zero, so a "-0.0000" in the text is compared as "0.0000".
    QCOMPARE(decimal(units.lat) + u',' + decimal(units.lng), expected.replace("-0.0000", "0.0000"));
}

void CoordinateTextTest::pairUnitsOfText_data() {
    QTest::addColumn<QString>("text");
    // Two zeros stand for a refused text, so a pair lying at zero in both values can't be tested
    // by a row here.
    QTest::addColumn<qint64>("lat"); // both 0 with lng 0: not the map's form
    QTest::addColumn<qint64>("lng");
    QTest::newRow("north east") << "41.5000,29.1000" << qint64(415000) << qint64(291000);
    // Degrees of 0 with a minus sign still have to give -1 and not 1.
    QTest::newRow("south west, under a degree")
        << "-41.5000,-0.0001" << qint64(-415000) << qint64(-1);
    // Nine digits of degrees are the most accepted; the row with ten is refused. The value needs
    // 64 bits.
    QTest::newRow("far degrees") << "123456789.0001,0.0000" << qint64(1234567890001) << qint64(0);
    // The form is exact: four decimals, neither filled up nor guessed.
    QTest::newRow("too few decimals") << "41.5,29.1000" << qint64(0) << qint64(0);
    QTest::newRow("no comma") << "41.5000" << qint64(0) << qint64(0);
    QTest::newRow("not digits") << "41.5000,2x.1000" << qint64(0) << qint64(0);
    QTest::newRow("too many degree digits") << "1234567890.0000,0.0000" << qint64(0) << qint64(0);
}

void CoordinateTextTest::pairUnitsOfText() {
    QFETCH(QString, text);
    QFETCH(qint64, lat);
    QFETCH(qint64, lng);
    const std::optional<PairUnits> units = pairUnits(text);
    // A value must be present exactly when the row expects something other than two zeros. The
    // block below reads it only if it is there.
    QCOMPARE(units.has_value(), lat != 0 || lng != 0);
    if (units) {
        QCOMPARE(units->lat, lat);
        QCOMPARE(units->lng, lng);
    }
}

// The conversions are plain functions on text, so no application object is needed.
QTEST_APPLESS_MAIN(CoordinateTextTest)
#include "tst_coordinatetext.moc"
