/*
 * Keeps the program and data folder locations in one process-wide record and builds the database,
 * config and template paths from the data folder. Both setters pass the new data folder on to
 * OwnFiles, so the two stay in step. Setting the program folder resets the data folder to its Data
 * subfolder and marks it Portable.
 */
#include "core/settings/AppPaths.h"

#include "core/common/OwnFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
struct Folders
{
    QString program = QDir::currentPath();
    QString data = QDir::currentPath() + QStringLiteral("/Data");
    AppPaths::DataFolderKind kind = AppPaths::DataFolderKind::Portable;
};

Folders& folders()
{
    // Created on the first call, so the defaults use the working directory at that moment.
    static Folders store;
    return store;
}
} // namespace

void AppPaths::setProgramFolder(const QString& folder)
{
    folders().program = QDir(folder).absolutePath();
    // Any data folder set earlier by setDataFolder is replaced, e.g. "/opt/app" gives
    // "/opt/app/Data".
    folders().data = folders().program + QStringLiteral("/Data");
    folders().kind = DataFolderKind::Portable;
    OwnFiles::setDataFolder(folders().data);
}

QString AppPaths::programFolder()
{
    return folders().program;
}

void AppPaths::setDataFolder(const QString& folder, DataFolderKind kind)
{
    // cleanPath removes "." and ".." segments here.
    folders().data = QDir::cleanPath(QDir(folder).absolutePath());
    folders().kind = kind;
    OwnFiles::setDataFolder(folders().data);
}

AppPaths::DataFolderKind AppPaths::dataFolderKind()
{
    return folders().kind;
}

QString AppPaths::dataFolder()
{
    return folders().data;
}

QString AppPaths::databasePath()
{
    return dataFolder() + QStringLiteral("/Data.mdb");
}

QString AppPaths::configPath()
{
    return dataFolder() + QStringLiteral("/Config.ini");
}

QString AppPaths::templateFolder()
{
    return dataFolder() + QStringLiteral("/Template");
}

QString AppPaths::templateFile(const QString& templateName)
{
    // For example, "Invoice" gives "<data>/Template/Invoice.fr3".
    return templateFolder() + QLatin1Char('/') + templateName + QStringLiteral(".fr3");
}

QString AppPaths::shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString AppPaths::saveFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when no Documents location exists as a directory.
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}
