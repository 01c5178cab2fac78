/*
 * Sends print jobs to the local CUPS server. A printer name, optionally written as
 * "queue/instance", is looked up as a CUPS destination. submit refuses a queue that is not
 * accepting jobs or is stopped, then builds the copies, collation, sides and page-range options
 * and hands the file to cupsPrintFile2. Right after that it looks the new job up once, to report a
 * job that was already aborted or canceled. Every failure comes back as a user-facing message in
 * PrintSubmission.error, with jobId set to 0 whenever CUPS did not take the job.
 */
#include "core/report/CupsPrintQueue.h"

#include <cups/cups.h>
#include <memory>

namespace report {

namespace {

/// A printer may be named with an instance ("Office/duplex"); the queue is the part before it.
struct Destination
{
    QByteArray queue;
    QByteArray instance;

    explicit Destination(const QString& printer)
    {
        // For example, "Office/duplex" gives queue "Office" and instance "duplex", and "Office"
        // alone gives an empty instance. "/x" gives an empty queue, which namedDest refuses.
        const qsizetype slash = printer.indexOf(QLatin1Char('/'));
        queue = (slash < 0 ? printer : printer.left(slash)).toLocal8Bit();
        if (slash >= 0)
            instance = printer.mid(slash + 1).toLocal8Bit();
    }
};

struct DestFree
{
    // cupsGetNamedDest returns a single destination, so it is freed as an array of one.
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestFree>;

DestPtr namedDest(const QString& printer)
{
    const Destination d(printer);
    // cupsGetNamedDest with a null name returns the default destination, so an empty queue name
    // has to be refused here. Otherwise any name starting with "/" would print to the default
    // printer.
    if (d.queue.isEmpty())
        return nullptr;
    return DestPtr(cupsGetNamedDest(CUPS_HTTP_DEFAULT, d.queue.constData(),
                                    d.instance.isEmpty() ? nullptr : d.instance.constData()));
}

QString option(const cups_dest_t* dest, const char* name)
{
    // cupsGetOption gives null for an option that is missing, which becomes an empty QString.
    return QString::fromUtf8(cupsGetOption(name, dest->num_options, dest->options));
}

QString lastError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

/// The state of the job the queue just took; IPP_JSTATE_PENDING when it is not listed (yet).
ipp_jstate_t jobState(const QByteArray& queue, int jobId)
{
    cups_job_t* jobs = nullptr;
    // myjobs = 0 lists the jobs of all users on this queue, in every state. A job id that is not
    // found leaves the state at pending.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 0, CUPS_WHICHJOBS_ALL);
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    for (int i = 0; i < count; ++i)
        if (jobs[i].id == jobId)
            state = jobs[i].state;
    cupsFreeJobs(count, jobs);
    return state;
}

} // namespace

bool CupsPrintQueue::hasPrinter(const QString& printer)
{
    return namedDest(printer) != nullptr;
}

PrintSubmission CupsPrintQueue::submit(const PrintJob& job)
{
    PrintSubmission answer;
    const DestPtr dest = namedDest(job.printer);
    if (!dest) {
        answer.error = QStringLiteral("没有名为“%1”的打印机。").arg(job.printer);
        return answer;
    }
    // The state reasons are read once and used in both refusals below. When they are empty, a
    // generic word takes their place.
    const QString reason = option(dest.get(), "printer-state-reasons");
    if (option(dest.get(), "printer-is-accepting-jobs") == QLatin1String("false")) {
        answer.error = QStringLiteral("打印机“%1”的队列拒绝接收打印任务（%2），没有打印。")
                           .arg(job.printer, reason.isEmpty() ? QStringLiteral("已停止接收") : reason);
        return answer;
    }
    // "5" is the IPP printer-state value for a stopped printer.
    if (option(dest.get(), "printer-state") == QLatin1String("5")) {
        answer.error = QStringLiteral("打印机“%1”已停止（%2），没有打印。")
                           .arg(job.printer, reason.isEmpty() ? QStringLiteral("暂停") : reason);
        return answer;
    }

    cups_option_t* options = nullptr;
    int count = 0;
    // A copy count of zero or less still prints one copy.
    count = cupsAddIntegerOption("copies", qMax(1, job.copies), count, &options);
    count = cupsAddOption("multiple-document-handling",
                          job.collate ? "separate-documents-collated-copies"
                                      : "separate-documents-uncollated-copies",
                          count, &options);
    if (!job.sides.isEmpty())
        count = cupsAddOption("sides", job.sides.toUtf8().constData(), count, &options);
    if (!job.pageRanges.isEmpty())
        count = cupsAddOption("page-ranges", job.pageRanges.toUtf8().constData(), count, &options);
    const Destination d(job.printer);
    answer.jobId = cupsPrintFile2(CUPS_HTTP_DEFAULT, d.queue.constData(), job.file.toLocal8Bit().constData(),
                                  job.title.toUtf8().constData(), count, options);
    // The options are freed right after submission, before the result is examined, so every path
    // below has already released them.
    cupsFreeOptions(count, options);
    // cupsPrintFile2 returns 0 on failure. Any non-positive id is set to 0, and
    // cupsLastErrorString supplies the reason.
    if (answer.jobId <= 0) {
        answer.jobId = 0;
        answer.error = QStringLiteral("打印机“%1”没有接受打印任务：%2").arg(job.printer, lastError());
        return answer;
    }
    // The state is looked up only once, right after submission. Only an abort or cancel that has
    // already happened by then is reported.
    const ipp_jstate_t state = jobState(d.queue, answer.jobId);
    if (state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED)
        answer.error = QStringLiteral("打印机“%1”的打印任务 %2 %3，没有打印。")
                           .arg(job.printer)
                           .arg(answer.jobId)
                           .arg(state == IPP_JSTATE_ABORTED ? QStringLiteral("失败（已中止）")
                                                            : QStringLiteral("已被取消"));
    return answer;
}

} // namespace report
