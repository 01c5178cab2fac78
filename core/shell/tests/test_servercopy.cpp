/*
 * Tests ServerCopy, which moves the rows of the local database file into an empty server database.
 * execLocal switches the connection kind in the ini file to the local kind, runs statements and
 * switches back. It closes connections on both switches, so the next query opens a connection of
 * the kind now named. fillLocal uses execLocal to put rows into several tables and then sets the
 * numbering keys. The tests call ServerCopy::copy directly or through runFromScreen. They check
 * row counts, the report text, the change log chain, the signing keys and the numbering on the
 * server. copyFailure turns the AppError of a refused copy into its message.
 */
#include "core/common/AppError.h"
#include "core/common/Money.h"
#include "core/receipts/ReceiptAudit.h"
#include "core/receipts/ReceiptEditorFlow.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "core/receipts/ReceiptNumbering.h"
#include "core/receipts/ReceiptStore.h"
#include "core/receipts/ReceiptVoid.h"
#include "core/settings/IniHelper.h"
#include "core/shell/ServerCopy.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseKind.h"
#include "core/users/Session.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QTest>

/// Moving in: the local file beside the program is filled while the settings name the local kind,
/// then copied into the environment's server database.
class TestServerCopy : public QObject
{
    Q_OBJECT

    /// Runs `sql` on the local file Data/Data.mdb, whatever the settings name.
    static void execLocal(const TestEnvironment& env, const QStringList& statements)
    {
        // Connections are closed so that the following exec opens one to the local file instead of
        // reusing a server connection.
        Database::closeAll();
        WriteIniString(kConnectionSection, kConnectionKindKey, kLocalKindName);
        for (const QString& sql : statements)
            env.exec(sql);
        // The kind is switched back to server with a new connection, so every caller goes on
        // against the server.
        Database::closeAll();
        WriteIniString(kConnectionSection, kConnectionKindKey, kServerKindName);
    }

    static void fillLocal(const TestEnvironment& env)
    {
        // Receipt numbers in two letter cases, a detail line, a product, a pay unit, an account
        // and a changed print title: at least one local row in each of several tables for the copy
        // to carry.
        execLocal(
            env,
            {
                QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, TotalMoney, "
                               "TotalMoneyBig) values ('SJ000007', '2024-05-01 08:00:00', '甲公司', 12.5, "
                               "'壹拾贰元伍角')"),
                QStringLiteral("insert into tb_ReceiptDetail (\"index\", ReceiptNO, Product, Price, Num, "
                               "SubTotal, Money1, Money2) values (1, 'SJ000007', '钢笔', 12.5, 1, 12.5, "
                               "'0', '5')"),
                QStringLiteral("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, TotalMoney) "
                               "values ('sj000008', '2024-05-02 09:30:00', -3)"),
                QStringLiteral("insert into tb_Product (Code, Name, Unit, Price) values ('gb', '钢笔', "
                               "'支', 12.5)"),
                QStringLiteral("insert into tb_PayUnit (Name) values ('甲公司')"),
                QStringLiteral("insert into tb_User (UserName, RealName, PWD, Power, Status) values "
                               "('lee', '李四', '', '普通用户', '有效')"),
                QStringLiteral("update tb_PrintSetting set ReceiptTitle = '本店收据' where id = 1"),
            });
        // These ini keys hold the local numbering; the copy takes 000009 over as the running
        // number the server goes on from.
        WriteIniString(kNumberingSection, kKeyPreCustom, QStringLiteral("SJ"));
        WriteIniString(kNumberingSection, kKeyPreDate, QStringLiteral("0"));
        WriteIniString(kNumberingSection, kKeyBeginNum, QStringLiteral("000009"));
    }

    // The message is empty when copy does not throw.
    static QString copyFailure()
    {
        try {
            ServerCopy::copy();
        } catch (const AppError& e) {
            return e.message();
        }
        return {};
    }

