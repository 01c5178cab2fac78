#include "core/settings/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString& folderStore()
{
    static QString folder = QDir::currentPath();
    return folder;
}
} // namespace

void AppPaths::setProgramFolder(const QString& folder)
{
    folderStore() = QDir(folder).absolutePath();
}

QString AppPaths::programFolder()
{
    return folderStore();
}

QString AppPaths::dataFolder()
{
    return programFolder() + QStringLiteral("/Data");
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
    return templateFolder() + QLatin1Char('/') + templateName + QStringLiteral(".fr3");
}

QString AppPaths::saveFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}
