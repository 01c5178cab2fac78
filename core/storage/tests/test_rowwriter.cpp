#include "core/common/AppError.h"
#include "core/storage/Database.h"
#include "core/storage/RowWriter.h"
#include "core/storage/StatementRunner.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kInsert = u"insert into tb_Product(Code, Name, Unit, Price, Remark) values(?,?,?,?,?)"_s;
const QString kRows = u"select Code, Name, Unit, Price, Remark from tb_Product order by ID"_s;

/// Rows of values as an import writes them: texts of every kind, a null text, numbers.
QList<QVariantList> sampleRows()
{
    return {
        {u"A1"_s, u"苹果"_s, u"斤"_s, 5.5, u""_s},
        {QString(), u"香蕉 “进口”"_s, QString(), 0.1 + 0.2, u"第一行\n第二行"_s},
        {u"长"_s.repeated(255), u"x'; drop table tb_Product; --"_s, u"箱"_s, 12345678901.25, u"emoji 😀"_s},
        {u"C"_s, u"整数"_s, u"个"_s, qlonglong(7), QVariant()}};
}

/// Writes the rows with `Runner` in one transaction; answers the failure's message ("" when none).
template <typename Runner> QString write(const QList<QVariantList>& rows)
{
    try {
        Transaction transaction;
        Runner runner(kInsert);
        for (const QVariantList& values : rows)
            runner.run(values);
        runner.keep();
        transaction.commit();
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

} // namespace

/// RowWriter writes straight on the engine under SQLite: what it stores and how it fails must be
/// what StatementRunner stores and says for the same values.
class TestRowWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storesWhatStatementRunnerStores()
    {
        TestEnvironment env;
        env.exec(u"delete from tb_Product"_s);
        QCOMPARE(write<StatementRunner>(sampleRows()), QString());
        const QString expected = env.rows(kRows);
        env.exec(u"delete from tb_Product"_s);
        QCOMPARE(write<RowWriter>(sampleRows()), QString());
        QCOMPARE(env.rows(kRows), expected);
        QCOMPARE(env.scalar(u"select count(*) from tb_Product where Unit is null and Code is null"_s),
                 u"1"_s);
    }

    void failsAsStatementRunnerFails()
    {
        TestEnvironment env;
        env.exec(u"delete from tb_Product"_s);
        env.failWhen(u"tb_Product"_s, u"insert"_s, u"new.Name = '香蕉 “进口”'"_s, u"磁盘已满"_s);
        const QString expected = write<StatementRunner>(sampleRows());
        QVERIFY2(expected.contains(u"磁盘已满"_s), qPrintable(expected));
        QCOMPARE(write<RowWriter>(sampleRows()), expected);
        QCOMPARE(env.scalar(u"select count(*) from tb_Product"_s), u"0"_s);
    }

    void refusesTextsHoldingNul()
    {
        TestEnvironment env;
        env.exec(u"delete from tb_Product"_s);
        QList<QVariantList> rows = sampleRows();
        rows[1][1] = QString(u"前"_s + QChar(u'\0') + u"后"_s);
        const QString expected = write<StatementRunner>(rows);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(write<RowWriter>(rows), expected);
        QCOMPARE(env.scalar(u"select count(*) from tb_Product"_s), u"0"_s);
    }
};

RECEIPTS_CORE_TEST_MAIN(TestRowWriter)
#include "test_rowwriter.moc"
