/*
 * Qt Test cases for the change log and every change that writes to it. Each receipt change must
 * add rows with before and after snapshots, and the snapshot text must match Qt's compact JSON.
 * Row hashes must chain and expose rows changed, removed or put in. A failing insert undoes both
 * change and row, and voiding, restoring and renumbering keep their rules. Most cases run in an
 * AdminEnvironment, store receipts through ReceiptEditorFlow so the logged rows are the real ones,
 * and end by checking that ReceiptAudit::check finds the chain and the receipts in agreement.
 */
#include "core/common/AppError.h"
#include "core/common/Clock.h"
#include "core/common/Money.h"
#include "core/receipts/ReceiptAudit.h"
#include "core/receipts/ReceiptEditorFlow.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "core/receipts/ReceiptListModel.h"
#include "core/receipts/ReceiptNumbering.h"
#include "core/receipts/ReceiptSnapshot.h"
#include "core/receipts/ReceiptStore.h"
#include "core/receipts/ReceiptVoid.h"
#include "core/settings/AppPaths.h"
#include "core/storage/ChangeLog.h"
#include "core/storage/Database.h"
#include "core/users/Session.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QTest>
#include <QThread>

using C = ReceiptLinesModel;

namespace {

// A fixed header for test receipts; only the number and the total vary, and the big-letter total
// is derived from the same text.
ReceiptEntry entry(const QString& number, const QString& total)
{
    ReceiptEntry e;
    e.receiptNO = number;
    e.date = QDate(2015, 6, 12);
    e.time = QTime(14, 5, 9);
    e.payUnit = QStringLiteral("澄川电子");
    e.payType = QStringLiteral("现金");
    e.accountant = QStringLiteral("李会计");
    e.payee = QStringLiteral("王收款");
    e.remark = QStringLiteral("备注");
    e.totalMoney = total;
    e.totalMoneyBig = GetMoneyBig(Decimal::parse(total));
    return e;
}

// One line of quantity 1 priced at the whole total, so the line amount equals the header total.
ReceiptLinesModel& oneLine(ReceiptLinesModel& grid, const QString& total)
{
    grid.setCell(1, C::ProductColumn, QStringLiteral("纸"));
    grid.setCell(1, C::UnitColumn, QStringLiteral("个"));
    grid.setCell(1, C::QuantityColumn, QStringLiteral("1"));
    grid.setCell(1, C::PriceColumn, total);
    grid.setCell(1, C::AmountColumn, AmountText(total));
    return grid;
}

/// The change log's compact text as the JSON writer gives it: what every logged row holds.
QString jsonWritersText(const ReceiptSnapshot& s)
{
    // QJsonObject keeps its keys sorted, so the compact text lists them alphabetically whatever
    // the insertion order, as the expected text in contentIsReadAsStoredValuesGiveIt shows.
    QJsonObject o;
    o.insert(QStringLiteral("ReceiptNO"), s.header.receiptNO);
    o.insert(QStringLiteral("ReceiptDate"), s.header.receiptDate);
    o.insert(QStringLiteral("PayUnit"), s.header.payUnit);
    o.insert(QStringLiteral("PayType"), s.header.payType);
    o.insert(QStringLiteral("Accountant"), s.header.accountant);
    o.insert(QStringLiteral("Payee"), s.header.payee);
    o.insert(QStringLiteral("TotalMoney"), s.header.totalMoneyText());
    o.insert(QStringLiteral("TotalMoneyBig"), s.header.totalMoneyBig);
    o.insert(QStringLiteral("Remark"), s.header.remark);
    // The void fields appear only in a void snapshot's text.
    if (s.isVoid()) {
        o.insert(QStringLiteral("VoidTime"), s.voidTime);
        o.insert(QStringLiteral("VoidUser"), s.voidUser);
        o.insert(QStringLiteral("VoidReason"), s.voidReason);
    }
    QJsonArray lines;
    for (const ReceiptLine& l : s.lines)
        lines.append(QJsonArray{l.product, l.proUnit, l.num, l.price, l.subTotal, l.remark});
    o.insert(QStringLiteral("Lines"), lines);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Gives the number the receipt was stored under, or an empty text when storing failed; the entry
// is assumed to pass CheckReceipt.
QString store(const QString& number, const QString& total)
{
    ReceiptLinesModel grid;
    const auto header = ReceiptEditorFlow::CheckReceipt(entry(number, total));
    return ReceiptEditorFlow::AddReceipt(*header, oneLine(grid, total)).value_or(QString());
}

// Replaces the receipt stored as from with one numbered to, so a different to renumbers it.
bool edit(const QString& from, const QString& to, const QString& total)
{
    ReceiptLinesModel grid;
    return ReceiptEditorFlow::ReplaceReceipt(from, *ReceiptEditorFlow::CheckReceipt(entry(to, total)),
                                             oneLine(grid, total));
}

void signInAsAdministrator()
{
    SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
}

/// A fresh program folder with the administrator signed in: changing stored receipts is theirs.
struct AdminEnvironment : TestEnvironment
{
    AdminEnvironment() { signInAsAdministrator(); }
};

int logRows(const TestEnvironment& env)
{
    return env.scalar("select count(*) from tb_ChangeLog").toInt();
}

/// The chain as another tool would write it: each hash computed properly.
ChangeLogEntry forged(const QString& prevHash)
{
    ChangeLogEntry e;
    e.logTime = QStringLiteral("2015-06-12 10:00:00");
    e.userName = QStringLiteral("admin");
    e.computer = QStringLiteral("pc");
    e.operation = ChangeLog::kDeleteReceipt;
    e.receiptNO = QStringLiteral("000777");
    e.prevHash = prevHash;
    // Its own hash is right, so only the prevHash link to the row before can reveal it.
    e.rowHash = ChangeLog::hashOf(e);
    return e;
}

} // namespace

class TestChangeLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    /// Each change writes its rows with the change: the operation, the number and the content
    /// before and after (the receipt numbers inside them show a renumbering).
    void everyChangeWritesItsRow_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("numbersBefore"); // receipt numbers inside ContentBefore, per row
        QTest::addColumn<QString>("numbersAfter");
        // Adding has nothing before it, so its before number is empty.
        QTest::newRow("add") << "add" << ChangeLog::kAddReceipt << ""
                             << "000003";
        QTest::newRow("edit") << "edit" << ChangeLog::kEditReceipt << "000001"
                              << "000001";
        QTest::newRow("edit renumbered") << "renumber" << ChangeLog::kEditReceipt << "000001"
                                         << "000009";
        QTest::newRow("void") << "void" << ChangeLog::kVoidReceipt << "000001"
                              << "000001";
        QTest::newRow("delete") << "delete" << ChangeLog::kDeleteReceipt << "000001"
                                << "";
        // One row per deleted receipt, each with an empty after number, so the join gives a lone
        // comma.
        QTest::newRow("delete all, a row per receipt")
            << "delete all" << ChangeLog::kDeleteAllReceipts << "000001,000002"
            << ",";
        // 000001 is deleted during setup, so the restored row's before is empty and its after is
        // 000001.
        QTest::newRow("restore from the log") << "restore" << ChangeLog::kRestoreReceipt << ""
                                              << "000001";
    }
    void everyChangeWritesItsRow()
    {
        QFETCH(QString, action);
        QFETCH(QString, operation);
        QFETCH(QString, numbersBefore);
        QFETCH(QString, numbersAfter);
        AdminEnvironment env;
        QCOMPARE(store("000001", "5"), QStringLiteral("000001"));
        QCOMPARE(store("000002", "7"), QStringLiteral("000002"));
        // The deletion happens before lastId is taken, so its row is the one restoreFromLog is
        // given.
        if (action == "restore")
            QVERIFY(DeleteReceipt("000001"));
        const int before = logRows(env);
        const qint64 lastId = env.scalar("select max(ID) from tb_ChangeLog").toLongLong();

        if (action == "add")
            QCOMPARE(store("000003", "9"), QStringLiteral("000003"));
        else if (action == "edit")
            QVERIFY(edit("000001", "000001", "6"));
        else if (action == "renumber")
            QVERIFY(edit("000001", "000009", "6"));
        else if (action == "void")
            QVERIFY(ReceiptVoid::voidReceipt("000001", QStringLiteral("开错单位")));
        else if (action == "delete")
            QVERIFY(DeleteReceipt("000001"));
        else if (action == "delete all")
            QVERIFY(DeleteReceipts({"000001", "000002"}));
        else if (action == "restore")
            QCOMPARE(ReceiptAudit::restoreFromLog(lastId), ReceiptAudit::RestoreOutcome::Restored);
        // A successful change shows no dialog of any kind.
        QCOMPARE(env.dialogs.allTexts(), QStringList());

        // Only the rows written by the action have IDs above lastId, and the count check below
        // confirms that they are all of them.
        const QList<ChangeLogEntry> rows = ChangeLog::read(QStringLiteral(" where ID > ?"), {lastId});
        QCOMPARE(logRows(env), before + rows.size());
        QStringList inBefore, inAfter;
        for (const ChangeLogEntry& row : rows) {
            QCOMPARE(row.operation, operation);
            QCOMPARE(row.userName, QStringLiteral("admin"));
            QVERIFY(!row.computer.isEmpty());
            inBefore << ReceiptSnapshot::numberIn(row.before);
            inAfter << ReceiptSnapshot::numberIn(row.after);
            // A row carries the after number, or the before number when nothing is left after, as
            // with a deletion.
            QCOMPARE(row.receiptNO, inAfter.last().isEmpty() ? inBefore.last() : inAfter.last());
        }
        QCOMPARE(inBefore.join(','), numbersBefore);
        QCOMPARE(inAfter.join(','), numbersAfter);
        // The logged contents are the receipts themselves: the check finds nothing amiss.
        const ReceiptAudit::Findings findings = ReceiptAudit::check();
        QVERIFY2(findings.clean(), qPrintable(findings.message()));
        // The chain check counts every row in the table.
        QCOMPARE(findings.chain.rows, logRows(env));
    }

    /// The compact text is the JSON writer's, character for character, whatever the texts hold:
    /// rows logged before and after read and check alike.
    void snapshotTextIsTheJsonWritersText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("Chinese") << QStringLiteral("澄川电子（北京）有限公司");
        QTest::newRow("empty") << QStringLiteral("");
        QTest::newRow("null") << QString();
        QTest::newRow("quotes and backslashes") << QStringLiteral("\"a\\b\\\"c\" '/' </x>");
        QTest::newRow("line breaks and tabs") << QStringLiteral("a\nb\r\nc\td");
        QTest::newRow("other controls")
            << (QStringLiteral("x") + QChar(1) + QChar(0x1f) + QChar(0x7f) + QStringLiteral("y"));
        QTest::newRow("line separators")
            << (QString(QChar(0x2028)) + QChar(0x2029) + QChar(0xfeff) + QChar(0xfffd));
        QTest::newRow("outside the basic plane") << QStringLiteral("收款😀𠀀");
        QTest::newRow("lone surrogate") << (QStringLiteral("a") + QChar(0xd800) + QStringLiteral("b"));
    }
    void snapshotTextIsTheJsonWritersText()
    {
        QFETCH(QString, text);
        // Each text is tried in 2 void states × 3 line counts × 17 fields, which makes 102
        // snapshots.
        for (const bool isVoid : {false, true}) {
            for (const int lineCount : {0, 1, 3}) {
                // The text in every field in turn, the others ordinary.
                for (int field = 0; field < 17; ++field) {
                    ReceiptSnapshot s;
                    QString* header[] = {&s.header.receiptNO,
                                         &s.header.receiptDate,
                                         &s.header.payUnit,
                                         &s.header.payType,
                                         &s.header.accountant,
                                         &s.header.payee,
                                         &s.header.totalMoneyBig,
                                         &s.header.remark,
                                         &s.voidTime,
                                         &s.voidUser,
                                         &s.voidReason};
                    for (QString* value : header)
                        *value = QStringLiteral("值");
                    // A negative total checks how totalMoneyText signs the amount in the text.
                    s.header.totalMoney = Decimal::parse(QStringLiteral("-12.50"));
                    if (!isVoid)
                        s.voidTime.clear();
                    for (int i = 0; i < lineCount; ++i) {
                        ReceiptLine l;
                        l.product = QStringLiteral("纸");
                        l.proUnit = QStringLiteral("个");
                        l.num = QStringLiteral("2");
                        l.price = QStringLiteral("1.25");
                        l.subTotal = QStringLiteral("2.50");
                        s.lines.append(l);
                    }
                    // Index 8 is voidTime, which stays cleared unless the snapshot is void.
                    // Indices 11 to 16 are the six cells of the last line and need a line, so with
                    // no lines those passes compare the ordinary snapshot.
                    if (field < 11 && (field != 8 || isVoid))
                        *header[field] = text;
                    else if (field >= 11 && lineCount > 0) {
                        ReceiptLine& l = s.lines.last();
                        QString* cells[] = {&l.product, &l.proUnit, &l.num, &l.price, &l.subTotal, &l.remark};
                        *cells[field - 11] = text;
                    }
                    QCOMPARE(ReceiptSnapshot::toText(s), jsonWritersText(s));
                }
            }
        }
    }

    /// A row's hash is taken over its texts in the stored form, so rows written by any version
    /// check alike: each text as UTF-8 with its length in front, SHA-256 in lower-case hex.
    void rowHashIsTheStoredForm()
    {
        ChangeLogEntry e;
        e.logTime = QStringLiteral("2026-03-05 14:07:09");
        e.userName = QStringLiteral("管理员");
        e.computer = QStringLiteral("WS-1");
        e.operation = QStringLiteral("新增收据");
        e.receiptNO = QStringLiteral("SJ0001");
        e.after = QStringLiteral("{\"ReceiptNO\":\"SJ0001\"}");
        e.prevHash = QStringLiteral("abc");
        // A fixed digest: any change to how hashOf encodes an entry changes it, and rows written
        // earlier would then fail the chain check.
        QCOMPARE(ChangeLog::hashOf(e),
                 QStringLiteral("44670a66bc8afd75df650b7176853e6eb3b7cfd6584c5f7b6e3586ffd19d6afc"));
    }

    /// A receipt's content is read from each stored value as the database gives it: a number
    /// stored in a text field, quotes and backslashes, empty values and amounts that round. A
    /// receipt logged by an earlier version reads back the same.
    void contentIsReadAsStoredValuesGiveIt()
    {
        AdminEnvironment env;
        // ReceiptDate is stored as a number and reads back as the text 20260305. TotalMoney 12.345
        // reads 12.35, and a null remark reads as an empty text.
        env.exec("insert into tb_ReceiptMain (ReceiptNO, ReceiptDate, PayUnit, PayType, TotalMoney, Remark) "
                 "values ('R-odd', 20260305, '单位\"甲\"\\', '', 12.345, null)");
        env.exec("insert into tb_ReceiptDetail (ReceiptNO, Product, Num, Price, SubTotal, Remark) "
                 "values ('R-odd', '品\\名', 3, null, -0.5, '')");
        // A null product reads empty. Num 0.005 reads 0.01, price 1e-3 reads 0.00 and subtotal
        // 1234567.895 reads 1234567.90, while the first line's null price stays empty rather than
        // 0.00.
        env.exec("insert into tb_ReceiptDetail (ReceiptNO, Product, Num, Price, SubTotal) "
                 "values ('R-odd', null, 0.005, 1e-3, 1234567.895)");
        QCOMPARE(
            ReceiptSnapshot::read("r-ODD"),
            QStringLiteral("{\"Accountant\":\"\",\"Lines\":[[\"品\\\\名\",\"\",\"3.00\",\"\",\"-0.50\",\"\"],"
                           "[\"\",\"\",\"0.01\",\"0.00\",\"1234567.90\",\"\"]],\"PayType\":\"\","
                           "\"PayUnit\":\"单位\\\"甲\\\"\\\\\",\"Payee\":\"\",\"ReceiptDate\":\"20260305\","
                           "\"ReceiptNO\":\"R-odd\",\"Remark\":\"\",\"TotalMoney\":\"12.35\","
                           "\"TotalMoneyBig\":\"\"}"));
        // The lower-case number finds R-odd while the text keeps the stored case; a number no
        // receipt carries gives an empty text.
        QCOMPARE(ReceiptSnapshot::read("R-none"), QString());
    }

    void loggedContentKeepsADeletedReceiptReadable()
    {
        AdminEnvironment env;
        store("000001", "12.5");
        QVERIFY(ReceiptVoid::voidReceipt("000001", QStringLiteral("重复开具")));
        QVERIFY(DeleteReceipt("000001"));
        // The last row is the deletion, whose before text holds the receipt as it was when void.
        const ChangeLogEntry row = ChangeLog::read().constLast();
        const std::optional<ReceiptSnapshot> s = ReceiptSnapshot::parse(row.before);
        QVERIFY(s);
        QCOMPARE(s->header.payUnit, QStringLiteral("澄川电子"));
        QCOMPARE(s->header.totalMoneyText(), QStringLiteral("12.50"));
        QCOMPARE(s->voidReason, QStringLiteral("重复开具"));
        QCOMPARE(s->lines.size(), 1);
        QCOMPARE(s->lines.at(0).subTotal, QStringLiteral("12.50"));
        // The stored quantity 1 reads back with two decimals.
        QCOMPARE(s->lines.at(0).num, QStringLiteral("1.00"));
        const QString shown = ReceiptSnapshot::describe(row.before);
        QVERIFY(shown.contains(QStringLiteral("交款单位：澄川电子")));
        QVERIFY(shown.contains(QStringLiteral("原因：重复开具")));
    }

    /// A change whose statement fails writes no row; a log row that cannot be written undoes
    /// the change with it.
    void changeAndRowAreKeptOrUndoneTogether_data()
    {
        QTest::addColumn<QString>("failing"); // the table whose insert fails
        QTest::addColumn<QString>("action");
        QTest::newRow("add: line fails") << "tb_ReceiptDetail"
                                         << "add";
        QTest::newRow("add: log fails") << "tb_ChangeLog"
                                        << "add";
        QTest::newRow("edit: log fails") << "tb_ChangeLog"
                                         << "edit";
        QTest::newRow("void: log fails") << "tb_ChangeLog"
                                         << "void";
        QTest::newRow("delete: log fails") << "tb_ChangeLog"
                                           << "delete";
        QTest::newRow("delete all: log fails") << "tb_ChangeLog"
                                               << "delete all";
    }
    void changeAndRowAreKeptOrUndoneTogether()
    {
        QFETCH(QString, failing);
        QFETCH(QString, action);
        AdminEnvironment env;
        store("000001", "5");
        store("000002", "7");
        // One fingerprint of the receipt count, the summed totals and the number of void receipts.
        const QString receipts = "select count(*) || '|' || sum(TotalMoney) || '|' || count(VoidTime) from "
                                 "tb_ReceiptMain";
        const QString stored = env.scalar(receipts);
        const QString lines = env.scalar("select count(*) from tb_ReceiptDetail");
        const int rows = logRows(env);
        // From here, inserts into the named table fail with the message disk full.
        env.failWhen(failing, "insert", "", "disk full");

        // A change counts as not made whether it returns false or throws.
        bool changed = true;
        try {
            if (action == "add")
                changed = !store("000003", "9").isEmpty();
            else if (action == "edit")
                changed = edit("000001", "000001", "6");
            else if (action == "void")
                changed = ReceiptVoid::voidReceipt("000001", QStringLiteral("开错"));
            else if (action == "delete")
                changed = DeleteReceipt("000001");
            else if (action == "delete all")
                changed = DeleteReceipts({"000001", "000002"});
        } catch (const AppError& e) {
            QVERIFY(e.message().contains("disk full"));
            changed = false;
        }
        QVERIFY(!changed);
        // The receipts, their lines and the log row count must all be as they were before the
        // attempt.
        QCOMPARE(env.scalar(receipts), stored);
        QCOMPARE(env.scalar("select count(*) from tb_ReceiptDetail"), lines);
        QCOMPARE(logRows(env), rows);
        QVERIFY(ReceiptAudit::check().clean());
    }

    /// The chain shows a row changed, removed or put in by another tool, naming the first row that
    /// breaks it, even when the tool computed the new row's own hash properly.
    void chainCheckFindsTampering_data()
    {
        QTest::addColumn<QString>("tampering");
        QTest::addColumn<int>("brokenPosition");
        // Positions count from 1. Changing row 2's content breaks its own hash, and after row 2 is
        // removed, the row now at position 2 points to a hash that is gone.
        QTest::newRow("a row changed") << "change" << 2;
        QTest::newRow("a row removed") << "remove" << 2;
        // A forged first row with an empty prevHash no longer matches the prevHash of the row
        // after it, which then stands at position 2.
        QTest::newRow("a row put in first") << "insert" << 2;
        // Linked properly to row 3 but carrying 64 zeros as its own hash, so position 4 breaks.
        QTest::newRow("a row with a wrong hash added") << "append" << 4;
    }
    void chainCheckFindsTampering()
    {
        QFETCH(QString, tampering);
        QFETCH(int, brokenPosition);
        AdminEnvironment env;
        store("000001", "5");
        store("000002", "7");
        store("000003", "9");
        QVERIFY(ChangeLog::checkChain().intact());
        const QList<ChangeLogEntry> rows = ChangeLog::read();
        if (tampering == "change") {
            env.exec(
                QStringLiteral("update tb_ChangeLog set ContentAfter = '' where ID = %1").arg(rows[1].id));
        } else if (tampering == "remove") {
            env.exec(QStringLiteral("delete from tb_ChangeLog where ID = %1").arg(rows[1].id));
        } else {
            // An empty prevHash, as a first row would have, for the inserted row; the last stored
            // row's hash for the appended one.
            ChangeLogEntry e = forged(tampering == "insert" ? QString() : rows[2].rowHash);
            if (tampering == "append")
                e.rowHash = QString(64, u'0');
            env.exec(
                QStringLiteral("insert into tb_ChangeLog (ID, LogTime, UserName, Computer, Operation, "
                               "ReceiptNO, ContentBefore, ContentAfter, PrevHash, RowHash) values "
                               "(%1, '%2', '%3', '%4', '%5', '%6', '', '', '%7', '%8')")
                    .arg(tampering == "insert" ? 0 : rows[2].id + 10)
                    .arg(e.logTime, e.userName, e.computer, e.operation, e.receiptNO, e.prevHash, e.rowHash));
        }
        const ChangeLog::ChainCheck check = ChangeLog::checkChain();
        QVERIFY(!check.intact());
        QCOMPARE(check.brokenPosition, brokenPosition);
        // The message names the broken row as "第 N 行".
        QVERIFY(check.message().contains(QStringLiteral("第 %1 行").arg(brokenPosition)));
    }

    void intactChainSaysHowManyRows()
    {
        AdminEnvironment env;
        store("000001", "5");
        store("000002", "7");
        const ChangeLog::ChainCheck check = ChangeLog::checkChain();
        QVERIFY(check.intact());
        // An intact chain reports its row count: one add row for each stored receipt.
        QCOMPARE(check.message(), QStringLiteral("操作日志完好：共 2 行。"));
    }

    /// A receipt changed in the database with another tool no longer matches its last logged
    /// content: the check names it and only it.
    void receiptChangedWithAnotherToolIsNamed_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("header changed")
            << "update tb_ReceiptMain set PayUnit = 'x' where ReceiptNO = '000002'";
        QTest::newRow("amount changed")
            << "update tb_ReceiptDetail set SubTotal = 1 where ReceiptNO = '000002'";
        QTest::newRow("line added")
            << "insert into tb_ReceiptDetail (ReceiptNO, Product, SubTotal) values ('000002', 'x', 1)";
        QTest::newRow("void mark cleared")
            << "update tb_ReceiptMain set VoidTime = null, VoidUser = null, VoidReason = null "
               "where ReceiptNO = '000002'";
        QTest::newRow("receipt removed") << "delete from tb_ReceiptMain where ReceiptNO = '000002'";
    }
    void receiptChangedWithAnotherToolIsNamed()
    {
        QFETCH(QString, sql);
        AdminEnvironment env;
        store("000001", "5");
        store("000002", "7");
        // Voiding first makes the last logged content of 000002 carry the void fields, which the
        // void mark case then clears.
        QVERIFY(ReceiptVoid::voidReceipt("000002", QStringLiteral("开错")));
        QVERIFY(ReceiptAudit::check().clean());
        env.exec(sql);
        const ReceiptAudit::Findings findings = ReceiptAudit::check();
        QVERIFY(findings.chain.intact());
        // Only 000002 is named, and the chain itself stays intact because the log rows were not
        // touched.
        QCOMPARE(findings.changedReceipts, QStringList{"000002"});
        QVERIFY(findings.message().contains("000002"));
    }

    void deletedReceiptStoredAgainByAnotherToolIsNamed()
    {
        AdminEnvironment env;
        store("000001", "5");
        QVERIFY(DeleteReceipt("000001"));
        QVERIFY(ReceiptAudit::check().clean());
        env.exec("insert into tb_ReceiptMain (ReceiptNO, TotalMoney) values ('000001', 5)");
        // A number whose last logged row is a deletion must not be found stored again.
        QCOMPARE(ReceiptAudit::check().changedReceipts, QStringList{"000001"});
    }

    /// Two writers on connections of their own (two workstations) logging at once keep one chain.
    void twoWritersKeepOneChain()
    {
        AdminEnvironment env;
        // Each writer stores and voids kEach receipts, two rows each, so two writers log 4 × kEach
        // = 60 rows.
        constexpr int kEach = 15;
        QStringList failures;
        QMutex failuresLock;
        auto writer = [&](const QString& prefix) {
            try {
                signInAsAdministrator();
                for (int i = 0; i < kEach; ++i) {
                    const QString number = prefix + QString::number(i);
                    if (store(number, "2") != number)
                        throw AppError(QStringLiteral("not stored"));
                    if (!ReceiptVoid::voidReceipt(number, QStringLiteral("测试")))
                        throw AppError(QStringLiteral("not void"));
                }
            } catch (const std::exception& e) {
                QMutexLocker lock(&failuresLock);
                failures << QString::fromUtf8(e.what());
            }
            // Reached on success and after a caught failure alike, before the thread ends.
            Database::closeAll();
        };
        std::unique_ptr<QThread> first(QThread::create(writer, QStringLiteral("A")));
        std::unique_ptr<QThread> second(QThread::create(writer, QStringLiteral("B")));
        first->start();
        second->start();
        QVERIFY(first->wait());
        QVERIFY(second->wait());
        QCOMPARE(failures, QStringList());
        QCOMPARE(env.dialogs.allTexts(), QStringList());
        const ReceiptAudit::Findings findings = ReceiptAudit::check();
        QVERIFY2(findings.clean(), qPrintable(findings.message()));
        // Every row of both writers is in the one chain.
        QCOMPARE(findings.chain.rows, 4 * kEach);
    }

    void voidReasonIsRequiredAndOneLine_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << ""
                               << "请填写作废原因。";
        QTest::newRow("blanks") << "  \t"
                                << "请填写作废原因。";
        QTest::newRow("two lines") << "开错\n重开"
                                   << "作废原因只能写一行。";
    }
    void voidReasonIsRequiredAndOneLine()
    {
        QFETCH(QString, reason);
        QFETCH(QString, message);
        AdminEnvironment env;
        store("000001", "5");
        // Refused with the reason's error; the receipt stays normal, and the only log row is the
        // one from storing it.
        QVERIFY(!ReceiptVoid::voidReceipt("000001", reason));
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error), QStringList{message});
        QVERIFY(!ReceiptVoid::isVoid("000001"));
        QCOMPARE(logRows(env), 1);
    }

    void voidIsFinalAndRecordsWhoWhenWhy()
    {
        AdminEnvironment env;
        // The fixed clock gives the VoidTime text checked below.
        Clock::setFixed(QDateTime(QDate(2016, 1, 2), QTime(3, 4, 5)));
        store("000001", "5");
        // The blanks around the reason are trimmed before it is stored.
        QVERIFY(ReceiptVoid::voidReceipt("000001", QStringLiteral(" 单位写错 ")));
        QCOMPARE(env.scalar("select VoidTime || '|' || VoidUser || '|' || VoidReason from tb_ReceiptMain"),
                 QStringLiteral("2016-01-02 03:04:05|admin|单位写错"));
        QVERIFY(!ReceiptVoid::voidReceipt("000001", QStringLiteral("再次")));
        QVERIFY(!edit("000001", "000001", "6"));
        // Exactly these two errors: a second void and an edit of a void receipt are both refused,
        // and the total stays 5.
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error),
                 (QStringList{QStringLiteral("收据“000001”已作废，不能再次作废。"),
                              QStringLiteral("收据“000001”已作废，不能修改。")}));
        QCOMPARE(env.scalar("select TotalMoney from tb_ReceiptMain"), QStringLiteral("5"));
        QVERIFY(!ReceiptVoid::voidReceipt("000404", QStringLiteral("不存在")));
        // Only the add and the first void were logged; the void of the number no receipt carries
        // wrote nothing.
        QCOMPARE(logRows(env), 2);
    }

    /// Voiding has the right of editing; restoring from the log is for administrators too.
    void plainUserMayNotVoidOrRestore()
    {
        AdminEnvironment env;
        store("000001", "5");
        QVERIFY(DeleteReceipt("000001"));
        store("000002", "5");
        const qint64 deleted =
            ChangeLog::read(QStringLiteral(" where Operation = ?"), {ChangeLog::kDeleteReceipt})
                .constFirst()
                .id;
        // An ordinary clerk, and then nobody signed in at all (empty name and power).
        for (const QString& power : {kPowerOrdinary, QString()}) {
            SetCurrentUser(power.isEmpty() ? QString() : QStringLiteral("clerk"), {}, power);
            env.dialogs.clear();
            QVERIFY(!ReceiptVoid::voidReceipt("000002", QStringLiteral("开错")));
            // Each refusal shows the rights tip, not an error, for both actions.
            QCOMPARE(ReceiptAudit::restoreFromLog(deleted), ReceiptAudit::RestoreOutcome::Refused);
            QCOMPARE(env.dialogs.texts(Dialogs::Kind::Tip),
                     (QStringList{RightsTipText(QStringLiteral("只有管理员可以作废收据。")),
                                  RightsTipText(QStringLiteral("只有管理员可以恢复删除的收据。"))}));
        }
        QVERIFY(!ReceiptVoid::isVoid("000002"));
        QVERIFY(!ReceiptExists("000001"));
        // Store, delete and store again: the refused actions added no rows.
        QCOMPARE(logRows(env), 3);
    }

    /// A deleted receipt comes back with its content under its old number when that is free;
    /// otherwise the caller is told to ask for another, and the receipt is stored under that one.
    void deletedReceiptIsRestoredFromItsRow()
    {
        AdminEnvironment env;
        store("000001", "12.5");
        QVERIFY(ReceiptVoid::voidReceipt("000001", QStringLiteral("开错")));
        const QString content = ReceiptSnapshot::read("000001");
        QVERIFY(DeleteReceipt("000001"));
        const qint64 deleted = ChangeLog::read().constLast().id;
        store("000001", "3");
        // The old number is taken by the new 000001, so restoring without a number, or with that
        // same number, is refused as taken; the free R-1 restores.
        QCOMPARE(ReceiptAudit::restoreFromLog(deleted), ReceiptAudit::RestoreOutcome::NumberTaken);
        QCOMPARE(ReceiptAudit::restoreFromLog(deleted, "000001"), ReceiptAudit::RestoreOutcome::NumberTaken);
        QCOMPARE(ReceiptAudit::restoreFromLog(deleted, "R-1"), ReceiptAudit::RestoreOutcome::Restored);
        QString expected = content;
        // The restored content is the deleted one, void fields included, with only the number
        // changed.
        expected.replace(QStringLiteral("\"000001\""), QStringLiteral("\"R-1\""));
        QCOMPARE(ReceiptSnapshot::read("R-1"), expected);
        // The digit columns are written again for the restored lines: for 12.50 they read 1250 in
        // this order.
        QCOMPARE(env.scalar("select Money4 || Money3 || Money2 || Money1 from tb_ReceiptDetail where "
                            "ReceiptNO = 'R-1'"),
                 QStringLiteral("1250"));
        // Only a deleted receipt's row can be restored.
        QCOMPARE(ReceiptAudit::restoreFromLog(ChangeLog::read().constFirst().id),
                 ReceiptAudit::RestoreOutcome::Refused);
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error),
                 QStringList{QStringLiteral("只能从“删除收据”或“删除全部收据”的日志行恢复收据。")});
        QVERIFY(ReceiptAudit::check().clean());
    }

    void numberingChangeIsLogged()
    {
        AdminEnvironment env;
        // SaveReceiptNumbering's arguments as the numbering editor passes them; the next number
        // joins the prefix and the start text, giving SJ000100.
        QVERIFY(SaveReceiptNumbering(QStringLiteral("SJ"), QStringLiteral("0"), QStringLiteral("000100")));
        QCOMPARE(GetNewReceiptNO(), QStringLiteral("SJ000100"));
        const ChangeLogEntry e = ChangeLog::read().constLast();
        QCOMPARE(e.operation, ChangeLog::kEditNumbering);
        QVERIFY(e.after.contains(QStringLiteral("000100")) && e.after.contains(QStringLiteral("SJ")));
        // The before text must not already hold the new start number.
        QVERIFY(!e.before.contains(QStringLiteral("000100")));
        QCOMPARE(logRows(env), 1);
    }

    /// The list shows the state of each receipt; a void one is grey.
    void listShowsTheState()
    {
        AdminEnvironment env;
        store("000001", "5");
        store("000002", "7");
        QVERIFY(ReceiptVoid::voidReceipt("000001", QStringLiteral("开错")));
        ReceiptListModel list;
        // The list fill reports the count of receipts as text.
        QCOMPARE(FillReceiptList(kFilterAll, list), std::optional<QString>("2"));
        QCOMPARE(ReceiptListModel::heading(ReceiptListModel::StatusColumn), QStringLiteral("状态"));
        QCOMPARE(list.text(0, ReceiptListModel::StatusColumn), QStringLiteral("正常"));
        QCOMPARE(list.text(1, ReceiptListModel::StatusColumn), QStringLiteral("作废"));
        QVERIFY(!list.index(0, 1).data(Qt::ForegroundRole).isValid());
        // Only the void row has a foreground colour; a normal row leaves the role unset.
        QCOMPARE(list.index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
        // Sorting by status, descending, brings the void receipt 000001 to the top.
        list.sort(ReceiptListModel::StatusColumn, Qt::DescendingOrder);
        QCOMPARE(list.text(0, ReceiptListModel::ReceiptNOColumn), QStringLiteral("000001"));
    }

    /// A database of an earlier version gets the void columns and the log table when it is opened,
    /// on both kinds; the start-up check accepts it before and after, and a second opening
    /// changes nothing.
    void earlierDatabaseGetsTheLogAtOpen()
    {
        AdminEnvironment env;
        // Removing the log table and the void columns gives the structure of an earlier database,
        // holding one receipt old1.
        env.exec("drop table tb_ChangeLog");
        for (const char* column : {"VoidTime", "VoidUser", "VoidReason"})
            env.exec(QStringLiteral("alter table tb_ReceiptMain drop column %1").arg(QLatin1String(column)));
        env.exec("insert into tb_ReceiptMain (ReceiptNO, TotalMoney) values ('old1', 3)");
        Database::closeAll();
        // For a file database, the start-up check must accept the earlier structure before any
        // reopening.
        if (!env.usesServer())
            QCOMPARE(Database::structureProblem(AppPaths::databasePath()), QString());
        // The first pass upgrades at open and can void old1 once. The second open changes nothing
        // and sees old1 void with one log row, and a second void is refused.
        for (int open = 0; open < 2; ++open) {
            if (env.usesServer())
                QCOMPARE(Database::serverProblem(), QString());
            else
                QCOMPARE(Database::structureProblem(AppPaths::databasePath()), QString());
            QCOMPARE(ReceiptVoid::isVoid("old1"), open == 1);
            QCOMPARE(logRows(env), open);
            QVERIFY(ReceiptVoid::voidReceipt("old1", QStringLiteral("旧")) == (open == 0));
            Database::closeAll();
        }
        // Only the first void's reason was stored.
        QCOMPARE(env.scalar("select VoidReason from tb_ReceiptMain"), QStringLiteral("旧"));
        QVERIFY(ReceiptAudit::check().clean());
    }
};

RECEIPTS_CORE_TEST_MAIN(TestChangeLog)
#include "test_changelog.moc"
