/*
 * Tests of StartMainWindow, the program start as a whole. The sign-in window must be created as a
 * child of the main window only when direct login is off. The template screen must not exist until
 * it is first opened, and its list must change only on refresh. A damaged database file must end
 * the start with exactly one dialog and leave the file's bytes untouched. The start is called
 * without an event loop, so no modal window can run during these tests.
 */
#include "core/settings/AppPaths.h"
#include "core/storage/Database.h"
#include "core/users/DirectLogin.h"
#include "tests/support/GuiTestMain.h"
#include "tests/support/TestEnvironment.h"
#include "ui/receipts/TfrmTemplate.h"
#include "ui/shell/ProgramStart.h"
#include "ui/shell/TfrmMain.h"
#include "ui/users/TfrmLogin.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

namespace {

// The text of column 1 in every grid row, which holds the template names.
QStringList gridNames(const TfrmTemplate& window)
{
    QStringList names;
    for (int row = 0; row < window.gridModel()->rowCount(); ++row)
        names.append(window.gridModel()->item(row, 1)->text());
    return names;
}

// A failed open returns from the helper through QVERIFY before anything is written.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// SHA-256 of the whole file, or an empty array when it cannot be opened.
QByteArray hashOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

} // namespace

// The start is driven without an event loop: with direct login off, the first show would open
// the modal sign-in window once events run.
class TestProgramStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signInWindowOnlyWhenItWillShow_data()
    {
        QTest::addColumn<bool>("directLogin");
        QTest::newRow("sign-in") << false;
        QTest::newRow("direct login") << true;
    }
    void signInWindowOnlyWhenItWillShow()
    {
        QFETCH(bool, directLogin);
        TestEnvironment env;
        // The flag is written before the start because StartMainWindow reads it.
        QVERIFY(WriteDirectLogin(directLogin));
        const std::unique_ptr<TfrmMain> window = StartMainWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // The sign-in window exists exactly when direct login is off.
        QCOMPARE(window->findChild<TfrmLogin*>() != nullptr, !directLogin);
        QVERIFY(env.dialogs.shown.isEmpty());
    }

    void templateListIsTheOneOfProgramStart()
    {
        TestEnvironment env;
        QVERIFY(WriteDirectLogin(true));
        const std::unique_ptr<TfrmMain> window = StartMainWindow();
        QVERIFY(window);
        QCOMPARE(window->screenOf(QStringLiteral("打印模板")), nullptr); // built when first opened
        const QString added = AppPaths::templateFolder() + QStringLiteral("/后加的.fr3");
        // The copy is made after the start but before the screen is first built. The screen still
        // lacks it, so its list is the one read at program start.
        QFile::copy(AppPaths::templateFolder() + QStringLiteral("/二等分（固定行数）.fr3"), added);

        auto* screen = qobject_cast<TfrmTemplate*>(window->ShowFormInTab(QStringLiteral("打印模板")));
        QVERIFY(screen);
        QVERIFY(gridNames(*screen).contains(QStringLiteral("二等分（固定行数）")));
        QVERIFY(!gridNames(*screen).contains(QStringLiteral("后加的")));
        // Only the refresh button makes the new file appear.
        QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("btnRefresh")), Qt::LeftButton);
        QVERIFY(gridNames(*screen).contains(QStringLiteral("后加的")));
        // A second request returns the same screen rather than a new one.
        QCOMPARE(window->ShowFormInTab(QStringLiteral("打印模板")), screen);
    }

    void damagedDatabaseEndsTheStart()
    {
        TestEnvironment env;
        // Connections are closed first so the database file can be overwritten.
        Database::closeAll();
        const QString path = AppPaths::databasePath();
        // Two hundred repeats of a text line make a file of some size that is not a database.
        writeFile(path, QByteArray("[Main]\nthis is no database\n").repeated(200));
        const QByteArray before = hashOf(path);
        QCOMPARE(StartMainWindow(), nullptr);
        QCOMPARE(env.dialogs.shown.size(), 1);
        QVERIFY(env.dialogs.shown.first().text.contains(QStringLiteral("已损坏")));
        QVERIFY(env.dialogs.shown.first().text.contains(QStringLiteral("程序将退出")));
        // An unchanged hash shows that the failed start neither repaired nor rewrote the file.
        QCOMPARE(hashOf(path), before);
    }
};

RECEIPTS_GUI_TEST_MAIN(TestProgramStart)
#include "test_programstart.moc"
