#pragma once

#include <QString>

/// A program folder with a fresh Data/ holding `receipts` receipts of five lines each, made in
/// a temporary folder by the benchmark itself. Numbers are "SJ" and eight digits, newest last.
class Workload
{
public:
    Workload(const QString& root, int receipts);

    QString programFolder() const { return m_folder; }
    QString databasePath() const { return m_folder + QStringLiteral("/Data/Data.mdb"); }
    int receipts() const { return m_receipts; }
    /// "1k", "10k", "100k", "1M".
    QString name() const;
    /// Makes this the program folder the project's code works on.
    void use() const;

private:
    QString m_folder;
    int m_receipts;
};
