/*
 * Checks StatementRunner against the Qt driver on a PostgreSQL test server, on one connection from
 * Database::connection(). The data-driven pairs run one expression or store one value both ways
 * and require identical results: value, type, nullness and field details when reading, and the
 * server's text when storing. The other tests cover three things: when a statement gets a named
 * prepared statement and when it is freed, how a failed run inside a Transaction is undone, and
 * the runner's path while a driver query still has rows to read. The last test stops the server
 * mid-transaction and starts it again. Each test first builds a TestEnvironment of Kind::Server.
 */
#include "core/common/AppError.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/Database.h"
#include "core/storage/ServerParameters.h"
#include "core/storage/StatementRunner.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTime>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

/// The statement through the Qt driver itself, as the program ran every statement before.
QSqlQuery byDriver(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(Database::connection());
    // Forward-only so the driver reads the result in one pass.
    // aStatementWhileTheDriverReadsGoesThroughTheDriver relies on a query from here still having
    // rows outstanding after its first next().
    q.setForwardOnly(true);
    // qFatal aborts the whole run rather than failing one row, so a broken expected side can never
    // let a comparison pass.
    if (!q.prepare(sql))
        qFatal("prepare failed: %s", qPrintable(q.lastError().text()));
    // Values bind by position, so they fill the ? placeholders in order.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        qFatal("exec failed: %s", qPrintable(q.lastError().text()));
    return q;
}

// NaN never equals itself, so a NaN double matches only another NaN. Every other pair, including
// infinities, uses QVariant equality.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.typeId() == QMetaType::Double && b.typeId() == QMetaType::Double && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    return a == b;
}

// Type name, text and nullness for failure messages, so two values with the same text but a
// different type or nullness can be told apart.
QString shown(const QVariant& v)
{
    return u"%1 %2 (%3)"_s.arg(QString::fromLatin1(v.typeName()), v.toString(),
                               v.isNull() ? u"null"_s : u"not null"_s);
}

/// The names of the statements prepared on the program's connection.
QStringList preparedStatements()
{
    // Prepared statements belong to one session, so the list must come from the same connection
    // the runner uses.
    QSqlQuery q(Database::connection());
    if (!q.exec(u"select name from pg_prepared_statements order by name"_s))
        qFatal("%s", qPrintable(q.lastError().text()));
    QStringList names;
    while (q.next())
        names.append(q.value(0).toString());
    return names;
}

} // namespace

