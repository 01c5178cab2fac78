#pragma once

#include "core/common/AppError.h"

#include <QString>

/// An export that could not be written; the message names the file.
class ExportError : public AppError
{
public:
    using AppError::AppError;
    QString className() const override { return QStringLiteral("ExportError"); }
};

/// The file an export writes: first a temporary file beside it, which commit() renames into
/// place, so a failed or cancelled export never leaves half a file nor replaces the old one.
class ExportTarget
{
public:
    /// Throws ExportError when the folder cannot take the file.
    explicit ExportTarget(const QString& path);
    ~ExportTarget();
    ExportTarget(const ExportTarget&) = delete;
    ExportTarget& operator=(const ExportTarget&) = delete;

    const QString& path() const { return m_path; }
    const QString& temporaryPath() const { return m_temporary; }
    /// Throws ExportError naming the file.
    [[noreturn]] void fail(const QString& why) const;
    /// Throws ExportError naming the file and the system's reason: `error` is the errno value
    /// the failed operation left, `systemText` the system's own words for it.
    [[noreturn]] void failSystem(int error, const QString& systemText) const;
    /// Replaces the file by the written one; throws ExportError when it cannot.
    void commit();

private:
    QString m_path;
    QString m_temporary;
    bool m_committed = false;
};
