/*
 * Picks the queue in use and turns a prepared report into one submitted job. SendToPrinter checks
 * in order that there are pages, that the printer is known, and that its calibration can be read
 * and keeps every item on the paper. Then it moves the report, renders a PDF, checks it is whole,
 * writes it to a temporary file and submits that file through the current queue. Each failure
 * returns a submission that holds only the message, with jobId 0.
 */
#include "core/report/PrintQueue.h"

#include "core/report/CupsPrintQueue.h"
#include "core/report/PrinterCalibration.h"
#include "core/report/ReportPainter.h"

#include <QDir>
#include <QTemporaryFile>

namespace report {

namespace {

PrintQueue*& installed()
{
    static PrintQueue* queue = nullptr;
    return queue;
}

PrintSubmission refused(const QString& error)
{
    PrintSubmission answer;
    answer.error = error;
    return answer;
}

} // namespace

PrintQueue& PrintQueue::current()
{
    // The CUPS queue is built on first use and serves whenever nothing is installed.
    static CupsPrintQueue system;
    return installed() ? *installed() : system;
}

void PrintQueue::install(PrintQueue* queue)
{
    installed() = queue;
}

PrintSubmission SendToPrinter(const PreparedReport& report, PrintJob job)
{
    if (report.pages.isEmpty())
        return refused(QStringLiteral("没有可打印的收据页面：所选模板不存在或是空的。"));
    PrintQueue& queue = PrintQueue::current();
    if (job.printer.trimmed().isEmpty() || !queue.hasPrinter(job.printer))
        return refused(QStringLiteral("没有名为“%1”的打印机。").arg(job.printer));
    QString unreadable;
    // An uncalibrated job uses a zero offset and never reads the settings, so a stored value that
    // cannot be read cannot block it.
    const PrinterOffset offset =
        job.calibrated ? ReadPrinterOffset(job.printer, &unreadable) : PrinterOffset();
    if (!unreadable.isEmpty())
        return refused(unreadable);
    if (const QString fault = OffsetFault(report, offset, job.printer); !fault.isEmpty())
        return refused(fault);
    // With a zero offset the report is used as it is, with no shifted copy.
    const PreparedReport moved = offset.isNull() ? report : report.shifted(offset.millimetres());

    const QByteArray bytes = ReportPainter::pdfBytes(moved);
    if (!ReportPainter::isWholePdf(bytes))
        return refused(QStringLiteral("打印内容没有完整生成，没有送往打印机“%1”。").arg(job.printer));
    // The file is removed when `file` is destroyed on return, so the path given to submit is valid
    // only during that call.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/receipts-print-XXXXXX.pdf"));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return refused(QStringLiteral("无法写入打印用的临时文件（%1），没有送往打印机“%2”。")
                           .arg(file.errorString(), job.printer));
    file.close();
    job.file = file.fileName();
    return queue.submit(job);
}

} // namespace report
