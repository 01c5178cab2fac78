#pragma once

#include <QString>
#include <optional>

/// What the receipt report prints around a receipt, stored in row 1 of tb_PrintSetting: the
/// logo picture's path, the title, the remark at the right and the bottom remark (its lines
/// ended by CR LF).
struct PrintSettings
{
    QString logo;
    QString receiptTitle;
    QString rightRemark;
    QString bottomRemark;

    /// The stored settings; nothing when the row is missing or cannot be read (the failure is
    /// reported by GetQuery).
    static std::optional<PrintSettings> read();
    /// Stores them in row 1; false when that failed (reported) or the row is missing.
    static bool save(const PrintSettings& settings);
};
