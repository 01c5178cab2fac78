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
//   faults_worker import <program folder> <rounds>    imports products round after round: each
//                                                    round sets the price of fifty products to
//                                                    its number and adds three hundred new ones
//   faults_worker workstation <program folder> -     a workstation left open: every line "add" on
//                                                    standard input adds a receipt and answers
//                                                    "stored <number>" or "failed <message>"
//   faults_worker told <program folder> <count>      adds receipts as the editor does and prints
//                                                    "stored <number>", then "told <message>" for
//                                                    each add whose number could not advance
//   faults_worker hold <program folder> -            another program in the middle of a write:
//                                                    takes the write lock of Data.mdb, inserts a
//                                                    remark, prints "holding", commits at the first
//                                                    line on standard input and prints "released"
//   faults_worker pdf <program folder> <percent>     writes a good PDF of one receipt, then, under
//                                                    a file-size limit of <percent> of the whole
//                                                    file, six receipts over it
//   faults_worker autocopy <program folder> <count>  takes <count> automatic backups one after
//                                                    the other, a second apart on a fixed clock,
//                                                    printing "copied <file>" after each
//   faults_worker autofsize <program folder> <bytes> under a file-size limit: one automatic backup,
//                                                    printing "result <n>" and the problem told
//   faults_worker autoday <program folder> <moment>  the automatic backup of the first start at
//                                                    <moment> (yyyy-MM-ddThh:mm:ss), printing
//                                                    "result <n> <file>"

#include "core/common/AppError.h"
#include "core/common/Clock.h"
#include "core/common/Decimal.h"
#include "core/common/Dialogs.h"
#include "core/common/Money.h"
#include "core/masterdata/ImportRights.h"
#include "core/masterdata/ProductImport.h"
#include "core/receipts/ReceiptEditorFlow.h"
#include "core/receipts/ReceiptLinesModel.h"
#include "core/receipts/ReceiptNumbering.h"
#include "core/receipts/ReceiptReport.h"
#include "core/receipts/ReceiptStore.h"
#include "core/receipts/ReceiptVoid.h"
#include "core/report/ReportPainter.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "core/shell/AutoBackup.h"
#include "core/shell/DatabaseBackup.h"
#include "core/shell/StartupCheck.h"
#include "core/users/Session.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QGuiApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sqlite3.h>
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

int toldLoop(int count)
{
    for (int i = 0; i < count; ++i) {
        try {
            const auto number = storeReceipt(i);
            std::printf("%s\n",
                        number ? qPrintable(QStringLiteral("stored ") + *number) : "failed (reported)");
        } catch (const AppError& e) {
            std::printf("told %s\n",
                        qPrintable(QString(e.message()).replace(u'\r', u' ').replace(u'\n', u' ')));
        }
        std::fflush(stdout);
    }
    return 0;
}

/// The import drill: round n leaves the fifty 基础 products at price n and the new products 批n-1 …
/// 批n-300 stored, or, interrupted, the catalogue as the round before left it.
int importLoop(int rounds)
{
    ImportRights::install([] { return true; }, {});
    for (int i = 0; i < rounds; ++i) {
        const ProductCatalogueSnapshot stored = ReadProductCatalogueSnapshot();
        int round = 1;
        for (const ProductEntry& p : stored.products)
            if (p.name.startsWith(QStringLiteral("基础")))
                round = std::max(round, p.price.toInt() + 1);
        SheetRows rows{{1, {QStringLiteral("产品名称"), QStringLiteral("单价")}}};
        for (int k = 1; k <= 50; ++k)
            rows.append({int(rows.size()) + 1, {QStringLiteral("基础%1").arg(k), QString::number(round)}});
        for (int k = 1; k <= 300; ++k)
            rows.append(
                {int(rows.size()) + 1, {QStringLiteral("批%1-%2").arg(round).arg(k), QStringLiteral("1.5")}});
        const ProductColumns columns = GuessProductColumns(rows.first().cells);
        const ProductImportPreview preview = PreviewProductImport(rows, columns, stored, false);
        ApplyProductImport(rows, columns, false, ImportMode::NewAndChanged, false, preview);
        // The drill kills at a moment after the first answer: the first round is whole, the
        // others may be cut anywhere.
        std::printf("%s round %d\n", i == 0 ? "imported" : "stored", round);
        std::fflush(stdout);
    }
    return 0;
}

