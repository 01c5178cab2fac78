#pragma once

#include "core/report/PreparedReport.h"

#include <QString>

namespace report {

/// What a print job asks of the printer's queue.
struct PrintJob
{
    QString printer; ///< the queue's name as the system lists it
    QString file;    ///< a finished PDF document
    QString title;   ///< shown in the queue
    int copies = 1;
    bool collate = true;
    QString sides;      ///< "two-sided-long-edge" …; empty: as the printer is set up
    QString pageRanges; ///< "2-3"; empty: every page
    /// Moved by the printer's calibration; off for the calibration sheet, which measures the printer.
    bool calibrated = true;
};

/// The queue's answer: the job number it gave, or why it took no job.
struct PrintSubmission
{
    int jobId = 0;
    QString error; ///< a Chinese message naming the printer; empty when the queue took the job
    bool ok() const { return error.isEmpty(); }
};

/// The system's print queues, where finished documents are handed in. The program uses the CUPS
/// queues; tests install a queue of their own that accepts or refuses as they script it.
class PrintQueue
{
public:
    virtual ~PrintQueue() = default;

    /// Whether the system knows a printer of that name.
    virtual bool hasPrinter(const QString& printer) = 0;
    /// Hands the job in: checks that the queue accepts jobs and the printer is not stopped, submits
    /// the file and checks the job the queue answered with.
    virtual PrintSubmission submit(const PrintJob& job) = 0;

    static PrintQueue& current();
    /// Installs the queue in use; the caller keeps ownership. nullptr restores the system's queues.
    static void install(PrintQueue* queue);
};

/// Prints the pages on a printer through the installed queue: moved by the printer's calibration,
/// made into one PDF document that is checked whole, and handed in as one job. The answer holds
/// the job number, or the reason nothing was printed (an unknown printer, an unreadable calibration,
/// a queue that refused the job or a job that failed at once).
PrintSubmission SendToPrinter(const PreparedReport& report, PrintJob job);

} // namespace report
