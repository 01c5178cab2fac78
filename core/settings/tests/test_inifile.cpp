/*
 * Tests the INI reading and writing functions against a real Config.ini in a temporary folder.
 * Each test writes raw bytes first and compares raw bytes afterwards, so any change beyond the one
 * key shows up. The data rows cover five encodings, CR LF and LF endings, comments, lines without
 * an equals sign, unclosed headers, missing sections and empty files. Further cases check that
 * control characters are refused with the file left unchanged, that UpdateIniString passes the
 * stored value to its callback, that a held lock stops the write, and that the written file is
 * owner-only with nothing left beside it.
 */
#include "core/settings/IniFile.h"
#include "core/settings/IniHelper.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Turns test text into the bytes a file in `encoding` would hold. UTF-8-BOM and the two UTF-16
// labels get their byte order mark prepended by hand, so the expected bytes are exact. Any other
// label, here only GB18030, is passed to QStringEncoder by name.
QByteArray encoded(const QString& text, const QByteArray& encoding)
{
    if (encoding == "UTF-8")
        return text.toUtf8();
    if (encoding == "UTF-8-BOM")
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    if (encoding == "UTF-16LE") {
        QStringEncoder e(QStringConverter::Utf16LE);
        return QByteArray("\xFF\xFE", 2) + QByteArray(e.encode(text));
    }
    if (encoding == "UTF-16BE") {
        QStringEncoder e(QStringConverter::Utf16BE);
        return QByteArray("\xFE\xFF", 2) + QByteArray(e.encode(text));
    }
    QStringEncoder e(encoding.constData());
    return e.encode(text);
}

} // namespace

