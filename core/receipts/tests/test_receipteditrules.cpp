/*
 * Checks, through Qt Test data tables, the receipt-editing rules that work without a window: the
 * administrator test on a user's power, how a loaded receipt's number compares with the number now
 * typed, the two messages built from receipt numbers, loading a stored receipt from the database,
 * turning full-width numerals into plain ones, and the proposed PDF file name. Only the loading
 * test needs a database; it uses a TestEnvironment and fills both tables with SQL before calling
 * LoadStoredReceipt.
 */
#include "core/common/AppError.h"
#include "core/common/NumberInput.h"
#include "core/receipts/ReceiptEditRules.h"
#include "core/receipts/ReceiptPdfName.h"
#include "core/receipts/StoredReceipt.h"
#include "core/users/Session.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QTest>

/// The rules of the receipt window that live without it: who may change stored receipts, which
/// number a loaded receipt may be stored under, loading a stored receipt, typed numbers and the
/// proposed PDF name.
class TestReceiptEditRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyAdministratorsChangeStoredReceipts_data()
    {
        QTest::addColumn<QString>("power");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("administrator") << kPowerAdministrator << true;
        QTest::newRow("ordinary user") << kPowerOrdinary << false;
        // An empty power is refused.
        QTest::newRow("nobody signed in") << QString() << false;
        // A trailing blank makes the power differ, so the check does not trim the text before
        // comparing it.
        QTest::newRow("blank after the name") << QStringLiteral("管理员 ") << false;
    }
    void onlyAdministratorsChangeStoredReceipts()
    {
        QFETCH(QString, power);
        QFETCH(bool, allowed);
        QCOMPARE(IsAdministratorPower(power), allowed);
    }

    void numberOfAnEditedReceipt_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("fieldStored");
        QTest::addColumn<int>("expected");
        // The enum values go into the table as ints, so EditNumber needs no registered metatype to
        // be a column.
        const int same = int(EditNumber::Same);
        const int free = int(EditNumber::FreeNumber);
        const int taken = int(EditNumber::TakenNumber);
        QTest::newRow("own number") << "000008"
                                    << "000008" << true << same;
        // Numbers compare without regard to letter case, so "ab01" loaded and "AB01" typed are the
        // same receipt.
        QTest::newRow("own number, other case") << "ab01"
                                                << "AB01" << true << same;
        // Keeping its own number is Same even when no stored receipt has it any more, so
        // fieldStored only matters once the number changes.
        QTest::newRow("own number, deleted meanwhile") << "000008"
                                                       << "000008" << false << same;
        QTest::newRow("fresh number") << "000008"
                                      << "000012" << false << free;
        // A changed number that a stored receipt already uses is TakenNumber, which the edit may
        // not be saved under.
        QTest::newRow("number of another receipt") << "000008"
                                                   << "000001" << true << taken;
    }
    void numberOfAnEditedReceipt()
    {
        QFETCH(QString, loaded);
        QFETCH(QString, field);
        QFETCH(bool, fieldStored);
        QFETCH(int, expected);
        QCOMPARE(int(ClassifyEditNumber(loaded, field, fieldStored)), expected);
    }

    void messagesOfAnEdit()
    {
        QCOMPARE(RenumberQuestion("000008", "000012"), QStringLiteral("将收据编号“000008”改为“000012”？"));
        // The message separates its two sentences with two carriage returns.
        QCOMPARE(NumberTakenMessage("000001"),
                 QStringLiteral("收据编号“000001”已被另一张收据使用，不能以此编号保存修改！\r\r"
                                "请重新从列表中载入要修改的收据，或选【添加收据】另存为新收据。"));
    }

    void loadsAStoredReceiptAsAValue()
    {
        TestEnvironment env;
        // Two receipts: AB01 with a time of day and a positive total, AB02 with only a date and a
        // negative total.
        env.exec("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
                 "TotalMoney, TotalMoneyBig, Remark) values "
                 "('AB01', '2015-06-12 08:09:10', '澄川电子', '现金', '李会计', '王收款', 7.5, "
                 "'柒元伍角零分', 'r'), "
                 "('AB02', '2015-06-13', 'x', '', '', '', -3, '', '')");
        // AB02's detail row sits between AB01's two rows, so loading must pick lines by receipt
        // number and keep their stored order.
        env.exec(
            "insert into tb_ReceiptDetail (ReceiptNO, Product, ProUnit, Num, Price, SubTotal, Remark) values "
            "('AB01', '纸', '箱', 3, 2.5, 7.5, 'a'), ('AB02', '退', '个', 1.5, -2, -3, ''), "
            "('AB01', '笔', '支', 1, 0, 0, '')");
        // Asked for in lower case, the receipt is still found, and its number comes back as
        // stored.
        const std::optional<StoredReceipt> r = LoadStoredReceipt("ab01");
        QVERIFY(r);
        QCOMPARE(r->header.receiptNO, QStringLiteral("AB01"));
        QCOMPARE(r->receiptDate, QDateTime(QDate(2015, 6, 12), QTime(8, 9, 10)));
        QCOMPARE(r->header.payUnit, QStringLiteral("澄川电子"));
        QCOMPARE(r->header.payType, QStringLiteral("现金"));
        QCOMPARE(r->header.accountant, QStringLiteral("李会计"));
        QCOMPARE(r->header.payee, QStringLiteral("王收款"));
        QCOMPARE(r->header.totalMoneyText(), QStringLiteral("7.50"));
        QCOMPARE(r->header.remark, QStringLiteral("r"));
        QCOMPARE(r->lines.size(), 2);
        QCOMPARE(r->lines[0].product, QStringLiteral("纸"));
        // Quantities lose trailing zeros ("3", "1.5") while prices, sub-totals and the total get
        // two decimals ("2.50", "7.50").
        QCOMPARE(r->lines[0].num, QStringLiteral("3"));
        QCOMPARE(r->lines[0].price, QStringLiteral("2.50"));
        QCOMPARE(r->lines[0].subTotal, QStringLiteral("7.50"));
        // Lines are numbered from 1 in the order read, so the second AB01 line has index 2, and
        // its zero sub-total shows as "0.00".
        QCOMPARE(r->lines[1].index, 2);
        QCOMPARE(r->lines[1].subTotal, QStringLiteral("0.00"));

        const std::optional<StoredReceipt> dateOnly = LoadStoredReceipt("AB02");
        QVERIFY(dateOnly);
        // A date without a time loads as midnight of that day.
        QCOMPARE(dateOnly->receiptDate, QDateTime(QDate(2015, 6, 13), QTime(0, 0)));
        QCOMPARE(dateOnly->header.totalMoneyText(), QStringLiteral("-3.00"));
        QCOMPARE(dateOnly->lines.size(), 1);
        QCOMPARE(dateOnly->lines[0].num, QStringLiteral("1.5"));

        // An unknown number throws AppError and shows no dialog on the way, so reporting it is
        // left to the caller.
        QVERIFY_THROWS_EXCEPTION(AppError, LoadStoredReceipt("gone"));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void fullWidthNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("plain");
        QTest::newRow("digits and full stop") << QStringLiteral("１２．５") << QStringLiteral("12.5");
        QTest::newRow("minus") << QStringLiteral("－３") << QStringLiteral("-3");
        // Full-width and plain characters may mix within one number.
        QTest::newRow("mixed") << QStringLiteral("1０.０9") << QStringLiteral("10.09");
        QTest::newRow("plain stays") << QStringLiteral("-0.25") << QStringLiteral("-0.25");
        // Only full-width digits, full stop and minus are changed; a letter and the ideographic
        // full stop stay as typed.
        QTest::newRow("other characters stay") << QStringLiteral("１a。") << QStringLiteral("1a。");
    }
    void fullWidthNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, plain);
        QCOMPARE(NormalizeNumberInput(typed), plain);
    }

    void pdfFileName_data()
    {
        QTest::addColumn<QString>("receiptNO");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("running number") << "000012"
                                        << "000012.pdf";
        QTest::newRow("prefix and date") << "NO-150612-0003"
                                         << "NO-150612-0003.pdf";
        // Slash, colon and star each become an underscore; hyphens, as in the row above, are kept.
        QTest::newRow("characters no file name holds") << "A/B:C*1"
                                                       << "A_B_C_1.pdf";
        // An empty number falls back to a fixed name instead of a bare ".pdf".
        QTest::newRow("no number") << "" << QStringLiteral("收据.pdf");
    }
    void pdfFileName()
    {
        QFETCH(QString, receiptNO);
        QFETCH(QString, fileName);
        QCOMPARE(ReceiptPdfFileName(receiptNO), fileName);
    }
};

RECEIPTS_CORE_TEST_MAIN(TestReceiptEditRules)
#include "test_receipteditrules.moc"
