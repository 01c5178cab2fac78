#pragma once

#include <QString>

/// A new file readable and writable by its owner only from the moment it exists (backups and
/// copies of the database hold password hashes): created exclusively, written, flushed to the disk
/// and closed, every step checked. A PrivateFile not finished is removed when it goes.
class PrivateFile
{
public:
    explicit PrivateFile(const QString& path);
    ~PrivateFile();
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    /// Creates the file; false (with a Chinese reason in `why`) when it exists or cannot be made.
    bool create(QString* why);
    bool write(const char* data, qint64 size, QString* why);
    /// Flushes the contents to the disk and closes the file, which then stays.
    bool finish(QString* why);
    /// Closes and removes the file.
    void discard();

    /// An empty private file for a program that writes into a file it is given (pg_dump, VACUUM INTO).
    static bool createEmpty(const QString& path, QString* why);
    /// Copies `from` into the new private file `to`; on failure `to` does not exist.
    static bool copy(const QString& from, const QString& to, QString* why);
    /// A Chinese sentence for a system error number (disk full, no permission …).
    static QString reasonOf(int error);

private:
    bool fail(int error, QString* why);

    QString m_path;
    int m_fd = -1;
    bool m_finished = false;
};
