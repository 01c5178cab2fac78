/*
 * Finds, creates and fills the run-time data folder, and builds databases from the schema scripts
 * bundled in the library's resources. use() picks a folder through choose(), then fill() or the
 * first-start path adds what is missing through fillMissing(). fillMissing() makes folders with
 * makeFolder(), copies shipped defaults with copyShipped() and, when asked, creates the SQLite
 * file with createDatabase(); only then is AppPaths pointed at the folder. setRequested() must run
 * before use(), because use() reads the value it stored. expectedColumns() turns the same shipped
 * schema into per-table column lists that the structure checks compare against.
 */
#include "core/storage/DataFolder.h"

#include "core/common/AppError.h"
#include "core/settings/SafeFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

/// The schema lives in the core library's resources, which a static library must load itself.
static void loadSchemaResources()
{
    // resourceText calls this before each open, so a resource is readable whether or not anything
    // registered it earlier.
    Q_INIT_RESOURCE(data);
}

namespace {

// Reads a bundled file as UTF-8 text; a missing one is a DatabaseError, since every caller needs
// the script to build or check a schema.
QString resourceText(const QString& name)
{
    loadSchemaResources();
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("缺少内置文件 %1").arg(name));
    return QString::fromUtf8(f.readAll());
}

/// Splits a script into statements at semicolons that end a line; comments are dropped.
QStringList statementsOf(const QString& script)
{
    QStringList statements;
    QString current;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Only lines that start with "--" are dropped; a line such as "x INT -- note" is kept
        // whole and goes to the database as it stands.
        if (trimmed.startsWith(QLatin1String("--")) || trimmed.isEmpty())
            continue;
        // Whole lines are kept and only a line ending in ';' closes a statement, so a one-line
        // INSERT and a CREATE TABLE spread over five lines ending in ");" each make exactly one
        // statement.
        current += line + QLatin1Char('\n');
        if (trimmed.endsWith(QLatin1Char(';'))) {
            statements.append(current);
            current.clear();
        }
    }
    // Text after the last line ending in ';' is not part of any returned statement.
    return statements;
}

} // namespace

// Names are compared exactly: "sqlite" gives the schema followed by its rows (the same text
// createDatabase runs), while "SQLite" or any other name gives an empty script.
QString DataFolder::schemaScript(const QString& kind)
{
    if (kind == QLatin1String("postgresql"))
        return resourceText(QStringLiteral(":/data/schema-postgresql.sql"));
    if (kind == QLatin1String("sqlite"))
        return resourceText(QStringLiteral(":/data/schema.sql")) +
               resourceText(QStringLiteral(":/data/rows.sql"));
    return {};
}

const QStringList& DataFolder::tableNames()
{
    // Built once on first call; structureProblem walks this order and reports the first missing
    // table it meets.
    static const QStringList names = {
        QStringLiteral("tb_ReceiptMain"), QStringLiteral("tb_ReceiptDetail"),
        QStringLiteral("tb_Product"),     QStringLiteral("tb_ProductUnit"),
        QStringLiteral("tb_PayUnit"),     QStringLiteral("tb_PayType"),
        QStringLiteral("tb_Accountant"),  QStringLiteral("tb_Payee"),
        QStringLiteral("tb_Remark"),      QStringLiteral("tb_User"),
        QStringLiteral("tb_Setting"),     QStringLiteral("tb_PrintSetting"),
    };
    return names;
}

