/*
 * Parses and lists a folder's backup copies by their file names. momentOf is the single gate:
 * list, automaticNames and everything built on them skip any name it rejects. list sorts newest
 * first, which newestUntil relies on to stop at its first match.
 */
#include "core/shell/BackupCatalog.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString kAutomatic = QStringLiteral("Auto_");
const QString kManual = QStringLiteral("Data_");
const QString kMomentFormat = QStringLiteral("yyyy-MM-dd-hhmmss");

} // namespace

QDateTime BackupCatalog::momentOf(const QString& fileName, bool* automatic)
{
    const bool isAutomatic = fileName.startsWith(kAutomatic);
    if (!isAutomatic && !fileName.startsWith(kManual))
        return {};
    // Both prefixes have five characters, so one length fits both: 5 for the prefix, 17 for the
    // moment and 4 for ".bak" make 26, and any other length is refused.
    if (!fileName.endsWith(QLatin1String(".bak")) || fileName.size() != kManual.size() + 17 + 4)
        return {};
    // Slicing after kManual's length also fits "Auto_" names. A moment that cannot be parsed, such
    // as month 13, leaves the result invalid, so the name is rejected.
    const QDateTime moment = QDateTime::fromString(fileName.mid(kManual.size(), 17), kMomentFormat);
    if (moment.isValid() && automatic)
        *automatic = isAutomatic;
    return moment;
}

QList<BackupCatalog::Entry> BackupCatalog::list(const QString& folder)
{
    QList<Entry> entries;
    const QFileInfoList files = QDir(folder).entryInfoList(
        {kManual + QStringLiteral("*.bak"), kAutomatic + QStringLiteral("*.bak")}, QDir::Files);
    for (const QFileInfo& file : files) {
        Entry entry;
        entry.moment = momentOf(file.fileName(), &entry.automatic);
        if (!entry.moment.isValid())
            continue;
        entry.path = file.absoluteFilePath();
        entry.size = file.size();
        entries.append(entry);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // At equal moments the hand-made copy sorts first, since false orders before true.
        return a.moment != b.moment ? a.moment > b.moment : a.automatic < b.automatic;
    });
    return entries;
}

QStringList BackupCatalog::automaticNames(const QString& folder)
{
    QStringList names;
    // The names sort by their moment.
    for (const QString& name :
         QDir(folder).entryList({kAutomatic + QStringLiteral("*.bak")}, QDir::Files, QDir::Name)) {
        // The glob also matches names like "Auto_old.bak"; only names that momentOf accepts are
        // kept.
        if (momentOf(name).isValid())
            names.append(name);
    }
    return names;
}

QString BackupCatalog::automaticName(const QDateTime& moment)
{
    return kAutomatic + moment.toString(kMomentFormat) + QStringLiteral(".bak");
}

QDateTime BackupCatalog::newest(const QString& folder)
{
    const QList<Entry> entries = list(folder);
    return entries.isEmpty() ? QDateTime() : entries.constFirst().moment;
}

QDateTime BackupCatalog::newestUntil(const QString& folder, const QDateTime& now, QDateTime* future)
{
    QDateTime newest;
    if (future)
        *future = QDateTime();
    for (const Entry& entry : list(folder)) { // newest first
        // Copies dated after now are passed over. The list runs newest first, so the first one
        // passed is the newest future copy, and future is therefore set only while it is still
        // invalid.
        if (entry.moment <= now) {
            newest = entry.moment;
            break;
        }
        if (future && !future->isValid())
            *future = entry.moment;
    }
    return newest;
}

bool BackupCatalog::hasAutomaticOf(const QString& folder, const QDate& day)
{
    // The trailing dash limits the match to copies taken on that day.
    const QString prefix = kAutomatic + day.toString(QStringLiteral("yyyy-MM-dd-"));
    const QStringList names = automaticNames(folder);
    return std::any_of(names.cbegin(), names.cend(),
                       [&prefix](const QString& name) { return name.startsWith(prefix); });
}
