// The program's command line as a user meets it: help, version, the data folder, the schema,
// and the exit codes of arguments it cannot use.
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// exitCode stays -1 when the program could not start, did not finish or crashed, so it never
// equals an expected code.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

/// Starts the built program with `arguments` and a home folder of its own; waits for its end.
Run runProgram(const QStringList& arguments, const QString& home,
               const QString& dataFolderVariable = QString())
{
    // HOME points at the given folder and XDG_DATA_HOME is removed, so any per-user data folder
    // lands under that home, where tests check for it. RECEIPTS_DATA_FOLDER is removed unless a
    // value is passed, so the outer environment cannot choose the folder.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.remove(QStringLiteral("RECEIPTS_DATA_FOLDER"));
    if (!dataFolderVariable.isEmpty())
        environment.insert(QStringLiteral("RECEIPTS_DATA_FOLDER"), dataFolderVariable);
    program.setProcessEnvironment(environment);
    // RECEIPTS_PROGRAM names the built program under test.
    program.start(qEnvironmentVariable("RECEIPTS_PROGRAM"), arguments);
    Run run;
    // -1 waits without a time limit.
    if (!program.waitForStarted(-1) || !program.waitForFinished(-1))
        return run;
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(program.readAllStandardError());
    return run;
}

// Returns empty bytes when the file cannot be opened; the schema test rejects an empty
// expectation.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

