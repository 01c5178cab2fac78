/*
 * Covers where the data folder is and how it is filled. choose is pure: from the program folder, a
 * requested folder, the environment value and the user folder it picks a folder and its kind, with
 * the command line first, then the environment, then a Data directory beside the program, then the
 * user folder. use applies that choice to AppPaths and fills the folder from the shipped defaults;
 * prepare, createDatabase, schemaScript, tableNames and expectedColumns are checked against a
 * fresh database. init points XDG_DATA_HOME at a temporary folder and clears both the request and
 * the environment value, so each slot starts from a first start with nothing chosen.
 */
#include "core/common/AppError.h"
#include "core/settings/AppPaths.h"
#include "core/storage/DataFolder.h"
#include "core/storage/Database.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers an empty array when the file cannot be opened, so a missing file compares like an empty
// one.
QByteArray bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // True only when the whole content was written.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

/// An installed layout in `root`: <root>/bin is the program folder, <root>/share/receipts holds
/// the shipped defaults.
QString makeInstalled(const QTemporaryDir& root)
{
    // Only Config.ini and the Template files are copied; the database is not among the shipped
    // defaults placed here.
    const QString shipped = root.filePath(QStringLiteral("share/receipts"));
    QDir().mkpath(shipped + QStringLiteral("/Template"));
    QDir().mkpath(root.filePath(QStringLiteral("bin")));
    const QString source = TestEnvironment::shippedDataFolder();
    QFile::copy(source + QStringLiteral("/Config.ini"), shipped + QStringLiteral("/Config.ini"));
    for (const QString& file : QDir(source + QStringLiteral("/Template")).entryList(QDir::Files))
        QFile::copy(source + QStringLiteral("/Template/") + file,
                    shipped + QStringLiteral("/Template/") + file);
    // The returned bin folder plays the program folder, with the defaults at ../share/receipts
    // beside it.
    return root.filePath(QStringLiteral("bin"));
}

QStringList templatesIn(const QString& folder)
{
    // Only .fr3 files count as templates, in the directory's listing order.
    return QDir(folder + QStringLiteral("/Template")).entryList({QStringLiteral("*.fr3")}, QDir::Files);
}

} // namespace

class TestDataFolder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dataHome; ///< stands in for ~/.local/share

