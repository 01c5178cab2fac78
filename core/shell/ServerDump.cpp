#include "core/shell/ServerDump.h"

#include "core/common/AppError.h"
#include "core/storage/DataFolder.h"
#include "core/storage/Database.h"
#include "core/storage/ServerSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

/// A backup of a large database takes a while; the window waits, as it does for the local copy.
constexpr int kToolTimeoutMs = 60 * 60 * 1000;

QString toolPath(const QString& name)
{
    const QString named = qEnvironmentVariable("RECEIPTS_PG_BIN");
    if (!named.isEmpty() && QFileInfo(named + QLatin1Char('/') + name).isExecutable())
        return named + QLatin1Char('/') + name;
    return QStandardPaths::findExecutable(name);
}

QStringList connectionArguments(const ServerSettings& s)
{
    // What Config.ini leaves out comes from the service file or PostgreSQL's defaults.
    QStringList arguments;
    if (!s.host.isEmpty())
        arguments << QStringLiteral("--host") << s.host << QStringLiteral("--port")
                  << QString::number(s.port);
    if (!s.user.isEmpty())
        arguments << QStringLiteral("--username") << s.user;
    if (!s.database.isEmpty())
        arguments << QStringLiteral("--dbname") << s.database;
    arguments << QStringLiteral("--no-password");
    return arguments;
}

/// Runs a PostgreSQL program; its output in `output`. False with `problem` when it cannot run or fails.
bool runTool(const QString& name, const QStringList& arguments, QByteArray* output, QString* problem,
             bool connects = true)
{
    const QString program = toolPath(name);
    if (program.isEmpty()) {
        *problem = QStringLiteral("找不到程序 %1，请安装 postgresql-client。").arg(name);
        return false;
    }
    ServerSettings settings;
    try {
        settings = ServerSettings::read();
    } catch (const AppError& e) {
        *problem = e.message();
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An empty Password leaves the password to PostgreSQL's own sources (PGPASSWORD, the
    // password file), as for the program's own connection.
    if (!settings.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), settings.password);
    const QStringList variables = settings.environment();
    for (qsizetype i = 0; i + 1 < variables.size(); i += 2)
        env.insert(variables.at(i), variables.at(i + 1));
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    // Another workstation holding a table must not keep the restore waiting without end.
    env.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=30000"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, connects ? arguments + connectionArguments(settings) : arguments);
    if (!process.waitForStarted()) {
        *problem = QStringLiteral("无法启动 %1：%2").arg(program, process.errorString());
        return false;
    }
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        *problem = QStringLiteral("%1 未在规定时间内完成。").arg(name);
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *problem = QStringLiteral("%1 失败（%2）：%3")
                       .arg(name, settings.displayName(),
                            QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

} // namespace

bool ServerDump::dump(const QString& file, QString* problem)
{
    QString why;
    const bool ok =
        runTool(QStringLiteral("pg_dump"),
                {QStringLiteral("--format=custom"), QStringLiteral("--file"), file}, nullptr, &why);
    if (problem)
        *problem = why;
    return ok;
}

bool ServerDump::isReceiptsDump(const QString& file)
{
    if (!QFileInfo(file).isFile())
        return false;
    const QString program = toolPath(QStringLiteral("pg_restore"));
    if (program.isEmpty())
        return false;
    QProcess process;
    process.start(program, {QStringLiteral("--list"), file});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return false;
    // Lines such as "215; 1259 16390 TABLE public tb_receiptmain postgres".
    const QString list = QString::fromUtf8(process.readAllStandardOutput()).toLower();
    for (const QString& table : DataFolder::tableNames()) {
        if (!list.contains(QStringLiteral(" table public %1 ").arg(table.toLower())))
            return false;
    }
    return true;
}

QString ServerDump::restoreList(const QString& list)
{
    QStringList lines = list.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // "215; 1259 16390 TABLE public tb_receiptnumbering postgres", its data and its key. The
        // days of the automatic backup stay too: an older day list would let a second workstation
        // dump again the same day.
        const QString lower = line.toLower() + QLatin1Char(' ');
        if (!line.startsWith(QLatin1Char(';')) && (lower.contains(QLatin1String(" tb_receiptnumbering ")) ||
                                                   lower.contains(QLatin1String(" tb_backupday "))))
            line.prepend(QLatin1Char(';'));
    }
    return lines.join(QLatin1Char('\n'));
}

bool ServerDump::restore(const QString& file, QString* problem)
{
    QString why;
    QByteArray list;
    QTemporaryFile chosen(QDir::tempPath() + QStringLiteral("/receipts-restore-XXXXXX.list"));
    if (!isReceiptsDump(file)) {
        why = QStringLiteral("%1 不是本程序的服务器数据库备份。").arg(QDir::toNativeSeparators(file));
    } else if (runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, &list, &why, false)) {
        // Everything but the shared running number, which goes on from the highest number issued:
        // numbers printed since the backup are never issued again.
        const QByteArray kept = restoreList(QString::fromUtf8(list)).toUtf8();
        if (!chosen.open() || chosen.write(kept) != kept.size() || !chosen.flush()) {
            why = QStringLiteral("无法写入临时文件 %1。").arg(QDir::toNativeSeparators(chosen.fileName()));
        } else {
            Database::closeAll(); // this workstation holds no table while the tables are replaced
            runTool(QStringLiteral("pg_restore"),
                    {QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
                     QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                     QStringLiteral("--no-privileges"), QStringLiteral("--no-comments"),
                     QStringLiteral("--use-list"), chosen.fileName(), file},
                    nullptr, &why);
        }
    }
    if (problem)
        *problem = why;
    return why.isEmpty();
}