private Q_SLOTS:
    // Stops the whole class early when the program path is not runnable, instead of every test
    // failing on exit code -1.
    void initTestCase() { QVERIFY(QFileInfo(qEnvironmentVariable("RECEIPTS_PROGRAM")).isExecutable()); }

    void helpListsEveryModeWithItsExitCodes()
    {
        const Run run = runProgram({QStringLiteral("--help")}, m_home.path());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        // "--print " keeps its trailing space so it does not match inside "--print-schema".
        for (const char* mode : {"--pdf", "--print ", "--template", "--copy-to-server", "--encipher-password",
                                 "--data-folder", "RECEIPTS_DATA_FOLDER", "--print-schema",
                                 "--import-products", "--verify", "--help", "--version", "[Backup]",
                                 "AutoBackupKeep", "Auto_yyyy-MM-dd-hhmmss.bak", "澄川收据通数据库备份"})
            QVERIFY2(run.out.contains(QString::fromUtf8(mode)), mode);
        QVERIFY(run.out.startsWith(QStringLiteral("用法：receipts")));
        // At least six exit-code sections must appear, one per mode that lists its codes.
        QVERIFY(run.out.count(QStringLiteral("退出码")) >= 6);
        // Asking for help starts nothing: no data folder is made.
        QVERIFY(!QFileInfo::exists(m_home.filePath(QStringLiteral(".local/share/receipts"))));
    }

    void versionNamesTheProgramAndItsVersion()
    {
        const Run run = runProgram({QStringLiteral("--version")}, m_home.path());
        QCOMPARE(run.exitCode, 0);
        // Compared exactly, trailing newline included.
        QCOMPARE(run.out, QStringLiteral("澄川收据通（receipts）2.7\n"));
    }

    // Each row must exit with 2, have the message on standard error and print nothing to standard
    // output.
    void unusableArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("--colour")}
            << QStringLiteral("未知的参数“--colour”。运行 receipts --help 查看用法。");
        QTest::newRow("a stray word")
            << QStringList{QStringLiteral("SJ001")} << QStringLiteral("未知的参数“SJ001”");
        // The toolkit's own options are not passed through; "-platform" reaches no mode and is
        // rejected as unknown.
        QTest::newRow("a Qt option") << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")}
                                     << QStringLiteral("未知的参数“-platform”");
        QTest::newRow("data folder without a folder")
            << QStringList{QStringLiteral("--data-folder")}
            << QStringLiteral("参数 --data-folder 后面缺少文件夹。");
        QTest::newRow("data folder with an empty value")
            << QStringList{QStringLiteral("--data-folder=")}
            << QStringLiteral("参数 --data-folder 后面缺少文件夹。");
        QTest::newRow("schema of no kind")
            << QStringList{QStringLiteral("--print-schema")} << QStringLiteral("请给出数据库类型");
        QTest::newRow("schema of an unknown kind")
            << QStringList{QStringLiteral("--print-schema"), QStringLiteral("oracle")}
            << QStringLiteral("receipts --print-schema postgresql");
        QTest::newRow("version with a word beside it")
            << QStringList{QStringLiteral("-V"), QStringLiteral("extra")}
            << QStringLiteral("未知的参数“extra”");
        QTest::newRow("help with a word beside it")
            << QStringList{QStringLiteral("--help"), QStringLiteral("extra")}
            << QStringLiteral("未知的参数“extra”");
        // The flag must stand alone whichever side the stray word is on.
        QTest::newRow("a word before help") << QStringList{QStringLiteral("extra"), QStringLiteral("--help")}
                                            << QStringLiteral("未知的参数“extra”");
        QTest::newRow("help and version") << QStringList{QStringLiteral("--version"), QStringLiteral("-h")}
                                          << QStringLiteral("未知的参数“-h”");
        // This message comes from the printing mode's own argument check, not from CommandLine.
        QTest::newRow("printing without a template")
            << QStringList{QStringLiteral("--pdf"), QStringLiteral("x.pdf"), QStringLiteral("SJ001")}
            << QStringLiteral("请用 --template 指定模板名称。");
    }
    void unusableArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // A fresh home for each row, so a folder made by one row cannot affect the next.
        QTemporaryDir home;
        const Run run = runProgram(arguments, home.path());
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(run.out, QString());
    }

    void printsTheShippedSchema_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("postgresql") << QStringLiteral("postgresql")
                                    << QStringList{QStringLiteral("schema-postgresql.sql")};
        QTest::newRow("sqlite") << QStringLiteral("sqlite")
                                << QStringList{QStringLiteral("schema.sql"), QStringLiteral("rows.sql")};
    }
    // The output must equal the shipped files byte for byte; for sqlite that is schema.sql
    // followed by rows.sql, in that order.
    void printsTheShippedSchema()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, files);
        QProcess program;
        program.start(qEnvironmentVariable("RECEIPTS_PROGRAM"), {QStringLiteral("--print-schema"), kind});
        QVERIFY(program.waitForFinished(-1));
        QCOMPARE(program.exitCode(), 0);
        QByteArray expected;
        for (const QString& file : files)
            expected +=
                fileBytes(qEnvironmentVariable("RECEIPTS_SOURCE_DIR") + QStringLiteral("/Data/") + file);
        QVERIFY(!expected.isEmpty());
        QCOMPARE(program.readAllStandardOutput(), expected);
    }

    /// Every mode that works on the data folder finds it by the one rule, from the command line or
    /// the environment (the built program has a portable Data/ beside it, which must stay unused).
    static void addModeRows()
    {
        // Ten rows: five modes, each once with --data-folder and once with RECEIPTS_DATA_FOLDER.
        // "told" is a text that must appear in the combined output, and "<data>" stands for the
        // chosen folder's path.
        QTest::addColumn<QStringList>("mode");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("byVariable");
        const QStringList pdf{QStringLiteral("--pdf"), QStringLiteral("<home>/x.pdf"),
                              QStringLiteral("--template"), QStringLiteral("二等分（固定行数）"),
                              QStringLiteral("NO-SUCH")};
        const QStringList import{QStringLiteral("--import-products"), QStringLiteral("<home>/products.csv")};
        const QStringList verify{QStringLiteral("--verify"), QStringLiteral("NOT-A-CODE")};
        const QStringList copy{QStringLiteral("--copy-to-server")};
        for (const bool byVariable : {false, true}) {
            const char* how = byVariable ? "RECEIPTS_DATA_FOLDER" : "--data-folder";
            // The receipt NO-SUCH is not in the new database, so printing ends with 1 and names
            // it.
            QTest::addRow("--pdf, %s", how) << pdf << 1 << QStringLiteral("NO-SUCH") << byVariable;
            QTest::addRow("--import-products, %s", how)
                << import << 0 << QStringLiteral("新增 1") << byVariable;
            QTest::addRow("--verify, %s", how) << verify << 7 << QStringLiteral("无法识别") << byVariable;
            // A CSV file has no signature, so it is reported as unrecognised with code 7.
            QTest::addRow("--verify-pdf, %s", how)
                << QStringList{QStringLiteral("--verify-pdf"), QStringLiteral("<home>/products.csv")} << 7
                << QStringLiteral("无法识别") << byVariable;
            QTest::addRow("--copy-to-server, %s", how) << copy << 1 << QStringLiteral("<data>") << byVariable;
        }
    }

    // mode is taken by value, so replacing "<home>" does not alter the test row. products.csv
    // holds one product and is written only when it does not exist yet.
    static Run runMode(QStringList mode, const QString& home, const QString& dataFolder, bool byVariable)
    {
        for (QString& argument : mode)
            argument.replace(QStringLiteral("<home>"), home);
        QFile products(home + QStringLiteral("/products.csv"));
        if (!products.exists() && products.open(QIODevice::WriteOnly))
            products.write("产品名称,单位,单价\n回形针,个,3.50\n");
        products.close();
        // The command-line form is prepended before the mode's words; the other form passes the
        // folder through the environment instead.
        if (!byVariable)
            mode = QStringList{QStringLiteral("--data-folder"), dataFolder} + mode;
        return runProgram(mode, home, byVariable ? dataFolder : QString());
    }

    void everyModeUsesTheChosenDataFolder_data() { addModeRows(); }
    void everyModeUsesTheChosenDataFolder()
    {
        QFETCH(QStringList, mode);
        QFETCH(int, exitCode);
        QFETCH(QString, told);
        QFETCH(bool, byVariable);
        QTemporaryDir home;
        QTemporaryDir chosen;
        const Run run = runMode(mode, home.path(), chosen.path(), byVariable);
        told.replace(QStringLiteral("<data>"), chosen.path());
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err + run.out));
        QVERIFY2(QString(run.out + run.err).contains(told), qPrintable(run.err + run.out));
        // The chosen temporary folder starts empty, so a Data.mdb there shows it was filled and
        // used.
        QVERIFY(QFileInfo::exists(chosen.filePath(QStringLiteral("Data.mdb"))));
        // The per-user folder must stay unmade, which shows the chosen folder replaced it.
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral(".local/share/receipts"))));
        if (mode.constFirst() == QLatin1String("--import-products")) {
            // A separate connection name keeps this check apart from any default connection.
            const QString name = QStringLiteral("chosen-folder-check");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(chosen.filePath(QStringLiteral("Data.mdb")));
                QVERIFY(db.open());
                QSqlQuery q(db);
                // Exactly one matching row shows the import wrote into the chosen folder's
                // database.
                QVERIFY(q.exec(QStringLiteral("select count(*) from tb_Product where Name = '回形针'")) &&
                        q.next());
                QCOMPARE(q.value(0).toInt(), 1);
            }
            QSqlDatabase::removeDatabase(name);
        }
    }

    void chosenDataFolderMustExist_data() { addModeRows(); }
    void chosenDataFolderMustExist()
    {
        QFETCH(QStringList, mode);
        QFETCH(bool, byVariable);
        QTemporaryDir home;
        // Nested inside home with a non-ASCII name, so it cannot exist unless something creates
        // it.
        const QString missing = home.filePath(QStringLiteral("未挂载的共享/Data"));
        const Run run = runMode(mode, home.path(), missing, byVariable);
        QCOMPARE(run.exitCode, 1); // as --help says for every mode
        QVERIFY2(run.err.contains(QStringLiteral("数据文件夹 %1 不存在").arg(missing)), qPrintable(run.err));
        // A missing folder must be reported, not created.
        QVERIFY(!QFileInfo::exists(missing));
        // The printing rows must not leave a PDF behind when the folder is refused.
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("x.pdf"))));
    }

    void emptyChosenFolderIsFilledAndUsed_data()
    {
        QTest::addColumn<bool>("byVariable");
        QTest::newRow("--data-folder DIR") << false;
        QTest::newRow("RECEIPTS_DATA_FOLDER") << true;
    }
    void emptyChosenFolderIsFilledAndUsed()
    {
        QFETCH(bool, byVariable);
        QTemporaryDir shared;
        const QStringList print{QStringLiteral("--pdf"), shared.filePath(QStringLiteral("x.pdf")),
                                QStringLiteral("--template"), QStringLiteral("二等分（固定行数）"),
                                QStringLiteral("NO-SUCH")};
        // The command-line form uses the "=" spelling, so both spellings of --data-folder are
        // exercised across the tests.
        const Run run =
            byVariable ? runProgram(print, m_home.path(), shared.path())
                       : runProgram(QStringList{QStringLiteral("--data-folder=") + shared.path()} + print,
                                    m_home.path());
        // The folder was made from the shipped defaults; the receipt is not in the new database.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("NO-SUCH")), qPrintable(run.err));
        // The template file shows the whole set of shipped defaults was copied in, not just the
        // database.
        for (const char* made : {"Data.mdb", "Config.ini", "Template/二等分（固定行数）.fr3"})
            QVERIFY2(QFileInfo::exists(shared.filePath(QString::fromUtf8(made))), made);
        QVERIFY(!QFileInfo::exists(m_home.filePath(QStringLiteral(".local/share/receipts"))));
    }
};

RECEIPTS_CORE_TEST_MAIN(TestCommandLine)
#include "test_commandline.moc"
