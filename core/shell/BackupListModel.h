#pragma once

#include "core/shell/BackupCatalog.h"

#include <QAbstractTableModel>
#include <QHash>

class QThread;

/// The copies of the backup folder for the backup window, newest first: date, size, kind
/// ("手动" hand-made, "自动" automatic), the check's result ("未通过：" with the reason), whose
/// copy it is ("本数据库", or "早于记录，来源未知" for a copy from before the folder recorded its
/// database, see BackupOwner) and the file name. The copies are
/// checked on a worker thread (BackupCopyCheck::checkFile); until a result is there the column
/// says "检查中…". A result is kept while the file keeps its size and time.
class BackupListModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY(BackupListModel)

public:
    enum Column
    {
        DateColumn,
        SizeColumn,
        KindColumn,
        CheckColumn,
        DatabaseColumn,
        FileColumn,
        ColumnCount
    };

    explicit BackupListModel(QObject* parent = nullptr);
    ~BackupListModel() override;

    /// Lists `folder` again and checks the copies not checked yet.
    void reload(const QString& folder);
    /// Waits for the checks at work (tests, closing).
    void waitForChecks();

    const QList<BackupCatalog::Entry>& entries() const { return m_entries; }
    QString checkText(int row) const;

    static inline const QString kOwnText = QStringLiteral("本数据库");
    static inline const QString kEarlierText = QStringLiteral("早于记录，来源未知");

    /// "12.3 MB", "456 KB", "789 B".
    static QString sizeText(qint64 bytes);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    /// Every copy listed has its check's result.
    void checksDone();

private:
    static QString keyOf(const BackupCatalog::Entry& entry);
    void startChecks();

    QList<BackupCatalog::Entry> m_entries;
    QStringList m_earlier;             ///< copies from before the folder recorded its database
    QHash<QString, QString> m_results; ///< by keyOf: empty when the copy passed
    QThread* m_worker = nullptr;
    bool m_again = false;
};
