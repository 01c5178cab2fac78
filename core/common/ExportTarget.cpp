/*
 * Writes an export through a hidden temporary file in the target's folder. The constructor
 * resolves the path, refuses folders and files named by OwnFiles, then creates the temporary. The
 * caller writes to temporaryPath(), and commit() gives that file its rights and renames it over
 * the target. Without a successful commit the destructor deletes the temporary, so a throw or
 * cancel leaves the old file as it was.
 */
#include "core/common/ExportTarget.h"

#include "core/common/FileErrorText.h"
#include "core/common/OwnFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <filesystem>
#include <system_error>

// Made absolute and cleaned once, so messages and the temporary's folder refer to the same place.
ExportTarget::ExportTarget(const QString& path) : m_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
{
    const QFileInfo info(m_path);
    if (info.isDir())
        fail(QStringLiteral("这是一个文件夹。"));
    if (const QString own = OwnFiles::problemFor(path); !own.isEmpty())
        throw ExportError(own);
    // For "a.xlsx" this gives ".a.xlsx." plus six random characters in the same folder, so the
    // later rename stays on one file system.
    QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                             QStringLiteral(".XXXXXX"));
    // The file must outlive this QTemporaryFile object; the destructor or commit() disposes of it.
    temporary.setAutoRemove(false);
    // Cleared so the errno read after a failed open belongs to that open.
    errno = 0;
    if (!temporary.open()) {
        const int error = errno;
        failSystem(error, temporary.errorString());
    }
    m_temporary = temporary.fileName();
    temporary.close();
}

ExportTarget::~ExportTarget()
{
    if (!m_committed && !m_temporary.isEmpty())
        QFile::remove(m_temporary);
}

void ExportTarget::fail(const QString& why) const
{
    throw ExportError(QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(m_path), why));
}

void ExportTarget::failSystem(int error, const QString& systemText) const
{
    fail(FileErrorText(error, systemText));
}

void ExportTarget::commit()
{
    // The temporary file was created private; the export gets the rights of the file it replaces,
    // or those of a new document.
    const QFileDevice::Permissions rights = QFileInfo::exists(m_path)
                                                ? QFile::permissions(m_path)
                                                : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                      QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QFile::setPermissions(m_temporary, rights);
    std::error_code error;
    // rename() replaces an existing file in one step: readers see the old or the new file.
    std::filesystem::rename(std::filesystem::path(m_temporary.toStdU16String()),
                            std::filesystem::path(m_path.toStdU16String()), error);
    // The std::error_code value goes through the same wording as other failures; m_committed stays
    // false, so the destructor still removes the temporary.
    if (error)
        failSystem(error.value(), QString::fromStdString(error.message()));
    m_committed = true;
}