int holdWriteLock()
{
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(AppPaths::databasePath());
    if (sqlite3_open(path.constData(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "begin exclusive; insert into tb_Remark(Name) values('另一个程序')", nullptr,
                     nullptr, nullptr) != SQLITE_OK)
        return 2;
    std::printf("holding\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    const bool committed = sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    std::printf("released %d\n", int(committed));
    std::fflush(stdout);
    return committed ? 0 : 3;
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

/// A PDF of six receipts written over a good one on a disk that fills up at `percent` of it.
int pdfOnFullDisk(int percent)
{
    QStringList numbers;
    for (int i = 0; i < 6; ++i) {
        const auto number = storeReceipt(i);
        if (!number)
            return 2;
        numbers.append(*number);
    }
    const QString path = AppPaths::dataFolder() + QStringLiteral("/月底.pdf");
    QString error;
    if (!report::ReportPainter::writePdf(
            PrepareReceiptsReport(QStringLiteral("二等分（固定行数）"), {numbers.first()}).prepared, path,
            &error))
        return 3;
    const ReceiptReport all = PrepareReceiptsReport(QStringLiteral("A4纸张（固定行数）"), numbers);
    const qint64 whole = report::ReportPainter::pdfBytes(all.prepared).size();
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{rlim_t(whole * percent / 100), rlim_t(whole * percent / 100)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 4;
    const bool written = report::ReportPainter::writePdf(all.prepared, path, &error);
    std::printf("pdf of %lld bytes written: %d\n%s\n", qlonglong(whole), int(written), qPrintable(error));
    return 0;
}

/// Automatic copies one after another, each named a second after the one before.
int autoCopyLoop(int count)
{
    const QDateTime start(QDate(2026, 5, 1), QTime(8, 0, 0));
    for (int i = 0; i < count; ++i) {
        Clock::setFixed(start.addSecs(i));
        const AutoBackup::Outcome outcome = AutoBackup::writeCopy();
        if (outcome.result != AutoBackup::Outcome::Result::Written) {
            std::printf("failed %s\n", qPrintable(outcome.problem));
            return 2;
        }
        std::printf("copied %s\n", qPrintable(outcome.file));
        std::fflush(stdout);
    }
    return 0;
}

int autoCopyUnderFileSizeLimit(qint64 bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{rlim_t(bytes), rlim_t(bytes)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 4;
    Clock::setFixed(QDateTime(QDate(2026, 5, 2), QTime(8, 0, 0)));
    const AutoBackup::Outcome outcome = AutoBackup::writeCopy();
    std::printf("result %d\n%s\n", int(outcome.result), qPrintable(outcome.problem));
    return 0;
}

int autoDay(const QString& moment)
{
    Clock::setFixed(QDateTime::fromString(moment, Qt::ISODate));
    const AutoBackup::Outcome outcome = AutoBackup::run(AutoBackup::Occasion::DayStart);
    std::printf("result %d %s\n%s\n", int(outcome.result), qPrintable(outcome.file),
                qPrintable(outcome.problem));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Only the PDF drill paints, and painting text needs the toolkit's fonts.
    const bool painting = argc > 1 && std::string(argv[1]) == "pdf";
    std::unique_ptr<QCoreApplication> application(painting ? new QGuiApplication(argc, argv)
                                                           : new QCoreApplication(argc, argv));
    const QStringList args = application->arguments();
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
        else if (mode == QLatin1String("import"))
            result = importLoop(args.at(3).toInt());
        else if (mode == QLatin1String("workstation"))
            result = workstation();
        else if (mode == QLatin1String("told"))
            result = toldLoop(args.at(3).toInt());
        else if (mode == QLatin1String("hold"))
            result = holdWriteLock();
        else if (mode == QLatin1String("addnext"))
            result = addNextLoop(args.at(3).toInt());
        else if (mode == QLatin1String("settings") && args.size() > 4)
            result = settingsLoop(args.at(3), args.at(4).toInt());
        else if (mode == QLatin1String("fsize"))
            result = underFileSizeLimit(args.at(3).toLongLong());
        else if (mode == QLatin1String("pdf"))
            result = pdfOnFullDisk(args.at(3).toInt());
        else if (mode == QLatin1String("autocopy"))
            result = autoCopyLoop(args.at(3).toInt());
        else if (mode == QLatin1String("autofsize"))
            result = autoCopyUnderFileSizeLimit(args.at(3).toLongLong());
        else if (mode == QLatin1String("autoday"))
            result = autoDay(args.at(3));
        else if (mode == QLatin1String("start"))
            result = StartupCheck::run() ? 0 : 1;
    } catch (const std::exception& e) {
        std::printf("EXCEPTION %s\n", e.what());
        result = 5;
    }
    Dialogs::install(nullptr);
    return result;
}
