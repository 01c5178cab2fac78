/*
 * Times each benchmark pair and prints one row per pair. measure runs both sides m_repeats times
 * and calls prepare untimed before every timed run. It reduces each side's milliseconds to their
 * minimum and median. run prints a header, prints each row as soon as it is measured, and then
 * empties the list, so a later run() covers only pairs added after it.
 */
#include "bench/BenchRunner.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {

double timed(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    // Nanoseconds to milliseconds: 2,500,000 ns gives 2.5.
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // An odd count takes the middle value and an even count averages the two middles: {4, 1, 3, 2}
    // sorts to 1 2 3 4 and gives 2.5.
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

} // namespace

BenchRunner::Result BenchRunner::measure(const BenchPair& pair) const
{
    QList<double> project;
    QList<double> bare;
    for (int i = 0; i < m_repeats; ++i) {
        // Alternate which side goes first, so neither always finds the caches warm.
        const bool projectFirst = i % 2 == 0;
        for (int side = 0; side < 2; ++side) {
            const bool projectSide = (side == 0) == projectFirst;
            if (!m_side.isEmpty() &&
                m_side != (projectSide ? QLatin1String("project") : QLatin1String("bare"))) {
                (projectSide ? project : bare).append(0);
                continue;
            }
            pair.prepare();
            if (projectSide)
                project.append(pair.projectTimed ? pair.projectTimed() : timed(pair.project));
            else
                bare.append(pair.bareTimed ? pair.bareTimed() : timed(pair.bare));
        }
    }
    return {*std::min_element(project.begin(), project.end()), median(project),
            *std::min_element(bare.begin(), bare.end()), median(bare)};
}

void BenchRunner::run(bool tsv)
{
    if (tsv)
        std::printf("operation\tworkload\tproject median ms\tbare median ms\tratio\n");
    else
        std::printf("%-44s %-16s %11s %11s %11s %11s %7s\n", "operation", "workload", "project min",
                    "project med", "bare min", "bare med", "ratio");
    for (const BenchPair& pair : std::as_const(m_pairs)) {
        const Result r = measure(pair);
        // A bare median of 0, as when only the project side runs, prints a ratio of 0 instead of
        // dividing by zero.
        const double ratio = r.bareMedian > 0 ? r.projectMedian / r.bareMedian : 0;
        const QByteArray op = pair.operation.toUtf8();
        const QByteArray load = pair.workload.toUtf8();
        if (tsv)
            std::printf("%s\t%s\t%.2f\t%.2f\t%.2f\n", op.constData(), load.constData(), r.projectMedian,
                        r.bareMedian, ratio);
        else
            std::printf("%-44s %-16s %11.2f %11.2f %11.2f %11.2f %6.2fx\n", op.constData(), load.constData(),
                        r.projectMin, r.projectMedian, r.bareMin, r.bareMedian, ratio);
        std::fflush(stdout);
    }
    m_pairs.clear();
}
