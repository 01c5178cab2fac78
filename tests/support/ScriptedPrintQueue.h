#pragma once

#include "core/report/PrintQueue.h"

#include <QFile>
#include <QStringList>

/// A print queue that answers as the test scripts it, installed for the life of the object: it knows
/// the printers listed in `printers`, keeps a copy of each document handed in (`documents`) and
/// answers with the next job number, or with `refusal` when that is set, as a queue that rejects
/// jobs does.
class ScriptedPrintQueue final : public report::PrintQueue
{
public:
    explicit ScriptedPrintQueue(QStringList knownPrinters) : printers(std::move(knownPrinters))
    {
        report::PrintQueue::install(this);
    }
    ~ScriptedPrintQueue() override { report::PrintQueue::install(nullptr); }
    ScriptedPrintQueue(const ScriptedPrintQueue&) = delete;
    ScriptedPrintQueue& operator=(const ScriptedPrintQueue&) = delete;

    bool hasPrinter(const QString& printer) override { return printers.contains(printer); }

    report::PrintSubmission submit(const report::PrintJob& job) override
    {
        jobs.append(job);
        QFile file(job.file);
        documents.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        report::PrintSubmission answer;
        if (!refusal.isEmpty())
            answer.error = refusal;
        else
            answer.jobId = ++lastJobId;
        return answer;
    }

    QStringList printers;
    QString refusal;
    QList<report::PrintJob> jobs;
    QList<QByteArray> documents;
    int lastJobId = 40;
};
