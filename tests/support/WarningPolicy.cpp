/*
 * Counts and prints every Qt warning or critical message that does not begin with an allowed
 * start, and passes every message on to the previous handler. The same list feeds two paths. One
 * is the process handler from install(), which covers start-up and shutdown. The other is a
 * look-ahead pattern given to QTest::failOnWarning, which covers messages inside test functions.
 * finish() turns the count into the exit code.
 */
#include "tests/support/WarningPolicy.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <atomic>
#include <cstdio>

namespace {

std::atomic<int> g_unexpected{0};
QtMessageHandler g_previous = nullptr;

/// Notices of the headless platform and of the font set-up, not faults of ours.
const QStringList& allowedStarts()
{
    // Each entry is a regular-expression fragment, not plain text, which is why its parentheses
    // are escaped; each one is matched at the start of the message.
    static const QStringList starts = {
        QStringLiteral("This plugin does not support"),
        QStringLiteral("QFont::setPointSizeF: Point size <= 0"),
        QStringLiteral("propagateSizeHints\\(\\) is not supported"),
        QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR"),
        QStringLiteral("Populating font family aliases took"),
        QStringLiteral("OpenType support missing for"),
    };
    return starts;
}

bool allowed(const QString& message)
{
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> list;
        for (const QString& start : allowedStarts())
            list.append(QRegularExpression(QLatin1Char('^') + start));
        return list;
    }();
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

void WarningPolicy::failOnUnexpected()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 3, 0)
    // Matches any message that does not start with an allowed start: with starts A and B the
    // pattern is ^(?!A|B).
    static const QRegularExpression unexpected(QStringLiteral("^(?!") + allowedStarts().join(u'|') +
                                               QStringLiteral(")"));
    QTest::failOnWarning(unexpected);
#endif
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
        // A run that already failed keeps its own code; a run that passed becomes 1.
        return testExitCode != 0 ? testExitCode : 1;
    }
    return testExitCode;
}
