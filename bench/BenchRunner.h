#pragma once

#include <QList>
#include <QString>
#include <functional>

/// One row of the benchmark: the project's way and the bare library's way of doing the same work.
/// `prepare` runs untimed before every timed run (of either side).
struct BenchPair
{
    QString operation;
    QString workload;
    std::function<void()> project;
    std::function<void()> bare;
    std::function<void()> prepare = [] {};
    /// Sides that time themselves (a child process telling when its window was mapped) answer
    /// their milliseconds here; `project` and `bare` are then not called.
    std::function<double()> projectTimed = {};
    std::function<double()> bareTimed = {};
};

/// Runs every pair `repeats` times, project and bare interleaved so that a noisy machine slows
/// both alike, and prints min and median of both sides and the ratio of the medians.
class BenchRunner
{
public:
    explicit BenchRunner(int repeats) : m_repeats(repeats) {}

    /// Only operations whose name holds `part` run (all when empty).
    void setOnly(const QString& part) { m_only = part; }
    bool wanted(const QString& operation) const { return operation.contains(m_only, Qt::CaseInsensitive); }
    /// Only this side runs ("project" or "bare"; both when empty), so that a profiler sees one of them.
    void setSide(const QString& side) { m_side = side; }

    void add(BenchPair pair)
    {
        if (wanted(pair.operation))
            m_pairs.append(std::move(pair));
    }
    /// Runs the pairs added so far and prints their rows as they finish.
    void run(bool tsv);

private:
    struct Result
    {
        double projectMin, projectMedian, bareMin, bareMedian;
    };
    Result measure(const BenchPair& pair) const;

    int m_repeats;
    QString m_only;
    QString m_side;
    QList<BenchPair> m_pairs;
};
