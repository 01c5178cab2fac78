/*
 * Checks the texts built from engine failures and how the Database layer behaves when the file is
 * read-only, lacks a table, is replaced, has lost a column or is still under the start-up check.
 * describe is tested directly with engine texts and codes; the other slots provoke real failures
 * through ExecInsert and read the dialogs TestEnvironment records. Transactions, structureProblem,
 * pageProblem with its stop flag and holdWritesUntil with its shared future are each driven
 * through one scenario.
 */
#include "core/common/AppError.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseErrorText.h"
#include "core/storage/DatabaseKind.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

/// Failures of the engine reach the user in Chinese, naming the file, with the engine's text below.
class TestDatabaseFailures : public QObject
{
    Q_OBJECT

    static Statement insertRemark()
    {
        // One parameterised insert serves every slot, so each case fails or succeeds on the same
        // statement.
        return Statement{QStringLiteral(" insert into tb_Remark(Name) values(?)")}.bind(QStringLiteral("甲"));
    }

private Q_SLOTS:
    void engineTexts_data()
    {
        QTest::addColumn<QString>("engineText");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected");
        // The codes are SQLite's primary result codes for each case; the missing table comes with
        // the generic code 1, so only its text tells it apart.
        QTest::newRow("full disk") << "database or disk is full Unable to fetch row" << 13
                                   << QStringLiteral("磁盘已满");
        QTest::newRow("read-only") << "attempt to write a readonly database" << 8 << QStringLiteral("只读");
        QTest::newRow("busy") << "database is locked" << 5 << QStringLiteral("正被另一个程序占用");
        QTest::newRow("damaged") << "database disk image is malformed" << 11 << QStringLiteral("已损坏");
        QTest::newRow("not a database") << "file is not a database" << 26 << QStringLiteral("已损坏");
        QTest::newRow("missing table") << "no such table: tb_User" << 1 << QStringLiteral("缺少数据表");
    }