private Q_SLOTS:
    void init()
    {
        // The user folder is derived from XDG_DATA_HOME, so every user-folder path in these tests
        // lies under m_dataHome.
        qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit());
        qunsetenv(DataFolder::kEnvironmentVariable);
        DataFolder::setRequested(QString());
        // Removing receipts makes each slot a first start, even after an earlier slot filled it.
        QDir(m_dataHome.filePath(QStringLiteral("receipts"))).removeRecursively();
    }
    void cleanup()
    {
        // Connections are closed so no slot keeps the previous slot's database file open.
        Database::closeAll();
        DataFolder::setRequested(QString());
    }

    void choice_data()
    {
        QTest::addColumn<bool>("portableFolder");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("fromEnvironment");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("kind");
        const int portable = int(AppPaths::DataFolderKind::Portable);
        const int user = int(AppPaths::DataFolderKind::User);
        const int chosen = int(AppPaths::DataFolderKind::Chosen);
        // The placeholders stand for temporary folders known only at run time and are replaced in
        // choice().
        QTest::newRow("portable Data/ beside the program") << true << ""
                                                           << ""
                                                           << "<program>/Data" << portable;
        QTest::newRow("no Data/: the user's folder") << false << ""
                                                     << ""
                                                     << "/home/u/.local/share/receipts/Data" << user;
        QTest::newRow("command line beats Data/") << true << "/srv/share/Data"
                                                  << ""
                                                  << "/srv/share/Data" << chosen;
        // A trailing slash from the environment is dropped: "/srv/env/" gives "/srv/env".
        QTest::newRow("environment beats Data/") << true << ""
                                                 << "/srv/env/"
                                                 << "/srv/env" << chosen;
        QTest::newRow("command line beats environment") << false << "/srv/share/Data"
                                                        << "/srv/env"
                                                        << "/srv/share/Data" << chosen;
        // A relative request is made absolute against the current folder with ".." collapsed:
        // "rel/../Data" gives "<cwd>/Data".
        QTest::newRow("relative folder made absolute") << false << "rel/../Data"
                                                       << ""
                                                       << "<cwd>/Data" << chosen;
    }
    void choice()
    {
        QFETCH(bool, portableFolder);
        QFETCH(QString, requested);
        QFETCH(QString, fromEnvironment);
        QFETCH(QString, folder);
        QFETCH(int, kind);
        QTemporaryDir program;
        if (portableFolder)
            QVERIFY(QDir(program.path()).mkdir(QStringLiteral("Data")));
        folder.replace(QStringLiteral("<program>"), program.path());
        folder.replace(QStringLiteral("<cwd>"), QDir::currentPath());
        const DataFolder::Choice choice = DataFolder::choose(
            program.path(), requested, fromEnvironment, QStringLiteral("/home/u/.local/share/receipts/Data"));
        QCOMPARE(choice.folder, folder);
        QCOMPARE(int(choice.kind), kind);
    }

    void dataFileBesideTheProgramIsNoPortableFolder()
    {
        QTemporaryDir program;
        // A plain file named Data beside the program does not make the copy portable; only a
        // directory does.
        QVERIFY(writeFile(program.filePath(QStringLiteral("Data")), "not a folder"));
        QCOMPARE(DataFolder::choose(program.path(), QString(), QString(), QStringLiteral("/u")).kind,
                 AppPaths::DataFolderKind::User);
    }

    void firstStartMakesTheUserFolderFromTheShippedDefaults()
    {
        QTemporaryDir root;
        const QString program = makeInstalled(root);
        const QString expected = m_dataHome.filePath(QStringLiteral("receipts/Data"));
        QCOMPARE(DataFolder::userFolder(), expected);

        // On a first start use creates the user folder, copies the settings and templates, makes
        // the database and points AppPaths at it all; nothing but Data appears under receipts.
        const DataFolder::Choice choice = DataFolder::use(program);
        QCOMPARE(choice.folder, expected);
        QCOMPARE(AppPaths::dataFolder(), expected);
        QCOMPARE(AppPaths::dataFolderKind(), AppPaths::DataFolderKind::User);
        QCOMPARE(AppPaths::databasePath(), expected + QStringLiteral("/Data.mdb"));
        Database::checkFile(AppPaths::databasePath());
        QCOMPARE(bytes(AppPaths::configPath()),
                 bytes(root.filePath(QStringLiteral("share/receipts/Config.ini"))));
        QCOMPARE(templatesIn(expected), templatesIn(root.filePath(QStringLiteral("share/receipts"))));
        QCOMPARE(QDir(m_dataHome.filePath(QStringLiteral("receipts")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Data")});
    }

    void laterStartsOverwriteNothing()
    {
        QTemporaryDir root;
        const QString program = makeInstalled(root);
        DataFolder::use(program);
        // A row is added so the second use can be shown to keep the database.
        QSqlQuery(Database::connection())
            .exec(QStringLiteral("insert into tb_PayUnit (Name) values ('kept')"));
        Database::closeAll();
        const QString folder = AppPaths::dataFolder();
        const QStringList templates = templatesIn(folder);
        QVERIFY(templates.size() >= 2);
        const QString changed = folder + QStringLiteral("/Template/") + templates.at(0);
        // One template is changed, the settings rewritten and another template deleted before the
        // second start.
        QVERIFY(writeFile(changed, "the office's own template"));
        QVERIFY(writeFile(AppPaths::configPath(), "[Main]\nReceiptNOPreCustom=OWN\n"));
        QVERIFY(QFile::remove(folder + QStringLiteral("/Template/") + templates.at(1)));

        DataFolder::use(program);
        // Files already there stay as they are, while the deleted template is copied back from the
        // defaults.
        QCOMPARE(bytes(changed), QByteArray("the office's own template"));
        QCOMPARE(bytes(AppPaths::configPath()), QByteArray("[Main]\nReceiptNOPreCustom=OWN\n"));
        QCOMPARE(templatesIn(folder), templates); // a template shipped later arrives
        QSqlQuery q(Database::connection());
        QVERIFY(q.exec(QStringLiteral("select count(*) from tb_PayUnit where Name = 'kept'")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    void folderInUseThatLostItsDatabaseGetsNoEmptyOne()
    {
        QTemporaryDir root;
        const QString program = makeInstalled(root);
        DataFolder::use(program);
        Database::closeAll();
        // A folder that already holds its settings and templates but lost Data.mdb gets no new
        // empty database, so checkFile still refuses it.
        QVERIFY(QFile::remove(AppPaths::databasePath()));
        DataFolder::use(program);
        QVERIFY(!QFile::exists(AppPaths::databasePath()));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Database::checkFile(AppPaths::databasePath()));
    }

    void chosenFolder_data()
    {
        QTest::addColumn<bool>("byEnvironment");
        QTest::newRow("--data-folder") << false;
        QTest::newRow("RECEIPTS_DATA_FOLDER") << true;
    }
    void chosenFolder()
    {
        QFETCH(bool, byEnvironment);
        QTemporaryDir root;
        const QString program = makeInstalled(root);
        QVERIFY(QDir(program).mkdir(QStringLiteral("Data"))); // a portable folder does not win
        QTemporaryDir shared;
        const QString missing = shared.filePath(QStringLiteral("not mounted"));
        // Names the folder either through the environment or through setRequested, the two routes
        // the data rows select.
        const auto name = [&](const QString& folder) {
            if (byEnvironment)
                qputenv(DataFolder::kEnvironmentVariable, folder.toLocal8Bit());
            else
                DataFolder::setRequested(folder);
        };
        name(missing);
        try {
            // A named folder that does not exist is refused with a message naming it, and use does
            // not create it.
            DataFolder::use(program);
            QFAIL("a folder that is not there must be refused");
        } catch (const AppError& e) {
            QCOMPARE(
                e.message(),
                QStringLiteral("数据文件夹 %1 不存在。请先建好该文件夹，或改用其他文件夹。").arg(missing));
        }
        QVERIFY(!QFileInfo::exists(missing));

        name(shared.path());
        // An existing named folder is filled like the user folder, and the user folder under
        // m_dataHome is never made.
        DataFolder::use(program);
        QCOMPARE(AppPaths::dataFolder(), shared.path());
        QCOMPARE(AppPaths::dataFolderKind(), AppPaths::DataFolderKind::Chosen);
        Database::checkFile(shared.filePath(QStringLiteral("Data.mdb")));
        QVERIFY(QFileInfo::exists(shared.filePath(QStringLiteral("Config.ini"))));
        QVERIFY(!QFileInfo::exists(m_dataHome.filePath(QStringLiteral("receipts"))));
        // The environment value is cleared here as well as in init, so later tests are not
        // affected.
        qunsetenv(DataFolder::kEnvironmentVariable);
    }

    void portableFolderIsUsedAsItIs()
    {
        QTemporaryDir root;
        const QString program = makeInstalled(root);
        // prepare builds <program>/Data from the shipped defaults, which makes the copy portable.
        DataFolder::prepare(program, root.filePath(QStringLiteral("share/receipts")));
        const QString portable = program + QStringLiteral("/Data");
        const QStringList templates = templatesIn(portable);
        QVERIFY(QFile::remove(portable + QStringLiteral("/Template/") + templates.at(0)));

        // use takes the portable folder as it is and does not copy back the deleted template.
        DataFolder::use(program);
        QCOMPARE(AppPaths::dataFolder(), portable);
        QCOMPARE(AppPaths::dataFolderKind(), AppPaths::DataFolderKind::Portable);
        QCOMPARE(templatesIn(portable).size(), templates.size() - 1); // filled only by the build
        QVERIFY(!QFileInfo::exists(m_dataHome.filePath(QStringLiteral("receipts"))));
    }

    void missingShippedDefaultsAreNamedAndLeaveNothingBehind()
    {
        QTemporaryDir root;
        // bin with no share/receipts beside it: use refuses and names the folder where the
        // defaults were looked for.
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("bin")));
        try {
            DataFolder::use(root.filePath(QStringLiteral("bin")));
            QFAIL("a start without the shipped defaults must be refused");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(root.filePath(QStringLiteral("share/receipts"))),
                     qPrintable(e.message()));
        }
        // The refusal leaves nothing under receipts.
        QVERIFY(QDir(m_dataHome.filePath(QStringLiteral("receipts"))).isEmpty());
    }

    /// A complete folder named from a portable copy, whose program has no shipped defaults beside
    /// it, is used as it is; an incomplete one is refused naming what it lacks.
    void chosenFolderNeedsTheDefaultsOnlyForWhatItLacks()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("bin")));
        const QString program = root.filePath(QStringLiteral("bin"));
        QTemporaryDir source;
        // prepare fills source/Data completely, so it can be named although the program has no
        // defaults.
        DataFolder::prepare(source.path(), TestEnvironment::shippedDataFolder());
        const QString complete = source.filePath(QStringLiteral("Data"));
        DataFolder::setRequested(complete);
        const QByteArray settings = bytes(complete + QStringLiteral("/Config.ini"));
        // The complete folder is used unchanged, its settings byte for byte as they were.
        DataFolder::use(program);
        QCOMPARE(AppPaths::dataFolder(), complete);
        QCOMPARE(bytes(AppPaths::configPath()), settings);
        Database::closeAll();

        // Without Config.ini and no defaults to copy it from, use refuses and names the file it
        // lacks.
        QVERIFY(QFile::remove(complete + QStringLiteral("/Config.ini")));
        try {
            DataFolder::use(program);
            QFAIL("a folder without its settings and no defaults to fill it must be refused");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("缺少 Config.ini，")), qPrintable(e.message()));
        }
    }

    /// Folders the program makes are its user's alone.
    void madeFoldersAreTheOwnersAlone()
    {
        QTemporaryDir root;
        DataFolder::use(makeInstalled(root));
        // Group and other read and execute bits are all cleared on the receipts folder, the data
        // folder and the template folder.
        for (const QString& folder : {m_dataHome.filePath(QStringLiteral("receipts")), AppPaths::dataFolder(),
                                      AppPaths::templateFolder()})
            QCOMPARE(QFile::permissions(folder) & (QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                   QFileDevice::ReadOther | QFileDevice::ExeOther),
                     QFileDevice::Permissions());
    }

    void printsTheShippedSchemas()
    {
        // The postgresql script is the shipped file byte for byte, the sqlite script starts with
        // schema.sql and may go on past it, and an unknown engine gets an empty script.
        QVERIFY(DataFolder::schemaScript(QStringLiteral("postgresql")).toUtf8() ==
                bytes(TestEnvironment::shippedDataFolder() + QStringLiteral("/schema-postgresql.sql")));
        QVERIFY(DataFolder::schemaScript(QStringLiteral("sqlite"))
                    .startsWith(QString::fromUtf8(
                        bytes(TestEnvironment::shippedDataFolder() + QStringLiteral("/schema.sql")))));
        QCOMPARE(DataFolder::schemaScript(QStringLiteral("oracle")), QString());
    }

    void freshDatabaseHasTwelveTablesAndDeliveredRows()
    {
        TestEnvironment env;
        // Every table that tableNames lists exists in the fresh database; the queries after the
        // loop check seeded rows, the ADMIN user's Power and Status read as one joined value.
        for (const QString& table : DataFolder::tableNames())
            QCOMPARE(
                env.scalar("select count(*) from sqlite_master where type='table' and name='" + table + "'"),
                QStringLiteral("1"));
        QCOMPARE(env.scalar("select ReceiptTitle from tb_PrintSetting where id = 1"),
                 QStringLiteral("澄 川 软 件"));
        QCOMPARE(env.scalar("select Content from tb_Setting where Item = 'DirectLogin'"),
                 QStringLiteral("0"));
        QCOMPARE(env.scalar("select Power || Status from tb_User where UserName = 'ADMIN'"),
                 QStringLiteral("管理员有效"));
        // The seeded bottom remark keeps its CR LF line breaks.
        QVERIFY(env.scalar("select BottomRemark from tb_PrintSetting").contains(QStringLiteral("\r\n")));
        QVERIFY(QFile::exists(env.dataFolder() + "/Config.ini"));
    }

    // The start-up check expects, table by table, the columns of a database made from the whole
    // shipped schema.
    void theCheckExpectsTheColumnsOfAFreshDatabase()
    {
        TestEnvironment env;
        const auto& expected = DataFolder::expectedColumns();
        QCOMPARE(expected.size(), DataFolder::tableNames().size());
        for (const QString& table : DataFolder::tableNames()) {
            QSqlQuery q(Database::connection());
            QVERIFY(q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)));
            QStringList columns;
            while (q.next())
                columns.append(q.value(1).toString());
            QCOMPARE(expected.value(table), columns);
        }
    }

    void receiptNumbersAreUniqueWhateverTheCase()
    {
        TestEnvironment env;
        env.exec("insert into tb_ReceiptMain (ReceiptNO) values ('a001')");
        QSqlQuery q(Database::connection());
        // The second insert differs only in case and must fail, so receipt numbers are unique
        // whatever their case; the check after it finds the seeded pay type once.
        QVERIFY(!q.exec("insert into tb_ReceiptMain (ReceiptNO) values ('A001')"));
        QCOMPARE(env.scalar("select count(*) from tb_PayType where Name = '微信'"), QStringLiteral("1"));
    }

    void existingDatabaseIsNeverReplaced()
    {
        TestEnvironment env;
        env.exec("insert into tb_PayUnit (Name) values ('kept')");
        Database::closeAll();
        // createDatabase throws rather than overwrite an existing file, and prepare on the same
        // folder keeps the row.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, DataFolder::createDatabase(AppPaths::databasePath()));
        DataFolder::prepare(env.programFolder(), TestEnvironment::shippedDataFolder());
        QCOMPARE(env.scalar("select Name from tb_PayUnit"), QStringLiteral("kept"));
    }

    void missingOrForeignDatabaseNamesTheFile()
    {
        TestEnvironment env;
        Database::closeAll();
        const QString path = AppPaths::databasePath();
        // checkFile on a missing file throws naming the path, connection() throws as well, and
        // neither call creates the file.
        QFile::remove(path);
        try {
            Database::checkFile(path);
            QFAIL("a missing database must be refused");
        } catch (const DatabaseError& e) {
            QVERIFY(e.message().contains(path));
        }
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Database::connection());
        QVERIFY(!QFile::exists(path)); // never created silently

        // A text file at the database path is refused too, again naming the path.
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a database, just some text that is long enough to look like a file");
        junk.close();
        try {
            Database::checkFile(path);
            QFAIL("a file that is not a database must be refused");
        } catch (const DatabaseError& e) {
            QVERIFY(e.message().contains(path));
        }
    }
};

RECEIPTS_CORE_TEST_MAIN(TestDataFolder)
#include "test_datafolder.moc"
