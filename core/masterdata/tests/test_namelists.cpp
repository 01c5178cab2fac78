/*
 * Exercises the name-list and product storage functions: inserting, finding, listing, renaming and
 * deleting names in the small lookup tables, the button handlers that turn typed text into an
 * EntryOutcome, product storage with its price checks, product search, and the key filters of the
 * price and running-number boxes. Most tests build their own TestEnvironment. Its seeded tables
 * hold four pay types, four product units and no remarks or accountants, and the expectations rest
 * on those rows. Its dialog recorder lets a test check that an operation reported nothing, or
 * reported exactly once. Data-driven tests pair a _data slot that declares columns and rows with a
 * slot that fetches them.
 */
#include "core/masterdata/KeyRules.h"
#include "core/masterdata/NameListEditing.h"
#include "core/masterdata/NameLists.h"
#include "core/masterdata/ProductCatalogue.h"
#include "core/masterdata/ProductEditing.h"
#include "core/masterdata/ProductSearch.h"
#include "core/masterdata/TextTableModel.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QTest>

namespace {

// Keeps the entries' order, so a comparison of its result checks both which names a list holds and
// the order ReadNameList gave them.
QStringList names(const QList<NameEntry>& entries)
{
    QStringList out;
    for (const NameEntry& e : entries)
        out.append(e.name);
    return out;
}

// Same as names() for search results: the ProductPick names in the order SearchProducts returned
// them.
QStringList pickedNames(const QList<ProductPick>& picks)
{
    QStringList out;
    for (const ProductPick& p : picks)
        out.append(p.name);
    return out;
}

// 604 characters: 600 copies of one non-Latin character followed by a Latin tail, used to check
// that a long name is stored and found back in full.
const QString kLongName = QString(600, QChar(0x6C49)) + QStringLiteral("long");

} // namespace

class TestNameLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Names that would break a query built by pasting text into SQL: quotes, a LIKE wildcard, a
    // statement terminator with a comment, CJK text and a very long string.
    void insertStoresAwkwardNamesExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quote") << QStringLiteral("It's O'Brien");
        QTest::newRow("percent") << QStringLiteral("100% 纯棉");
        QTest::newRow("sql") << QStringLiteral("x'); delete from tb_PayUnit; --");
        QTest::newRow("chinese") << QStringLiteral("北京澄川商贸有限公司");
        QTest::newRow("mixed") << QStringLiteral("A座-3楼 (Room_5)");
        QTest::newRow("very long") << kLongName;
    }
    void insertStoresAwkwardNamesExactly()
    {
        QFETCH(QString, name);
        TestEnvironment env;
        // One row is already there, so the count must go from 1 to 2 and the newest-ID query must
        // pick the row just inserted, not the seeded one.
        env.exec("insert into tb_PayUnit (Name) values ('其他单位')");
        // Checked before the insert, so a true result afterwards can only come from this insert.
        QVERIFY(!NameExists("tb_PayUnit", name));
        QVERIFY(InsertName("tb_PayUnit", name));
        QVERIFY(NameExists("tb_PayUnit", name));
        QCOMPARE(env.scalar("select count(*) from tb_PayUnit"), QStringLiteral("2"));
        // The stored text must equal the input exactly: nothing escaped, trimmed or cut on the way
        // in.
        QCOMPARE(env.scalar("select Name from tb_PayUnit order by ID desc limit 1"), name);
        // A successful insert shows no dialog at all.
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    // NameExists compares whole names without regard to letter case; it is no prefix or LIKE
    // match, so '%' finds nothing and quoted text is compared as data.
    void nameExistsIgnoresLetterCaseOnly_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("exists");
        QTest::newRow("other case") << "kg"
                                    << "KG" << true;
        QTest::newRow("same") << "箱"
                              << "箱" << true;
        QTest::newRow("prefix only") << "kg"
                                     << "k" << false;
        QTest::newRow("percent is no wildcard") << "kg"
                                                << "%" << false;
        QTest::newRow("quote") << "It's"
                               << "IT'S" << true;
        QTest::newRow("injection") << "kg"
                                   << "x' or '1'='1" << false;
    }
    void nameExistsIgnoresLetterCaseOnly()
    {
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        QFETCH(bool, exists);
        TestEnvironment env;
        // tb_Remark starts empty, so the stored value is the only row the question can match.
        QVERIFY(InsertName("tb_Remark", stored));
        QCOMPARE(NameExists("tb_Remark", asked), exists);
    }

    // ReadNameList returns rows by descending ID: the four seeded pay types come back newest first
    // and a newly inserted name heads the list.
    void listIsNewestFirst()
    {
        TestEnvironment env;
        const auto entries = ReadNameList("tb_PayType");
        QVERIFY(entries);
        QCOMPARE(names(*entries), (QStringList{"支付宝", "微信", "转账", "现金"}));
        QVERIFY(InsertName("tb_PayType", "刷卡"));
        const auto after = ReadNameList("tb_PayType");
        QVERIFY(after);
        QCOMPARE(after->size(), 5);
        // An entry's id is the row's ID as text; here it is the largest ID because the row was
        // just inserted.
        QCOMPARE(after->first(), (NameEntry{env.scalar("select max(ID) from tb_PayType"), "刷卡"}));
    }

    // An empty table gives an engaged optional holding an empty list, which callers can tell apart
    // from a failed query.
    void emptyTableGivesNoEntries()
    {
        TestEnvironment env;
        const auto entries = ReadNameList("tb_Accountant");
        QVERIFY(entries);
        QVERIFY(entries->isEmpty());
    }

    // Dropping the table makes the list query fail: ReadNameList then returns an empty optional,
    // and exactly one plain dialog is recorded.
    void failingListQueryGivesNothingAfterItsReport()
    {
        TestEnvironment env;
        // The first read succeeds, so the later failure comes from the drop and not from the
        // environment.
        QVERIFY(ReadNameList("tb_ProductUnit"));
        env.exec("drop table tb_ProductUnit");
        QVERIFY(!ReadNameList("tb_ProductUnit"));
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Plain).size(), 1);
    }

    // Each row presses one button against the seeded pay types. It gives the text typed, whether
    // the action was done, the message shown, which input the outcome marks as missing, and the
    // list afterwards, newest first.
    void listEditorButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("missing");
        QTest::addColumn<QStringList>("namesAfter");
        const int none = int(EntryOutcome::Input::None);
        const int name = int(EntryOutcome::Input::Name);
        // The list holds 现金 (the entry renamed and deleted), 转账, 微信, 支付宝.
        // clang-format off
        QTest::newRow("add empty")          << "add"    << " \t " << false << "提示: 请填写名称！" << name << QStringList{"支付宝", "微信", "转账", "现金"};
        // The typed text is trimmed before the existence check, so ' 微信' is refused as a
        // duplicate; missing stays None because a name was given.
        QTest::newRow("add existing, case") << "add"    << " 微信" << false << "提示: 名称已存在: 微信" << none << QStringList{"支付宝", "微信", "转账", "现金"};
        // Trimmed before it is stored, and first in the list because the new row has the largest
        // ID.
        QTest::newRow("add trimmed")        << "add"    << " 刷卡 " << true << "提示: 增加成功！" << none << QStringList{"刷卡", "支付宝", "微信", "转账", "现金"};
        // Rename treats an empty name as add does and marks the name input as missing.
        QTest::newRow("rename empty")       << "rename" << ""      << false << "提示: 请填写名称！" << name << QStringList{"支付宝", "微信", "转账", "现金"};
        // Rename does not refuse a name another entry holds: 现金 becomes 微信 in its own place at the
        // end of the list, so that name now appears twice.
        QTest::newRow("rename to existing") << "rename" << "微信 " << true  << "提示: 修改成功！" << none << QStringList{"支付宝", "微信", "转账", "微信"};
        // Delete takes no text and removes the 现金 row.
        QTest::newRow("delete")             << "delete" << ""      << true  << "提示: 删除成功！" << none << QStringList{"支付宝", "微信", "转账"};
        // clang-format on
    }
    void listEditorButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(bool, done);
        QFETCH(QString, message);
        QFETCH(int, missing);
        QFETCH(QStringList, namesAfter);
        TestEnvironment env;
        // The entry to rename or delete is found by name, so the test does not rest on the seeded
        // IDs.
        const QString id = env.scalar("select ID from tb_PayType where Name = '现金'");
        // Only the button string picks the handler; any value other than add or rename runs
        // delete.
        const EntryOutcome outcome = button == "add"      ? AddListEntry("tb_PayType", typed)
                                     : button == "rename" ? RenameListEntry("tb_PayType", id, typed)
                                                          : DeleteListEntry("tb_PayType", id);
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.done, done);
        QCOMPARE(int(outcome.missing), missing);
        // Dereferenced without a check: the list must still read after every button.
        QCOMPARE(names(*ReadNameList("tb_PayType")), namesAfter);
    }

    // With an id no row has, rename and delete report failure instead of success; an id that is no
    // number, such as the heading text, fails the same way.
    void listEditorButtonsOnAVanishedEntryFail()
    {
        TestEnvironment env;
        QCOMPARE(RenameListEntry("tb_PayType", "999", "x").message, QStringLiteral("提示: 修改失败！"));
        QCOMPARE(DeleteListEntry("tb_PayType", "999").message, QStringLiteral("提示: 删除失败！"));
        QCOMPARE(DeleteListEntry("tb_PayType", "ID").message, QStringLiteral("提示: 删除失败！"));
    }

    // Products start as one row, A1|abc|箱|2|r1. Each row presses a button with the same padded
    // code, unit and remark, and varies only the name and price.
    void productButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("missing");
        const int none = int(EntryOutcome::Input::None);
        // clang-format off
        QTest::newRow("add, name first")     << "add"    << " "      << ""    << false << "提示: 请填写名称！" << int(EntryOutcome::Input::Name);
        // Once the name is given, a price of blanks counts as missing and the price input is
        // marked.
        QTest::newRow("add, then price")     << "add"    << "新品"   << " "   << false << "提示: 请填写单价！" << int(EntryOutcome::Input::Price);
        // The name is trimmed and compared without letter case, so ' ABC ' collides with the
        // stored abc; missing stays None.
        QTest::newRow("add, name in case")   << "add"    << " ABC "  << "1"   << false << "提示: 名称已存在: ABC" << none;
        // A malformed price is refused and marks the price input, and nothing is stored.
        QTest::newRow("add, price no number")<< "add"    << "新品"   << "1.2.3" << false << "提示: 单价“1.2.3”不是数字，请只填写数字，如 12.50！" << int(EntryOutcome::Input::Price);
        QTest::newRow("add")                 << "add"    << "新品"   << "12.5" << true << "提示: 增加成功！" << none;
        QTest::newRow("change, name first")  << "change" << ""       << ""    << false << "提示: 请填写名称！" << int(EntryOutcome::Input::Name);
        QTest::newRow("change, then price")  << "change" << "abc"    << ""    << false << "提示: 请填写单价！" << int(EntryOutcome::Input::Price);
        // Changing the product to its own name in another letter case is accepted and stored as
        // typed, 'Abc'.
        QTest::newRow("change to same name") << "change" << "Abc"    << "3"   << true  << "提示: 修改成功！" << none;
        QTest::newRow("delete")              << "delete" << ""       << ""    << true  << "提示: 删除成功！" << none;
        // clang-format on
    }
    void productButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(bool, done);
        QFETCH(QString, message);
        QFETCH(int, missing);
        TestEnvironment env;
        // The one product every row starts from; its ID is read back below for change and delete.
        QVERIFY(InsertProduct("A1", "abc", "箱", "2", "r1"));
        const QString id = env.scalar("select ID from tb_Product");
        // Fields in code, name, unit, price, remark order; code, unit and remark are padded with
        // blanks, so the stored forms show which fields are trimmed.
        const ProductInput typed{" c ", name, " 个 ", price, " r2 "};
        const EntryOutcome outcome = button == "add"      ? AddProductEntry(typed)
                                     : button == "change" ? ChangeProductEntry(id, typed)
                                                          : DeleteProductEntry(id);
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.done, done);
        QCOMPARE(int(outcome.missing), missing);
        // All rows as one text, code|name|unit|remark joined by ';', so one comparison covers
        // every stored product; the price is left out.
        const QString stored =
            env.scalar("select group_concat(Code || '|' || Name || '|' || Unit || '|' || Remark, ';') "
                       "from tb_Product");
        // Refusals leave the table untouched. Add and change trim code and remark but keep the
        // unit's blanks (' 个 '). Delete leaves no rows.
        if (!done)
            QCOMPARE(stored, QStringLiteral("A1|abc|箱|r1"));
        else if (button == "add")
            QCOMPARE(stored, QStringLiteral("A1|abc|箱|r1;c|新品| 个 |r2"));
        else if (button == "change")
            QCOMPARE(stored, QStringLiteral("c|Abc| 个 |r2"));
        else
            QCOMPARE(stored, QString());
    }

    // UpdateName and DeleteName act on the ID alone and show no dialog, whatever the name.
    void renameAndDeleteByIdOnly()
    {
        TestEnvironment env;
        const QString id = env.scalar("select ID from tb_ProductUnit where Name = '件'");
        QVERIFY(UpdateName("tb_ProductUnit", id, "个")); // another entry's name is accepted
        QCOMPARE(env.scalar("select count(*) from tb_ProductUnit where Name = '个'"), QStringLiteral("2"));
        QVERIFY(DeleteName("tb_ProductUnit", id));
        QVERIFY(!DeleteName("tb_ProductUnit", id)); // gone: no row changes
        // Updating an id that is gone also reports false, because no row changed.
        QVERIFY(!UpdateName("tb_ProductUnit", id, "件"));
        // The four seeded units less the one deleted.
        QCOMPARE(env.scalar("select count(*) from tb_ProductUnit"), QStringLiteral("3"));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    // Ids that are no number: empty, the column heading, an injection attempt and a blank.
    void idThatIsNoNumberTouchesNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("heading") << QStringLiteral("ID");
        QTest::newRow("injection") << QStringLiteral("1 or 1=1");
        QTest::newRow("blank") << QStringLiteral(" ");
    }
    void idThatIsNoNumberTouchesNothing()
    {
        QFETCH(QString, id);
        TestEnvironment env;
        QVERIFY(!UpdateName("tb_PayType", id, "x"));
        QVERIFY(!DeleteName("tb_PayType", id));
        QVERIFY(!UpdateProduct(id, "", "x", "", "1", ""));
        QVERIFY(!DeleteProduct(id));
        // The four seeded pay types are still there and none was renamed to x, so nothing was
        // touched.
        QCOMPARE(env.scalar("select count(*) from tb_PayType where Name <> 'x'"), QStringLiteral("4"));
    }

    // ReadProducts gives the stored values newest first, so the first insert ends up at index 2.
    void productsShowStoredTextForms()
    {
        TestEnvironment env;
        QVERIFY(ReadProducts());
        QVERIFY(ReadProducts()->isEmpty());
        // The unit's trailing blank is kept by InsertProduct.
        QVERIFY(InsertProduct("A1", "打印纸", "箱 ", "12.5", "A4"));
        QVERIFY(InsertProduct("", "服务费", "", "-3", ""));
        QVERIFY(InsertProduct("", "赠品", "", "2.00", ""));
        const auto products = ReadProducts();
        QVERIFY(products);
        QCOMPARE(products->size(), 3);
        const ProductEntry& first = products->at(2);
        QCOMPARE((QStringList{first.code, first.name, first.unit, first.price, first.remark}),
                 (QStringList{"A1", "打印纸", "箱 ", "12.5", "A4"}));
        QCOMPARE(products->at(1).price, QStringLiteral("-3"));
        // Prices come back in their shortest number form: '2.00' reads as '2', and '-3' stays
        // negative.
        QCOMPARE(products->at(0).price, QStringLiteral("2"));
    }

    // Prices that are no number: a lone sign, a lone point, nothing at all, a decimal comma, SQL
    // text and letters.
    void priceThatIsNoNumberIsReportedAndStoresNothing_data()
    {
        QTest::addColumn<QString>("price");
        QTest::newRow("lone minus") << QStringLiteral("-");
        QTest::newRow("lone point") << QStringLiteral(".");
        QTest::newRow("empty") << QString();
        QTest::newRow("comma") << QStringLiteral("1,5");
        QTest::newRow("sql") << QStringLiteral("1); delete from tb_Product; --");
        QTest::newRow("letters") << QStringLiteral("abc");
    }
    void priceThatIsNoNumberIsReportedAndStoresNothing()
    {
        QFETCH(QString, price);
        TestEnvironment env;
        QVERIFY(InsertProduct("", "纸", "", "1", ""));
        const QString id = env.scalar("select ID from tb_Product");
        // Both the insert and the update with the bad price must fail.
        QVERIFY(!InsertProduct("", "笔", "", price, ""));
        QVERIFY(!UpdateProduct(id, "", "纸", "", price, ""));
        // env.rows joins the columns with '|': still one row, and its price still 1.
        QCOMPARE(env.rows("select count(*), min(Price) from tb_Product"), QStringLiteral("1|1"));
        const QStringList reports = env.dialogs.texts(Dialogs::Kind::Plain);
        // One plain report for each refused call; the first quotes the price as typed.
        QCOMPARE(reports.size(), 2);
        QVERIFY2(reports.at(0).contains(QStringLiteral("单价“%1”不是有效的数字").arg(price)),
                 qPrintable(reports.at(0)));
    }

    // A price must fit a receipt line: at most ten whole digits (leading zeros do not count).
    void priceWholeDigits_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("stored");
        // Ten whole digits plus decimals is the largest accepted form.
        QTest::newRow("ten digits") << QStringLiteral("9999999999.99") << true;
        QTest::newRow("ten digits, negative") << QStringLiteral("-9999999999") << true;
        // Twelve characters stand before the point, but after the leading zeros only two digits
        // count.
        QTest::newRow("leading zeros") << QStringLiteral("000000000012.5") << true;
        // A point with no decimals after it still counts as a number.
        QTest::newRow("trailing point") << QStringLiteral("7.") << true;
        // 10000000000 has eleven whole digits, so it is refused with one report.
        QTest::newRow("eleven digits") << QStringLiteral("10000000000") << false;
        // A 301-digit number gets the same ten-digit report.
        QTest::newRow("three hundred digits")
            << QStringLiteral("1") + QString(300, QLatin1Char('0')) << false;
    }
    void priceWholeDigits()
    {
        QFETCH(QString, price);
        QFETCH(bool, stored);
        TestEnvironment env;
        QCOMPARE(InsertProduct("", "纸", "", price, ""), stored);
        QCOMPARE(env.scalar("select count(*) from tb_Product"),
                 stored ? QStringLiteral("1") : QStringLiteral("0"));
        const QStringList reports = env.dialogs.texts(Dialogs::Kind::Plain);
        QCOMPARE(reports.size(), stored ? 0 : 1);
        // A refusal names the ten-digit rule; a stored price must also be found again through
        // search.
        if (!stored)
            QVERIFY2(reports.at(0).contains(QStringLiteral("整数部分最多十位")), qPrintable(reports.at(0)));
        else
            QCOMPARE(SearchProducts(QStringLiteral("纸"))->size(), 1);
    }

    // UpdateProduct rewrites all five fields of the row by id, and the new name may match another
    // product's.
    void productUpdateAndDelete()
    {
        TestEnvironment env;
        QVERIFY(InsertProduct("A1", "打印纸", "箱", "12.5", ""));
        QVERIFY(InsertProduct("B2", "墨盒", "个", "80", ""));
        const QString id = env.scalar("select ID from tb_Product where Name = '打印纸'");
        // '.5' is stored as 0.5, and the quote and percent in code and remark are kept as text.
        QVERIFY(UpdateProduct(id, "C'3", "墨盒", "包", ".5", "50%"));
        QCOMPARE(env.scalar("select Code || '|' || Name || '|' || Unit || '|' || Price || '|' || Remark "
                            "from tb_Product where ID = " +
                            id),
                 QStringLiteral("C'3|墨盒|包|0.5|50%"));
        QVERIFY(DeleteProduct(id));
        // A second delete and an update on the deleted id both report false.
        QVERIFY(!DeleteProduct(id));
        QVERIFY(!UpdateProduct(id, "", "x", "", "1", ""));
        // Only B2 remains.
        QCOMPARE(env.scalar("select count(*) from tb_Product"), QStringLiteral("1"));
    }

    // Search trims its text and matches it anywhere in the code or name, newest first. Unlike
    // NameExists, % and _ work as wildcards here, while a quote is matched as text.
    void searchByCodeOrName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("empty lists all, newest first")
            << QString() << QStringList{"O'Neil 咖啡", "白板笔", "打印纸", "AB 夹"};
        QTest::newRow("blanks list all")
            << QStringLiteral("  \t ") << QStringList{"O'Neil 咖啡", "白板笔", "打印纸", "AB 夹"};
        // AB is inside the code XAB and inside both the code and the name of AB01.
        QTest::newRow("code inside") << QStringLiteral("AB") << QStringList{"白板笔", "AB 夹"};
        QTest::newRow("name, blanks around") << QStringLiteral("  打印 ") << QStringList{"打印纸"};
        QTest::newRow("quote") << QStringLiteral("O'N") << QStringList{"O'Neil 咖啡"};
        QTest::newRow("lone quote") << QStringLiteral("'") << QStringList{"O'Neil 咖啡"};
        QTest::newRow("percent wildcard")
            << QStringLiteral("%") << QStringList{"O'Neil 咖啡", "白板笔", "打印纸", "AB 夹"};
        // _ stands for any one character: A_0 matches only the code AB01.
        QTest::newRow("underscore wildcard") << QStringLiteral("A_0") << QStringList{"AB 夹"};
        // The quote is matched as text and no product holds this string, so nothing is found.
        QTest::newRow("injection") << QStringLiteral("' or 1=1 --") << QStringList{};
        QTest::newRow("no match") << QStringLiteral("墨盒") << QStringList{};
    }
    void searchByCodeOrName()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        TestEnvironment env;
        QVERIFY(InsertProduct("AB01", "AB 夹", "个", "3", ""));
        QVERIFY(InsertProduct("DY", "打印纸", "箱", "12.5", "A4"));
        QVERIFY(InsertProduct("XAB", "白板笔", "支", "2", ""));
        QVERIFY(InsertProduct("KF", "O'Neil 咖啡", "杯", "-1", ""));
        // An empty optional would mean the query failed; an empty list means no match.
        const std::optional<QList<ProductPick>> picks = SearchProducts(text);
        QVERIFY(picks.has_value());
        QCOMPARE(pickedNames(*picks), found);
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    // Search gives prices with two decimals; a row inserted with only a name shows 0.00.
    void searchShowsPricesAsAmounts()
    {
        TestEnvironment env;
        QVERIFY(InsertProduct("DY", "打印纸", "箱", "12.5", "A4"));
        // Inserted directly with only a name, so Price is left unset.
        env.exec("insert into tb_Product (Name) values ('无价')");
        const std::optional<QList<ProductPick>> picks = SearchProducts(QString());
        QVERIFY(picks.has_value());
        QCOMPARE(picks->size(), 2);
        // Newest first: the row without a price is at index 0.
        QCOMPARE(picks->at(0).price, QStringLiteral("0.00"));
        const ProductPick& paper = picks->at(1);
        QCOMPARE(QStringList({paper.code, paper.name, paper.unit, paper.price, paper.remark}),
                 (QStringList{"DY", "打印纸", "箱", "12.50", "A4"}));
    }

    // The unit and remark cells of a receipt line list every name; an empty list gives none.
    void unitAndRemarkNamesForTheLineCells()
    {
        TestEnvironment env;
        // Unit names come in the seeded order; remarks start empty.
        QCOMPARE(GetProductUnitNames(), (QStringList{"个", "件", "台", "套"}));
        QCOMPARE(GetRemarkNames(), QStringList{});
        QVERIFY(InsertName("tb_Remark", "It's 50%"));
        QVERIFY(InsertName("tb_Remark", "加急"));
        // Names come oldest first here, unlike ReadNameList, with quote and percent kept.
        QCOMPARE(GetRemarkNames(), (QStringList{"It's 50%", "加急"}));
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    // AcceptPriceKey decides from the box's current text whether one key may be typed: digits and
    // backspace, a single point, and a minus only into an empty box.
    void priceKeys_data()
    {
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("digit") << "12"
                               << "7" << true;
        QTest::newRow("backspace") << "12"
                                   << "\b" << true;
        QTest::newRow("first point") << "12"
                                     << "." << true;
        QTest::newRow("second point") << "1.2"
                                      << "." << false;
        QTest::newRow("minus into empty box") << ""
                                              << "-" << true;
        // A minus is only taken into an empty box, so it can only lead the number.
        QTest::newRow("minus into non-empty box") << "12"
                                                  << "-" << false;
        QTest::newRow("second minus") << "-"
                                      << "-" << false;
        QTest::newRow("letter") << ""
                                << "a" << false;
        QTest::newRow("comma") << "1"
                               << "," << false;
        QTest::newRow("plus") << ""
                              << "+" << false;
        QTest::newRow("blank") << "1"
                               << " " << false;
        QTest::newRow("control character") << "1"
                                           << "\x16" << false;
        // Only ASCII digits count; the full-width form is refused.
        QTest::newRow("full-width digit") << "1"
                                          << "１" << false;
    }
    void priceKeys()
    {
        QFETCH(QString, boxText);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // Each typed string is one key; only its first character is passed.
        QCOMPARE(AcceptPriceKey(boxText, typed.at(0)), accepted);
    }

    // Running numbers take only ASCII digits and backspace; letters, minus, point, blank, plus,
    // comma and a control character are refused.
    void runningNumberKeys()
    {
        // A range over a QByteArray visits its size() bytes and not the terminating NUL, so each
        // listed character is checked once.
        for (const char c : QByteArray("0123456789\b"))
            QVERIFY(AcceptRunningNumberKey(QLatin1Char(c)));
        for (const char c : QByteArray("a-. +,\x16"))
            QVERIFY2(!AcceptRunningNumberKey(QLatin1Char(c)), &c);
    }
};

RECEIPTS_CORE_TEST_MAIN(TestNameLists)
#include "test_namelists.moc"
