/*
 * Feeds the backup window's table. reload reads the catalog and the ownership record, then
 * startChecks runs fileProblem for every unchecked copy on a single low-priority worker thread.
 * The worker fills a shared hash. The finished handler runs on the model's thread: it merges the
 * hash into m_results and repaints the check column, then either starts another round, if the list
 * changed meanwhile, or emits checksDone.
 */
#include "core/shell/BackupListModel.h"

#include "core/shell/BackupCopyCheck.h"
#include "core/shell/BackupOwner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <memory>

BackupListModel::BackupListModel(QObject* parent) : QAbstractTableModel(parent) {}

BackupListModel::~BackupListModel()
{
    // The worker is the model's child; waiting keeps it from being destroyed while it still runs.
    if (m_worker)
        m_worker->wait();
}

QString BackupListModel::keyOf(const BackupCatalog::Entry& entry)
{
    // Size and modification time are part of the key. A file replaced under the same name, say
    // grown from 2 KB to 3 KB, is checked again, while an unchanged one keeps its result.
    return entry.path + QLatin1Char('|') + QString::number(entry.size) + QLatin1Char('|') +
           QString::number(QFileInfo(entry.path).lastModified().toMSecsSinceEpoch());
}

void BackupListModel::reload(const QString& folder)
{
    beginResetModel();
    m_entries = BackupCatalog::list(folder);
    m_earlier = BackupOwner::earlierCopies(folder);
    endResetModel();
    startChecks();
}

void BackupListModel::startChecks()
{
    // Only one worker runs at a time; m_again makes its finished handler call this again.
    if (m_worker) {
        m_again = true; // the list changed under the checks at work
        return;
    }
    QList<QPair<QString, QString>> pending; // key, path
    for (const BackupCatalog::Entry& entry : std::as_const(m_entries)) {
        const QString key = keyOf(entry);
        if (!m_results.contains(key))
            pending.append({key, entry.path});
    }
    if (pending.isEmpty()) {
        Q_EMIT checksDone();
        return;
    }
    // The lambda captures the results hash by value, so the worker never touches the model's
    // members, and the handler reads the hash only after finished.
    const auto results = std::make_shared<QHash<QString, QString>>();
    m_worker = QThread::create([pending, results] {
        for (const auto& [key, path] : pending)
            results->insert(key, BackupCopyCheck::fileProblem(path));
    });
    m_worker->setParent(this);
    // finished is emitted on the worker thread while this context lives on the model's thread, so
    // the handler runs queued there.
    connect(m_worker, &QThread::finished, this, [this, results] {
        m_worker->deleteLater();
        m_worker = nullptr;
        // Merging keeps earlier results, including those of files no longer listed.
        m_results.insert(*results);
        if (!m_entries.isEmpty())
            Q_EMIT dataChanged(index(0, CheckColumn), index(int(m_entries.size()) - 1, CheckColumn),
                               {Qt::DisplayRole, Qt::ToolTipRole});
        if (m_again) {
            m_again = false;
            startChecks();
            return;
        }
        Q_EMIT checksDone();
    });
    m_worker->start(QThread::LowPriority);
}

void BackupListModel::waitForChecks()
{
    while (m_worker) {
        m_worker->wait();
        // The queued handler clears m_worker and may start another round, so the loop goes on
        // until no worker is left.
        QCoreApplication::sendPostedEvents(this);
    }
}

QString BackupListModel::checkText(int row) const
{
    const auto found = m_results.constFind(keyOf(m_entries.at(row)));
    if (found == m_results.cend())
        return QStringLiteral("检查中…");
    return found->isEmpty() ? QStringLiteral("通过") : QStringLiteral("未通过：") + *found;
}

QString BackupListModel::sizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
    if (bytes >= 1024)
        return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
    return QStringLiteral("%1 B").arg(bytes);
}

int BackupListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int BackupListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BackupListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const BackupCatalog::Entry& entry = m_entries.at(index.row());
    if (role == Qt::ToolTipRole && index.column() == CheckColumn) {
        const auto found = m_results.constFind(keyOf(entry));
        // A passed check has an empty problem and so an empty tooltip; a check not yet done has
        // none at all.
        return found == m_results.cend() ? QVariant()
                                         : QVariant(BackupCopyCheck::failedText(entry.path, *found));
    }
    if (role == Qt::TextAlignmentRole && index.column() == SizeColumn)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case DateColumn:
        return entry.moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case SizeColumn:
        return sizeText(entry.size);
    case KindColumn:
        return entry.automatic ? QStringLiteral("自动") : QStringLiteral("手动");
    case CheckColumn:
        return checkText(index.row());
    case DatabaseColumn:
        // A copy counts as earlier when its bare file name is in the record's list.
        return m_earlier.contains(QFileInfo(entry.path).fileName()) ? kEarlierText : kOwnText;
    case FileColumn:
        return QDir::toNativeSeparators(entry.path);
    default:
        return {};
    }
}

QVariant BackupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QString headers[] = {QStringLiteral("日期"),       QStringLiteral("大小"),
                                      QStringLiteral("类型"),       QStringLiteral("检查结果"),
                                      QStringLiteral("所属数据库"), QStringLiteral("文件")};
    // The header texts follow the order of the Column enumeration.
    return section >= 0 && section < ColumnCount ? QVariant(headers[section]) : QVariant();
}
