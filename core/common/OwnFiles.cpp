/*
 * Decides whether a path the operator named may be written. problemFor resolves the path a write
 * would actually reach, then refuses four kinds of target: the running executable, any
 * backup-named file, the program's own files directly in the data folder, and anything under its
 * Template folder. The data folder is process-wide state, set by setDataFolder and read under a
 * mutex. Until it is set, only the executable and backup names are checked.
 */
#include "core/common/OwnFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

namespace {

QMutex& dataFolderMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& dataFolderStore()
{
    static QString folder;
    return folder;
}

/// The path a write to `path` would reach: links followed, the file itself when it exists, else its
/// folder's real place and the name.
QString reachedPath(const QString& path)
{
    // The path is made absolute and cleaned first, so relative names and ".." compare against
    // canonical paths.
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // A dangling link does not exist but is still a link, so isSymLink keeps it in this branch.
    if (info.exists() || info.isSymLink()) {
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
        if (info.isSymLink()) // a link to a file not there yet: the write makes that file
            return reachedPath(info.symLinkTarget());
    }
    // A file not yet there cannot be canonicalised, so only its folder is resolved and the name is
    // appended as given; a folder that cannot be resolved falls back to its absolute path.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

QString canonicalFolder(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

/// What a file of the data folder itself is to the program; empty for a file of the office's.
QString dataFolderFileKind(const QString& name)
{
    // Names are compared lower-cased, so Data.MDB and CONFIG.INI are refused as well.
    const QString lower = name.toLower();
    if (lower == QLatin1String("data.mdb") || lower.startsWith(QLatin1String("data.mdb-")) ||
        lower.startsWith(QLatin1String("data.mdb.")))
        return QStringLiteral("本程序的数据库（或它的日志、安全副本）");
    if (lower == QLatin1String("config.ini") || lower.startsWith(QLatin1String("config.ini.")) ||
        lower.startsWith(QLatin1String(".config.ini")))
        return QStringLiteral("本程序的设置文件");
    for (const QLatin1String suffix : {QLatin1String(".key"), QLatin1String(".p12"), QLatin1String(".pfx"),
                                       QLatin1String(".pem"), QLatin1String(".crt")})
        if (lower.endsWith(suffix))
            return QStringLiteral("本程序的签名密钥或证书");
    return {};
}

bool isBackupName(const QString& name)
{
    // Backup names are matched wherever the file sits. They are Data_ or Auto_ with digit groups
    // of 4-2-2-6, or before-restore- with 8 and 6 digits and an optional counter, each ending in
    // .bak with an optional .part.
    static const QRegularExpression backup(QStringLiteral(
        "^((Data|Auto)_\\d{4}-\\d{2}-\\d{2}-\\d{6}|before-restore-\\d{8}-\\d{6}(-\\d+)?)\\.bak(\\.part)?$"));
    return backup.match(name).hasMatch();
}

QString ownProgram()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

void OwnFiles::setDataFolder(const QString& folder)
{
    QMutexLocker lock(&dataFolderMutex());
    dataFolderStore() = folder;
}

QString OwnFiles::problemFor(const QString& target)
{
    if (target.trimmed().isEmpty())
        return {};
    const QString reached = reachedPath(target);
    const QString shown = QDir::toNativeSeparators(target);
    const auto refused = [&shown](const QString& what) {
        return QStringLiteral("“%1”是%2，不能用来保存文件，否则它会被覆盖。请换一个文件名或文件夹。")
            .arg(shown, what);
    };
    if (reached == ownProgram())
        return refused(QStringLiteral("本程序自己"));
    const QString name = QFileInfo(reached).fileName();
    if (isBackupName(name))
        return refused(QStringLiteral("数据库的备份"));
    QString data;
    {
        QMutexLocker lock(&dataFolderMutex());
        // The folder is copied under the lock and used after it, so a concurrent setDataFolder
        // cannot change it in the middle of the check.
        data = dataFolderStore();
    }
    if (data.isEmpty())
        return {};
    const QString dataFolder = canonicalFolder(data);
    const QString folder = QFileInfo(reached).absolutePath();
    // Only files directly in the data folder are matched by kind; a subfolder other than Template
    // is allowed.
    if (folder == dataFolder) {
        const QString kind = dataFolderFileKind(name);
        return kind.isEmpty() ? QString() : refused(kind);
    }
    const QString templates = dataFolder + QStringLiteral("/Template");
    // The trailing slash keeps a sibling folder such as Templates from matching.
    if (folder == templates || folder.startsWith(templates + QLatin1Char('/')))
        return refused(QStringLiteral("本程序的收据模板文件夹中的文件"));
    return {};
}
