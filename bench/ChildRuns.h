#pragma once

#include <QString>

/// Work the benchmark runs in a process of its own: a program start, or a list whose memory is
/// measured without what earlier pairs left behind.
enum class ChildRun
{
    ProjectStart,    ///< the program's start to its mapped main window, direct login on
    BareStart,       ///< a bare QMainWindow showing a line of Chinese text in the same fonts
    ListMemory,      ///< 全部单据 in a shown grid: first-screen time and memory
    ChartMemory,     ///< 收据统计's chart of every receipt, shown: time and memory
    BareChartMemory, ///< a bare Qt Charts line of every receipt, shown: time and memory
    ProjectSignIn,   ///< the program's start to its sign-in window shown, ready for typing
    BareSignIn,      ///< the bare window with a bare dialog of a name and a password over it
};

/// Runs the benchmark itself as a child doing `run` on the program folder; answers its output.
/// Ends the benchmark when the child fails.
QString RunChild(ChildRun run, const QString& programFolder);

/// Runs a start child and answers the milliseconds from starting the process to its main window
/// mapped and painted, as the child tells them; the child's exit is not counted.
double RunStartChild(ChildRun run, const QString& programFolder);

/// The child's side: true when `argv` asks for a child run, which then has run; `exitCode` is set.
bool RunAsChild(int argc, char** argv, int* exitCode);
