// The program's own files are never the target of a document or an export.
#include "core/common/ExportTarget.h"
#include "core/common/OwnFiles.h"
#include "tests/support/TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Builds a throwaway data folder holding the program's files, a template and a link to the
// database, then points OwnFiles at it. It checks which paths OwnFiles::problemFor refuses and
// that ExportTarget refuses one.
class TestOwnFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // The data folder inside m_root, set in initTestCase.
    QString m_data;

    static bool touch(const QString& path)
    {
        QFile file(path);
        // True only when the file opens and its one byte is written, so each fixture file holds
        // "x" as checked later.
        return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_data = m_root.filePath(QStringLiteral("Data"));
        QVERIFY(QDir().mkpath(m_data + QStringLiteral("/Template")));
        QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("exports"))));
        for (const char* file : {"Data.mdb", "Config.ini", "ReceiptSigning.key", "Template/二等分.fr3"})
            QVERIFY(touch(m_data + QLatin1Char('/') + QString::fromUtf8(file)));
        // A link under exports pointing at the database, used by the "through a link" row.
        QVERIFY(QFile::link(m_data + QStringLiteral("/Data.mdb"),
                            m_root.filePath(QStringLiteral("exports/收据.pdf"))));
        // cleanupTestCase sets the data folder back to an empty text.
        OwnFiles::setDataFolder(m_data);
    }
    void cleanupTestCase() { OwnFiles::setDataFolder(QString()); }

    void targets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("told"); // empty: may be written
        QTest::newRow("the database")
            << QStringLiteral("<data>/Data.mdb") << QStringLiteral("本程序的数据库");
        // The journal is refused although it doesn't exist, so the match doesn't need the file on
        // disk.
        QTest::newRow("its journal, not there yet")
            << QStringLiteral("<data>/Data.mdb-journal") << QStringLiteral("本程序的数据库");
        QTest::newRow("a safety copy") << QStringLiteral("<data>/Data.mdb.before-restore-20261214-090000.bak")
                                       << QStringLiteral("本程序的数据库");
        QTest::newRow("letter case") << QStringLiteral("<data>/DATA.MDB") << QStringLiteral("本程序的数据库");
        QTest::newRow("the settings")
            << QStringLiteral("<data>/Config.ini") << QStringLiteral("本程序的设置文件");
        QTest::newRow("a signing key")
            << QStringLiteral("<data>/ReceiptSigning.key") << QStringLiteral("本程序的签名密钥或证书");
        QTest::newRow("a certificate")
            << QStringLiteral("<data>/company.p12") << QStringLiteral("签名密钥或证书");
        QTest::newRow("a template") << QStringLiteral("<data>/Template/二等分.fr3")
                                    << QStringLiteral("收据模板");
        QTest::newRow("by a detour") << QStringLiteral("<root>/exports/../Data/./Config.ini")
                                     << QStringLiteral("本程序的设置文件");
        QTest::newRow("through a link")
            << QStringLiteral("<root>/exports/收据.pdf") << QStringLiteral("本程序的数据库");
        QTest::newRow("a backup anywhere")
            << QStringLiteral("<root>/exports/Auto_2026-12-01-080000.bak") << QStringLiteral("数据库的备份");
        QTest::newRow("a hand-made backup")
            << QStringLiteral("<root>/Data_2026-12-01-080000.bak") << QStringLiteral("数据库的备份");
        QTest::newRow("the program itself") << QStringLiteral("<program>") << QStringLiteral("本程序自己");
        QTest::newRow("a PDF in the data folder") << QStringLiteral("<data>/收据.pdf") << QString();
        QTest::newRow("an export elsewhere") << QStringLiteral("<root>/exports/产品.xlsx") << QString();
        // The database's name outside the data folder passes, so the folder matters, not the name
        // alone.
        QTest::newRow("a name like the database elsewhere")
            << QStringLiteral("<root>/exports/Data.mdb") << QString();
    }
    void targets()
    {
        QFETCH(QString, target);
        QFETCH(QString, told);
        // The placeholders are replaced here because the real paths depend on the temporary folder
        // and the running program.
        target.replace(QStringLiteral("<data>"), m_data);
        target.replace(QStringLiteral("<root>"), m_root.path());
        target.replace(QStringLiteral("<program>"), QCoreApplication::applicationFilePath());
        const QString problem = OwnFiles::problemFor(target);
        if (told.isEmpty()) {
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        } else {
            QVERIFY2(problem.contains(told), qPrintable(problem));
            // A refusal must also name the path with native separators.
            QVERIFY(problem.contains(QDir::toNativeSeparators(target)));
        }
    }

    /// An export onto the settings file is refused before anything is written beside it.
    void exportsAreRefused()
    {
        const QString config = m_data + QStringLiteral("/Config.ini");
        // The constructor itself throws, before any temporary file is made.
        QVERIFY_THROWS_EXCEPTION(ExportError, ExportTarget target(config));
        QFile file(config);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("x"));
        // Data.mdb, Config.ini and ReceiptSigning.key are the only files, since Template is a
        // folder, so nothing was left beside the target.
        QCOMPARE(QDir(m_data).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }
};

RECEIPTS_CORE_TEST_MAIN(TestOwnFiles)
#include "test_ownfiles.moc"