// One temporary folder serves every test function. Each test overwrites Config.ini through
// writeRaw before using it, so nothing from an earlier test or row carries over.
class TestIniFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path() const { return m_dir.filePath(QStringLiteral("Config.ini")); }
    // A failing QVERIFY or QCOMPARE returns from this helper only. The caller carries on, but
    // QTest has already marked the test as failed.
    void writeRaw(const QByteArray& bytes)
    {
        QFile f(path());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    // Gives an empty array when the file cannot be opened.
    QByteArray readRaw() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void writeKeepsEveryOtherLine_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("after");

        // Uses CR LF endings, a comment, a Chinese value, a line with no equals sign, spaces
        // around an equals sign, and a blank line before the next section. Only the spaced line is
        // expected to change, and it is rewritten as key=value with no spaces.
        const QString windows = QStringLiteral("; 本机设置\r\n[Main]\r\nReceiptNOPreCustom=甲\r\n"
                                               "a line without equals\r\nReceiptNOBeginNum = 000041\r\n"
                                               "\r\n[mssql]\r\nDataSource=srv\r\n");
        QString windowsAfter = windows;
        windowsAfter.replace(QStringLiteral("ReceiptNOBeginNum = 000041"),
                             QStringLiteral("ReceiptNOBeginNum=000042"));
        QTest::newRow("CR LF, comment, unknown line") << QByteArray("UTF-8") << windows << "ReceiptNOBeginNum"
                                                      << "000042" << windowsAfter;
        QTest::newRow("UTF-8 with BOM") << QByteArray("UTF-8-BOM") << windows << "ReceiptNOBeginNum"
                                        << "000042" << windowsAfter;
        QTest::newRow("UTF-16 LE with BOM") << QByteArray("UTF-16LE") << windows << "ReceiptNOBeginNum"
                                            << "000042" << windowsAfter;
        QTest::newRow("UTF-16 BE with BOM") << QByteArray("UTF-16BE") << windows << "ReceiptNOBeginNum"
                                            << "000042" << windowsAfter;
        QTest::newRow("GB18030") << QByteArray("GB18030") << windows << "ReceiptNOBeginNum"
                                 << "000042" << windowsAfter;

        // A UTF-16 file holding only the header. The new key must follow the header with CR LF,
        // and the byte order mark must stay in front.
        QTest::newRow("first line of a BOM file")
            << QByteArray("UTF-16LE") << QStringLiteral("[Main]\r\n") << "ReceiptListFilter"
            << "2" << QStringLiteral("[Main]\r\nReceiptListFilter=2\r\n");

        // Only the first ReceiptListFilter under [Main] is expected to change. The one after the
        // unclosed `[Broken` line stays 3, and the last line keeps its missing line ending.
        const QString broken = QStringLiteral("[Main]\nReceiptListFilter=1\n[Broken\nReceiptListFilter=3\n"
                                              "[Other]\nx=1");
        QTest::newRow("broken header keeps its keys")
            << QByteArray("UTF-8") << broken << "ReceiptListFilter"
            << "2"
            << QStringLiteral("[Main]\nReceiptListFilter=2\n[Broken\nReceiptListFilter=3\n[Other]\nx=1");
        // The new key goes after the section's last key and before the blank line that separates
        // [Main] from [Other].
        QTest::newRow("new key at the end of its section")
            << QByteArray("UTF-8") << QStringLiteral("[Main]\nA=1\n\n[Other]\nx=1\n") << "StatPayee"
            << "0" << QStringLiteral("[Main]\nA=1\nStatPayee=0\n\n[Other]\nx=1\n");
        // The last line has no ending. The writer must first end it, then append the new section
        // and key using the CR LF the file already uses.
        QTest::newRow("new section after a last line without end")
            << QByteArray("UTF-8") << QStringLiteral("[Other]\r\nx=1") << "StatPayee"
            << "0" << QStringLiteral("[Other]\r\nx=1\r\n[Main]\r\nStatPayee=0\r\n");
        // An empty file gets the section and key with CR LF endings.
        QTest::newRow("empty file") << QByteArray("UTF-8") << QString() << "StatPayee"
                                    << "1" << QStringLiteral("[Main]\r\nStatPayee=1\r\n");
    }

    void writeKeepsEveryOtherLine()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QString, before);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, after);

        writeRaw(encoded(before, encoding));
        QVERIFY(WriteIniString(QStringLiteral("Main"), key, value, path()));
        // The comparison is on raw bytes, so a changed encoding, a lost byte order mark or a
        // changed line ending fails the row, not only a wrong value.
        QCOMPARE(readRaw(), encoded(after, encoding));
        // No row's value is dflt, so a match shows the key really was read back.
        QCOMPARE(ReadIniString(QStringLiteral("Main"), key, QStringLiteral("dflt"), path()), value);
    }

    void readsEveryEncoding_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("UTF-8") << QByteArray("UTF-8");
        QTest::newRow("UTF-8 BOM") << QByteArray("UTF-8-BOM");
        QTest::newRow("UTF-16 LE") << QByteArray("UTF-16LE");
        QTest::newRow("GB18030") << QByteArray("GB18030");
    }

    void readsEveryEncoding()
    {
        QFETCH(QByteArray, encoding);
        writeRaw(encoded(
            QStringLiteral("[Main]\r\nReceiptNOPreCustom=收据甲\r\nReceiptNOBeginNum=000777\r\n"), encoding));
        // The Chinese value must come back equal in every encoding, and 000777 must keep its
        // leading zeros.
        QCOMPARE(ReadIniString("Main", "ReceiptNOPreCustom", "", path()), QStringLiteral("收据甲"));
        QCOMPARE(ReadIniString("Main", "ReceiptNOBeginNum", "", path()), QStringLiteral("000777"));
    }

    // Each row holds one character that could break a line: line feed, carriage return, tab, NUL
    // and the Unicode line separator.
    void controlCharactersAreRefused_data()
    {
        QTest::addColumn<QString>("value");
        // Written as is, this value would add an [Evil] section with its own ReceiptNOBeginNum
        // line.
        QTest::newRow("LF injecting a section") << QStringLiteral("A\n[Evil]\nReceiptNOBeginNum=666");
        QTest::newRow("CR") << QStringLiteral("A\rB");
        QTest::newRow("tab") << QStringLiteral("A\tB");
        QTest::newRow("NUL") << QString(QStringLiteral("A") + QChar(0) + QStringLiteral("B"));
        QTest::newRow("line separator") << QString(QStringLiteral("A") + QChar(0x2028));
    }

    void controlCharactersAreRefused()
    {
        QFETCH(QString, value);
        const QByteArray before("[Main]\nReceiptNOPreCustom=X\nReceiptNOBeginNum=000001\n");
        writeRaw(before);
        // The refusal must come before anything is written. The file stays byte for byte the same,
        // both for the bad value and for the key that holds a line feed.
        QVERIFY(!WriteIniString("Main", "ReceiptNOPreCustom", value, path()));
        QCOMPARE(readRaw(), before);
        QVERIFY(!WriteIniString("Main", QStringLiteral("Key\nX"), QStringLiteral("1"), path()));
        QCOMPARE(readRaw(), before);
    }

    void updateSeesTheStoredValue()
    {
        writeRaw("[Main]\nReceiptNOBeginNum=0009\n");
        // The callback receives the stored 0009, and 9 + 1 = 10 is padded to 0010. With no stored
        // value it would count from 0 and write 0001.
        QVERIFY(UpdateIniString(
            "Main", "ReceiptNOBeginNum",
            [](const std::optional<QString>& current) {
                return std::optional<QString>(
                    QString::number(current.value_or(QString()).toInt() + 1).rightJustified(4, u'0'));
            },
            path()));
        QCOMPARE(readRaw(), QByteArray("[Main]\nReceiptNOBeginNum=0010\n"));
    }

    void heldLockRefusesTheWrite()
    {
        writeRaw("[Main]\nA=1\n");
        // Another QLockFile holds Config.ini.lock, taken with a zero timeout so the test never
        // waits. The write must fail and leave the file alone, and once the lock is released the
        // same write succeeds.
        QLockFile other(path() + QStringLiteral(".lock"));
        QVERIFY(other.tryLock(0));
        QVERIFY(!WriteIniString("Main", "A", "2", path()));
        QCOMPARE(readRaw(), QByteArray("[Main]\nA=1\n"));
        other.unlock();
        QVERIFY(WriteIniString("Main", "A", "2", path()));
    }

    void writtenFileIsOwnerOnly()
    {
        writeRaw("[Main]\nA=1\n");
        QVERIFY(WriteIniString("Main", "A", "2", path()));
        const QFileDevice::Permissions p = QFile::permissions(path());
        QVERIFY(!(p & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        // No Config.ini.* file, hidden ones included, may remain after the write: neither the lock
        // file nor a temporary file.
        QVERIFY(QDir(m_dir.path())
                    .entryList({QStringLiteral("Config.ini.*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
