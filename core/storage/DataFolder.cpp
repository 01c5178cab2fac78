#include "core/storage/DataFolder.h"

#include "core/common/AppError.h"
#include "core/settings/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

/// The schema lives in the core library's resources, which a static library must load itself.
static void loadSchemaResources()
{
    Q_INIT_RESOURCE(data);
}

namespace {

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
        if (trimmed.startsWith(QLatin1String("--")) || trimmed.isEmpty())
            continue;
        current += line + QLatin1Char('\n');
        if (trimmed.endsWith(QLatin1Char(';'))) {
            statements.append(current);
            current.clear();
        }
    }
    return statements;
}

} // namespace

const QStringList& DataFolder::tableNames()
{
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

const QHash<QString, QStringList>& DataFolder::expectedColumns()
{
    // Read from the shipped schema itself, built once in memory, so the check never drifts from it.
    static const QHash<QString, QStringList> columns = [] {
        QHash<QString, QStringList> result;
        const QString name = QStringLiteral("receipts-schema");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            if (db.open()) {
                for (const QString& statement :
                     statementsOf(resourceText(QStringLiteral(":/data/schema.sql"))))
                    QSqlQuery(db).exec(statement);
                for (const QString& table : tableNames()) {
                    QSqlQuery q(db);
                    q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
                    while (q.next())
                        result[table].append(q.value(1).toString());
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return result;
    }();
    return columns;
}

void DataFolder::createDatabase(const QString& path)
{
    if (QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("数据库文件已存在，不会覆盖：%1").arg(path));
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString name = QStringLiteral("receipts-create");
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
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
            if (problem.isEmpty())
                db.commit();
            else
                db.rollback();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!problem.isEmpty()) {
        QFile::remove(path);
        throw DatabaseError(QStringLiteral("无法创建数据库 %1：%2").arg(path, problem));
    }
    SafeFileWriter::restrictToOwner(path); // it holds password hashes
}

void DataFolder::createServerSchema(const QSqlDatabase& db)
{
    QSqlDatabase handle = db;
    if (!handle.transaction())
        throw DatabaseError(QStringLiteral("无法创建数据表：%1").arg(handle.lastError().text()));
    for (const QString& statement :
         statementsOf(resourceText(QStringLiteral(":/data/schema-postgresql.sql")))) {
        QSqlQuery q(handle);
        if (!q.exec(statement)) {
            const QString problem = q.lastError().text();
            handle.rollback();
            throw DatabaseError(QStringLiteral("无法创建数据表：%1").arg(problem));
        }
    }
    if (!handle.commit())
        throw DatabaseError(QStringLiteral("无法创建数据表：%1").arg(handle.lastError().text()));
}

void DataFolder::prepare(const QString& programFolder, const QString& shippedDataFolder)
{
    const QDir data(programFolder + QStringLiteral("/Data"));
    QDir().mkpath(data.filePath(QStringLiteral("Template")));
    const QString database = data.filePath(QStringLiteral("Data.mdb"));
    if (!QFileInfo::exists(database))
        createDatabase(database);
    const QString config = data.filePath(QStringLiteral("Config.ini"));
    if (!QFileInfo::exists(config) && QFile::copy(shippedDataFolder + QStringLiteral("/Config.ini"), config))
        SafeFileWriter::restrictToOwner(config);
    const QDir shippedTemplates(shippedDataFolder + QStringLiteral("/Template"));
    const QStringList templates = shippedTemplates.entryList({QStringLiteral("*.fr3")}, QDir::Files);
    for (const QString& file : templates) {
        const QString target = data.filePath(QStringLiteral("Template/") + file);
        if (!QFileInfo::exists(target))
            QFile::copy(shippedTemplates.filePath(file), target);
    }
}
