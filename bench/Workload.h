#pragma once

#include <QString>

/// A program folder with a fresh Data/ holding `receipts` receipts of five lines each, in a
/// temporary folder of the benchmark. Numbers are "SJ" and eight digits, newest last. The
/// database is made once and kept under the benchmark's build folder (workloads/receipts-N),
/// reused while its stamp (the generator's version, the shipped schema and rows) still matches
/// and made anew otherwise; each run works on a copy, so runs start from the same file.
class Workload
{
public:
    Workload(const QString& root, int receipts);

    QString programFolder() const { return m_folder; }
    QString databasePath() const { return m_folder + QStringLiteral("/Data/Data.mdb"); }
    int receipts() const { return m_receipts; }
    /// "1k", "10k", "100k", "1M"; "empty" for none.
    QString name() const;
    /// Makes this the program folder the project's code works on.
    void use() const;

    /// The folder the prepared workloads are kept in.
    static QString cacheFolder();

private:
    /// Fills the program folder `folder` with the receipts.
    static void fill(const QString& folder, int receipts);

    QString m_folder;
    int m_receipts;
};
