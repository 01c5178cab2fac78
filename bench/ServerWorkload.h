#pragma once

#include <QString>
#include <memory>

class BarePq;
class PgTestServer;

/// A program folder whose Config.ini names a fresh database on the benchmark's throwaway
/// PostgreSQL server, holding `receipts` receipts of five lines each with the same texts as the
/// local workload (Workload), made by the server itself in two statements.
class ServerWorkload
{
public:
    ServerWorkload(const QString& root, int receipts, PgTestServer& server);
    ~ServerWorkload();

    QString programFolder() const { return m_folder; }
    int receipts() const { return m_receipts; }
    /// "10k server" and the like.
    QString name() const;
    /// Makes this the program folder the project's code works on.
    void use() const;
    /// The bare side's own connection to the same database.
    const BarePq& bare() const { return *m_bare; }

private:
    QString m_folder;
    int m_receipts;
    std::unique_ptr<BarePq> m_bare;
};
