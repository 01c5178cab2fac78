#include "core/shell/StartupCheck.h"

#include "core/common/AppError.h"
#include "core/common/Dialogs.h"
#include "core/settings/AppPaths.h"
#include "core/shell/DatabaseBackup.h"
#include "core/storage/Database.h"

#include <QDir>
#include <QFileInfo>

namespace {

std::shared_future<QString>& backgroundCheck()
{
    static std::shared_future<QString> check;
    return check;
}

/// The check begun by StartupCheck::begin() and not yet finished.
std::shared_future<QString>& begunCheck()
{
    static std::shared_future<QString> check;
    return check;
}

} // namespace

std::shared_future<QString> StartupCheck::pending()
{
    return backgroundCheck();
}

QString StartupCheck::checkNow(bool allowBackground)
{
    const QString path = AppPaths::databasePath();
    const QString problem = Database::structureProblem(path);
    if (!problem.isEmpty())
        return problem;
    if (allowBackground && QFileInfo(path).size() >= kBackgroundFrom) {
        backgroundCheck() =
            std::async(std::launch::async, [path] { return Database::pageProblem(path); }).share();
        Database::holdWritesUntil(backgroundCheck());
        return {};
    }
    return Database::pageProblem(path);
}

bool StartupCheck::run()
{
    begin();
    return finish();
}

void StartupCheck::begin()
{
    if (Database::kind() == DatabaseKind::Server)
        return;
    begunCheck() = std::async(std::launch::async, [] {
                       try {
                           DatabaseBackup::cleanLeftovers();
                           return checkNow(true);
                       } catch (const AppError& e) {
                           return e.message();
                       } catch (const std::exception& e) {
                           return QString::fromLocal8Bit(e.what());
                       }
                   }).share();
    Database::holdWritesUntil(begunCheck());
}

bool StartupCheck::finish()
{
    // A shared server database is looked after on the server: here it must answer and hold the
    // program's tables; otherwise one message names the server and what failed, and the program
    // ends rather than writing anywhere else.
    if (Database::kind() == DatabaseKind::Server) {
        const QString problem = Database::serverProblem();
        if (problem.isEmpty())
            return true;
        ShowError(problem + QStringLiteral("\r\r请检查 %1 中 [postgresql] 的设置和服务器，程序将退出。")
                                .arg(AppPaths::shown(AppPaths::configPath())));
        return false;
    }
    if (!begunCheck().valid())
        begin();
    const QString problem = begunCheck().get();
    begunCheck() = {};
    // From here on writes wait only for a large file's background page check, if one runs.
    Database::holdWritesUntil(backgroundCheck());
    if (problem.isEmpty())
        return true;
    if (!offerRestore(problem))
        return false;
    // The restore checked the backup already; this is the same check the program starts with.
    const QString after = checkNow(false);
    if (after.isEmpty())
        return true;
    ShowError(after);
    return false;
}

QString StartupCheck::offerText(const QString& problem, const QString& backup)
{
    if (backup.isEmpty())
        return problem + QStringLiteral("\r\r备份目录 %1 中没有可用的备份文件，程序将退出。")
                             .arg(QDir::toNativeSeparators(DatabaseBackup::folder()));
    return problem +
           QStringLiteral("\r\r是否用最新的备份文件 %1 还原数据库？\r选【是】还原数据库，选【否】退出程序。")
               .arg(QDir::toNativeSeparators(backup));
}

bool StartupCheck::offerRestore(const QString& problem)
{
    const QString backup = DatabaseBackup::newestBackup();
    if (backup.isEmpty()) {
        ShowError(offerText(problem, backup));
        return false;
    }
    if (!AskConfirm(offerText(problem, backup)))
        return false;
    QString safety;
    if (!DatabaseBackup::replaceDatabase(backup, &safety)) {
        ShowError(QStringLiteral("恢复数据库失败！备份文件 %1 不是可用的数据库。")
                      .arg(QDir::toNativeSeparators(backup)));
        return false;
    }
    QString done = QStringLiteral("已用备份文件 %1 还原数据库。").arg(QDir::toNativeSeparators(backup));
    if (!safety.isEmpty())
        done += QStringLiteral("\r原来的数据库已保存为：%1").arg(QDir::toNativeSeparators(safety));
    ShowDone(done);
    return true;
}
