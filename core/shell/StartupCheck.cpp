#include "core/shell/StartupCheck.h"

#include "core/common/AppError.h"
#include "core/common/Dialogs.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniWriteProblem.h"
#include "core/shell/DatabaseBackup.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseErrorText.h"
#include "core/storage/DatabaseFileLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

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

/// Turned on when the program ends while the background check runs.
std::atomic_bool& stopRequested()
{
    static std::atomic_bool stop{false};
    return stop;
}

/// The background check runs at the lowest priority: a large file's pages take seconds of a
/// core, which the first window and the operator's work come before.
void yieldToTheWindows()
{
#ifdef Q_OS_LINUX
    ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 19);
#endif
}

} // namespace

void StartupCheck::stopBackground()
{
    stopRequested() = true;
    Database::interruptPageChecks();
    if (backgroundCheck().valid())
        backgroundCheck().wait();
}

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
        stopRequested() = false;
        static const bool stopsAtExit = [] {
            qAddPostRoutine(&StartupCheck::stopBackground);
            return true;
        }();
        Q_UNUSED(stopsAtExit);
        backgroundCheck() = std::async(std::launch::async, [path] {
                                yieldToTheWindows();
                                return Database::pageProblem(path, &stopRequested());
                            }).share();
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
        if (problem.isEmpty()) {
            tellWriteProblems();
            return true;
        }
        ShowError(problem + QStringLiteral("\r\r请检查 %1 中 [postgresql] 的设置和服务器，程序将退出。")
                                .arg(AppPaths::shown(AppPaths::configPath())));
        return false;
    }
    if (!begunCheck().valid())
        begin();
    QString problem = begunCheck().get();
    begunCheck() = {};
    // A file another program holds is not damaged: the user may wait for it or quit, and is
    // never offered a restore over it.
    while (isBusy(problem)) {
        if (!AskConfirm(busyText(problem)))
            return false;
        begin();
        problem = begunCheck().get();
        begunCheck() = {};
    }
    // From here on writes wait only for a large file's background page check, if one runs.
    Database::holdWritesUntil(backgroundCheck());
    if (problem.isEmpty()) {
        tellWriteProblems();
        return true;
    }
    if (!offerRestore(problem))
        return false;
    // The restore checked the backup already; this is the same check the program starts with.
    const QString after = checkNow(false);
    if (after.isEmpty())
        return true;
    ShowError(after);
    return false;
}

QString StartupCheck::writeProblems()
{
    QStringList problems;
    const QString settings = IniWriteProblem();
    if (!settings.isEmpty())
        problems.append(settings);
    if (Database::kind() == DatabaseKind::Local) {
        const QFileInfo database(AppPaths::databasePath());
        const QFileInfo folder(AppPaths::dataFolder());
        constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        // The engine writes a journal beside the file for every change.
        if (folder.isDir() && (!(folder.permissions() & anyWrite) || !folder.isWritable()))
            problems.append(QStringLiteral("数据文件夹 %1 没有写入权限，收据无法保存。")
                                .arg(QDir::toNativeSeparators(AppPaths::dataFolder())));
        else if (database.exists() && (!(database.permissions() & anyWrite) || !database.isWritable()))
            problems.append(QStringLiteral("数据库文件 %1 是只读的，收据无法保存。")
                                .arg(QDir::toNativeSeparators(AppPaths::databasePath())));
    }
    return problems.join(QLatin1Char('\r'));
}

void StartupCheck::tellWriteProblems()
{
    const QString problems = writeProblems();
    if (!problems.isEmpty())
        ShowError(problems + QStringLiteral("\r\r程序可以查看数据，但在解决之前保存会失败。"));
}

bool StartupCheck::isBusy(const QString& problem)
{
    return !problem.isEmpty() &&
           (DatabaseErrorText::saysBusy(problem) || DatabaseFileLock::holder(AppPaths::databasePath()) != 0);
}

QString StartupCheck::busyText(const QString& problem)
{
    const QString path = QDir::toNativeSeparators(AppPaths::databasePath());
    const QString holder = DatabaseFileLock::holderText(AppPaths::databasePath());
    QString text = holder.isEmpty()
                       ? QStringLiteral("数据库文件 %1 正被另一个程序占用，").arg(path)
                       : QStringLiteral("数据库文件 %1 正被另一个程序（%2）占用，").arg(path, holder);
    text += QStringLiteral("本程序暂时无法打开它。数据库文件没有损坏，不需要还原。\r\r"
                           "请等待或关闭占用它的程序，然后选【是】重试；选【否】退出程序。");
    const qsizetype detail = problem.indexOf(QStringLiteral("\n详细信息："));
    if (detail >= 0)
        text += problem.mid(detail);
    return text;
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
    if (isBusy(problem)) {
        ShowError(busyText(problem));
        return false;
    }
    const QString backup = DatabaseBackup::newestBackup();
    if (backup.isEmpty()) {
        ShowError(offerText(problem, backup));
        return false;
    }
    if (!AskConfirmDefaultNo(offerText(problem, backup)))
        return false;
    QString safety;
    if (!DatabaseBackup::replaceDatabase(backup, &safety)) {
        ShowError(DatabaseBackup::withProblem(QStringLiteral("恢复数据库失败！")));
        return false;
    }
    QString done = QStringLiteral("已用备份文件 %1 还原数据库。").arg(QDir::toNativeSeparators(backup));
    if (!safety.isEmpty())
        done += QStringLiteral("\r原来的数据库已保存为：%1").arg(QDir::toNativeSeparators(safety));
    ShowDone(done);
    return true;
}
