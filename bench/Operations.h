#pragma once

#include <QList>
#include <QString>
#include <memory>

class BenchRunner;
class ReceiptLinesModel;
struct ReceiptEntry;
class QWidget;
class Workload;

/// The pairs of the benchmark, one function per area. A new operation is one more `runner.add`
/// in the function of its area (or a new function here, called from main).
void AddReceiptListPairs(BenchRunner& runner, const Workload& workload);
void AddReceiptStorePairs(BenchRunner& runner, const Workload& workload);
void AddPrintingPairs(BenchRunner& runner, const Workload& workload);
/// The start to the main window (direct login on in `workload`) and to the sign-in window (direct
/// login off in `signIn`), against a bare window.
void AddStartPairs(BenchRunner& runner, const Workload& workload, const Workload& signIn);
/// The start with `workload`'s database against the start with an empty one, both direct login.
void AddStartSizePair(BenchRunner& runner, const Workload& workload, const Workload& empty);
/// The statistics windows' two queries against the bare engine reading every row (about five
/// lines per receipt, so 100k receipts are 500k lines for the sales statistics).
void AddStatisticsPairs(BenchRunner& runner, const Workload& workload);
/// A chart of every receipt of the program folder in use, the project's (bars) and a bare Qt
/// Charts one (one line series), for the memory child runs; not yet shown.
std::unique_ptr<QWidget> ProjectChartOfEveryReceipt();
std::unique_ptr<QWidget> BareChartOfEveryReceipt(const QString& databasePath);
/// The xlsx export of the receipt statistics grid against libxlsxwriter writing the same cells.
void AddExportPairs(BenchRunner& runner, const Workload& workload);
/// 10 000 products read from an .xlsx file, previewed and imported, against the bare read of the
/// same workbook and libsqlite3 inserting its rows.
void AddImportPairs(BenchRunner& runner, const Workload& workload);
/// 全部单据 filled on the database in use and the texts of its first `rows` rows formed (every row
/// when 0); answers the characters formed. The same for both database kinds.
qsizetype ReadReceiptListTexts(int rows);
/// The header of every receipt the add pairs store (an empty number: the next running one).
ReceiptEntry BenchReceiptEntry(const QString& receiptNO);
/// A receipt grid of 40 lines, as the add pairs of both kinds store it.
std::shared_ptr<ReceiptLinesModel> FortyLineGrid();
/// The server kind: a throwaway PostgreSQL server (the one the tests start) holding a workload of
/// each size, the project's list, add and statistics against bare libpq running the same
/// statements. Prints that the pairs were skipped, and why, when no server can be started.
void RunServerPairs(BenchRunner& runner, const QList<int>& sizes, const QString& root, bool tsv);
