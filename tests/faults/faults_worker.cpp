// The helper program of the fault drills: does one kind of work on a program folder, the way
// the program itself does it, so the drill can kill it, run two at once or limit its file size.
//
//   faults_worker add <program folder> <count>       adds receipts (and changes every third one)
//   faults_worker settings <program folder> <tag> <count>
//                                                    writes <count> keys of its own and adds a
//                                                    receipt after each
//   faults_worker fsize <program folder> <bytes>     under a file-size limit: writes a setting
//                                                    and adds a receipt
//   faults_worker start <program folder> <yes|no>    the start-up check, answering its question
//   faults_worker addnext <program folder> <count>   adds receipts under the next running number,
//                                                    as the editor's add button does (the shared
//                                                    numbering of the server kind)
//   faults_worker audit <program folder> <count>     adds receipts, voids every third and
//                                                    deletes the one after, each change with its
//                                                    change log row
//   faults_worker workstation <program folder> -     a workstation left open: every line "add" on
//                                                    standard input adds a receipt and answers
//                                                    "stored <number>" or "failed <message>"

#include "core/common/AppError.h"
#include "core/common/Decimal.h"
#include "core/common/Dialogs.h"
#include "core/common/Money.h"
#include "core/receipts/ReceiptEditorFlow.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "core/receipts/ReceiptNumbering.h"
#include "core/receipts/ReceiptStore.h"
#include "core/receipts/ReceiptVoid.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "core/shell/DatabaseBackup.h"
#include "core/shell/StartupCheck.h"
#include "core/users/Session.h"

#include <QCoreApplication>
#include <QDate>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/resource.h>

namespace {

/// Prints every message and answers questions as told; nothing blocks.
class PrintedDialogs final : public Dialogs
{
public:
    explicit PrintedDialogs(bool answer) : m_answer(answer) {}
    void message(Kind kind, const QString& text) override
    {
        std::printf("MESSAGE %s: %s\n", qPrintable(titleOf(kind)),
                    qPrintable(QString(text).replace(u'\r', u' ')));
        std::fflush(stdout);
    }
    bool confirm(const QString& text) override
    {
        message(Kind::Tip, QStringLiteral("确认: ") + text);
        return m_answer;
    }
    QString openFile(const FileRequest&) override { return {}; }
    QString saveFile(const FileRequest&) override { return {}; }
    bool print(QPrinter*) override { return false; }
    void openFolder(const QString&) override {}

private:
    bool m_answer;
};

/// Three lines whose amounts add up to the total; `seed` varies the prices.
std::optional<QString> storeReceipt(int seed, const QString& number = QString(),
                                    ReceiptNumberSource source = ReceiptNumberSource::AsEntered)
{
    ReceiptLinesModel grid;
    Decimal total;
    for (int line = 1; line <= 3; ++line) {
        const Decimal price = Decimal::parse(QString::number(seed % 97 + line) + QStringLiteral(".25"));
        grid.setCell(line, ReceiptLinesModel::ProductColumn, QStringLiteral("品名%1").arg(line));
        grid.setCell(line, ReceiptLinesModel::UnitColumn, QStringLiteral("个"));
        grid.setCell(line, ReceiptLinesModel::QuantityColumn, QStringLiteral("1"));
        grid.setCell(line, ReceiptLinesModel::PriceColumn, AmountText(price));
        grid.setCell(line, ReceiptLinesModel::AmountColumn, AmountText(price));
        total = total + price;
    }
    ReceiptEntry entry;
    entry.receiptNO = number.isEmpty() ? GetNewReceiptNO() : number;
    entry.date = QDate(2024, 5, 1);
    entry.time = QTime(8, 0);
    entry.payUnit = qEnvironmentVariable("FAULTS_PAY_UNIT", QStringLiteral("演练单位"));
    entry.totalMoney = AmountText(total);
    entry.totalMoneyBig = GetMoneyBig(total);
    const auto header = ReceiptEditorFlow::CheckReceipt(entry);
    if (!header)
        return std::nullopt;
    if (!number.isEmpty())
        return ReceiptEditorFlow::EditReceipt(*header, grid) ? std::optional<QString>(number) : std::nullopt;
    const auto stored = ReceiptEditorFlow::AddReceipt(*header, grid, source);
    if (stored)
        AdvanceAfterAddedReceipt();
    return stored;
}

int addLoop(int count)
{
    QStringList stored;
    for (int i = 0; i < count; ++i) {
        const auto number = storeReceipt(i);
        if (!number)
            return 2;
        stored.append(*number);
        if (i % 3 == 2 && !storeReceipt(i + 1000, stored.at(i / 2)))
            return 3;
        std::printf("stored %s\n", qPrintable(*number));
        std::fflush(stdout);
    }
    return 0;
}

int addNextLoop(int count)
{
    for (int i = 0; i < count; ++i) {
        const auto number = storeReceipt(i, QString(), ReceiptNumberSource::NextRunning);
        if (!number)
            return 2;
        std::printf("stored %s\n", qPrintable(*number));
        std::fflush(stdout);
    }
    return 0;
}

int auditLoop(int count)
{
    for (int i = 0; i < count; ++i) {
        const auto number = storeReceipt(i);
        if (!number)
            return 2;
        if (i % 3 == 1 && !ReceiptVoid::voidReceipt(*number, QStringLiteral("演练作废")))
            return 3;
        if (i % 3 == 2 && !DeleteReceipt(*number))
            return 4;
        std::printf("stored %s\n", qPrintable(*number));
        std::fflush(stdout);
    }
    return 0;
}

int workstation()
{
    std::string command;
    while (std::getline(std::cin, command)) {
        if (command != "add")
            continue;
        try {
            const auto number = storeReceipt(1, QString(), ReceiptNumberSource::NextRunning);
            if (number)
                std::printf("stored %s\n", qPrintable(*number));
            else
                std::printf("failed (reported)\n");
        } catch (const AppError& e) {
            std::printf("failed %s\n", qPrintable(QString(e.message()).replace(u'\n', u' ')));
        }
        std::fflush(stdout);
    }
    return 0;
}

int settingsLoop(const QString& tag, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!WriteIniString(QStringLiteral("Drill"), QStringLiteral("%1_%2").arg(tag).arg(i),
                            QString::number(i)))
            return 2;
        if (!storeReceipt(i))
            return 3;
    }
    return 0;
}

