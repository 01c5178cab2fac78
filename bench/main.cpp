// The benchmark of the receipt program: see "Benchmark" in the README, run by scripts/bench.sh.

#include "bench/BenchRunner.h"
#include "bench/ChildRuns.h"
#include "bench/Operations.h"
#include "bench/Workload.h"
#include "core/common/Dialogs.h"
#include "core/settings/AppPaths.h"
#include "core/users/DirectLogin.h"
#include "ui/common/ReceiptsApplication.h"

#include <QCommandLineParser>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

/// Nothing may wait for an answer in a benchmark: any box the project opens is a failure.
class NoDialogs : public Dialogs
{
public:
    // qFatal ends the process, so any box the project opens stops the benchmark loudly instead of
    // waiting for a click.
    void message(Kind, const QString& text) override { qFatal("a message box: %s", qPrintable(text)); }
    bool confirm(const QString& text) override { qFatal("a confirmation: %s", qPrintable(text)); }
    // File choosers answer as if cancelled, and print() answers false.
    QString openFile(const FileRequest&) override { return {}; }
    QString saveFile(const FileRequest&) override { return {}; }
    bool print(QPrinter*) override { return false; }
    void openFolder(const QString&) override {}
};

// Parses a list such as "1k,10k,100k" into 1000, 10000 and 100000; any entry that is not a
// positive whole number, such as "1.5k", is dropped without a message.
QList<int> sizesOf(const QString& text)
{
    QList<int> sizes;
    for (QString part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        part = part.trimmed().toLower();
        int factor = 1;
        if (part.endsWith(QLatin1Char('k')))
            factor = 1000;
        else if (part.endsWith(QLatin1Char('m')))
            factor = 1000000;
        // Example: "2M" becomes "2m", takes factor 1000000 and is chopped to "2", giving 2000000.
        if (factor > 1)
            part.chop(1);
        bool ok = false;
        const int n = part.toInt(&ok);
        if (ok && n > 0)
            sizes.append(n * factor);
    }
    return sizes;
}

void printListMemory(const Workload& workload, bool tsv)
{
    // receipts, first screen ms, MB after start, peak MB with the list shown
    const QStringList f =
        RunChild(ChildRun::ListMemory, workload.programFolder()).trimmed().split(QLatin1Char('\t'));
    // Fewer than four tab-separated fields means the child gave no usable answer, and nothing is
    // printed.
    if (f.size() < 4)
        return;
    // The growth from showing the list: for example, 120.0 MB after start and a 150.5 MB peak
    // print as +30.5.
    const double added = f.at(3).toDouble() - f.at(2).toDouble();
    if (tsv)
        std::printf("list shown: first screen ms / peak MB over start\t%s\t%s\t%.1f\t\n",
                    qPrintable(workload.name()), qPrintable(f.at(1)), added);
    else
        std::printf("list shown in a grid, %-5s first screen %7s ms, memory %6s MB after start, peak %6s MB "
                    "(+%.1f MB)\n",
                    qPrintable(workload.name()), qPrintable(f.at(1)), qPrintable(f.at(2)),
                    qPrintable(f.at(3)), added);
    // Flushing puts the line out at once, in order with the progress lines on stderr.
    std::fflush(stdout);
}

