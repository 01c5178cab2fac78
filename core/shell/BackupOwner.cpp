/*
 * Keeps a small text record in each backup folder that names the database its copies belong to and
 * lists the copies that were there before. claim writes the record once, and readRecord parses it
 * for ownerOf and earlierCopies. folderFor sends a database that finds the folder owned by another
 * into a subfolder named from a hash of its own identity, so one folder never mixes two databases'
 * copies.
 */
#include "core/shell/BackupOwner.h"

#include "core/settings/AppPaths.h"
#include "core/settings/SafeFileWriter.h"
#include "core/shell/BackupCatalog.h"
#include "core/storage/Database.h"
#include "core/storage/ServerSettings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kDatabaseKey = QStringLiteral("Database=");
const QString kEarlierKey = QStringLiteral("Earlier=");
/// A record names one database and a folder's earlier copies: a few kilobytes.
constexpr qint64 kLargestRecord = 4 * 1024 * 1024;

struct Record
{
    bool present = false;
    QString database;
    QStringList earlier;
};

Record readRecord(const QString& folder)
{
    Record record;
    QFile file(QDir(folder).filePath(BackupOwner::recordName()));
    // The size is checked before reading. A missing file has size zero, fails to open and gives an
    // empty record.
    if (file.size() > kLargestRecord || !file.open(QIODevice::ReadOnly))
        return record;
    const QStringList lines = QString::fromUtf8(file.read(kLargestRecord)).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(kDatabaseKey))
            record.database = line.mid(kDatabaseKey.size()).trimmed();
        else if (line.startsWith(kEarlierKey))
            record.earlier.append(line.mid(kEarlierKey.size()).trimmed());
    }
    // A record counts only when it names a database; Earlier lines alone do not make one.
    record.present = !record.database.isEmpty();
    return record;
}

QStringList copyNames(const QString& folder)
{
    QStringList names;
    const QList<BackupCatalog::Entry> copies = BackupCatalog::list(folder);
    for (const BackupCatalog::Entry& copy : copies)
        names.append(QFileInfo(copy.path).fileName());
    names.sort();
    return names;
}

/// False, with why: `folder` was recorded for another database since its copies' folder was chosen.
bool takenText(const QString& folder, QString* why)
{
    *why = QStringLiteral("备份目录 %1 刚刚被另一个数据库（%2）记为它的备份目录，这次没有写入备份；"
                          "下次会写入本数据库自己的文件夹。")
               .arg(QDir::toNativeSeparators(folder), BackupOwner::ownerOf(folder));
    // Always answers false, so callers can chain it after an ownership test with ||.
    return false;
}

} // namespace

const QString& BackupOwner::recordName()
{
    static const QString name = QStringLiteral(".receipts-backup-owner");
    return name;
}

QString BackupOwner::currentDatabase()
{
    if (Database::kind() == DatabaseKind::Server) {
        const ServerSettings s = ServerSettings::read();
        // A connection by service name has no host, so the service takes its place in the
        // identity.
        const QString host = s.host.isEmpty() ? QStringLiteral("service=") + s.service : s.host;
        return QStringLiteral("服务器数据库 %1:%2/%3").arg(host).arg(s.port).arg(s.database);
    }
    const QFileInfo file(AppPaths::databasePath());
    // canonicalFilePath is empty for a missing file, so the absolute path is used instead. For an
    // existing file, the canonical form makes two paths to the same file name the same database.
    const QString path = file.exists() ? file.canonicalFilePath() : file.absoluteFilePath();
    return QStringLiteral("本机数据库 ") + QDir::toNativeSeparators(path);
}

QString BackupOwner::ownFolderName(const QString& database)
{
    const QByteArray digest = QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Sha256);
    // The first eight hexadecimal characters of the SHA-256 digest form the subfolder name, which
    // is the same every time for the same identity.
    return QStringLiteral("数据库_") + QString::fromLatin1(digest.toHex().left(8));
}

QString BackupOwner::folderFor(const QString& base, const QString& database)
{
    const QString owner = ownerOf(base);
    // An unclaimed folder, or one this database already owns, is used as it is.
    if (owner.isEmpty() || owner == database)
        return base;
    return QDir(base).filePath(ownFolderName(database));
}

QString BackupOwner::ownerOf(const QString& folder)
{
    return readRecord(folder).database;
}

QStringList BackupOwner::earlierCopies(const QString& folder)
{
    const Record record = readRecord(folder);
    // With no record, every copy now in the folder counts as earlier, since none can be tied to a
    // database.
    return record.present ? record.earlier : copyNames(folder);
}

bool BackupOwner::claim(const QString& folder, const QString& database, QString* why)
{
    // An existing record is never rewritten; the answer is whether it names this database.
    if (readRecord(folder).present)
        return ownerOf(folder) == database || takenText(folder, why);
    QString text =
        QStringLiteral("# 澄川收据通：本目录中的备份属于下面这个数据库；Earlier 是记录之前已有的备份。\n") +
        kDatabaseKey + database + QLatin1Char('\n');
    for (const QString& name : copyNames(folder))
        text += kEarlierKey + name + QLatin1Char('\n');
    QString problem;
    // Written only as a new file: of two databases that find the folder empty at once, one records
    // itself, and the other learns of it here instead of writing into a folder that is not its own.
    // A disk without hard links (a FAT USB stick) takes the record the plain way.
    const QString record = QDir(folder).filePath(recordName());
    if (!SafeFileWriter::writeNew(record, text.toUtf8(), &problem) &&
        !SafeFileWriter::write(record, text.toUtf8(), &problem)) {
        *why = QStringLiteral("无法在备份目录 %1 中记下它属于哪个数据库：%2")
                   .arg(QDir::toNativeSeparators(folder), problem);
        return false;
    }
    // Reading the record back tells which database won when two claimed the folder at once.
    return ownerOf(folder) == database || takenText(folder, why);
}
