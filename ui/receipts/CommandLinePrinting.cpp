/*
 * Prints receipts without the main window: a template name and receipt numbers go either to a PDF
 * file or to a named printer. IsCommandLinePrinting scans raw argv for any of the four options
 * before an application object exists. RunCommandLinePrinting then builds a QGuiApplication,
 * checks the database file, and passes the arguments without the program name to
 * PrintFromCommandLine. That function parses them into a Request and reports on the out and err
 * streams, returning 0 on success, 1 on failure and 2 on bad arguments.
 */
#include "ui/receipts/CommandLinePrinting.h"

#include "core/common/AppError.h"
#include "core/receipts/ReceiptReport.h"
#include "core/report/PrintQueue.h"
#include "core/report/ReportPainter.h"
#include "core/settings/AppPaths.h"
#include "core/storage/DataFolder.h"
#include "core/storage/Database.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

namespace {

const QString kPdf = QStringLiteral("--pdf");
const QString kPrint = QStringLiteral("--print");
const QString kTemplate = QStringLiteral("--template");
const QString kSign = QStringLiteral("--sign");

const QString kUsage = QStringLiteral("用法：receipts --pdf 输出.pdf [--sign] --template 模板名称 收据号…\n"
                                      "      receipts --print 打印机名称 --template 模板名称 收据号…");

// An empty string means the option was not given; parse relies on this for its duplicate check and
// its either-or rule.
struct Request
{
    QString pdf;
    QString printer;
    QString templateName;
    QStringList receiptNOs;
    bool sign = false;
};

/// Reads the arguments; an empty text means they are usable, else it says what is wrong.
QString parse(const QStringList& arguments, Request* request)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Picks the field that receives the following value. --sign takes no value and is handled
        // before this null check.
        QString* target = argument == kPdf        ? &request->pdf
                          : argument == kPrint    ? &request->printer
                          : argument == kTemplate ? &request->templateName
                                                  : nullptr;
        if (argument == kSign) {
            request->sign = true;
            continue;
        }
        // Any other word starting with "--" is refused. Everything else is a receipt number
        // wherever it stands, so "--pdf a.pdf R1 --template T R2" gives receipts R1 and R2.
        if (target == nullptr) {
            if (argument.startsWith(QLatin1String("--")))
                return QStringLiteral("未知的参数“%1”。").arg(argument);
            request->receiptNOs.append(argument);
            continue;
        }
        // The next argument is taken as the value without checking it, so "--pdf --sign" makes
        // "--sign" the file name. Only a missing or empty value is refused.
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
            return QStringLiteral("参数 %1 后面缺少值。").arg(argument);
        if (!target->isEmpty())
            return QStringLiteral("参数 %1 只能给一次。").arg(argument);
        *target = arguments.at(++i);
    }
    // Both empty or both set give equal results, so exactly one output must be named.
    if (request->pdf.isEmpty() == request->printer.isEmpty())
        return QStringLiteral("请用 --pdf 文件名 或 --print 打印机名称 指定输出（两者选一）。");
    if (request->sign && request->pdf.isEmpty())
        return QStringLiteral("--sign 只能与 --pdf 一起使用（签名的是 PDF 文件）。");
    if (request->templateName.isEmpty())
        return QStringLiteral("请用 --template 指定模板名称。");
    // A fault found by TemplateNameFault is returned as it stands.
    if (const QString fault = TemplateNameFault(request->templateName); !fault.isEmpty())
        return fault;
    if (request->receiptNOs.isEmpty())
        return QStringLiteral("请给出至少一个收据号。");
    return {};
}

} // namespace

bool IsCommandLinePrinting(int argc, char** argv)
{
    // Starts at 1 to skip the program name. An option anywhere on the line selects command-line
    // printing.
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == kPdf || argument == kPrint || argument == kTemplate || argument == kSign)
            return true;
    }
    return false;
}

int PrintFromCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    Request request;
    if (const QString fault = parse(arguments, &request); !fault.isEmpty()) {
        err << fault << '\n' << kUsage << Qt::endl;
        return 2;
    }
    // The template must be a regular file; a folder of that name fails here with exit code 1.
    const QString templateFile = TemplateFilePath(request.templateName);
    if (!QFileInfo(templateFile).isFile()) {
        err << QStringLiteral("模板“%1”不存在（%2）。").arg(request.templateName, templateFile) << Qt::endl;
        return 1;
    }
    // Counts the numbers given, and the success messages report this count.
    const int count = int(request.receiptNOs.size());
    if (!request.pdf.isEmpty()) {
        // Written receipt by receipt: a PDF of thousands of receipts needs no more memory than one.
        // It is signed when asked, or when every saved PDF is to be signed.
        const bool sign = request.sign || SignSavedPdfs();
        QString error;
        int pages = 0;
        int overflow = 0;
        // Fills error, pages and overflow. On failure only the error text is reported.
        if (!WriteReceiptsPdf(request.templateName, request.receiptNOs, request.pdf, &error, &pages,
                              &overflow, sign)) {
            err << error << Qt::endl;
            return 1;
        }
        // Overflowing text is a warning on err; the exit code stays 0.
        if (overflow > 0)
            err << QStringLiteral("注意：有 %1 处文字在框内放不下，输出会不完整。").arg(overflow) << Qt::endl;
        out << QStringLiteral("已把 %1 张收据（%2 页）写入“%3”%4。")
                   .arg(count)
                   .arg(pages)
                   .arg(request.pdf, sign ? QStringLiteral("，并已电子签名") : QString())
            << Qt::endl;
        return 0;
    }
    // The printer path prepares every page before sending.
    const ReceiptReport receipts = PrepareReceiptsReport(request.templateName, request.receiptNOs);
    if (!receipts.ok()) {
        err << receipts.error << Qt::endl;
        return 1;
    }
    if (receipts.prepared.pages.isEmpty()) {
        err << QStringLiteral("模板“%1”是空的，没有可输出的页面。").arg(request.templateName) << Qt::endl;
        return 1;
    }
    if (const int overflow = receipts.prepared.overflowCount(); overflow > 0)
        err << QStringLiteral("注意：有 %1 处文字在框内放不下，输出会不完整。").arg(overflow) << Qt::endl;

    const int pages = int(receipts.prepared.pages.size());
    report::PrintJob job;
    job.printer = request.printer;
    // The job title joins the receipt numbers with spaces.
    job.title = QStringLiteral("收据 %1").arg(request.receiptNOs.join(QLatin1Char(' ')));
    const report::PrintSubmission sent = report::SendToPrinter(receipts.prepared, job);
    if (!sent.ok()) {
        err << sent.error << Qt::endl;
        return 1;
    }
    out << QStringLiteral("已把 %1 张收据（%2 页）送往打印机“%3”，打印任务号 %4。")
               .arg(count)
               .arg(pages)
               .arg(request.printer)
               .arg(sent.jobId)
        << Qt::endl;
    return 0;
}

int RunCommandLinePrinting(int argc, char** argv)
{
    // Fonts need the toolkit, a screen does not: without a display the offscreen platform serves.
    if (!qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created after the platform variable is set, since the platform is chosen when the
    // application is built.
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        // A problem with the database file raises AppError, which is reported on err with exit
        // code 1.
        Database::checkFile(AppPaths::databasePath());
        QStringList arguments = QGuiApplication::arguments();
        // The first entry is the program itself.
        arguments.removeFirst();
        return PrintFromCommandLine(arguments, out, err);
    } catch (const AppError& e) {
        err << e.message() << Qt::endl;
        return 1;
    }
}
