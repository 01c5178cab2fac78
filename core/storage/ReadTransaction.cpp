#include "core/storage/ReadTransaction.h"

#include "core/common/AppError.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseKind.h"

ReadTransaction::ReadTransaction()
{
    try {
        if (Transaction::active() || Database::kind() != DatabaseKind::Local)
            return;
        m_db = Database::connection();
        m_open = m_db.transaction();
    } catch (const AppError&) {
        // The reads meet the same failure and report it as they do without a transaction.
    }
}

ReadTransaction::~ReadTransaction()
{
    // Nothing was written: the end only lets the lock go.
    if (m_open && !m_db.commit())
        m_db.rollback();
}
