#include "ui/common/QtDialogs.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

/// The question boxes are shown without a modal loop here: Enter is pressed on the shown box
/// and the button it pressed is read back.
class TestQtDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enterOnAQuestion_data()
    {
        QTest::addColumn<bool>("defaultNo");
        QTest::addColumn<int>("answer");
        QTest::newRow("plain question") << false << int(QMessageBox::Yes);
        QTest::newRow("destructive question") << true << int(QMessageBox::No);
    }
    void enterOnAQuestion()
    {
        QFETCH(bool, defaultNo);
        QFETCH(int, answer);
        const std::unique_ptr<QMessageBox> box =
            QtDialogs::questionBox(QStringLiteral("确定要删除用户“kim”吗？"), defaultNo, nullptr);
        QCOMPARE(box->windowTitle(), QStringLiteral("确认"));
        QCOMPARE(box->button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
        QCOMPARE(box->button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QTest::keyClick(box.get(), Qt::Key_Return);
        QCOMPARE(box->standardButton(box->clickedButton()), QMessageBox::StandardButton(answer));
    }
};

QTEST_MAIN(TestQtDialogs)
#include "test_qtdialogs.moc"
