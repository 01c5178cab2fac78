#pragma once

#include <QList>

class BenchRunner;
class Workload;

/// The pairs of the benchmark, one function per area. A new operation is one more `runner.add`
/// in the function of its area (or a new function here, called from main).
void AddReceiptListPairs(BenchRunner& runner, const Workload& workload);
void AddReceiptStorePairs(BenchRunner& runner, const Workload& workload);
void AddPrintingPairs(BenchRunner& runner, const Workload& workload);
void AddStartPairs(BenchRunner& runner, const Workload& workload);
// Statistics and export pairs go here: AddStatisticsPairs, AddExportPairs (500k lines, the
// statistics windows' queries and their grid exports against the bare engine and writers).