/// StatementRunner on the server runs straight on libpq under the Qt driver's connection: what it
/// reads and stores must be exactly what the driver reads and stores, its failures told alike,
/// and a failed statement inside a transaction must leave the transaction usable.
class TestStatementRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row is a select-list expression over the one receipt the test inserts. The rows cover
    // integer widths, numeric, real and float8 (NaN and -Infinity included), text (empty and
    // null), booleans, date and time kinds, bytea, and a subquery.
    void readsWhatTheDriverReads_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("integer") << u"ID"_s;
        QTest::newRow("count") << u"(select count(*) from tb_ReceiptMain)"_s;
        QTest::newRow("negative bigint") << u"(-5)::bigint"_s;
        QTest::newRow("smallint") << u"7::smallint"_s;
        QTest::newRow("amount") << u"TotalMoney"_s;
        QTest::newRow("amount sum") << u"(select sum(TotalMoney) from tb_ReceiptMain)"_s;
        QTest::newRow("numeric") << u"1.25::numeric"_s;
        QTest::newRow("real") << u"0.1::real"_s;
        QTest::newRow("not a number") << u"'NaN'::float8"_s;
        QTest::newRow("infinity") << u"'-Infinity'::float8"_s;
        QTest::newRow("text") << u"PayUnit"_s;
        QTest::newRow("empty text") << u"''"_s;
        QTest::newRow("null text") << u"VoidTime"_s;
        QTest::newRow("null integer") << u"null::integer"_s;
        QTest::newRow("null amount") << u"null::float8"_s;
        QTest::newRow("yes") << u"(ID = 1)"_s;
        QTest::newRow("no") << u"(ID = 2)"_s;
        QTest::newRow("date") << u"date '2026-03-05'"_s;
        QTest::newRow("null date") << u"null::date"_s;
        QTest::newRow("time") << u"time '14:07:09.5'"_s;
        QTest::newRow("timestamp") << u"timestamp '2026-03-05 14:07:09.25'"_s;
        // A +08 offset: the test compares the resulting QDateTime's timeSpec as well as its value.
        QTest::newRow("timestamp with zone") << u"timestamptz '2026-03-05 14:07:09+08'"_s;
        QTest::newRow("bytes") << u"'\\x00ff41'::bytea"_s;
        QTest::newRow("name list text") << u"(select Name from tb_PayUnit order by ID limit 1)"_s;
    }
    // The driver runs first and yields the value, its nullness and its QSqlField. The runner then
    // runs the same SQL with the same bound value. It must give exactly one row with an equal
    // value of the same type, the same nullness by value and by isNull(0), and the same field
    // name, type, length and precision.
    void readsWhatTheDriverReads()
    {
        QFETCH(QString, expression);
        TestEnvironment env(TestEnvironment::Kind::Server);
        env.exec(
            u"insert into tb_ReceiptMain (ReceiptNO, PayUnit, TotalMoney) values ('SJ1', '澄川''单位''?', 1025.5)"_s);
        env.exec(u"insert into tb_PayUnit (Name) values ('现金单位')"_s);
        const QString sql = u"select "_s + expression + u" as v from tb_ReceiptMain where ReceiptNO = ?"_s;
        QVariant expected;
        bool expectedNull = false;
        QSqlField driverField;
        {
            QSqlQuery q = byDriver(sql, {u"SJ1"_s});
            QVERIFY(q.next());
            expected = q.value(0);
            expectedNull = q.isNull(0);
            driverField = q.record().field(0);
            QVERIFY(!q.next());
        }
        StatementRunner runner(sql);
        runner.run({u"SJ1"_s});
        QSqlQuery& actual = runner.query();
        QVERIFY(actual.next());
        QVERIFY2(sameValue(actual.value(0), expected),
                 qPrintable(shown(actual.value(0)) + u" ≠ "_s + shown(expected)));
        QCOMPARE(actual.value(0).typeId(), expected.typeId());
        // QDateTime equality compares instants, so a UTC value and a local one for the same moment
        // would pass sameValue. The spec is checked on its own.
        if (expected.typeId() == QMetaType::QDateTime)
            QCOMPARE(actual.value(0).toDateTime().timeSpec(), expected.toDateTime().timeSpec());
        QCOMPARE(actual.value(0).isNull(), expected.isNull());
        QCOMPARE(actual.isNull(0), expectedNull);
        const QSqlField field = actual.record().field(0);
        QCOMPARE(field.name(), driverField.name());
        QCOMPARE(field.metaType(), driverField.metaType());
        QCOMPARE(field.length(), driverField.length());
        QCOMPARE(field.precision(), driverField.precision());
        QVERIFY(!actual.next());
    }

    // Each row names a t_kinds column and a value to bind into it. Several rows put dates, times,
    // booleans, integers, doubles and bytes into the text column, so the runner must turn them
    // into text exactly as the driver does.
    void storesWhatTheDriverStores_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        // 20000 repetitions of three characters: a 60000-character value.
        const QString longText = u"长文本"_s.repeated(20000);
        QTest::newRow("text") << u"t"_s << QVariant(u"澄川'单位'? \\ 😀"_s);
        QTest::newRow("long text") << u"t"_s << QVariant(longText);
        QTest::newRow("empty text") << u"t"_s << QVariant(u""_s);
        // A lone surrogate is invalid UTF-16, first here and last in the next row. Whatever the
        // driver stores for it, the runner must store the same.
        QTest::newRow("lone surrogate") << u"t"_s << QVariant(QString(QChar(0xD800)) + u"单"_s);
        QTest::newRow("lone surrogate last") << u"t"_s << QVariant(u"单"_s + QChar(0xDBFF));
        QTest::newRow("null text") << u"t"_s << QVariant(QString());
        QTest::newRow("null") << u"t"_s << QVariant();
        // A null of type double, which the untyped null one row above is not.
        QTest::newRow("typed null") << u"d"_s << QVariant(QMetaType::fromType<double>());
        QTest::newRow("date into text") << u"t"_s << QVariant(QDate(2026, 3, 5));
        QTest::newRow("date") << u"dt"_s << QVariant(QDate(2026, 3, 5));
        QTest::newRow("null date") << u"dt"_s << QVariant(QDate());
        QTest::newRow("time into text") << u"t"_s << QVariant(QTime(14, 7, 9, 5));
        QTest::newRow("moment") << u"ts"_s
                                << QVariant(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9), Qt::UTC));
        QTest::newRow("yes into text") << u"t"_s << QVariant(true);
        QTest::newRow("no") << u"b"_s << QVariant(false);
        QTest::newRow("whole number into text") << u"t"_s << QVariant(qlonglong(-12345678901));
        QTest::newRow("whole number") << u"i"_s << QVariant(42);
        QTest::newRow("amount") << u"d"_s << QVariant(12345678901.25);
        QTest::newRow("amount into text") << u"t"_s << QVariant(0.1 + 0.2);
        QTest::newRow("large amount into text") << u"t"_s << QVariant(1.5e20);
        QTest::newRow("small amount into text") << u"t"_s << QVariant(-1.25e-7);
        QTest::newRow("amount of sixteen digits into text") << u"t"_s << QVariant(999999999999999.9);
        QTest::newRow("cents into text") << u"t"_s << QVariant(-0.07);
        QTest::newRow("small amount") << u"d"_s << QVariant(1.25e-7);
        // The smallest subnormal double; the next row is the largest finite one.
        QTest::newRow("tiniest amount into text") << u"t"_s << QVariant(5e-324);
        QTest::newRow("largest amount") << u"d"_s << QVariant(1.7976931348623157e308);
        QTest::newRow("negative zero") << u"d"_s << QVariant(-0.0);
        QTest::newRow("not a number") << u"d"_s << QVariant(std::nan(""));
        QTest::newRow("single precision") << u"t"_s << QVariant(0.1f);
        QTest::newRow("whole amount into whole number") << u"i"_s << QVariant(7.0);
        QTest::newRow("bytes") << u"by"_s
                               << QVariant(QByteArray("\x00\xff"
                                                      "A",
                                                      3));
        QTest::newRow("bytes into text") << u"t"_s << QVariant(QByteArray("AB"));
        QTest::newRow("null bytes") << u"by"_s << QVariant(QByteArray());
    }
    // The driver inserts the value as n = 1 and the runner inserts it as n = 2. The column is
    // compared as server text together with its null flag. The count then asks that both rows
    // share row 1's nullness: 2 means they agree.
    void storesWhatTheDriverStores()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        TestEnvironment env(TestEnvironment::Kind::Server);
        env.exec(u"create temporary table t_kinds (n integer, t text, d double precision, i integer, "
                 "dt date, ts timestamptz, b boolean, by bytea)"_s);
        const QString sql = u"insert into t_kinds (n, %1) values (?, ?)"_s.arg(column);
        byDriver(sql, {1, value});
        StatementRunner runner(sql);
        runner.run({2, value});
        // Cast to text so the comparison is of what the server stored, e.g. float8 digits, not of
        // a client-side conversion.
        const QString read = u"select %1::text, %1 is null from t_kinds where n = %2"_s;
        QCOMPARE(env.scalar(read.arg(column).arg(2)), env.scalar(read.arg(column).arg(1)));
        QCOMPARE(env.scalar(u"select count(*) from t_kinds where (%1 is null) = (select %1 is null from "
                            "t_kinds where n = 1)"_s.arg(column)),
                 u"2"_s);
    }

    /// Amounts are written straight from their shortest digits where that gives the driver's own
    /// characters: values across that range, and either side of its ends, written both ways.
    void amountsAreWrittenAsTheDriverWritesThem()
    {
        // A fixed seed, so the same values are drawn on each run. That is 10 listed plus 200000
        // drawn, each checked as itself and negated: 400020 checks.
        QRandomGenerator random(20261214);
        // Values on either side of 1e-4 and 1e15, plus cases such as 0.1 + 0.2 and 2^53 + 1, which
        // rounds to 2^53 as a double.
        QList<double> values{1e-4,
                             std::nextafter(1e-4, 0.0),
                             1e15,
                             std::nextafter(1e15, 0.0),
                             0.1 + 0.2,
                             9007199254740993.0,
                             123456789012345.67,
                             1.0 / 3,
                             2.5,
                             1e-5};
        for (int i = 0; i < 100000; ++i) {
            // Amounts in cents as receipts hold them, and doubles of every pattern near the range.
            values.append(double(random.bounded(Q_INT64_C(1), Q_INT64_C(100000000000000))) / 100);
            // The mantissa lies in [0.5, 1.5) and the exponent in -16..53, so magnitudes run from
            // 2^-17 (about 7.6e-6) to 1.5·2^53 (about 1.35e16). This spans past both ends of the
            // range.
            values.append(std::ldexp(random.generateDouble() + 0.5, random.bounded(-16, 54)));
        }
        for (double value : values) {
            for (double d : {value, -value}) {
                bool isNull = true;
                // isNull starts true, so the check proves text() clears it for a non-null double.
                const QByteArray written = ServerParameters::text(QVariant(d), &isNull);
                QVERIFY(!isNull);
                // Expected is Qt's shortest round-trip digits in fixed notation, e.g. 0.1 + 0.2
                // gives "0.30000000000000004".
                QCOMPARE(written, QByteArray::number(d, 'f', QLocale::FloatingPointShortest));
            }
        }
    }

    void aStatementRunManyTimesIsPreparedOnce()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        const QStringList before = preparedStatements();
        {
            // The first run leaves the server's list unchanged. From the second run on, the runner
            // holds exactly one named statement whose name contains receipts_statement_, and the
            // list returns to its start once the runner is destroyed.
            StatementRunner insert(u"insert into tb_PayUnit (Name) values (?)"_s);
            insert.run({u"一"_s});
            QCOMPARE(preparedStatements(), before); // run once: sent with its values, nothing kept
            insert.run({u"二"_s});
            insert.run({u"三"_s});
            const QStringList during = preparedStatements();
            QCOMPARE(during.size(), before.size() + 1);
            QVERIFY(!during.filter(u"receipts_statement_"_s).isEmpty());
            insert.keep();
        }
        QCOMPARE(preparedStatements(), before); // freed with the runner
        QCOMPARE(env.rows(u"select Name from tb_PayUnit where Name in ('一', '二', '三') order by ID"_s),
                 u"一,二,三"_s);
    }

    // SJ1 already exists. Within one transaction, SJ2 goes in through RunQuery, then the runner's
    // duplicate fails with SQLSTATE 23505 (unique violation) as a returned error, not a throw. SJ3
    // then succeeds in the same transaction, and the commit keeps SJ1, SJ2 and SJ3.
    void aDuplicateIsToldApartAndTheTransactionServesOn()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        env.exec(u"insert into tb_ReceiptMain (ReceiptNO) values ('SJ1')"_s);
        {
            Transaction transaction;
            RunQuery(Statement{u"insert into tb_ReceiptMain (ReceiptNO) values (?)"_s}.bind(u"SJ2"_s));
            StatementRunner insert(u"insert into tb_ReceiptMain (ReceiptNO) values (?)"_s);
            const QSqlError error = insert.tryRun({u"SJ1"_s});
            QVERIFY(error.isValid());
            QCOMPARE(error.nativeErrorCode(), u"23505"_s);
            QCOMPARE(insert.tryRun({u"SJ3"_s}).isValid(), false);
            insert.keep();
            transaction.commit();
        }
        QCOMPARE(env.rows(u"select ReceiptNO from tb_ReceiptMain order by ReceiptNO"_s), u"SJ1,SJ2,SJ3"_s);
    }

    // run() throws DatabaseError on the duplicate SJ1. The result SJ1, SJ2, SJ5 shows that the
    // runner's own SJ3 and SJ4 were undone with it. SJ2, inserted before the runner, survives, and
    // SJ5 runs in the still-usable transaction.
    void aFailedRunUndoesTheRunnerAlone()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        env.exec(u"insert into tb_ReceiptMain (ReceiptNO) values ('SJ1')"_s);
        QString message;
        {
            Transaction transaction;
            RunQuery(Statement{u"insert into tb_ReceiptMain (ReceiptNO) values (?)"_s}.bind(u"SJ2"_s));
            try {
                StatementRunner insert(u"insert into tb_ReceiptMain (ReceiptNO) values (?)"_s);
                insert.run({u"SJ3"_s});
                insert.run({u"SJ4"_s});
                insert.run({u"SJ1"_s});
            } catch (const DatabaseError& e) {
                message = e.message();
            }
            RunQuery(Statement{u"insert into tb_ReceiptMain (ReceiptNO) values (?)"_s}.bind(u"SJ5"_s));
            transaction.commit();
        }
        QVERIFY2(message.contains(u"已有相同的数据"_s), qPrintable(message));
        QCOMPARE(env.rows(u"select ReceiptNO from tb_ReceiptMain order by ReceiptNO"_s), u"SJ1,SJ2,SJ5"_s);
    }

    // The driver query still has rows to read, so the runner's statement goes through the driver.
    // The field name comes back as receiptno because PostgreSQL folds unquoted names to lower
    // case.
    void aStatementWhileTheDriverReadsGoesThroughTheDriver()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        env.exec(
            u"insert into tb_ReceiptMain (ReceiptNO, TotalMoney) values ('SJ1', 1), ('SJ2', 2), ('SJ3', 3)"_s);
        QSqlQuery reading = byDriver(u"select ReceiptNO from tb_ReceiptMain order by ReceiptNO"_s);
        QVERIFY(reading.next()); // the driver reads the rows one by one: the rest are on their way
        StatementRunner runner(u"select TotalMoney, ReceiptNO from tb_ReceiptMain where ReceiptNO = ?"_s);
        runner.run({u"SJ2"_s});
        QVERIFY(runner.query().next());
        QCOMPARE(runner.query().value(0), QVariant(2.0));
        QCOMPARE(runner.query().value(1), QVariant(u"SJ2"_s));
        QCOMPARE(runner.query().record().fieldName(1), u"receiptno"_s);
        QVERIFY(!runner.query().next());
        // Run again once the connection is free: straight on the server again.
        reading = QSqlQuery();
        runner.run({u"SJ3"_s});
        QVERIFY(runner.query().next());
        QCOMPARE(runner.query().value(0), QVariant(3.0));
    }

    // The driver reads every row inside the inner scope, then the runner runs inside the open
    // transaction and must deliver all three rows in order.
    void rowsComeWholeAfterTheDriverReadRowByRow()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        env.exec(u"insert into tb_ReceiptMain (ReceiptNO) values ('SJ1'), ('SJ2'), ('SJ3')"_s);
        Transaction transaction; // the savepoint goes with the statement: two in one round trip
        {
            QSqlQuery reading = byDriver(u"select ReceiptNO from tb_ReceiptMain"_s);
            while (reading.next()) {
            }
        }
        StatementRunner runner(
            u"select ReceiptNO from tb_ReceiptMain where ReceiptNO <> ? order by ReceiptNO"_s);
        runner.run({u"SJ9"_s});
        QStringList numbers;
        while (runner.query().next())
            numbers.append(runner.query().value(0).toString());
        QCOMPARE(numbers, QStringList({u"SJ1"_s, u"SJ2"_s, u"SJ3"_s}));
        runner.keep();
        transaction.commit();
    }

    // One run succeeds, then the server stops, so the second run must throw DatabaseError with the
    // disconnection text. The only row seen afterwards is SJ1: SJ2 belonged to the transaction
    // that never committed.
    void aLostServerIsToldAndLetGo()
    {
        TestEnvironment env(TestEnvironment::Kind::Server);
        env.exec(u"insert into tb_ReceiptMain (ReceiptNO) values ('SJ1')"_s);
        QString message;
        // The savepoint and the transaction end on a connection let go, with nothing left to
        // undo and no warning about it.
        try {
            Transaction transaction;
            StatementRunner insert(u"insert into tb_ReceiptMain (ReceiptNO) values (?)"_s);
            insert.run({u"SJ2"_s});
            PgTestServer::instance().stop();
            insert.run({u"SJ3"_s});
        } catch (const DatabaseError& e) {
            message = e.message();
        }
        // Restarted before any check, so a failing check cannot leave the server down for the
        // tests after it.
        PgTestServer::instance().start();
        QVERIFY2(message.contains(u"连接已断开"_s), qPrintable(message));
        // The broken connection was let go: the next statement connects anew.
        QSqlQuery q = RunQuery(Statement{u"select ReceiptNO from tb_ReceiptMain"_s});
        QVERIFY(q.next());
        QCOMPARE(q.value(0), QVariant(u"SJ1"_s));
        QVERIFY(!q.next());
    }
};

RECEIPTS_CORE_TEST_MAIN(TestStatementRunner)
#include "test_statementrunner.moc"
