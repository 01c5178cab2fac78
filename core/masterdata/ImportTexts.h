#pragma once

#include "core/masterdata/SheetRow.h"

#include <QString>

/// The texts the imports share.
namespace ImportTexts {

/// A heading as it is compared with the known column names: without blanks, underscores and a
/// trailing colon, A–Z in lower case.
inline QString headingKey(const QString& heading)
{
    QString key;
    for (const QChar c : heading) {
        if (c.isSpace() || c == u'_' || c == u'-')
            continue;
        key += c.unicode() >= 'A' && c.unicode() <= 'Z' ? QChar(c.unicode() + ('a' - 'A')) : c;
    }
    while (key.endsWith(u':') || key.endsWith(u'：'))
        key.chop(1);
    return key;
}

inline QString columnMissing(const QString& field)
{
    return QStringLiteral("无法确定“%1”所在的列：请在第一行写明列名，或在预览中指定。").arg(field);
}

/// A cell holding a spreadsheet's error value (#NAME?, #DIV/0! …), named by its address.
inline QString errorValue(const SheetRow& row, int column, const QString& field)
{
    return QStringLiteral("单元格 %1%2 是错误值“%3”（%4）")
        .arg(SheetColumnName(column))
        .arg(row.number)
        .arg(row.cell(column), field);
}

inline QString tooLong(const QString& field, qsizetype length)
{
    return QStringLiteral("%1过长（%2 个字符，最多 255 个）").arg(field).arg(length);
}

inline QString changedSincePreview()
{
    return QStringLiteral(
        "预览之后数据已被修改（也许在另一台电脑上），没有导入任何数据。请重新预览后再导入。");
}

inline QString refusedRows(int refused)
{
    return QStringLiteral("有 %1 行被拒绝，没有导入任何数据。").arg(refused);
}

/// A file, or the sheet of a workbook, without any text.
inline QString noData(const QString& file, const QString& sheet)
{
    if (sheet.isEmpty())
        return QStringLiteral("无法导入“%1”：文件中没有任何数据。").arg(file);
    return QStringLiteral("无法导入“%1”：工作表“%2”中没有任何数据。").arg(file, sheet);
}

/// A heading row chosen by its number where the file has no row with text.
inline QString noHeadingRow(int number)
{
    return QStringLiteral("第 %1 行是空行或不在文件中，不能作为标题行。").arg(number);
}

inline QString emptyFile()
{
    return QStringLiteral("文件中除标题行外没有数据。");
}

} // namespace ImportTexts
