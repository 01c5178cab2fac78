#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

/// The copies of a backup folder. Hand-made backups are "Data_yyyy-MM-dd-hhmmss.bak",
/// automatic ones "Auto_yyyy-MM-dd-hhmmss.bak"; the moment in the name is when the copy was
/// taken. Other files (safety copies of restores, files being written) are not copies.
class BackupCatalog
{
public:
    struct Entry
    {
        QString path;
        QDateTime moment;
        qint64 size = 0;
        bool automatic = false;
    };

    /// The copies of `folder`, newest first.
    static QList<Entry> list(const QString& folder);
    /// The automatic copies of `folder`, oldest first.
    static QStringList automaticNames(const QString& folder);
    /// "Auto_yyyy-MM-dd-hhmmss.bak" for the moment.
    static QString automaticName(const QDateTime& moment);
    /// The moment in a copy's file name; invalid when the name is not a copy's.
    static QDateTime momentOf(const QString& fileName, bool* automatic = nullptr);
    /// The moment of the newest copy of either kind; invalid when there is none.
    static QDateTime newest(const QString& folder);
    /// The moment of the newest copy of either kind taken up to `now`; invalid when there is none.
    /// `future` (when given) receives the newest moment after `now`, invalid when there is none.
    static QDateTime newestUntil(const QString& folder, const QDateTime& now, QDateTime* future);
    /// Whether an automatic copy of `day` is in `folder`.
    static bool hasAutomaticOf(const QString& folder, const QDate& day);
};
