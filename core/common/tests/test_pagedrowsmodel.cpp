/*
 * Checks PagedRowsModel through MemoryRows, a list held in memory whose readPage logs each read as
 * "first+rows", with "^" when it read on from the page before. The data rows pair walks over rows
 * with the log those walks must leave. The expected logs follow from a first page of kFirst rows,
 * then pages of kRows growing to the largest, with kKept pages kept. Other tests sort and then
 * walk the new order, or make a read throw and then read the same row again.
 */
#include "core/common/AppError.h"
#include "core/common/PagedRowsModel.h"
#include "tests/support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFirst = 4;
constexpr int kRows = 8;
constexpr int kKept = 3;

/// A list in memory, read as the database grids read theirs: receipt i has ID i and the texts
/// "N<i>" and "<i mod 5>"; column 1 sorts by the second text, ties by ID. Every read is noted as
/// "first+rows", with "^" when it went on from the page before.
class MemoryRows : public PagedRowsModel
{
public:
    explicit MemoryRows(int rows, int largest = kRows)
        : PagedRowsModel(3, 2, kFirst, kRows, largest, kKept, nullptr)
    {
        beginResetModel();
        for (int id = 1; id <= rows; ++id)
            m_ids.append(id);
        restart(rows);
        endResetModel();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        if (index.column() == 0)
            return rowId(index.row());
        return rowText(index.row(), index.column() - 1);
    }

    QStringList reads;
    bool failing = false;

protected:
    // Serves rows first to first+rows of the current order, shortened at the end: first 12 with
    // rows 8 in a list of 15 gives 3 rows. When handed a non-empty page before, it starts just
    // after that page's last ID instead.
    Page readPage(int first, int rows, const Page* previous) const override
    {
        // readPage is const, so the log is written through a cast; the read is logged before the
        // failure check, so failed reads show in the log too.
        const_cast<MemoryRows*>(this)->reads.append(
            u"%1+%2%3"_s.arg(first).arg(rows).arg(previous ? u"^"_s : QString()));
        if (failing)
            throw DatabaseError(u"the database is gone"_s);
        const QList<qint64> ordered = order();
        Page page(2);
        int start = first;
        if (previous && !previous->isEmpty()) // the way on after the last row of the page before
            start = int(ordered.indexOf(previous->id(previous->size() - 1))) + 1;
        for (int i = start; i < std::min<int>(start + rows, int(ordered.size())); ++i) {
            page.addRow(ordered.at(i));
            page.addText(u"N%1"_s.arg(ordered.at(i)));
            page.addText(QString::number(ordered.at(i) % 5));
        }
        return page;
    }

    int positionOf(qint64 id) const override { return int(order().indexOf(id)); }

private:
    // The order is rebuilt from m_ids on every call. Column 1 sorts stably by ID mod 5, so ties
    // stay in ascending ID. Descending reverses the whole list, ties included: 30 rows by column 1
    // ascending begin 5, 10, …, 30, 1, 6.
    QList<qint64> order() const
    {
        QList<qint64> ordered = m_ids;
        if (sortColumn() == 1)
            std::stable_sort(ordered.begin(), ordered.end(),
                             [](qint64 a, qint64 b) { return a % 5 < b % 5; });
        if (sortOrder() == Qt::DescendingOrder)
            std::reverse(ordered.begin(), ordered.end());
        return ordered;
    }

    QList<qint64> m_ids;
};

/// The rows in the order `model` holds them, read from row `from` to row `to` (either way).
QList<qint64> walk(const MemoryRows& model, int from, int to)
{
    QList<qint64> ids;
    const int step = from <= to ? 1 : -1;
    for (int row = from; row != to + step; row += step)
        ids.append(model.data(model.index(row, 0), Qt::DisplayRole).toLongLong());
    return ids;
}

} // namespace

class TestPagedRowsModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsPagesAsTheGridScrolls_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("largest");      // the largest page
        QTest::addColumn<QList<int>>("walks"); // pairs of rows: from, to
        QTest::addColumn<QStringList>("reads");
        QTest::newRow("first screen reads the small first page")
            << 50 << kRows << QList<int>{0, 3} << QStringList{u"0+4"_s};
        QTest::newRow("scrolling on goes on after the page before")
            << 50 << kRows << QList<int>{0, 20} << QStringList{u"0+4"_s, u"4+8^"_s, u"12+8^"_s, u"20+8^"_s};
        QTest::newRow("a jump reads only the page it lands in")
            << 50 << kRows << QList<int>{30, 30} << QStringList{u"28+8"_s};
        QTest::newRow("the last page holds what is left")
            << 15 << kRows << QList<int>{14, 14} << QStringList{u"12+3"_s};
        // Walking up from row 29, each page is read from its start without ^, since the page
        // before it is never kept yet; 28+2 holds what remains of 30 rows.
        QTest::newRow("scrolling back reads each page once")
            << 30 << kRows << QList<int>{29, 0}
            << QStringList{u"28+2"_s, u"20+8"_s, u"12+8"_s, u"4+8"_s, u"0+4"_s};
        // Walking to row 27 reads four pages while only three are kept, so the first page is
        // dropped and row 0 must be read again.
        QTest::newRow("the oldest page is forgotten first")
            << 50 << kRows << QList<int>{0, 27, 0, 0}
            << QStringList{u"0+4"_s, u"4+8^"_s, u"12+8^"_s, u"20+8^"_s, u"0+4"_s};
        QTest::newRow("a kept page is not read again")
            << 50 << kRows << QList<int>{0, 11, 0, 11} << QStringList{u"0+4"_s, u"4+8^"_s};
        // Pages of 8, 16, then 32 rows after the first of 4.
        QTest::newRow("reading on, the pages grow to the largest")
            << 130 << 32 << QList<int>{0, 129}
            << QStringList{u"0+4"_s,    u"4+8^"_s,   u"12+16^"_s, u"28+32^"_s,
                           u"60+32^"_s, u"92+32^"_s, u"124+6^"_s};
        // Row 100 lands in 92+32, row 27 in the 16-row page at 12, and row 28 then reads on from
        // that kept page.
        QTest::newRow("a jump reads the grown page it lands in")
            << 130 << 32 << QList<int>{100, 100, 27, 28} << QStringList{u"92+32"_s, u"12+16"_s, u"28+32^"_s};
        QTest::newRow("scrolling back over grown pages reads each once")
            << 70 << 32 << QList<int>{69, 0}
            << QStringList{u"60+10"_s, u"28+32"_s, u"12+16"_s, u"4+8"_s, u"0+4"_s};
        QTest::newRow("an empty list reads nothing") << 0 << kRows << QList<int>{} << QStringList{};
    }

    void readsPagesAsTheGridScrolls()
    {
        QFETCH(int, rows);
        QFETCH(int, largest);
        QFETCH(QList<int>, walks);
        QFETCH(QStringList, reads);
        MemoryRows model(rows, largest);
        // walks holds from/to pairs; an unpaired last entry is ignored.
        for (int i = 0; i + 1 < walks.size(); i += 2) {
            const QList<qint64> ids = walk(model, walks.at(i), walks.at(i + 1));
            // Every row is the receipt in its place, whichever way the pages were read.
            for (int k = 0; k < ids.size(); ++k)
                QCOMPARE(ids.at(k), qint64(walks.at(i) + (walks.at(i) <= walks.at(i + 1) ? k : -k) + 1));
        }
        QCOMPARE(model.reads, reads);
        // Row `rows` is past the end, so the index is invalid and data gives an empty QVariant.
        QCOMPARE(model.data(model.index(rows, 0), Qt::DisplayRole), QVariant()); // beyond the end
    }

    void sortingReadsAfreshInTheNewOrder_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QList<qint64>>("firstIds");
        QTest::newRow("by a text") << 1 << true << QList<qint64>{5, 10, 15, 20, 25, 30, 1, 6};
        QTest::newRow("by a text, down") << 1 << false << QList<qint64>{29, 24, 19, 14, 9, 4, 28, 23};
        QTest::newRow("the list's own order, down")
            << -1 << false << QList<qint64>{30, 29, 28, 27, 26, 25, 24, 23};
    }

    void sortingReadsAfreshInTheNewOrder()
    {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QFETCH(QList<qint64>, firstIds);
        MemoryRows model(30);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Walking all 30 rows first leaves pages of the unsorted order kept, which the sort must
        // not serve.
        QCOMPARE(walk(model, 0, 29).first(), qint64(1));           // pages of the old order kept
        // A persistent index on receipt 13 checks that sorting moves it with its receipt and keeps
        // its column.
        const QPersistentModelIndex selected = model.index(12, 2); // receipt 13
        model.sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        QCOMPARE(walk(model, 0, 7), firstIds);
        QCOMPARE(model.data(model.index(selected.row(), 0), Qt::DisplayRole).toLongLong(), qint64(13));
        QCOMPARE(selected.column(), 2);
        // Scrolling through in the new order gives each receipt once.
        QList<qint64> all = walk(model, 0, 29);
        std::sort(all.begin(), all.end());
        // The sorted IDs must equal those of a fresh unsorted list, 1 to 30 each once.
        QCOMPARE(all, walk(MemoryRows(30), 0, 29));
    }

    void aFailedReadLeavesTheRowsEmptyUntilReadAgain()
    {
        MemoryRows model(20);
        model.failing = true;
        // The read throws and the cell comes back empty; once reads succeed, the same row is read
        // again and shows N6.
        QCOMPARE(model.data(model.index(5, 1), Qt::DisplayRole).toString(), QString());
        model.failing = false;
        QCOMPARE(model.data(model.index(5, 1), Qt::DisplayRole).toString(), u"N6"_s);
    }
};

RECEIPTS_CORE_TEST_MAIN(TestPagedRowsModel)
#include "test_pagedrowsmodel.moc"