// The lambda runs once, under C++'s thread-safe static initialization, so concurrent first callers
// share one result.
const QHash<QString, QStringList>& DataFolder::expectedColumns()
{
    // Read from the shipped schema itself, built once in memory, so the check never drifts from it.
    static const QHash<QString, QStringList> columns = [] {
        QHash<QString, QStringList> result;
        const QString name = QStringLiteral("receipts-schema");
        {
            // A private in-memory connection under its own name, so the shipped schema is replayed
            // without touching any real database; if it cannot open, the map stays empty.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            if (db.open()) {
                // The tables alone: indexes and triggers add no column.
                for (const QString& statement :
                     statementsOf(resourceText(QStringLiteral(":/data/schema.sql")))) {
                    if (statement.trimmed().startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
                        QSqlQuery(db).exec(statement);
                }
                for (const QString& table : tableNames()) {
                    QSqlQuery q(db);
                    // Column 1 of each table_info row is the column name; a table the schema lacks
                    // gets no key, so value() on it later yields an empty list.
                    q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
                    while (q.next())
                        result[table].append(q.value(1).toString());
                }
            }
            // The handle lives in the inner block so that it is gone before removeDatabase, which
            // Qt refuses to do cleanly while a handle to the connection still exists.
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return result;
    }();
    return columns;
}

void DataFolder::createDatabase(const QString& path)
{
    // Checked first, so an existing file is never opened for writing, nor deleted by the cleanup
    // at the end.
    if (QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("数据库文件已存在，不会覆盖：%1").arg(path));
    // Creates missing parent folders, since opening creates the file but not the folders it sits
    // in.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString name = QStringLiteral("receipts-create");
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            // All statements share one transaction: a failing statement or a failing commit leaves
            // nothing behind, and the file itself is then deleted below.
            db.transaction();
            const QStringList statements = statementsOf(resourceText(QStringLiteral(":/data/schema.sql")) +
                                                        resourceText(QStringLiteral(":/data/rows.sql")));
            for (const QString& statement : statements) {
                QSqlQuery q(db);
                if (!q.exec(statement)) {
                    problem = q.lastError().text();
                    break;
                }
            }
            if (problem.isEmpty() && !db.commit())
                problem = db.lastError().text(); // a full disk at the last step leaves no half database
            if (!problem.isEmpty())
                db.rollback();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!problem.isEmpty()) {
        // Deleted only after the connection is removed, so a database that failed to build never
        // stays at `path`.
        QFile::remove(path);
        throw DatabaseError(QStringLiteral("无法创建数据库 %1：%2").arg(path, problem));
    }
    SafeFileWriter::restrictToOwner(path); // it holds password hashes
}

void DataFolder::createServerSchema(const QSqlDatabase& db)
{
    // A copy of the handle refers to the same connection; it is needed because transaction(),
    // commit() and rollback() are not const.
    QSqlDatabase handle = db;
    if (!handle.transaction())
        throw DatabaseError(QStringLiteral("无法创建数据表：%1").arg(handle.lastError().text()));
    for (const QString& statement :
         statementsOf(resourceText(QStringLiteral(":/data/schema-postgresql.sql")))) {
        QSqlQuery q(handle);
        if (!q.exec(statement)) {
            // The error text is taken before rollback, which may replace it; the rollback leaves
            // the server database as empty as it came.
            const QString problem = q.lastError().text();
            handle.rollback();
            throw DatabaseError(QStringLiteral("无法创建数据表：%1").arg(problem));
        }
    }
    if (!handle.commit())
        throw DatabaseError(QStringLiteral("无法创建数据表：%1").arg(handle.lastError().text()));
}

namespace {

bool isEmptyFolder(const QString& folder)
{
    // Hidden and system entries count, so a folder holding only a dot-file is not empty and fill()
    // will not create a database in it.
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

/// Makes `folder` and the folders above it that are missing, each readable by its owner only:
/// the database, the settings and the templates are the office's own.
void makeFolder(const QString& folder)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(path).isDir())
        return;
    // Recursion climbs to the nearest existing folder and creates each missing level on the way
    // back down; an existing root ends it.
    makeFolder(QFileInfo(path).absolutePath());
    // A failed mkdir is accepted when the folder exists afterwards, as when another process made
    // it at the same moment; owner-only permissions apply only to folders made here.
    if (!QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
        !QFileInfo(path).isDir())
        throw AppError(
            QStringLiteral("无法创建文件夹 %1。请检查该位置是否可写。").arg(AppPaths::shown(folder)));
}

