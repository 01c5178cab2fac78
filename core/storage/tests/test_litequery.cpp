/*
 * Tests LiteQuery against both the local SQLite file and the PostgreSQL test server that
 * TestEnvironment selects. Each test seeds tb_ReceiptMain through env.exec, builds a LiteQuery
 * with `?` markers and binds values. It then steps rows with next() and reads column 0 through
 * type, text, value or integer. Every failure must come out as a DatabaseError thrown from the
 * constructor, next() or Database::connection(), and the two static helpers catch it the same way.
 * The server-only tests stop and restart PgTestServer, or rebuild tb_ReceiptMain under the
 * program, and then check what the next read reports and reads.
 */
#include "core/common/AppError.h"
#include "core/storage/Database.h"
#include "core/storage/LiteQuery.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QSqlQuery>
#include <QTest>
#include <optional>
#include <sqlite3.h>

/// The direct reads of the long lists, on the local file and on the server: the kind, text and
/// value of what is read, bound values, markers, and failures told as every other statement
/// tells them.
class TestLiteQuery : public QObject
{
    Q_OBJECT

    /// What another workstation's restore does to the server's tables: they are made anew, here
    /// holding the one receipt `number`.
    static void restoreElsewhere(const TestEnvironment& env, const QString& number)
    {
        // The counter lives for the whole process, so each call renames the current table to a new
        // name. The first call uses tb_Before1 and the second tb_Before2. A second restore in the
        // same run therefore never collides with a table set aside before.
        static int restores = 0;
        const QString before = QString("tb_Before%1").arg(++restores);
        // PostgreSQL syntax: `like … including all` copies columns, defaults, constraints and
        // indexes of the renamed table. The fresh table holds only the one row, with ReceiptNO
        // spliced in as text rather than bound.
        env.exec(QString("alter table tb_ReceiptMain rename to %1; "
                         "create table tb_ReceiptMain (like %1 including all); "
                         "insert into tb_ReceiptMain (ReceiptNO) values ('%2')")
                     .arg(before, number));
    }

