#include "core/common/Clock.h"
#include "core/settings/AppPaths.h"
#include "core/shell/DatabaseBackup.h"
#include "core/users/Session.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

/// Backups go to a temporary folder; the home folder is never touched.
class TestBackup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_folder;

    static QStringList backupFiles(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
    static QStringList dataFiles(const TestEnvironment& env)
    {
        return QDir(env.dataFolder()).entryList({QStringLiteral("Data.mdb*")}, QDir::Files, QDir::Name);
    }
    void signInAdministrator()
    {
        SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
    }

private Q_SLOTS:
    void init()
    {
        m_folder = m_home.path() + QStringLiteral("/澄川收据通数据库备份");
        QDir(m_folder).removeRecursively();
        DatabaseBackup::setFolder(m_folder);
    }
    void cleanupTestCase() { DatabaseBackup::setFolder(QString()); }

    void defaultFolderIsInTheHomeFolder()
    {
        QCOMPARE(DatabaseBackup::defaultFolder(), QDir::homePath() + QStringLiteral("/澄川收据通数据库备份"));
    }

    void backupTwiceInOneSecond()
    {
        TestEnvironment env;
        Clock::setFixed(QDateTime(QDate(2015, 6, 12), QTime(14, 5, 9)));
        DatabaseBackup::runBackup();
        QCOMPARE(backupFiles(m_folder), QStringList{QStringLiteral("Data_2015-06-12-140509.bak")});
        QVERIFY(DatabaseBackup::isReceiptsDatabase(m_folder + QStringLiteral("/Data_2015-06-12-140509.bak")));

        env.exec(QStringLiteral("insert into tb_Remark(Name) values('第二次')"));
        DatabaseBackup::runBackup(); // same second: the first backup is not overwritten
        QCOMPARE(backupFiles(m_folder), QStringList{QStringLiteral("Data_2015-06-12-140509.bak")});

        Clock::setFixed(QDateTime(QDate(2015, 6, 12), QTime(14, 5, 10)));
        DatabaseBackup::runBackup();
        QCOMPARE(backupFiles(m_folder), (QStringList{QStringLiteral("Data_2015-06-12-140509.bak"),
                                                     QStringLiteral("Data_2015-06-12-140510.bak")}));
        // The message names the file it wrote.
        QCOMPARE(
            env.dialogs.texts(Dialogs::Kind::Done),
            (QStringList{
                DatabaseBackup::backupDoneText(m_folder + QStringLiteral("/Data_2015-06-12-140509.bak")),
                DatabaseBackup::backupDoneText(m_folder + QStringLiteral("/Data_2015-06-12-140510.bak"))}));
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Done)
                    .constFirst()
                    .contains(QStringLiteral("Data_2015-06-12-140509.bak")));
        // Readable by its owner only: it holds password hashes.
        const QFileDevice::Permissions p =
            QFile::permissions(m_folder + QStringLiteral("/Data_2015-06-12-140510.bak"));
        QVERIFY(!(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error), QStringList{QStringLiteral("备份数据库失败！")});
    }

    void backupFolderThatCannotBeCreated()
    {
        TestEnvironment env;
        QFile blocker(m_home.path() + QStringLiteral("/a-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        DatabaseBackup::setFolder(blocker.fileName() + QStringLiteral("/backups"));
        DatabaseBackup::runBackup();
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error), QStringList{QStringLiteral("备份数据库失败！")});
        DatabaseBackup::openFolder(); // a missing folder: nothing, no message
        QVERIFY(env.dialogs.openedFolders.isEmpty());
        QCOMPARE(env.dialogs.shown.size(), 1);
    }

    void restoreRefusedForNonAdministrators_data()
    {
        QTest::addColumn<QString>("power");
        QTest::newRow("ordinary user") << kPowerOrdinary;
        QTest::newRow("nobody signed in") << QString();
    }
    void restoreRefusedForNonAdministrators()
    {
        QFETCH(QString, power);
        TestEnvironment env;
        if (!power.isEmpty())
            SetCurrentUser(QStringLiteral("lee"), QStringLiteral("李四"), power);
        QVERIFY(!DatabaseBackup::runRestore());
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Tip),
                 QStringList{RightsTipText(QStringLiteral("只有管理员可以还原数据库。"))});
        QVERIFY(env.dialogs.confirmations.isEmpty());
        QVERIFY(env.dialogs.fileRequests.isEmpty());
        // The same user may back up.
        DatabaseBackup::runBackup();
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done).size(), 1);
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Done)
                    .constFirst()
                    .startsWith(QStringLiteral("备份数据库成功！")));
    }

    void restoreStopsOnNoOrCancel()
    {
        TestEnvironment env;
        signInAdministrator();
        env.dialogs.confirmAnswers.enqueue(false);
        QVERIFY(!DatabaseBackup::runRestore());
        QCOMPARE(env.dialogs.confirmations, QStringList{DatabaseBackup::restoreConfirmText()});
        QCOMPARE(env.dialogs.defaultNoQuestions, env.dialogs.confirmations); // Enter never restores
        QVERIFY(env.dialogs.fileRequests.isEmpty());
        env.dialogs.confirmAnswers.enqueue(true);
        env.dialogs.fileAnswers.enqueue(QString());
        QVERIFY(!DatabaseBackup::runRestore());
        QCOMPARE(env.dialogs.fileRequests.size(), 1);
        QCOMPARE(env.dialogs.fileRequests.constFirst().defaultSuffix, QStringLiteral("bak"));
        QCOMPARE(env.dialogs.fileRequests.constFirst().filter, QStringLiteral("备份文件 (*.bak)"));
        QCOMPARE(env.dialogs.fileRequests.constFirst().folder, m_folder); // opens in the backup folder
        QCOMPARE(env.dialogs.shown.size(), 0);
        QCOMPARE(dataFiles(env), QStringList{QStringLiteral("Data.mdb")});
    }

    void restoreRefusedForFilesThatAreNoDatabaseOfOurs_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("truncatedBackup");
        QTest::newRow("text file") << QByteArray("这不是数据库\n") << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("truncated backup") << QByteArray() << true;
        QTest::newRow("other database") << QByteArray() << false;
    }
    void restoreRefusedForFilesThatAreNoDatabaseOfOurs()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, truncatedBackup);
        TestEnvironment env;
        signInAdministrator();
        const QString chosen = m_home.path() + QStringLiteral("/chosen.bak");
        QFile::remove(chosen);
        if (truncatedBackup) {
            const QString full = DatabaseBackup::backup();
            QFile in(full);
            QVERIFY(in.open(QIODevice::ReadOnly));
            content = in.read(in.size() / 2);
        }
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        if (QByteArray(QTest::currentDataTag()) == "other database") {
            // An SQLite file, but not with our tables.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            db.setDatabaseName(chosen);
            QVERIFY(db.open());
            QVERIFY(db.exec(QStringLiteral("create table tb_User(ID integer)")).lastError().type() ==
                    QSqlError::NoError);
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        }
        env.exec(QStringLiteral("insert into tb_Remark(Name) values('原来的数据')"));

        env.dialogs.confirmAnswers.enqueue(true);
        env.dialogs.fileAnswers.enqueue(chosen);
        QVERIFY(!DatabaseBackup::runRestore());
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Error), QStringList{QStringLiteral("恢复数据库失败！")});
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Done).isEmpty());
        QCOMPARE(env.scalar(QStringLiteral("select Name from tb_Remark where Name = '原来的数据'")),
                 QStringLiteral("原来的数据"));
        QCOMPARE(dataFiles(env), QStringList{QStringLiteral("Data.mdb")}); // no leftovers
    }

    void restoreAcceptedForARealBackup()
    {
        TestEnvironment env;
        signInAdministrator();
        env.exec(QStringLiteral("insert into tb_Remark(Name) values('备份之前')"));
        const QString backup = DatabaseBackup::backup();
        QVERIFY(!backup.isEmpty());
        env.exec(QStringLiteral("insert into tb_Remark(Name) values('备份之后')"));

        env.dialogs.confirmAnswers.enqueue(true);
        env.dialogs.fileAnswers.enqueue(backup);
        QVERIFY(DatabaseBackup::runRestore());
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Error).isEmpty());

        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_Remark where Name = '备份之前'")),
                 QStringLiteral("1"));
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_Remark where Name = '备份之后'")),
                 QStringLiteral("0"));
        QVERIFY(QFile::exists(backup)); // the backup itself stays

        // The replaced database is kept beside it.
        const QStringList files = dataFiles(env);
        QCOMPARE(files.size(), 2);
        const QString safety = env.dataFolder() + QLatin1Char('/') + files.at(1);
        QVERIFY(files.at(1).startsWith(QStringLiteral("Data.mdb.before-restore-")));
        QVERIFY(DatabaseBackup::isReceiptsDatabase(safety));
        // The message says where the safety copy is.
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Done),
                 QStringList{DatabaseBackup::restoreDoneText(safety)});
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Done)
                    .constFirst()
                    .startsWith(QStringLiteral("恢复数据库成功，请重新运行程序！\r原来的数据库已保存为：")));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("safety"));
            db.setDatabaseName(safety);
            QVERIFY(db.open());
            QSqlQuery q(QStringLiteral("select count(*) from tb_Remark where Name = '备份之后'"), db);
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("safety"));
    }

    void openFolderWhenItExists()
    {
        TestEnvironment env;
        DatabaseBackup::openFolder();
        QVERIFY(env.dialogs.openedFolders.isEmpty());
        QVERIFY(QDir().mkpath(m_folder));
        DatabaseBackup::openFolder();
        QCOMPARE(env.dialogs.openedFolders, QStringList{m_folder});
        QVERIFY(env.dialogs.shown.isEmpty());

        // No file manager: the folder's path is shown instead.
        env.dialogs.fileManagerAvailable = false;
        DatabaseBackup::openFolder();
        QCOMPARE(env.dialogs.texts(Dialogs::Kind::Tip).size(), 1);
        QVERIFY(env.dialogs.texts(Dialogs::Kind::Tip).constFirst().contains(m_folder));
    }

    void onlyTheNewestThreeSafetyCopiesAreKept()
    {
        TestEnvironment env;
        const QString backup = DatabaseBackup::backup();
        QVERIFY(!backup.isEmpty());
        QStringList safetyCopies;
        for (int second = 0; second < 5; ++second) {
            Clock::setFixed(QDateTime(QDate(2024, 3, 1), QTime(9, 0, second / 2)));
            QString safety;
            QVERIFY(DatabaseBackup::replaceDatabase(backup, &safety));
            safetyCopies.append(QFileInfo(safety).fileName());
        }
        QCOMPARE(safetyCopies.at(1), QStringLiteral("Data.mdb.before-restore-20240301-090000-2.bak"));
        QStringList kept{QStringLiteral("Data.mdb"), safetyCopies.at(2), safetyCopies.at(3),
                         safetyCopies.at(4)};
        kept.sort();
        QCOMPARE(dataFiles(env), kept);
    }

    void leftoversAreCleanedOnceStale()
    {
        TestEnvironment env;
        QVERIFY(QDir().mkpath(m_folder));
        const QString stale = m_folder + QStringLiteral("/Data_2024-01-01-000000.bak.part");
        const QString staleJournal = stale + QStringLiteral("-journal");
        const QString fresh = m_folder + QStringLiteral("/Data_2024-01-01-000001.bak.part");
        const QString restoring = env.dataFolder() + QStringLiteral("/Data.mdb.restoring");
        const QString journal = env.dataFolder() + QStringLiteral("/Data.mdb-journal"); // may be needed: kept
        for (const QString& file : {stale, staleJournal, fresh, restoring, journal}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            f.flush();
            if (file != fresh)
                QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                      QFileDevice::FileModificationTime));
        }
        DatabaseBackup::cleanLeftovers();
        QVERIFY(!QFile::exists(stale));
        QVERIFY(!QFile::exists(staleJournal));
        QVERIFY(!QFile::exists(restoring));
        QVERIFY(QFile::exists(fresh)); // perhaps another copy's backup at work
        QVERIFY(QFile::exists(journal));
        QFile::remove(journal);
    }
};

RECEIPTS_CORE_TEST_MAIN(TestBackup)
#include "test_backup.moc"