void copyShipped(const QString& from, const QString& to)
{
    QFile source(from);
    if (!source.copy(to)) {
        // A copy that failed part-way may leave a partial target; removing it keeps the next start
        // from taking it for a good file.
        QFile::remove(to);
        throw AppError(QStringLiteral("无法把默认文件 %1 复制为 %2：%3")
                           .arg(AppPaths::shown(from), AppPaths::shown(to), source.errorString()));
    }
}

/// Creates what `data` lacks from the shipped defaults; the database only when asked to.
void fillMissing(const QString& data, const QString& shipped, bool withDatabase)
{
    const QString shippedConfig = shipped + QStringLiteral("/Config.ini");
    const QDir shippedTemplates(shipped + QStringLiteral("/Template"));
    const QDir dir(data);
    // Without shipped defaults nothing can be copied: a data folder that already has both
    // Config.ini and Template/ is accepted (and given a database if asked), otherwise the error
    // lists each missing item.
    if (!QFileInfo(shippedConfig).isFile() || !shippedTemplates.exists()) {
        // A complete folder (a portable copy's) needs no defaults; only what is missing does.
        QStringList missing;
        if (!QFileInfo(dir.filePath(QStringLiteral("Config.ini"))).isFile())
            missing.append(QStringLiteral("Config.ini"));
        if (!QFileInfo(dir.filePath(QStringLiteral("Template"))).isDir())
            missing.append(QStringLiteral("Template"));
        if (missing.isEmpty()) {
            if (withDatabase && !QFileInfo::exists(dir.filePath(QStringLiteral("Data.mdb"))))
                DataFolder::createDatabase(dir.filePath(QStringLiteral("Data.mdb")));
            return;
        }
        throw AppError(
            QStringLiteral("数据文件夹 %1 缺少 %2，而随程序提供的默认文件（%3 中的 Config.ini 和 "
                           "Template）找不到，无法补上。请重新安装程序，或从完整的数据文件夹复制这些文件。")
                .arg(AppPaths::shown(data), missing.join(QStringLiteral("、")), AppPaths::shown(shipped)));
    }
    // Making Template/ also makes the data folder above it, so the database and the copies below
    // have somewhere to go.
    makeFolder(dir.filePath(QStringLiteral("Template")));
    const QString database = dir.filePath(QStringLiteral("Data.mdb"));
    if (withDatabase && !QFileInfo::exists(database))
        DataFolder::createDatabase(database);
    const QString config = dir.filePath(QStringLiteral("Config.ini"));
    if (!QFileInfo::exists(config)) {
        copyShipped(shippedConfig, config);
        SafeFileWriter::restrictToOwner(config);
    }
    // Only *.fr3 files directly in the shipped Template folder are copied; a template already
    // present, changed or not, is left alone.
    const QStringList templates = shippedTemplates.entryList({QStringLiteral("*.fr3")}, QDir::Files);
    for (const QString& file : templates) {
        const QString target = dir.filePath(QStringLiteral("Template/") + file);
        if (!QFileInfo::exists(target))
            copyShipped(shippedTemplates.filePath(file), target);
    }
}

QString& requestedFolder()
{
    // Backs setRequested(); stays empty until a folder is named.
    static QString folder;
    return folder;
}

} // namespace

void DataFolder::prepare(const QString& programFolder, const QString& shippedDataFolder)
{
    // The portable folder always asks for the database, so a missing Data.mdb beside the program
    // is recreated here, unlike in fill().
    fillMissing(programFolder + QStringLiteral("/Data"), shippedDataFolder, true);
}

// For a folder holding only Config.ini, isEmptyFolder is false, so the templates are added but no
// Data.mdb is made.
void DataFolder::fill(const QString& dataFolder, const QString& shippedDataFolder)
{
    // A folder in use that lost its database is reported by the start-up check, never given
    // an empty one in its place.
    fillMissing(dataFolder, shippedDataFolder, !QFileInfo::exists(dataFolder) || isEmptyFolder(dataFolder));
}