    // Answers the DatabaseError message thrown while preparing or stepping the statement, or an
    // empty string when both succeed. Other exception types are not caught here and end the test.
    static QString failureOf(const QString& sql)
    {
        try {
            LiteQuery query(sql);
            query.next();
        } catch (const DatabaseError& e) {
            return e.message();
        }
        return {};
    }

private Q_SLOTS:
    // Each row pairs a statement with the text numberedMarkers must give it. Only a `?` outside
    // single-quoted text and double-quoted names becomes a marker, so quoted ones stay as they
    // are. A doubled quote keeps the text open, and numbering goes on past nine to $10 and $11.
    // The full-width question mark in the last row is not a marker.
    void markersAreNumberedOutsideQuotes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("numbered");
        QTest::newRow("plain") << "select a from t where b = ? and c < ?"
                               << "select a from t where b = $1 and c < $2";
        QTest::newRow("in a text") << "select '?' || ? from t"
                                   << "select '?' || $1 from t";
        QTest::newRow("doubled quote") << "select 'it''s ?', ?"
                                       << "select 'it''s ?', $1";
        QTest::newRow("quoted name") << "select \"a?\" from t where x = ?"
                                     << "select \"a?\" from t where x = $1";
        QTest::newRow("pattern") << "select x ~ '^[+-]?[0-9]+$' from t where y = ?"
                                 << "select x ~ '^[+-]?[0-9]+$' from t where y = $1";
        QTest::newRow("ten and more") << "values (?,?,?,?,?,?,?,?,?,?,?)"
                                      << "values ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11)";
        QTest::newRow("chinese") << "select '单据？?' , ?"
                                 << "select '单据？?' , $1";
    }
    void markersAreNumberedOutsideQuotes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, numbered);
        // numberedMarkers answers UTF-8 bytes, so they are decoded before comparing, and the
        // Chinese row checks that multi-byte characters survive.
        QCOMPARE(QString::fromUtf8(LiteQuery::numberedMarkers(sql)), numbered);
    }

    // `field` is spliced into the select as an expression, so counts and comparisons are read like
    // stored columns. `type` is an SQLite type constant, which means both kinds report kinds in
    // SQLite's terms, including comparisons as integers 1 or 0. Float text is the shortest form:
    // 1025.5*2 gives "2051" without a fraction. 1025.5/3 gives sixteen significant digits.
    void storedValuesKeepTheirKindAndText_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("ID") << "ID" << SQLITE_INTEGER << "1" << QVariant(qlonglong(1));
        QTest::newRow("text") << "PayUnit" << SQLITE_TEXT << "澄川'单位'?"
                              << QVariant(QString("澄川'单位'?"));
        QTest::newRow("amount") << "TotalMoney" << SQLITE_FLOAT << "1025.5" << QVariant(1025.5);
        QTest::newRow("whole amount") << "TotalMoney * 2" << SQLITE_FLOAT << "2051" << QVariant(2051.0);
        QTest::newRow("amount's binary tail")
            << "TotalMoney / 3" << SQLITE_FLOAT << "341.8333333333333" << QVariant(1025.5 / 3);
        // 1025.5 × 1e20 = 1.0255e23, which must come out as 24 plain digits rather than exponent
        // notation.
        QTest::newRow("large amount")
            << "TotalMoney * 1e20" << SQLITE_FLOAT << "102550000000000000000000" << QVariant(1025.5 * 1e20);
        // 1025.5 / 1e12 = 1.0255e-9, written out with its eight leading zeros after the point
        // instead of as an exponent.
        QTest::newRow("tiny amount") << "TotalMoney / 1e12" << SQLITE_FLOAT << "0.0000000010255"
                                     << QVariant(1025.5 / 1e12);
        QTest::newRow("empty") << "VoidTime" << SQLITE_NULL << QString()
                               << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("count") << "(select count(*) from tb_ReceiptMain)" << SQLITE_INTEGER << "1"
                               << QVariant(qlonglong(1));
        QTest::newRow("comparison") << "(ID = 1)" << SQLITE_INTEGER << "1" << QVariant(qlonglong(1));
        QTest::newRow("false comparison") << "(ID = 2)" << SQLITE_INTEGER << "0" << QVariant(qlonglong(0));
    }
    void storedValuesKeepTheirKindAndText()
    {
        QFETCH(QString, field);
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        TestEnvironment env;
        // The doubled quotes in this literal store the text 澄川'单位'? with a quote and a `?` inside
        // it, as the "text" row expects.
        env.exec("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, TotalMoney) "
                 "values ('SJ1', '2026-03-05 14:07:09', '澄川''单位''?', 1025.5)");
        LiteQuery query("select " + field + " from tb_ReceiptMain where ReceiptNO = ?");
        query.bind(QString("SJ1"));
        QVERIFY(query.next());
        QCOMPARE(query.columnCount(), 1);
        QCOMPARE(query.type(0), type);
        QCOMPARE(query.text(0), text);
        // QCOMPARE of two QStrings treats null and empty as equal, so null-ness is checked on its
        // own. A stored NULL must read as a null text, not as "".
        QCOMPARE(query.text(0).isNull(), text.isNull());
        QCOMPARE(query.value(0), value);
        // The type id is compared too, so a result with the right number in another QVariant kind
        // does not pass.
        QCOMPARE(query.value(0).typeId(), value.typeId());
        QVERIFY(!query.next());
    }

    // `condition` follows `where` as written, and `values` are bound to its markers in order. A
    // null QString bound into coalesce matches the two rows whose Remark is NULL (SJ1, SJ2).
    // TotalMoney > 10.25 leaves out SJ2, which holds exactly 10.25. In the last row all three
    // amounts lie between 1 and 100, and `order by ID desc limit ?` with 1 keeps only SJ3, so a
    // marker also works in a limit.
    void boundValuesFindTheirRows_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("text") << "PayUnit = ?" << QVariantList{QString("乙")} << QStringList{"SJ2"};
        QTest::newRow("text with a quote")
            << "PayUnit = ?" << QVariantList{QString("甲'?")} << QStringList{"SJ1"};
        QTest::newRow("null text") << "coalesce(Remark, '') = coalesce(?, '')"
                                   << QVariantList{QVariant(QMetaType::fromType<QString>())}
                                   << QStringList{"SJ1", "SJ2"};
        QTest::newRow("number") << "ID > ?" << QVariantList{1} << QStringList{"SJ2", "SJ3"};
        QTest::newRow("long number") << "ID < ?" << QVariantList{qlonglong(3)} << QStringList{"SJ1", "SJ2"};
        QTest::newRow("amount") << "TotalMoney > ?" << QVariantList{10.25} << QStringList{"SJ3"};
        QTest::newRow("two values and a limit") << "TotalMoney between ? and ? order by ID desc limit ?"
                                                << QVariantList{1.0, 100.0, 1} << QStringList{"SJ3"};
    }
    void boundValuesFindTheirRows()
    {
        QFETCH(QString, condition);
        QFETCH(QVariantList, values);
        QFETCH(QStringList, found);
        TestEnvironment env;
        env.exec("insert into tb_ReceiptMain (ReceiptNO, PayUnit, TotalMoney) values ('SJ1', '甲''?', 1.5)");
        env.exec("insert into tb_ReceiptMain (ReceiptNO, PayUnit, TotalMoney) values ('SJ2', '乙', 10.25)");
        env.exec("insert into tb_ReceiptMain (ReceiptNO, PayUnit, TotalMoney, Remark) "
                 "values ('SJ3', '丙', 10.5, '备注')");
        // A fixed order is added unless the condition brings its own, so the found list can be
        // compared as a list.
        LiteQuery query("select ReceiptNO from tb_ReceiptMain where " + condition +
                        (condition.contains("order by") ? QString() : QString(" order by ID")));
        query.bind(values);
        QStringList numbers;
        while (query.next())
            numbers.append(query.text(0));
        QCOMPARE(numbers, found);
    }

    /// A statement run again with other values finds their rows, also when the rows of the run
    /// before were not all read, and refuses a run with values missing as a fresh one does.
    void aStatementRunsAgainWithOtherValues()
    {
        TestEnvironment env;
        env.exec("insert into tb_ReceiptMain (ReceiptNO, TotalMoney) values ('A1', 1), ('A2', 2), ('B1', 3)");
        LiteQuery query("select ReceiptNO from tb_ReceiptMain where ReceiptNO like ? order by ReceiptNO");
        // Each call reruns the statement, binds one pattern and reads at most `most` rows, leaving
        // the rest unread. The first call takes only A1 of A1 and A2, so the next run starts over
        // a result that was not read to its end.
        const auto numbers = [&query](const QString& pattern, int most) {
            query.rerun();
            query.bind(pattern);
            QStringList found;
            while (found.size() < most && query.next())
                found.append(query.text(0));
            return found;
        };
        QCOMPARE(numbers("A%", 1), QStringList{"A1"});
        QCOMPARE(numbers("%1", 9), (QStringList{"A1", "B1"}));
        QCOMPARE(numbers("B%", 9), QStringList{"B1"});
        QCOMPARE(numbers("C%", 9), QStringList());
        QCOMPARE(numbers("A%", 9), (QStringList{"A1", "A2"}));
        // A rerun with nothing bound must fail on the next step, as a fresh statement with an
        // unbound marker does.
        query.rerun();
        bool refused = false;
        try {
            query.next();
        } catch (const DatabaseError&) {
            refused = true;
        }
        QVERIFY(refused);
    }

    void columnsAreNamedAsTheDriverNamesThem()
    {
        TestEnvironment env;
        LiteQuery query("select ID, ReceiptNO as number from tb_ReceiptMain");
        QCOMPARE(query.columnCount(), 2);
        // Compared in lower case because the server folds the unquoted ID to lower case; the alias
        // is already lower case on both kinds.
        QCOMPARE(query.columnName(0).toLower(), QString("id"));
        QCOMPARE(query.columnName(1), QString("number"));
        QVERIFY(!query.next());
    }

    void aFailedStatementIsToldAsEveryOtherIs()
    {
        TestEnvironment env;
        const QString message = failureOf("select * from tb_NoSuchTable");
        QVERIFY(!message.isEmpty());
        // On the server the table name appears in lower case, since PostgreSQL folds unquoted
        // names. The local file gives SQLite's own English message.
        if (env.usesServer())
            QVERIFY2(message.contains("缺少数据表或字段") && message.contains("tb_nosuchtable"),
                     qPrintable(message));
        else
            QVERIFY2(message.contains("no such table"), qPrintable(message));
    }

    /// A read outside a transaction asks which copy of the tables is open in its own round trip;
    /// a restore by another workstation is told by it as by any other statement, once, and
    /// nothing of the restored tables is read before.
    void aRestoreElsewhereIsToldOnceBeforeAnyRow()
    {
        // Server only. The first restore is learned through Database::connection(), whose message
        // becomes the reference. The second restore must then be told by a LiteQuery with exactly
        // the same text and no row read. After that, reads go on normally.
        TestEnvironment env(TestEnvironment::Kind::Server);
        env.exec("insert into tb_ReceiptMain (ReceiptNO) values ('SJ1')");
        // As every other statement tells it.
        restoreElsewhere(env, "R1");
        QString toldElsewhere;
        try {
            Database::connection();
        } catch (const DatabaseError& e) {
            toldElsewhere = e.message();
        }
        QVERIFY2(toldElsewhere.contains("已被还原"), qPrintable(toldElsewhere));

        restoreElsewhere(env, "R2");
        QStringList read;
        QString told;
        try {
            LiteQuery query("select ReceiptNO from tb_ReceiptMain");
            while (query.next())
                read.append(query.text(0));
        } catch (const DatabaseError& e) {
            told = e.message();
        }
        QCOMPARE(told, toldElsewhere);
        QCOMPARE(read, QStringList());
        for (int again = 0; again < 2; ++again) { // told once: then the restored tables are read
            LiteQuery query("select ReceiptNO from tb_ReceiptMain");
            QVERIFY(query.next());
            QCOMPARE(query.text(0), QString("R2"));
            QVERIFY(!query.next());
        }
    }

    // Runs the lost-server test once with a Transaction open and once with only the connection
    // open.
    void aLostServerIsToldAndLetGo_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("inside a transaction") << true;
        QTest::newRow("alone") << false;
    }
    /// A read while the driver is still reading another result on the connection goes through
    /// the driver, inside a transaction and outside one.
    void aReadWhileTheDriverStillReadsIsAnswered_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("outside a transaction") << false;
        QTest::newRow("inside a transaction") << true;
    }
    void aReadWhileTheDriverStillReadsIsAnswered()
    {
        QFETCH(bool, inTransaction);
        TestEnvironment env(TestEnvironment::Kind::Server);
        // Fills 500 rows, SJ1 to SJ500, so the pending result below is still unfinished after one
        // row.
        env.exec("insert into tb_ReceiptMain (ReceiptNO) select 'SJ' || n from generate_series(1, 500) as n");
        std::optional<Transaction> transaction;
        if (inTransaction)
            transaction.emplace();
        // A forward-only QSqlQuery that has read one row leaves the driver still reading its
        // result on the same connection when the LiteQuery runs.
        QSqlQuery pending(Database::connection());
        pending.setForwardOnly(true);
        QVERIFY(pending.exec("select ReceiptNO from tb_ReceiptMain order by ID"));
        QVERIFY(pending.next());
        LiteQuery count("select count(*) from tb_ReceiptMain where ReceiptNO like ?");
        count.bind(QString("SJ1%"));
        QVERIFY(count.next());
        // SJ1, SJ10 to SJ19 and SJ100 to SJ199 match 'SJ1%': 1 + 10 + 100 = 111.
        QCOMPARE(count.integer(0), 111);
    }

    void aLostServerIsToldAndLetGo()
    {
        QFETCH(bool, inTransaction);
        TestEnvironment env(TestEnvironment::Kind::Server);
        env.exec("insert into tb_ReceiptMain (ReceiptNO) values ('SJ1')");
        QString message;
        // The transaction's end finds its connection let go, with nothing left to undo (and no
        // warning about it).
        try {
            std::optional<Transaction> transaction;
            if (inTransaction)
                transaction.emplace(); // inside one, a statement goes straight to the server
            else
                Database::connection(); // open before the server goes
            // The server is stopped only after a connection exists, so the read fails on a lost
            // connection rather than on a refused connect.
            PgTestServer::instance().stop();
            LiteQuery query("select ReceiptNO from tb_ReceiptMain");
            query.next();
        } catch (const DatabaseError& e) {
            message = e.message();
        }
        // Restarted before any check, because a failing QVERIFY2 returns at once and would leave
        // the server down for the tests after it.
        PgTestServer::instance().start();
        QVERIFY2(message.contains("连接已断开"), qPrintable(message));
        // The broken connection was let go: the next statement connects anew.
        LiteQuery query("select ReceiptNO from tb_ReceiptMain");
        QVERIFY(query.next());
        // The row inserted before the stop is still there, since the transaction only opened and
        // wrote nothing.
        QCOMPARE(query.text(0), QString("SJ1"));
    }
};

RECEIPTS_CORE_TEST_MAIN(TestLiteQuery)
#include "test_litequery.moc"
