// The Debian package as an office installs it: unpacked into a temporary root with dpkg-deb -x
// and started from there headless, with a temporary home folder. Needs a built package:
//     cmake --build build-tests --target package      (or RECEIPTS_PACKAGE=path/to/receipts_….deb)
// and is skipped, saying so, without one.
#include "core/common/Money.h"
#include "core/receipts/ReceiptEditorFlow.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "core/settings/AppPaths.h"
#include "core/storage/DataFolder.h"
#include "core/storage/Database.h"
#include "core/users/Session.h"
#include "core/users/SignIn.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using C = ReceiptLinesModel;

namespace {

// Template name passed to --template in every print run. The user's copy is this name plus .fr3 in
// the data folder's Template folder, which the second-start test edits.
const QString kTemplate = QStringLiteral("二等分（固定行数）");

struct Run
{
    // Stays -1 when the program could not be started, did not finish, or crashed, so it never
    // equals an expected 0, 1 or 7.
    int exitCode = -1;
    QString out;
    QString err;
};

/// Starts `program` with a home folder of its own and no data folder named but what `extra`
/// sets; waits for its end.
Run start(const QString& program, const QStringList& arguments, const QString& home,
          const QProcessEnvironment& extra = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME points into the temporary home, so the default data folder the checks expect under
    // .local/share/receipts/Data lands there.
    environment.insert(QStringLiteral("HOME"), home);
    // Removing these two variables leaves HOME as the only guide to the data folder unless extra
    // sets one. Values inherited from the test runner could point the program elsewhere.
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.remove(QStringLiteral("RECEIPTS_DATA_FOLDER"));
    // Inserted last, so a row that names RECEIPTS_DATA_FOLDER puts it back after the removal
    // above.
    environment.insert(extra);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run run;
    // Waits with no time limit. A failure at either step returns the default Run: exit code -1 and
    // empty output.
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1))
        return run;
    // A crash reports -1, because exitCode() is not meaningful for a crashed process.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// Runs a helper with this process's environment and answers its standard output as UTF-8. The exit
// code is not read, and a program that fails to start answers an empty string.
QString output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The file's whole content, or an empty array when it cannot be opened.
QByteArray bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// RECEIPTS_PACKAGE wins when set. Otherwise QDir::Time sorts the matches newest first, so the
// package modified last is taken. An unset RECEIPTS_BUILD_DIR makes QDir search the current
// directory, and no match answers an empty string.
QString findPackage()
{
    const QString named = qEnvironmentVariable("RECEIPTS_PACKAGE");
    if (!named.isEmpty())
        return named;
    const QDir build(qEnvironmentVariable("RECEIPTS_BUILD_DIR"));
    const QStringList found = build.entryList({QStringLiteral("receipts_*.deb")}, QDir::Files, QDir::Time);
    return found.isEmpty() ? QString() : build.filePath(found.first());
}

/// Signs in as the administrator and stores a receipt of one line in the data folder in use,
/// through the editor's own flow. Answers its number.
QString signInAndStoreReceipt(const QString& total)
{
    // The administrator with an empty password. A refused sign-in answers an empty number, which
    // the callers' QVERIFY catches.
    if (!SignIn(QStringLiteral("admin"), QString(), false))
        return {};
    ReceiptLinesModel grid;
    // One line with quantity 1 at price `total`, so the amount column holds the same total through
    // AmountText.
    grid.setCell(1, C::ProductColumn, QStringLiteral("打印纸"));
    grid.setCell(1, C::UnitColumn, QStringLiteral("箱"));
    grid.setCell(1, C::QuantityColumn, QStringLiteral("1"));
    grid.setCell(1, C::PriceColumn, total);
    grid.setCell(1, C::AmountColumn, AmountText(total));
    ReceiptEntry entry;
    entry.receiptNO = ReceiptEditorFlow::TakeFreeReceiptNO();
    entry.date = QDate(2026, 12, 13);
    entry.time = QTime(9, 30, 0);
    entry.payUnit = QStringLiteral("澄川电子");
    entry.payType = QStringLiteral("现金");
    entry.totalMoney = total;
    // The total in words, built from the same text. For "123.45" the printed receipt must later
    // show 壹佰贰拾叁元肆角伍分.
    entry.totalMoneyBig = GetMoneyBig(Decimal::parse(total));
    // An empty optional means the entry was rejected. Nothing is stored then, and the answer is an
    // empty string.
    const auto header = ReceiptEditorFlow::CheckReceipt(entry);
    const QString number =
        header ? ReceiptEditorFlow::AddReceipt(*header, grid).value_or(QString()) : QString();
    // Signs out and closes every connection, so the program started afterwards finds no connection
    // of this process open on the database.
    SetCurrentUser(QString(), QString(), QString());
    Database::closeAll();
    return number;
}

