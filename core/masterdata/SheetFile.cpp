/*
 * Opens a file chosen for import and turns it into rows. ReadSheetContent checks the file through
 * OutsideFile, refuses old workbooks, passes other workbooks to the xlsx reader, and otherwise
 * decodes the bytes and splits them by a detected separator. SheetContent keeps how the file was
 * read for description().
 */
#include "core/masterdata/SheetFile.h"

#include "core/common/OutsideFile.h"
#include "core/masterdata/CsvReader.h"
#include "core/masterdata/ImportError.h"
#include "core/masterdata/ImportTexts.h"
#include "core/masterdata/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

/// No price list comes near this; a larger file is a mistake.
constexpr qint64 kMaxCsvBytes = qint64(256) << 20;

} // namespace

QString SheetContent::description() const
{
    // Only the CSV path sets encoding, so its presence selects the CSV wording; a workbook is
    // described by its sheet.
    if (encoding)
        return QStringLiteral("编码 %1，分隔符 %2")
            .arg(CsvEncodingName(*encoding), CsvSeparatorName(separator));
    return QStringLiteral("工作表“%1”").arg(sheet);
}

SheetRows ReadSheetFile(const QString& path)
{
    return ReadSheetContent(path).rows;
}

SheetContent ReadSheetContent(const QString& path, const QString& sheet)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    // qint64(256) << 20 is 268,435,456 bytes (256 MiB), the limit for both OutsideFile calls; the
    // check runs before the file is opened.
    if (const QString problem = OutsideFile::problem(path, kMaxCsvBytes); !problem.isEmpty())
        throw ImportError(QStringLiteral("无法导入：%1").arg(problem));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("无法打开文件“%1”：%2").arg(shown, file.errorString()));
    // peek leaves the read position at the start; these leading bytes decide the format together
    // with the suffix.
    const QByteArray head = file.peek(8);
    const QString suffix = info.suffix().toLower();
    const bool oldWorkbook = head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    if (suffix == QLatin1String("xls") || oldWorkbook)
        throw ImportError(QStringLiteral("无法导入“%1”：不支持旧的 .xls 格式（或加了密码的工作簿）。"
                                         "请在电子表格程序中另存为 .xlsx 或 .csv 后再导入。")
                              .arg(shown));
    // Either the leading bytes or the suffix makes it a workbook, so a workbook saved under a .csv
    // name is still read as one; the handle is closed first because the xlsx reader opens the path
    // itself.
    if (head.startsWith("PK\x03\x04") || suffix == QLatin1String("xlsx")) {
        file.close();
        XlsxContent book = ReadXlsxSheet(path, sheet);
        if (book.rows.isEmpty())
            throw ImportError(ImportTexts::noData(shown, book.sheet));
        return {std::move(book.rows), book.sheet, std::move(book.sheets), std::nullopt, QChar()};
    }
    file.close();
    QByteArray bytes;
    QString unread;
    // The bytes are read again through OutsideFile with the same size limit, not from the handle
    // opened above.
    if (!OutsideFile::read(path, kMaxCsvBytes, &bytes, &unread))
        throw ImportError(QStringLiteral("无法导入：%1").arg(unread));
    SheetContent content;
    try {
        CsvEncoding encoding = CsvEncoding::Utf8;
        const QString text = DecodeCsvBytes(bytes, &encoding);
        // Text holds no NUL character: one decoded from the bytes means they are no text.
        if (text.contains(QChar(0)))
            throw ImportError(QStringLiteral("这不是 CSV 文本文件，也不是 .xlsx 工作簿。"));
        content.encoding = encoding;
        content.separator = DetectCsvSeparator(text);
        content.rows = ParseCsv(text, content.separator);
    } catch (const ImportError& e) {
        throw ImportError(QStringLiteral("无法导入“%1”：%2").arg(shown, e.message()));
    }
    if (content.rows.isEmpty())
        throw ImportError(ImportTexts::noData(shown, {}));
    return content;
}
