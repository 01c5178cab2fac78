/*
 * Tests the money rules. These cover spelling amounts in capital numerals (GetMoneyBig) and
 * two-decimal amount texts rounded half away from zero (AmountText). Stored doubles are read
 * through the shortest decimal that gives them back, and the quick cents road (StoredAmountCents,
 * plainToDouble) is checked against the exact Decimal road on fixed and seeded random values.
 * Further cases cover cents beyond 64 bits, Decimal's refusals, and the per-box digits of an
 * amount (GetMoneyDigit).
 */
#include "core/common/AppError.h"
#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "tests/support/StoredAmountCases.h"
#include "tests/support/TestMain.h"

#include <QTest>
#include <cmath>
#include <limits>

class TestMoney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spelled_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("spelled");
        QTest::newRow("zero") << "0"
                              << "零元零角零分";
        QTest::newRow("half") << "0.5"
                              << "零元伍角零分";
        QTest::newRow("zeros inside") << "10.05"
                                      << "壹拾零元零角伍分";
        // Each place keeps its unit even when its digit is zero, so 100 reads 壹佰零拾零元零角零分.
        QTest::newRow("zeros keep units") << "100"
                                          << "壹佰零拾零元零角零分";
        QTest::newRow("plain") << "123.45"
                               << "壹佰贰拾叁元肆角伍分";
        QTest::newRow("millions") << "9999999.99"
                                  << "玖佰玖拾玖万玖千玖佰玖拾玖元玖角玖分";
        QTest::newRow("hundred millions") << "123456789"
                                          << "壹亿贰千叁佰肆拾伍万陆千柒佰捌拾玖元零角零分";
        QTest::newRow("billions use 十 and 千") << "1234567890.12"
                                                << "壹十贰亿叁千肆佰伍拾陆万柒千捌佰玖拾零元壹角贰分";
        QTest::newRow("negative") << "-1.5"
                                  << "负壹元伍角零分";
        QTest::newRow("rounds half away") << "0.005"
                                          << "零元零角壹分";
        // Beyond the 千亿 place the units go on with the next 万 group.
        QTest::newRow("10^12") << "1000000000000"
                               << "壹万零千零佰零十零亿零千零佰零拾零万零千零佰零拾零元零角零分";
    }
    void spelled()
    {
        QFETCH(QString, amount);
        QFETCH(QString, spelled);
        // Decimal::parse hands over the exact value, so these rows test the spelling and not
        // double rounding.
        QCOMPARE(GetMoneyBig(Decimal::parse(amount)), spelled);
    }

    void spelledFromDouble()
    {
        // The double overloads must spell the same amounts as the Decimal rows above.
        QCOMPARE(GetMoneyBig(123.45), QStringLiteral("壹佰贰拾叁元肆角伍分"));
        QCOMPARE(GetMoneyBig(-1.5), QStringLiteral("负壹元伍角零分"));
    }

    void amountText_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << "1234.5"
                               << "1234.50";
        QTest::newRow("negative") << "-5"
                                  << "-5.00";
        // As text, 1.005 is exactly half a cent, so it rounds up to 1.01.
        QTest::newRow("half up") << "1.005"
                                 << "1.01";
        QTest::newRow("half away from zero") << "-1.005"
                                             << "-1.01";
        QTest::newRow("below half") << "2.3449"
                                    << "2.34";
        QTest::newRow("leading point") << ".5"
                                       << "0.50";
        QTest::newRow("blanks around") << "  7 "
                                       << "7.00";
        // Rounding to zero cents drops the sign: -0.001 is written 0.00, not -0.00.
        QTest::newRow("tiny negative is zero") << "-0.001"
                                               << "0.00";
        // Eighteen significant digits are more than a double holds exactly, so this row checks
        // that the text road keeps them all.
        QTest::newRow("large") << "123456789012345.678"
                               << "123456789012345.68";
    }
    void amountText()
    {
        QFETCH(QString, number);
        QFETCH(QString, text);
        QCOMPARE(AmountText(number), text);
    }

    // A stored amount reads as the shortest decimal that gives back the same double, then rounds.
    void amountOfStoredDouble_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("text");
        // The double nearest 1.005 lies just below it; reading it as the shortest decimal "1.005"
        // is what makes it round up to 1.01.
        QTest::newRow("half up as typed") << 1.005 << "1.01";
        QTest::newRow("half away from zero") << -1.005 << "-1.01";
        // 0.1 + 0.2 is the double 0.30000000000000004, whose shortest decimal still rounds to
        // 0.30.
        QTest::newRow("sum with a binary tail") << 0.1 + 0.2 << "0.30";
        QTest::newRow("zero") << 0.0 << "0.00";
        QTest::newRow("negative zero") << -0.0 << "0.00";
        QTest::newRow("tiny") << 1e-7 << "0.00";
        QTest::newRow("tiny negative") << -0.004 << "0.00";
        QTest::newRow("a cent") << 0.01 << "0.01";
        QTest::newRow("large") << 1e20 << "100000000000000000000.00";
        // 1e21 yuan is 1e23 cents, past 2^64 ≈ 1.8e19, so the text is built beyond 64-bit cents.
        QTest::newRow("beyond 64 bits of cents") << 1e21 << "1000000000000000000000.00";
    }
    void amountOfStoredDouble()
    {
        QFETCH(double, stored);
        QFETCH(QString, text);
        QCOMPARE(AmountText(Decimal::fromDouble(stored)), text);
    }

    // The one table every place that shows a stored amount runs.
    void storedAmountText_data() { AddStoredAmountRows(); }
    void storedAmountText()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QCOMPARE(StoredAmountText(stored), shown);
        // Each row is checked on both roads, so StoredAmountText and fromDouble with AmountText
        // must both agree with the table.
        QCOMPARE(AmountText(Decimal::fromDouble(stored.toDouble())), shown); // the exact road
    }

    void storedAmountTextOfNothing()
    {
        // A null double variant answers an empty text, while a text that isn't a number throws
        // ConvertError.
        QCOMPARE(StoredAmountText(QVariant(QMetaType::fromType<double>())), QString());
        QVERIFY_THROWS_EXCEPTION(ConvertError, StoredAmountText(QVariant(QStringLiteral("12元"))));
    }

    // The count of cents takes the common amounts without building a Decimal: it must give what
    // the exact road gives for every double, half cents and binary tails included.
    void storedAmountCentsAgreeWithTheExactRoad()
    {
        // A fixed-seed xorshift (shifts 13, 7, 17) gives the same values on every run.
        quint64 state = 0x9E3779B97F4A7C15ull;
        auto next = [&state] {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return state;
        };
        QList<double> values;
        for (int k = -20000; k <= 20000; ++k)
            values << k * 0.0005 << k * 0.001 + 0.0049999999 << k * 1000.005;
        for (int i = 0; i < 20000; ++i)
            values << (double(next() % 2000000000000ull) - 1e12) / double(1 + next() % 100000);
        for (const double v : values) {
            const std::optional<qint64> cents = StoredAmountCents(v);
            QVERIFY(cents);
            QCOMPARE(CentsText(*cents), AmountText(Decimal::fromDouble(v)));
        }
        // StoredAmountCents answers nothing for 1e15, yet StoredAmountText still answers for 1e20,
        // so the text road goes on without it.
        QCOMPARE(StoredAmountCents(1e15), std::nullopt); // beyond: the exact road
        QCOMPARE(StoredAmountText(1e20), QStringLiteral("100000000000000000000.00"));
    }

    /// A plain amount text is read straight as the exact road reads it; other texts take that road.
    void plainTextReadsAsTheExactRoad()
    {
        QStringList texts{"0",
                          "-0",
                          "-0.00",
                          "1.25",
                          "12.345",
                          "0.1",
                          "007.50",
                          "5.",
                          ".5",
                          "-.5",
                          "999999999999999.999999999",
                          "0.000000001",
                          "1.10",
                          "3.00",
                          "123456789012345.67"};
        quint64 state = 0x2545F4914F6CDD1Dull;
        for (int i = 0; i < 50000; ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // state % 1999999999999999 spans 0 to 1999999999999998, so subtracting 999999999999999
            // gives ±999999999999999.
            const qint64 whole = qint64(state % 1999999999999999ull) - 999999999999999; // fifteen digits
            // The top four bits give 0 to 15, and taking them modulo 10 gives 0 to 9 decimals.
            const int decimals = int(state >> 60) % 10;                                 // 0 to 9 decimals
            // The decimals are the first `decimals` digits of a nine-digit zero-padded number, so
            // zero decimals leave a trailing point as in "5.".
            texts << Decimal::fromInt(whole).toString() + QStringLiteral(".") +
                         QString::number(state % 1000000000).rightJustified(9, u'0').left(decimals);
        }
        for (const QString& text : texts) {
            const std::optional<double> plain = Decimal::plainToDouble(text);
            QVERIFY2(plain, qPrintable(text));
            const double exact = Decimal::parse(text).toDouble();
            QCOMPARE(*plain, exact);
            // The sign bit is compared as well, because "-0" and "-0.00" must give negative zero
            // on both roads alike.
            QCOMPARE(std::signbit(*plain), std::signbit(exact));
        }
        // Any other form takes the exact road.
        for (const char* other : {"", "-", ".", " 1", "1 ", "+1", "1e5", "1,5", "1.2.3", "1.0000000001",
                                  "1234567890123456", "１２", "--1", "1-"})
            QVERIFY2(!Decimal::plainToDouble(QString::fromUtf8(other)), other);
    }

    /// Cents are written in 64 bits where they fit and in 128 bits beyond: the same digits.
    void centsTextOnEitherSideOfSixtyFourBits_data()
    {
        QTest::addColumn<QString>("cents");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << "0"
                              << "0.00";
        QTest::newRow("a cent") << "-1"
                                << "-0.01";
        QTest::newRow("a yuan") << "100"
                                << "1.00";
        QTest::newRow("largest 64-bit") << "18446744073709551615"
                                        << "184467440737095516.15";
        QTest::newRow("just beyond") << "18446744073709551616"
                                     << "184467440737095516.16";
        QTest::newRow("far beyond, negative") << "-1234567890123456789012345678"
                                              << "-12345678901234567890123456.78";
    }
    void centsTextOnEitherSideOfSixtyFourBits()
    {
        QFETCH(QString, cents);
        QFETCH(QString, text);
        __int128 value = 0;
        const bool negative = cents.startsWith(u'-');
        for (const QChar c : cents.mid(negative ? 1 : 0))
            value = value * 10 + (c.unicode() - u'0');
        QCOMPARE(CentsText(negative ? -value : value), text);
    }

    void storedNonNumberIsRefused()
    {
        // NaN and infinity have no decimal form, so fromDouble throws for both.
        QVERIFY_THROWS_EXCEPTION(ConvertError, Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY_THROWS_EXCEPTION(ConvertError, Decimal::fromDouble(std::numeric_limits<double>::infinity()));
    }

    void decimalArithmeticHasNoBinaryArtefacts()
    {
        QCOMPARE(AmountText(Decimal::parse(QStringLiteral("3")) * Decimal::parse(QStringLiteral("0.1"))),
                 QStringLiteral("0.30"));
        QCOMPARE((Decimal::parse(QStringLiteral("0.1")) + Decimal::parse(QStringLiteral("0.2"))).toString(),
                 QStringLiteral("0.3"));
        // In Decimal, 3 × 1.005 is exactly 3.015, which rounds half away to 3.02.
        QCOMPARE(AmountText(Decimal::parse(QStringLiteral("3")) * Decimal::parse(QStringLiteral("1.005"))),
                 QStringLiteral("3.02"));
        QCOMPARE(Decimal::fromDouble(1234567.89).toString(), QStringLiteral("1234567.89"));
        QCOMPARE(Decimal::fromDouble(12.5).toString(), QStringLiteral("12.5"));
    }

    void notANumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("letters") << "abc";
        QTest::newRow("two points") << "1.2.3";
        QTest::newRow("lone minus") << "-";
        QTest::newRow("empty") << "";
        QTest::newRow("inner blank") << "1 2";
        QTest::newRow("enormous") << QString(60, u'9');
    }
    void notANumber()
    {
        QFETCH(QString, text);
        try {
            Decimal::parse(text);
            QFAIL("expected a conversion error");
        } catch (const ConvertError& e) {
            // The message must quote the text; only texts under ten characters are checked, which
            // leaves out the sixty nines.
            if (text.size() < 10)
                QVERIFY2(e.message().contains(text), qPrintable(e.message()));
        }
    }

    void productOutOfRangeIsAnError()
    {
        // 1e20 squared is 1e40, and the product must throw rather than answer.
        const Decimal big = Decimal::parse(QStringLiteral("100000000000000000000"));
        QVERIFY_THROWS_EXCEPTION(ConvertError, big * big);
    }

    void digitBoxes_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("boxes"); // Money9 ... Money1, '.' for empty
        QTest::newRow("0.00") << "0.00"
                              << ".....￥000";
        QTest::newRow("0.50") << "0.50"
                              << ".....￥050";
        QTest::newRow("123.45") << "123.45"
                                << "...￥12345";
        QTest::newRow("123456.00") << "123456.00"
                                   << "￥12345600";
        QTest::newRow("seven figures, no yen") << "1234567.89"
                                               << "123456789";
        QTest::newRow("eight figures lose the first") << "12345678.00"
                                                      << "234567800";
        QTest::newRow("negative") << "-5.00"
                                  << "....￥-500";
    }
    void digitBoxes()
    {
        QFETCH(QString, amount);
        QFETCH(QString, boxes);
        QString got;
        for (int box = 8; box >= 0; --box) {
            // Boxes are read from 8 down to 0, so got reads left to right from Money9 to Money1.
            const QString digit = GetMoneyDigit(amount, kDigitBoxPositions[box]);
            got += digit.isEmpty() ? QStringLiteral(".") : digit;
        }
        QCOMPARE(got, boxes);
    }

    void digitBoxOutsideText()
    {
        // The yen sign stands one place past the text's length: "1.00" (length 4) has it at 5 and
        // nothing at 6, and an empty text has it at 1.
        QCOMPARE(GetMoneyDigit(QStringLiteral("1.00"), 5), QStringLiteral("￥"));
        QCOMPARE(GetMoneyDigit(QStringLiteral("1.00"), 6), QString());
        QCOMPARE(GetMoneyDigit(QString(), 1), QStringLiteral("￥"));
    }
};

RECEIPTS_CORE_TEST_MAIN(TestMoney)
#include "test_money.moc"
