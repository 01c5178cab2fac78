#include "core/common/TextGrid.h"
#include "tests/support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestTextGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    /// Rows added whole and cell by cell read back as added, whatever their length, across the
    /// buffer's growth.
    void rowsReadBackAsAdded_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("none") << QList<QStringList>{};
        QTest::newRow("one empty row") << QList<QStringList>{QStringList(9, QString())};
        QTest::newRow("rows of different lengths")
            << QList<QStringList>{{u"a"_s}, {}, {u"交款单位"_s, QString(), u"b"_s}, {u""_s}};
        QList<QStringList> many;
        for (int i = 0; i < 3000; ++i)
            many.append({QString::number(i), u"备注%1"_s.arg(i % 7), QString(i % 13, u'x')});
        QTest::newRow("thousands of rows") << many;
    }

    void rowsReadBackAsAdded()
    {
        QFETCH(QList<QStringList>, rows);
        TextGrid whole(rows);
        TextGrid byCell;
        for (const QStringList& row : rows) {
            for (const QString& text : row)
                byCell.add(text);
            byCell.endRow();
        }
        QCOMPARE(whole.toList(), rows);
        QCOMPARE(byCell.toList(), rows);
        QVERIFY(whole == byCell);
        QCOMPARE(whole.size(), rows.size());
        for (qsizetype r = 0; r < rows.size(); ++r) {
            QCOMPARE(whole.cellCount(r), rows.at(r).size());
            QCOMPARE(whole.cell(r, rows.at(r).size()), QStringView()); // beyond the row's end
        }
    }

    /// The engine's UTF-8 bytes decode as QString::fromUtf8 decodes them, broken ones included,
    /// and a cut shortens only the cell added last.
    void utf8AndCuts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QByteArray("2026-03-01 00:00:00");
        QTest::newRow("chinese") << u"交款单位 甲"_s.toUtf8();
        QTest::newRow("outside the basic plane") << u"😀 票"_s.toUtf8();
        QTest::newRow("broken sequence") << QByteArray("ab\xE4\xBA");
        QTest::newRow("empty") << QByteArray();
    }

    void utf8AndCuts()
    {
        QFETCH(QByteArray, bytes);
        TextGrid grid;
        grid.addLatin1("12.50", 5);
        grid.addUtf8(bytes.constData(), bytes.size());
        const QString expected = QString::fromUtf8(bytes);
        QCOMPARE(grid.last().toString(), expected);
        grid.truncateLast(3);
        grid.addUtf8(bytes.constData(), bytes.size());
        grid.endRow();
        QCOMPARE(grid.at(0), (QStringList{u"12.50"_s, expected.left(3), expected}));
    }

    /// Grids compare by their texts: a missing cell equals an empty one, as the lists they replace did.
    void equality()
    {
        const TextGrid a{{u"1"_s, u"a"_s}};
        QVERIFY(a == (TextGrid{{u"1"_s, u"a"_s, QString()}}));
        QVERIFY(a != (TextGrid{{u"1"_s, u"b"_s}}));
        QVERIFY(a != (TextGrid{{u"1"_s, u"a"_s}, {}}));
    }
};

RECEIPTS_CORE_TEST_MAIN(TestTextGrid)
#include "test_textgrid.moc"
