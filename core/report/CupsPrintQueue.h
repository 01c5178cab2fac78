#pragma once

#include "core/report/PrintQueue.h"

namespace report {

/// The print queues of the local CUPS server.
class CupsPrintQueue final : public PrintQueue
{
public:
    bool hasPrinter(const QString& printer) override;
    PrintSubmission submit(const PrintJob& job) override;
};

} // namespace report