/// The PDF's text (pdftotext comes with scripts/install-deps.sh).
QString pdfText(const QString& pdf)
{
    // -layout keeps the page's columns on their lines, and "-" sends the text to standard output
    // for output() to collect. A missing pdftotext gives an empty string, and the contains checks
    // then fail.
    return output(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

} // namespace

// QtTest runs these slots in the order written, and they share m_home. The first start expects no
// user folder yet, and the next test reads and edits the folder and database that start made.
class TestInstalledLayout : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root; ///< the package unpacked
    QTemporaryDir m_home; ///< the user's home folder
    QString m_program;
    // usr/share/receipts in the unpacked root: the defaults that a first start copies into the
    // user folder.
    QString m_shipped;
    QString m_userFolder;

private Q_SLOTS:
    // A QSKIP here skips every test of the class, so a machine without a package or without
    // dpkg-deb reports skips, not failures.
    void initTestCase()
    {
        const QString package = findPackage();
        if (package.isEmpty() || !QFileInfo(package).isFile())
            QSKIP(
                "No Debian package was built: make it with `cmake --build <build folder> --target package`, "
                "or name one with RECEIPTS_PACKAGE=path/to/receipts_<version>_<arch>.deb.");
        if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty())
            QSKIP("dpkg-deb is not installed.");
        qInfo("unpacking %s", qPrintable(package));
        // dpkg-deb -x only unpacks the archive's files into m_root. No package scripts run and
        // nothing is registered with the system.
        QCOMPARE(
            QProcess::execute(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), package, m_root.path()}), 0);
        m_program = m_root.filePath(QStringLiteral("usr/bin/receipts"));
        m_shipped = m_root.filePath(QStringLiteral("usr/share/receipts"));
        m_userFolder = m_home.filePath(QStringLiteral(".local/share/receipts/Data"));
        // -f prints the Depends control field as one text, and each needed package is then looked
        // for as a substring of it.
        const QString fields =
            output(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), package, QStringLiteral("Depends")});
        for (const char* needed :
             {"libqt6widgets6", "libqt6charts6", "libqt6printsupport6", "libqt6sql6-sqlite",
              "libqt6sql6-psql", "libxlsxwriter", "libminizip", "libsodium", "libssl3", "fonts-wqy-microhei"})
            QVERIFY2(fields.contains(QLatin1String(needed)), needed);
    }

    void packageHoldsTheDesktopProgram()
    {
        QVERIFY(QFileInfo(m_program).isExecutable());
        // Each shipped data file must match, byte for byte, the file of the same name in the
        // source tree's Data folder named by RECEIPTS_SOURCE_DIR.
        for (const char* file : {"Config.ini", "schema.sql", "rows.sql", "schema-postgresql.sql"})
            QCOMPARE(bytes(m_shipped + QLatin1Char('/') + QLatin1String(file)),
                     bytes(qEnvironmentVariable("RECEIPTS_SOURCE_DIR") + QStringLiteral("/Data/") +
                           QLatin1String(file)));
        const QStringList templates =
            QDir(qEnvironmentVariable("RECEIPTS_SOURCE_DIR") + QStringLiteral("/Data/Template"))
                .entryList({QStringLiteral("*.fr3")}, QDir::Files);
        // A non-empty source list keeps the comparison below from passing on two empty lists.
        QVERIFY(!templates.isEmpty());
        // entryList sorts by name by default, so the two lists are equal only when the package
        // carries exactly the source's .fr3 names.
        QCOMPARE(
            QDir(m_shipped + QStringLiteral("/Template")).entryList({QStringLiteral("*.fr3")}, QDir::Files),
            templates);
        const QString desktop = QString::fromUtf8(
            bytes(m_root.filePath(QStringLiteral("usr/share/applications/cn.chengchuan.receipts.desktop"))));
        // The newlines on both sides make each check match a whole line, not a longer value that
        // merely starts the same way.
        QVERIFY(desktop.contains(QStringLiteral("\nExec=receipts\n")));
        QVERIFY(desktop.contains(QStringLiteral("\nCategories=Office;Finance;\n")));
        const QString metainfo = QString::fromUtf8(
            bytes(m_root.filePath(QStringLiteral("usr/share/metainfo/cn.chengchuan.receipts.metainfo.xml"))));
        QVERIFY(metainfo.contains(QStringLiteral("<id>cn.chengchuan.receipts</id>")));
        QVERIFY2(!metainfo.contains(QStringLiteral("example.org")),
                 qPrintable(metainfo)); // no address leading nowhere
        // The program's own screenshots travel with it.
        for (const char* shot :
             {"main-window.png", "keyboard-2-ten-lines.png", "stats-receipt-bar.png", "print-designer.png"})
            QCOMPARE(bytes(m_root.filePath(QStringLiteral("usr/share/doc/receipts/screenshots/") +
                                           QLatin1String(shot))),
                     bytes(qEnvironmentVariable("RECEIPTS_SOURCE_DIR") +
                           QStringLiteral("/docs/screenshots/") + QLatin1String(shot)));
        QVERIFY(QFileInfo::exists(m_root.filePath(
            QStringLiteral("usr/share/icons/hicolor/scalable/apps/cn.chengchuan.receipts.svg"))));
        for (const char* size : {"16x16", "32x32", "48x48", "128x128", "256x256"})
            QVERIFY2(QFileInfo::exists(m_root.filePath(
                         QStringLiteral("usr/share/icons/hicolor/%1/apps/cn.chengchuan.receipts.png")
                             .arg(QLatin1String(size)))),
                     size);
    }

    void installedProgramPrintsItsSchema()
    {
        // The PostgreSQL schema the program prints, encoded back to UTF-8, must equal the shipped
        // schema-postgresql.sql exactly.
        const Run run =
            start(m_program, {QStringLiteral("--print-schema"), QStringLiteral("postgresql")}, m_home.path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out.toUtf8(), bytes(m_shipped + QStringLiteral("/schema-postgresql.sql")));
    }

    void firstStartMakesTheUserFolderFromTheShippedDefaults()
    {
        // The schema test ran earlier with this same home, so this check also shows that
        // --print-schema makes no data folder.
        QVERIFY(!QFileInfo::exists(m_userFolder));
        // A start that looks up a receipt: the folder is made, its new database answers.
        const Run run = start(m_program,
                              {QStringLiteral("--pdf"), m_home.filePath(QStringLiteral("none.pdf")),
                               QStringLiteral("--template"), kTemplate, QStringLiteral("NO-SUCH")},
                              m_home.path());
        // Exit code 1, with NO-SUCH named in the error, is the expected answer for a receipt
        // number the new database does not hold.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("NO-SUCH")), qPrintable(run.err));
        // The copied Config.ini and each shipped .fr3 template must match their shipped files byte
        // for byte.
        QCOMPARE(bytes(m_userFolder + QStringLiteral("/Config.ini")),
                 bytes(m_shipped + QStringLiteral("/Config.ini")));
        const QStringList shippedTemplates =
            QDir(m_shipped + QStringLiteral("/Template")).entryList({QStringLiteral("*.fr3")}, QDir::Files);
        for (const QString& file : shippedTemplates)
            QCOMPARE(bytes(m_userFolder + QStringLiteral("/Template/") + file),
                     bytes(m_shipped + QStringLiteral("/Template/") + file));
        Database::checkFile(m_userFolder + QStringLiteral("/Data.mdb")); // twelve tables, sound pages
        QCOMPARE(QDir(m_home.filePath(QStringLiteral(".local/share/receipts")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Data")}); // no half-made folder left beside it
    }

    void signedInReceiptIsPrintedAndFoundAgainOnTheSecondStart()
    {
        // Points this process at the folder the started program finds by the default rule, so the
        // receipt stored here is the one it prints.
        AppPaths::setDataFolder(m_userFolder, AppPaths::DataFolderKind::User);
        const QString number = signInAndStoreReceipt(QStringLiteral("123.45"));
        QVERIFY(!number.isEmpty());

        const QString pdf = m_home.filePath(QStringLiteral("first.pdf"));
        Run run =
            start(m_program, {QStringLiteral("--pdf"), pdf, QStringLiteral("--template"), kTemplate, number},
                  m_home.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(pdfText(pdf).contains(number));
        // The stored total of 123.45 in capital numerals, so the printed amount comes from the
        // stored receipt.
        QVERIFY(pdfText(pdf).contains(QStringLiteral("壹佰贰拾叁元肆角伍分")));

        // The user's own settings and a template older than the shipped one stay as they are.
        const QString config = m_userFolder + QStringLiteral("/Config.ini");
        QFile settings(config);
        // Appends a section of the user's own, which the second start must leave in place byte for
        // byte.
        QVERIFY(settings.open(QIODevice::Append));
        QVERIFY(settings.write("\n[Installed]\nMine=1\n") > 0);
        settings.close();
        const QByteArray ownSettings = bytes(config);
        const QString userTemplate =
            m_userFolder + QStringLiteral("/Template/") + kTemplate + QStringLiteral(".fr3");
        QFile own(userTemplate);
        QVERIFY(own.open(QIODevice::Append));
        QVERIFY(own.write("\n<!-- changed by the office -->\n") > 0);
        // Set after the write, which would otherwise date the file to now. This makes the user's
        // template far older than the shipped copy.
        QVERIFY(
            own.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
        own.close();
        const QByteArray ownTemplate = bytes(userTemplate);

        const QString second = m_home.filePath(QStringLiteral("second.pdf"));
        run = start(m_program,
                    {QStringLiteral("--pdf"), second, QStringLiteral("--template"), kTemplate, number},
                    m_home.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(pdfText(second).contains(number));
        QCOMPARE(bytes(config), ownSettings);
        QCOMPARE(bytes(userTemplate), ownTemplate);
        {
            // Reopened in this process after the program's two runs. Exactly one row means the PDF
            // runs added no receipt to the database that the first start made.
            AppPaths::setDataFolder(m_userFolder, AppPaths::DataFolderKind::User);
            QSqlQuery q(Database::connection());
            QVERIFY(q.exec(QStringLiteral("select count(*) from tb_ReceiptMain")) && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
        // Closes this process's connection before later tests start programs on other folders.
        Database::closeAll();
    }

    /// Every mode of the installed program finds the user's data folder by the same rule as the
    /// window does, and a named folder when one is given, never a folder beside /usr/bin.
    void everyModeFindsItsDataFolder_data()
    {
        // The columns hold the mode's arguments, the expected exit code, a text expected in either
        // output stream, and how the folder is named: empty for the default rule, otherwise the
        // option or the variable.
        QTest::addColumn<QStringList>("mode");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("named");
        // Three ways of naming the folder times four modes gives twelve rows.
        for (const char* named : {"", "--data-folder", "RECEIPTS_DATA_FOLDER"}) {
            const QString how = QString::fromLatin1(named);
            // --verify on an unreadable code exits with 7 and says 无法识别.
            QTest::addRow("--verify %s", named)
                << QStringList{QStringLiteral("--verify"), QStringLiteral("NOT-A-CODE")} << 7
                << QStringLiteral("无法识别") << how;
            // <home> is replaced inside the test, since each row's home exists only there. 新增 1
            // answers the single product row written to products.csv.
            QTest::addRow("--import-products %s", named)
                << QStringList{QStringLiteral("--import-products"), QStringLiteral("<home>/products.csv")}
                << 0 << QStringLiteral("新增 1") << how;
            QTest::addRow("--copy-to-server %s", named) << QStringList{QStringLiteral("--copy-to-server")}
                                                        << 1 << QStringLiteral("Config.ini") << how;
            QTest::addRow("--pdf %s", named)
                << QStringList{QStringLiteral("--pdf"), QStringLiteral("<home>/x.pdf"),
                               QStringLiteral("--template"), kTemplate, QStringLiteral("NO-SUCH")}
                << 1 << QStringLiteral("NO-SUCH") << how;
        }
    }
    void everyModeFindsItsDataFolder()
    {
        QFETCH(QStringList, mode);
        QFETCH(int, exitCode);
        QFETCH(QString, told);
        QFETCH(QString, named);
        // A fresh home for each row, so every mode has to make its data folder from nothing.
        QTemporaryDir home;
        QFile products(home.filePath(QStringLiteral("products.csv")));
        QVERIFY(products.open(QIODevice::WriteOnly));
        // A header line and one product, 订书机 at 18.00, which is the one addition the import row
        // expects.
        QVERIFY(products.write("产品名称,单位,单价\n订书机,个,18.00\n") > 0);
        products.close();
        for (QString& argument : mode)
            argument.replace(QStringLiteral("<home>"), home.path());
        QString dataFolder = home.filePath(QStringLiteral(".local/share/receipts/Data"));
        QProcessEnvironment environment;
        if (!named.isEmpty()) {
            // A named folder with a non-ASCII name, made before the start so that the program is
            // handed an existing folder.
            dataFolder = home.filePath(QStringLiteral("共享的数据"));
            QVERIFY(QDir().mkpath(dataFolder));
            if (named == QLatin1String("--data-folder"))
                mode = QStringList{named, dataFolder} + mode;
            else
                environment.insert(named, dataFolder);
        }
        const Run run = start(m_program, mode, home.path(), environment);
        // Both streams go into the failure messages, since a mode may report on either one.
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err + run.out));
        QVERIFY2(QString(run.out + run.err).contains(told), qPrintable(run.err + run.out));
        QVERIFY2(!run.err.contains(QStringLiteral("/usr/bin")), qPrintable(run.err));
        // Every mode, even one that exits with 1 or 7, must have made a database in the folder it
        // chose.
        Database::checkFile(dataFolder + QStringLiteral("/Data.mdb"));
        if (named.isEmpty()) {
            // A folder made by the default rule must give no read permission to group or others.
            QCOMPARE(QFile::permissions(dataFolder) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                     QFileDevice::Permissions());
        } else {
            // With a named folder, nothing may appear at the default location.
            QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral(".local/share/receipts"))));
        }
    }

    void portableFolderBesideTheProgramIsUsedAsBefore()
    {
        // The program is copied alone into a folder of its own, and a second home holds no data.
        // The start below can therefore only find data beside the program.
        QTemporaryDir portable;
        QTemporaryDir otherHome;
        const QString program = portable.filePath(QStringLiteral("receipts"));
        QVERIFY(QFile::copy(m_program, program));
        // Makes the data folder beside the copy from m_shipped, and the next call points this
        // process there, so the 8.00 receipt is stored in it.
        DataFolder::prepare(portable.path(), m_shipped);
        AppPaths::setProgramFolder(portable.path());
        const QString number = signInAndStoreReceipt(QStringLiteral("8.00"));
        QVERIFY(!number.isEmpty());

        const QString pdf = portable.filePath(QStringLiteral("portable.pdf"));
        const Run run =
            start(program, {QStringLiteral("--pdf"), pdf, QStringLiteral("--template"), kTemplate, number},
                  otherHome.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // 8.00 in capital numerals, the total stored above.
        QVERIFY(pdfText(pdf).contains(QStringLiteral("捌元零角零分")));
        // The portable start made nothing under the other home's default location.
        QVERIFY(!QFileInfo::exists(otherHome.filePath(QStringLiteral(".local/share/receipts"))));
    }
};

// The project's own test main for this class; the moc include below supplies the Q_OBJECT code.
RECEIPTS_CORE_TEST_MAIN(TestInstalledLayout)
#include "test_installedlayout.moc"