private Q_SLOTS:
    void copiesEveryTableWithItsRowsAndGoesOnNumbering()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        fillLocal(env);
        const ServerCopy::Report report = ServerCopy::copy();

        // Twelve tables are reported, each with its server count equal to its local count and to
        // the rows now on the server.
        QCOMPARE(report.tables.size(), 12);
        for (const ServerCopy::TableCount& t : report.tables) {
            QCOMPARE(t.server, t.local);
            QCOMPARE(env.scalar(QStringLiteral("select count(*) from %1").arg(t.table)).toInt(), t.local);
        }
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_ReceiptMain")), QStringLiteral("2"));
        // The report text lists each table with its row count and also the running number that was
        // taken over.
        QVERIFY(report.text().contains(QStringLiteral("tb_ReceiptMain：2 行")));
        QVERIFY(report.text().contains(QStringLiteral("000009")));
        // The values arrive as stored, the folded number key is made for the server's unique index.
        QCOMPARE(env.scalar(QStringLiteral("select TotalMoneyBig || '|' || TotalMoney || '|' || ReceiptNOKey "
                                           "from tb_ReceiptMain where ReceiptNO = 'sj000007'")),
                 QStringLiteral("壹拾贰元伍角|12.5|sj000007"));
        // The detail line's product and Money2 arrive as they were stored locally.
        QCOMPARE(
            env.scalar(QStringLiteral("select Product || Money2 from tb_ReceiptDetail where \"index\" = 1")),
            QStringLiteral("钢笔5"));
        // The delivered rows gave way to the local ones: one print settings row, the local accounts.
        QCOMPARE(env.scalar(QStringLiteral("select ReceiptTitle from tb_PrintSetting")),
                 QStringLiteral("本店收据"));
        // The server's own rows gave way: the count equals the local file's accounts, including
        // the one fillLocal added.
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_User")), QStringLiteral("2"));
        // The shared numbering goes on from the local running number; new rows get fresh IDs.
        QCOMPARE(GetNewReceiptNO(), QStringLiteral("SJ000009"));
        // A row added after the copy gets an ID unlike the copied one's, so two distinct IDs.
        env.exec(QStringLiteral("insert into tb_PayUnit (Name) values ('乙公司')"));
        QCOMPARE(env.scalar(QStringLiteral("select count(distinct ID) from tb_PayUnit")),
                 QStringLiteral("2"));

        // A second copy meets a server that is no longer empty.
        QVERIFY(copyFailure().contains(QStringLiteral("不是空的")));
    }

    /// The change log goes over with its hashes and the copy is its last row: the chain stays whole
    /// and the copied receipts still match their logged content.
    void carriesTheChangeLogWithAnUnbrokenChain()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        // The receipts are made with the local kind, so their change log rows are written in the
        // local file.
        Database::closeAll();
        WriteIniString(kConnectionSection, kConnectionKindKey, kLocalKindName);
        // Each receipt has one line of 3 × 2.5 = 7.50; with the void of A2 and the deletion of A3
        // that is 5 local log rows, and the copy adds a 6th.
        for (const char* number : {"A1", "A2", "A3"}) {
            ReceiptLinesModel grid;
            grid.setCell(1, ReceiptLinesModel::ProductColumn, QStringLiteral("钢笔"));
            grid.setCell(1, ReceiptLinesModel::QuantityColumn, QStringLiteral("3"));
            grid.setCell(1, ReceiptLinesModel::PriceColumn, QStringLiteral("2.5"));
            grid.setCell(1, ReceiptLinesModel::AmountColumn, QStringLiteral("7.50"));
            ReceiptEntry e;
            e.receiptNO = QString::fromLatin1(number);
            e.date = QDate(2024, 5, 1);
            e.totalMoney = QStringLiteral("7.50");
            e.totalMoneyBig = GetMoneyBig(Decimal::parse(QStringLiteral("7.5")));
            QVERIFY(ReceiptEditorFlow::AddReceipt(*ReceiptEditorFlow::CheckReceipt(e), grid));
        }
        QVERIFY(ReceiptVoid::voidReceipt(QStringLiteral("A2"), QStringLiteral("开错")));
        QVERIFY(DeleteReceipt(QStringLiteral("A3")));
        Database::closeAll();
        WriteIniString(kConnectionSection, kConnectionKindKey, kServerKindName);

        ServerCopy::copy();
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_ChangeLog")), QStringLiteral("6"));
        QCOMPARE(env.scalar(QStringLiteral("select Operation from tb_ChangeLog order by ID desc limit 1")),
                 ChangeLog::kCopyToServer);
        // The audit walks the chain over all 6 rows, the copy row included, and compares the
        // receipts with their logged content.
        const ReceiptAudit::Findings findings = ReceiptAudit::check();
        QVERIFY2(findings.clean(), qPrintable(findings.message()));
        QCOMPARE(findings.chain.rows, 6);
        // Written on the server afterwards, the log goes on from the copied chain.
        QVERIFY(ReceiptVoid::voidReceipt(QStringLiteral("A1"), QStringLiteral("重开")));
        QVERIFY(ReceiptAudit::check().clean());
    }

    /// The public keys of the printed codes go over, so a receipt printed before the move still
    /// checks; a different key under the same id on the server stops the whole copy.
    void carriesTheSignKeys_data()
    {
        // An empty onServer means no key row is put on the server; copied says whether the copy
        // has to go through.
        QTest::addColumn<QString>("onServer");
        QTest::addColumn<bool>("copied");
        QTest::newRow("server without keys") << QString() << true;
        QTest::newRow("the same key already there") << QStringLiteral("cHVibGlj") << true;
        QTest::newRow("another key under the id") << QStringLiteral("b3RoZXI=") << false;
    }
    void carriesTheSignKeys()
    {
        QFETCH(QString, onServer);
        QFETCH(bool, copied);
        TestEnvironment env(TestEnvironment::Kind::Server);
        fillLocal(env);
        execLocal(env, {QStringLiteral("insert into tb_SignKey (KeyID, PublicKey, Computer, CreateDate) "
                                       "values ('k1', 'cHVibGlj', '前台', '2024-05-01 08:00:00')")});
        // The server's key row is written before the copy, under the same id k1 as the local one.
        if (!onServer.isEmpty())
            env.exec(QStringLiteral("insert into tb_SignKey (KeyID, PublicKey) values ('k1', '%1')")
                         .arg(onServer));

        const QString failure = copyFailure();
        // A refusal copies nothing: no receipts, and the server's key keeps its value; on success,
        // k1 holds the local key.
        QCOMPARE(failure.isEmpty(), copied);
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_ReceiptMain")),
                 copied ? QStringLiteral("2") : QStringLiteral("0"));
        QCOMPARE(env.scalar(QStringLiteral("select PublicKey from tb_SignKey where KeyID = 'k1'")),
                 copied ? QStringLiteral("cHVibGlj") : onServer);
        if (!copied)
            QVERIFY2(failure.contains(QStringLiteral("签名公钥")), qPrintable(failure));
    }

    // Each row puts one row into one table on the server; the copy must be refused, and its
    // message must name that table.
    void refusesAServerHoldingData_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("table");
        QTest::newRow("a receipt") << "insert into tb_ReceiptMain (ReceiptNO) values ('X1')"
                                   << "tb_ReceiptMain";
        QTest::newRow("a unit of its own") << "insert into tb_ProductUnit (Name) values ('箱')"
                                           << "tb_ProductUnit";
        QTest::newRow("another account") << "insert into tb_User (UserName) values ('lee')"
                                         << "tb_User";
        QTest::newRow("a setting") << "insert into tb_Setting (Item, Content) values ('Other', '1')"
                                   << "tb_Setting";
    }
    void refusesAServerHoldingData()
    {
        QFETCH(QString, statement);
        QFETCH(QString, table);
        TestEnvironment env(TestEnvironment::Kind::Server);
        fillLocal(env);
        env.exec(statement);
        const QString before = env.scalar(QStringLiteral("select count(*) from %1").arg(table));
        const QString failure = copyFailure();
        QVERIFY2(failure.contains(QStringLiteral("不是空的")) && failure.contains(table),
                 qPrintable(failure));
        // The refused copy changed nothing: the table keeps its count, and no pay unit was
        // written.
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from %1").arg(table)), before);
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_PayUnit")), QStringLiteral("0"));
    }

    void aRowTheServerRefusesCopiesNothing()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        fillLocal(env);
        // The local engine keeps a text in a number column; the server does not.
        execLocal(env, {QStringLiteral(
                           "insert into tb_Product (Code, Name, Price) values ('x', '坏价格', 'abc')")});
        QVERIFY(!copyFailure().isEmpty());
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_Product")), QStringLiteral("0"));
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_ReceiptMain")), QStringLiteral("0"));
        // Products and receipts stay at 0, the server's units stay at its own 4, and its numbering
        // stays at 000001.
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_ProductUnit")), QStringLiteral("4"));
        QCOMPARE(env.scalar(QStringLiteral("select ReceiptNOBeginNum from tb_ReceiptNumbering")),
                 QStringLiteral("000001"));
    }

    void needsTheServerKind()
    {
        // With the local kind set, the copy is refused, and the message names the Kind setting.
        TestEnvironment env(TestEnvironment::Kind::Local);
        QVERIFY(copyFailure().contains(QStringLiteral("Kind 不是 postgresql")));
    }

    void fromTheScreenForAdministratorsOnly()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        fillLocal(env);
        // An ordinary user gets the rights tip and is never asked to confirm.
        SetCurrentUser(QStringLiteral("lee"), QStringLiteral("李四"), kPowerOrdinary);
        QVERIFY(!ServerCopy::runFromScreen());
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Tip),
                 QStringList{RightsTipText(QStringLiteral("只有管理员可以把数据复制到服务器。"))});
        QVERIFY(env.dialogs.confirmations.isEmpty());

        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
        // The question defaults to no; answering no leaves the server without receipts.
        env.dialogs.confirmAnswers.enqueue(false);
        QVERIFY(!ServerCopy::runFromScreen());
        QCOMPARE(env.dialogs.defaultNoQuestions, QStringList{ServerCopy::confirmText()});
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_ReceiptMain")), QStringLiteral("0"));

        // A yes copies the data and shows one done message that carries the report.
        env.dialogs.confirmAnswers.enqueue(true);
        QVERIFY(ServerCopy::runFromScreen());
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done).size(), 1);
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Done)
                    .constFirst()
                    .contains(QStringLiteral("tb_ReceiptMain：2 行")));

        // The server now holds the copied rows, so a further run shows one error starting with the
        // copy failure line.
        env.dialogs.confirmAnswers.enqueue(true);
        QVERIFY(!ServerCopy::runFromScreen()); // not empty any more
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error).size(), 1);
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Error)
                    .constFirst()
                    .startsWith(QStringLiteral("复制到服务器失败！")));
    }
};

RECEIPTS_CORE_TEST_MAIN(TestServerCopy)
#include "test_servercopy.moc"
