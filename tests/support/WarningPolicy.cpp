#include "tests/support/WarningPolicy.h"

#include <QRegularExpression>
#include <QStringList>
#include <atomic>
#include <cstdio>

namespace {

std::atomic<int> g_unexpected{0};
QtMessageHandler g_previous = nullptr;

/// Notices of the headless platform and of the font set-up, not faults of ours.
bool allowed(const QString& message)
{
    static const QList<QRegularExpression> patterns = {
        QRegularExpression(QStringLiteral("^This plugin does not support")),
        QRegularExpression(QStringLiteral("^QFont::setPointSizeF: Point size <= 0")),
        QRegularExpression(QStringLiteral("^propagateSizeHints\\(\\) is not supported")),
        QRegularExpression(QStringLiteral("^QStandardPaths: XDG_RUNTIME_DIR")),
        QRegularExpression(QStringLiteral("^Populating font family aliases took")),
        QRegularExpression(QStringLiteral("^OpenType support missing for")),
    };
    for (const QRegularExpression& pattern : patterns) {
        if (pattern.match(message).hasMatch())
            return true;
    }
    return false;
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if ((type == QtWarningMsg || type == QtCriticalMsg) && !allowed(message)) {
        ++g_unexpected;
        std::fprintf(stderr, "UNEXPECTED QT WARNING: %s\n", qPrintable(message));
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

void WarningPolicy::install()
{
    g_previous = qInstallMessageHandler(handler);
}

int WarningPolicy::unexpectedCount()
{
    return g_unexpected.load();
}

int WarningPolicy::finish(int testExitCode)
{
    if (g_unexpected.load() > 0) {
        std::fprintf(stderr, "FAIL: %d unexpected Qt warning(s), listed above as UNEXPECTED QT WARNING.\n",
                     g_unexpected.load());
        return testExitCode != 0 ? testExitCode : 1;
    }
    return testExitCode;
}