    void engineTexts()
    {
        QFETCH(QString, engineText);
        QFETCH(int, code);
        QFETCH(QString, expected);
        const QString text =
            DatabaseErrorText::describe(engineText, code, QStringLiteral("/p/Data/Data.mdb"));
        QVERIFY2(text.contains(expected), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("/p/Data/Data.mdb")));
        // The engine's text ends the message unchanged, after a newline and the details label.
        QVERIFY(text.endsWith(QStringLiteral("\n详细信息：") + engineText));
    }

    void readOnlyFileIsNamed()
    {
#ifdef Q_OS_UNIX
        // The superuser can write to a file whatever its permissions, so the read-only case cannot
        // be provoked.
        if (::geteuid() == 0)
            QSKIP("file permissions do not bind the superuser");
#endif
        TestEnvironment env;
        // Closing every connection makes the insert open the file again after its permissions
        // change.
        Database::closeAll();
        QFile::setPermissions(AppPaths::databasePath(), QFileDevice::ReadOwner);
        QVERIFY(!ExecInsert(insertRemark()));
        // Write permission is given back before the checks, so a failing check still leaves the
        // file removable.
        QFile::setPermissions(AppPaths::databasePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString report = env.dialogs.allTexts().join(u'|');
        QVERIFY2(report.contains(QStringLiteral("只读")) && report.contains(AppPaths::databasePath()),
                 qPrintable(report));
    }

    void missingTableIsNamed()
    {
        TestEnvironment env;
        // Dropping the table makes the insert fail with the engine's "no such table" text, which
        // the report must carry along with the hint.
        env.exec(QStringLiteral("drop table tb_Remark"));
        QVERIFY(!ExecInsert(insertRemark()));
        const QString report = env.dialogs.allTexts().join(u'|');
        QVERIFY2(report.contains(QStringLiteral("缺少数据表")) &&
                     report.contains(QStringLiteral("no such table")),
                 qPrintable(report));
    }

    void fileReplacedByAnotherCopyAsksForARestart()
    {
        TestEnvironment env;
        QVERIFY(ExecInsert(insertRemark())); // the connection is open now
        const QString path = AppPaths::databasePath();
        // Copy, remove and rename put a different file at the same path under the connection that
        // is still open; the next insert must fail and ask for a restart.
        QVERIFY(QFile::copy(path, path + QStringLiteral(".new")));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(path + QStringLiteral(".new"), path));
        QVERIFY(!ExecInsert(insertRemark()));
        const QString report = env.dialogs.allTexts().join(u'|');
        QVERIFY2(report.contains(DatabaseErrorText::restoredMeanwhile(path)), qPrintable(report));
    }

    /// The statements of a transaction run on its connection to the end, even when the settings
    /// file changes meanwhile; the change counts from the next statement after it.
    void settingsChangedDuringATransactionCountAfterIt()
    {
        TestEnvironment env;
        {
            Transaction transaction;
            QVERIFY(ExecInsert(insertRemark()));
            // The kind is changed to an unknown value mid-transaction; kind() still answers Local
            // and the second insert runs on the transaction's connection.
            QVERIFY(WriteIniString(kConnectionSection, kConnectionKindKey, QStringLiteral("mystery")));
            QCOMPARE(Database::kind(), DatabaseKind::Local);
            QVERIFY(ExecInsert(insertRemark()));
            transaction.commit();
        }
        // After the commit the unknown kind applies, so connection() throws; setting access back
        // lets the count read both committed rows.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Database::connection());
        QVERIFY(WriteIniString(kConnectionSection, kConnectionKindKey, QStringLiteral("access")));
        QCOMPARE(env.scalar("select count(*) from tb_Remark where Name = '甲'"), QStringLiteral("2"));
        QVERIFY(env.dialogs.allTexts().isEmpty());
    }

    void structureAndPagesChecked()
    {
        TestEnvironment env;
        const QString path = AppPaths::databasePath();
        // A fresh database passes both checks with empty answers.
        QVERIFY(Database::structureProblem(path).isEmpty());
        QVERIFY(Database::pageProblem(path).isEmpty());
        // The index on Payee is dropped first, because SQLite refuses to drop a column an index
        // uses.
        env.exec(QStringLiteral("drop index if exists ix_ReceiptMain_SortPayee"));
        env.exec(QStringLiteral("alter table tb_ReceiptMain drop column Payee"));
        QCOMPARE(Database::structureProblem(path),
                 QStringLiteral(
                     "数据库文件 %1 的数据表 tb_ReceiptMain 缺少字段 Payee（不是本程序的数据库或已损坏）。")
                     .arg(path));
    }

    /// A check stopped because the program ends never counts as passed, and the program does not
    /// wait for it to run over the whole file.
    void stoppedPageCheckIsNotAPass()
    {
        TestEnvironment env;
        // 3000 rows spread the table over many pages, so the page check has real work to stop.
        env.exec(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                           "insert into tb_Remark(Name) select 'r' || i from n"));
        const QString path = AppPaths::databasePath();
        std::atomic_bool stop{false};
        QVERIFY(Database::pageProblem(path, &stop).isEmpty());
        stop = true;
        // With the flag set the answer is pageCheckStopped(path), never the empty string of a
        // pass.
        QCOMPARE(Database::pageProblem(path, &stop), Database::pageCheckStopped(path));
    }

    void writesWaitForTheStartupCheck()
    {
        TestEnvironment env;
        std::promise<QString> check;
        // Writes wait on the shared future; once it holds a problem text, the insert fails and
        // that text is shown.
        Database::holdWritesUntil(check.get_future().share());
        check.set_value(QStringLiteral("数据库文件已损坏"));
        QVERIFY(!ExecInsert(insertRemark()));
        QVERIFY(env.dialogs.allTexts().join(u'|').contains(QStringLiteral("数据库文件已损坏")));
        // An empty future lifts the hold, and the next insert succeeds.
        Database::holdWritesUntil({});
        QVERIFY(ExecInsert(insertRemark()));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseFailures)
#include "test_databasefailures.moc"
