/*
 * Tests receipt numbering. It covers how GetNewReceiptNO builds a number from the stored prefix,
 * the date-prefix setting and the running number. It covers how IncReceiptNOBeginNum advances the
 * running number. It also covers how ReceiptEditorFlow chooses the number offered after an add or
 * a replace. Each slot creates a fresh TestEnvironment, writes the three settings as raw text
 * through store, fixes Clock where the date matters, and reads the result back. Some slots depend
 * on ReceiptNumberingIsShared, because shared numbering moves the running number at a different
 * moment.
 */
#include "core/common/AppError.h"
#include "core/common/Clock.h"
#include "core/receipts/ReceiptEditorFlow.h"
#include "core/receipts/ReceiptNumbering.h"
#include "core/receipts/tests/ReceiptFixture.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestNumbering : public QObject
{
    Q_OBJECT

    static void store(const QString& prefix, const QString& withDate, const QString& running)
    {
        // The settings are passed as text, so tests can store malformed values as well as valid
        // ones. Saving itself must succeed.
        QVERIFY(SaveReceiptNumbering(prefix, withDate, running));
    }

private Q_SLOTS:
    void numbers_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("withDate");
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("expected");
        // Trace: prefix "A", then the date stamp because "-1" is non-zero, then "000012" exactly
        // as stored, with its leading zeros kept.
        QTest::newRow("prefix and date") << "A"
                                         << "-1"
                                         << "000012"
                                         << "A150612000012";
        // With an empty prefix and "0" for the date, the number is the running number alone.
        QTest::newRow("nothing but the running number") << ""
                                                        << "0"
                                                        << "000001"
                                                        << "000001";
        // "TRUE" reads as on. The one-digit running number "7" gets no padding.
        QTest::newRow("words") << "B"
                               << "TRUE"
                               << "7"
                               << "B1506127";
        // Lower-case "false" reads as off, and a non-Latin prefix is copied as it is.
        QTest::newRow("false word") << "收"
                                    << "false"
                                    << "0001"
                                    << "收0001";
        // "2" turns the stamp on just as "-1" does: any non-zero integer counts as on.
        QTest::newRow("any non-zero number") << ""
                                             << "2"
                                             << "01"
                                             << "15061201";
    }
    void numbers()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, withDate);
        QFETCH(QString, running);
        QFETCH(QString, expected);
        TestEnvironment env;
        // Fixing the clock makes the stamp predictable. In the rows, the stamp is the year, month
        // and day, two digits each.
        Clock::setFixed(QDateTime(QDate(2015, 6, 12), QTime(14, 5, 9)));
        store(prefix, withDate, running);
        // Reading the next number does not advance the stored running number.
        QCOMPARE(GetNewReceiptNO(), expected);
    }

    void dateFollowsTheClock()
    {
        TestEnvironment env;
        // The settings are stored once. The clock then crosses midnight between two reads, and
        // each read stamps its own date while the running part stays "01".
        store("", "-1", "01");
        Clock::setFixed(QDateTime(QDate(2015, 6, 12), QTime(23, 59, 59)));
        QCOMPARE(GetNewReceiptNO(), QStringLiteral("15061201"));
        Clock::setFixed(QDateTime(QDate(2015, 6, 13), QTime(0, 0, 1)));
        QCOMPARE(GetNewReceiptNO(), QStringLiteral("15061301"));
    }

    void badDateSetting_data()
    {
        QTest::addColumn<QString>("withDate");
        // An empty text and "yes" are neither integers nor accepted words, so reading the setting
        // fails.
        QTest::newRow("empty") << "";
        QTest::newRow("word") << "yes";
    }
    void badDateSetting()
    {
        QFETCH(QString, withDate);
        TestEnvironment env;
        store("A", withDate, "0001");
        try {
            GetNewReceiptNO();
            QFAIL("expected a conversion error");
        } catch (const ConvertError& e) {
            // The error names the setting it could not read.
            QVERIFY(e.message().contains(QStringLiteral("加日期前缀")));
        }
    }

    void advance_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // The result keeps the stored width, zero-padded: "000009" becomes "000010", still six
        // digits.
        QTest::newRow("simple") << "000001"
                                << "000002";
        QTest::newRow("carry") << "000009"
                               << "000010";
        QTest::newRow("leading zeros") << "0000001"
                                       << "0000002";
        // The width grows only when the value needs more digits, as when "999" becomes "1000".
        QTest::newRow("width grows") << "999"
                                     << "1000";
        QTest::newRow("width grows long") << "9999999"
                                          << "10000000";
        QTest::newRow("single digit") << "7"
                                      << "8";
    }
    void advance()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        TestEnvironment env;
        // Prefix "A" with the date off, so only the running number is exercised.
        store("A", "0", before);
        IncReceiptNOBeginNum();
        QCOMPARE(GetReceiptNOBeginNum(), after);
    }

    void advanceRefusesNonIntegers_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << "";
        // "12a" is not a whole integer, so it is refused rather than read as 12.
        QTest::newRow("letters") << "12a";
        // 2147483648 is one past the largest signed 32-bit value. 2147483647 still parses, but
        // adding one would overflow, so it is refused too.
        QTest::newRow("beyond 32 bits") << "2147483648";
        QTest::newRow("at the limit") << "2147483647";
    }
    void advanceRefusesNonIntegers()
    {
        QFETCH(QString, stored);
        TestEnvironment env;
        store("A", "0", stored);
        QVERIFY_THROWS_EXCEPTION(ConvertError, IncReceiptNOBeginNum());
        // After a refusal the stored text is exactly as it was: not reset and not partly changed.
        QCOMPARE(GetReceiptNOBeginNum(), stored);
    }

    /// A running number that cannot be written is told at once, naming the settings file and
    /// the reason; the next receipt is refused for that reason, never as a number in use.
    void advanceThatCannotBeWrittenIsTold()
    {
        TestEnvironment env;
        if (ReceiptNumberingIsShared())
            QSKIP("the shared running number lives in the database");
        store("", "0", "000001");
        const QString config = AppPaths::configPath();
        // Read-only for everyone: reading the settings still works, but the next write to them
        // fails.
        QVERIFY(QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther));
        InsertReceipt(env, QStringLiteral("000001"), 1); // stored under the running number
        try {
            // The receipt is already stored, so only writing the advanced running number can fail
            // here.
            AdvanceAfterAddedReceipt();
            QFAIL("the running number advanced without being written");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(config)) &&
                         e.message().contains(QStringLiteral("只读")),
                     qPrintable(e.message()));
        }
        // The failed write leaves the stored running number at 000001.
        QCOMPARE(GetReceiptNOBeginNum(), QStringLiteral("000001"));
        try {
            // The next take meets the same unwritable file. The refusal must name that file, even
            // though a stored receipt already holds 000001.
            ReceiptEditorFlow::TakeFreeReceiptNO();
            QFAIL("a number was taken without advancing");
        } catch (const AppError& e) {
            QVERIFY2(!e.message().contains(QStringLiteral("已被使用")) &&
                         e.message().contains(QDir::toNativeSeparators(config)),
                     qPrintable(e.message()));
        }
        // With owner write restored, the take moves past the stored 000001 and hands out 000002.
        QVERIFY(QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(ReceiptEditorFlow::TakeFreeReceiptNO(), QStringLiteral("000002"));
    }

    void shippedSettingsGiveAFirstNumber()
    {
        TestEnvironment env;
        // A fresh environment with nothing stored offers 000001, taken from the shipped settings.
        QCOMPARE(GetNewReceiptNO(), QStringLiteral("000001"));
    }

    // The local numbering moves on after the add; the shared one moved on already, inside the
    // transaction that took the number for the receipt.
    void numberOfferedAfterAnAdd()
    {
        TestEnvironment env;
        // Nothing is added in this fresh environment. Local numbering still moves from the shipped
        // 000001 to 000002, while the shared number stays at 000001.
        const QString next = ReceiptNumberingIsShared() ? QStringLiteral("000001") : QStringLiteral("000002");
        QCOMPARE(ReceiptEditorFlow::NextNumberAfterAdd(), next);
        QCOMPARE(GetNewReceiptNO(), next);
    }

    // A replaced receipt that took the number offered next (renumbered to it) moves the offer on;
    // any other number leaves it where it is.
    void numberOfferedAfterAReplace_data()
    {
        // EditNumber travels through the data table as an int and is cast back when fetched.
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("numberField");
        QTest::addColumn<bool>("takes");
        QTest::addColumn<QString>("offeredNext");
        // Only this row takes the number: it is a free number equal to the offered 000001, so the
        // offer moves to 000002. Same and TakenNumber never take, even when the field holds
        // 000001.
        QTest::newRow("renumbered to the offered number")
            << int(EditNumber::FreeNumber) << "000001" << true << "000002";
        QTest::newRow("renumbered to another free number")
            << int(EditNumber::FreeNumber) << "000009" << false << "000001";
        QTest::newRow("kept its own number, which is the offered one")
            << int(EditNumber::Same) << "000001" << false << "000001";
        QTest::newRow("a number taken by another receipt")
            << int(EditNumber::TakenNumber) << "000001" << false << "000001";
    }
    void numberOfferedAfterAReplace()
    {
        QFETCH(int, number);
        QFETCH(QString, numberField);
        QFETCH(bool, takes);
        QFETCH(QString, offeredNext);
        TestEnvironment env;
        // Whether the number was taken decides the next offer: true advances it, false repeats it.
        const bool took = ReceiptEditorFlow::TakesOfferedNumber(EditNumber(number), numberField);
        QCOMPARE(took, takes);
        QCOMPARE(ReceiptEditorFlow::NextNumberAfterReplace(took), offeredNext);
    }
};

RECEIPTS_CORE_TEST_MAIN(TestNumbering)
#include "test_numbering.moc"