DataFolder::Choice DataFolder::choose(const QString& programFolder, const QString& requested,
                                      const QString& fromEnvironment, const QString& userFolder)
{
    // Command-line and environment paths are made absolute against the current folder and cleaned,
    // so "../d" given in /srv/r becomes "/srv/d".
    if (!requested.isEmpty())
        return {QDir::cleanPath(QDir(requested).absolutePath()), AppPaths::DataFolderKind::Chosen};
    if (!fromEnvironment.isEmpty())
        return {QDir::cleanPath(QDir(fromEnvironment).absolutePath()), AppPaths::DataFolderKind::Chosen};
    const QFileInfo portable(programFolder + QStringLiteral("/Data"));
    // Data/ beside the program must exist and be writable; a read-only installation falls through
    // to the per-user folder.
    if (portable.isDir() && portable.isWritable())
        return {portable.absoluteFilePath(), AppPaths::DataFolderKind::Portable};
    return {userFolder, AppPaths::DataFolderKind::User};
}

QString DataFolder::userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/receipts/Data");
}

QString DataFolder::shippedFolder(const QString& programFolder)
{
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/receipts"));
}

QString DataFolder::programFolder()
{
    // /proc/self/exe links to the running binary even before QCoreApplication exists; where it is
    // absent the target is empty and the fallbacks apply, the last being the current folder.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!self.isEmpty())
        return QFileInfo(self).absolutePath();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void DataFolder::setRequested(const QString& folder)
{
    requestedFolder() = folder;
}

DataFolder::Choice DataFolder::use(const QString& programFolder)
{
    const Choice choice =
        choose(programFolder, requestedFolder(), qEnvironmentVariable(kEnvironmentVariable), userFolder());
    const QString shipped = shippedFolder(programFolder);
    switch (choice.kind) {
    // Taken as found: no copies and no database are made in it.
    case AppPaths::DataFolderKind::Portable:
        break;
    case AppPaths::DataFolderKind::Chosen:
        // A chosen folder is never created here, so a mistyped path is reported instead of being
        // made.
        if (!QFileInfo(choice.folder).isDir())
            throw AppError(QStringLiteral("数据文件夹 %1 不存在。请先建好该文件夹，或改用其他文件夹。")
                               .arg(AppPaths::shown(choice.folder)));
        fill(choice.folder, shipped);
        break;
    case AppPaths::DataFolderKind::User:
        // An existing per-user folder only gets what it lacks; fill() decides whether it also gets
        // a database.
        if (QFileInfo::exists(choice.folder)) {
            fill(choice.folder, shipped);
            break;
        }
        {
            // Made whole beside its place and renamed in, so a start that is cut short never
            // leaves half a folder that the next start would take for a complete one.
            const QString parent = QFileInfo(choice.folder).absolutePath();
            makeFolder(parent);
            // The process id keeps two simultaneous starts apart, e.g. ".../Data.new-4321" and
            // ".../Data.new-4388".
            const QString passing =
                choice.folder + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
            // A leftover from an earlier start with the same id is cleared first, so fill() sees a
            // missing folder and also makes the database.
            QDir(passing).removeRecursively();
            try {
                fill(passing, shipped);
            } catch (...) {
                // Any failure removes the half-built folder and rethrows the original error
                // unchanged.
                QDir(passing).removeRecursively();
                throw;
            }
            // The rename puts the finished folder in place in one step; when it fails, the passing
            // folder is removed either way.
            if (!QDir().rename(passing, choice.folder)) {
                QDir(passing).removeRecursively();
                if (!QFileInfo(choice.folder).isDir()) // else another start made it first
                    throw AppError(QStringLiteral("无法创建数据文件夹 %1。请检查该位置是否可写。")
                                       .arg(AppPaths::shown(choice.folder)));
            }
        }
        break;
    }
    // Reached only once the folder is ready, so any throw above leaves AppPaths unchanged.
    AppPaths::setProgramFolder(programFolder);
    AppPaths::setDataFolder(choice.folder, choice.kind);
    return choice;
}