void printChartMemory(const Workload& workload, bool tsv)
{
    // ms to the first paint, MB after start, peak MB; the project's chart, then the bare one
    const auto run = [&](ChildRun kind) {
        return RunChild(kind, workload.programFolder()).trimmed().split(QLatin1Char('\t'));
    };
    // The project's chart and the bare chart each run as their own child; both answers need three
    // fields, or nothing is printed.
    const QStringList project = run(ChildRun::ChartMemory);
    const QStringList bare = run(ChildRun::BareChartMemory);
    if (project.size() < 3 || bare.size() < 3)
        return;
    const double projectAdded = project.at(2).toDouble() - project.at(1).toDouble();
    const double bareAdded = bare.at(2).toDouble() - bare.at(1).toDouble();
    if (tsv)
        std::printf("chart of every receipt shown: peak MB over start\t%s\t%.1f\t%.1f\t\n",
                    qPrintable(workload.name()), projectAdded, bareAdded);
    else
        std::printf("chart of every receipt shown, %-5s project %7s ms, peak +%.1f MB; bare Qt Charts line "
                    "%7s ms, peak +%.1f MB\n",
                    qPrintable(workload.name()), qPrintable(project.at(0)), projectAdded,
                    qPrintable(bare.at(0)), bareAdded);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // When RunAsChild reports that this process was started as a child run, its exit code is
    // returned and nothing below runs.
    int childExit = 0;
    if (RunAsChild(argc, argv, &childExit))
        return childExit;

    ReceiptsApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the program's operations against the bare libraries."));
    parser.addHelpOption();
    const QCommandLineOption sizesOption(QStringLiteral("sizes"),
                                         QStringLiteral("Receipts in the workloads, e.g. 1k,10k,100k,1M."),
                                         QStringLiteral("list"), QStringLiteral("1k,10k,100k"));
    const QCommandLineOption repeatsOption(QStringLiteral("repeats"), QStringLiteral("Runs of each side."),
                                           QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption tsvOption(
        QStringLiteral("tsv"), QStringLiteral("Tab-separated rows: operation, workload, project median ms, "
                                              "bare median ms, ratio."));
    const QCommandLineOption onlyOption(
        QStringLiteral("only"),
        QStringLiteral("Runs only the operations whose name holds this text, e.g. PDF."),
        QStringLiteral("text"));
    const QCommandLineOption kindsOption(
        QStringLiteral("kinds"),
        QStringLiteral("The database kinds to run: local (the file), server (a throwaway PostgreSQL server), "
                       "or both."),
        QStringLiteral("list"), QStringLiteral("local,server"));
    const QCommandLineOption sideOption(
        QStringLiteral("side"),
        QStringLiteral("Runs only one side, project or bare, for a profiler (the other side reads 0)."),
        QStringLiteral("side"));
    parser.addOptions({sizesOption, repeatsOption, tsvOption, onlyOption, kindsOption, sideOption});
    parser.process(app);
    const bool tsv = parser.isSet(tsvOption);
    const QList<int> sizes = sizesOf(parser.value(sizesOption));
    // A non-numeric --repeats reads as 0 and is raised to 1.
    BenchRunner runner(std::max(1, parser.value(repeatsOption).toInt()));
    runner.setOnly(parser.value(onlyOption));
    const QString side = parser.value(sideOption).toLower();
    // Any side other than empty, project or bare ends the run with exit code 2.
    if (!side.isEmpty() && side != QLatin1String("project") && side != QLatin1String("bare")) {
        std::fprintf(stderr, "--side is project or bare\n");
        return 2;
    }
    runner.setSide(side);
    const QStringList kinds = parser.value(kindsOption).toLower().split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Without "local" in --kinds, no local workloads are built, and the start measurements below
    // are skipped.
    const bool local = kinds.contains(QStringLiteral("local"));

    NoDialogs dialogs;
    // Installed before any workload is built, so no project code can open a real box.
    Dialogs::install(&dialogs);
    // QTemporaryDir removes this folder and every workload copy in it when main returns.
    QTemporaryDir root;
    std::vector<std::unique_ptr<Workload>> workloads;
    for (int receipts : local ? sizes : QList<int>{}) {
        std::fprintf(stderr, "preparing %d receipts ...\n", receipts);
        // Each workload is held through a unique_ptr, so the references taken to it stay valid
        // while the vector grows.
        workloads.push_back(std::make_unique<Workload>(root.path(), receipts));
        const Workload& w = *workloads.back();
        AddReceiptListPairs(runner, w);
        AddReceiptStorePairs(runner, w);
        AddStatisticsPairs(runner, w);
        AddExportPairs(runner, w);
        AddImportPairs(runner, w);
        // The pairs added for this size are run before the next size's workload is built.
        runner.run(tsv);
        if (runner.wanted(QStringLiteral("list shown")))
            printListMemory(w, tsv);
        if (runner.wanted(QStringLiteral("chart of every receipt shown")))
            printChartMemory(w, tsv);
    }
    if (!workloads.empty()) {
        // This is the first size given on the command line, which is the smallest only when the
        // list starts with it.
        const Workload& small = *workloads.front();
        AddPrintingPairs(runner, small);
        // Builds a separate workload under root/start; use() comes first so that WriteDirectLogin
        // writes into that workload's folder.
        const auto startsWith = [&root](int receipts, bool directLogin) {
            auto w = std::make_unique<Workload>(root.path() + QStringLiteral("/start"), receipts);
            w->use();
            WriteDirectLogin(directLogin);
            return w;
        };
        // signIn has direct login off, so it measures a start through the login, while empty has
        // it on and no receipts.
        const auto signIn = startsWith(small.receipts(), false);
        const auto empty = startsWith(0, true);
        // Each size workload gets direct login on, so the start-by-size measurements skip the
        // login.
        for (const auto& w : workloads) {
            w->use();
            WriteDirectLogin(true);
        }
        AddStartPairs(runner, small, *signIn);
        for (const auto& w : workloads)
            AddStartSizePair(runner, *w, *empty);
        runner.run(tsv);
    }
    // Server runs depend only on --kinds, not on whether any local workload was built.
    if (kinds.contains(QStringLiteral("server")))
        RunServerPairs(runner, sizes, root.path(), tsv);
    // Uninstalled before the NoDialogs object is destroyed at the end of main.
    Dialogs::install(nullptr);
    return 0;
}