int underFileSizeLimit(qint64 bytes)
{
    // Past the limit a write fails with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{rlim_t(bytes), rlim_t(bytes)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 4;
    const bool written =
        WriteIniString(QStringLiteral("Main"), QStringLiteral("ReceiptNOPreCustom"),
                       QStringLiteral("满盘测试前缀很长很长很长很长很长很长很长很长很长很长"));
    if (!written)
        std::printf("%s\n", qPrintable(LastIniWriteError()));
    const bool stored = storeReceipt(7).has_value();
    std::printf("setting written: %d, receipt stored: %d\n", int(written), int(stored));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 64;
    const QString mode = args.at(1);
    AppPaths::setProgramFolder(args.at(2));
    PrintedDialogs dialogs(args.at(3) == QLatin1String("yes"));
    Dialogs::install(&dialogs);
    SetCurrentUser(QStringLiteral("admin"), QStringLiteral("管理员"), kPowerAdministrator);
    DatabaseBackup::setFolder(qEnvironmentVariable("FAULTS_BACKUP_FOLDER"));
    int result = 64;
    try {
        if (mode == QLatin1String("add"))
            result = addLoop(args.at(3).toInt());
        else if (mode == QLatin1String("audit"))
            result = auditLoop(args.at(3).toInt());
        else if (mode == QLatin1String("workstation"))
            result = workstation();
        else if (mode == QLatin1String("addnext"))
            result = addNextLoop(args.at(3).toInt());
        else if (mode == QLatin1String("settings") && args.size() > 4)
            result = settingsLoop(args.at(3), args.at(4).toInt());
        else if (mode == QLatin1String("fsize"))
            result = underFileSizeLimit(args.at(3).toLongLong());
        else if (mode == QLatin1String("start"))
            result = StartupCheck::run() ? 0 : 1;
    } catch (const std::exception& e) {
        std::printf("EXCEPTION %s\n", e.what());
        result = 5;
    }
    Dialogs::install(nullptr);
    return result;
}
