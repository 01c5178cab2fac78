#include "tests/support/TestEnvironment.h"

#include "core/common/AppPaths.h"
#include "core/common/Clock.h"
#include "core/common/DataFolder.h"
#include "core/common/Database.h"
#include "core/common/Session.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

TestEnvironment::TestEnvironment()
{
    Database::closeAll();
    AppPaths::setProgramFolder(m_dir.path());
    DataFolder::prepare(m_dir.path(), shippedDataFolder());
    Dialogs::install(&dialogs);
    Clock::reset();
    SetCurrentUser(QString(), QString(), QString());
}

TestEnvironment::~TestEnvironment()
{
    Database::closeAll();
    Dialogs::install(nullptr);
    Clock::reset();
    SetCurrentUser(QString(), QString(), QString());
}

QString TestEnvironment::dataFolder() const
{
    return m_dir.path() + QStringLiteral("/Data");
}

QString TestEnvironment::shippedDataFolder()
{
    const QByteArray source = qgetenv("RECEIPTS_SOURCE_DIR");
    return (source.isEmpty() ? QStringLiteral(RECEIPTS_SOURCE_DIR_DEFAULT) : QString::fromLocal8Bit(source)) +
           QStringLiteral("/Data");
}

void TestEnvironment::exec(const QString& sql) const
{
    QSqlQuery q(Database::connection());
    if (!q.exec(sql))
        QFAIL(qPrintable(QStringLiteral("SQL failed: %1: %2").arg(sql, q.lastError().text())));
}

QString TestEnvironment::scalar(const QString& sql) const
{
    QSqlQuery q(Database::connection());
    if (!q.exec(sql)) {
        qWarning("SQL failed: %s", qPrintable(q.lastError().text()));
        return {};
    }
    return q.next() ? q.value(0).toString() : QString();
}
