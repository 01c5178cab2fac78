#include "core/masterdata/SheetFile.h"

#include "core/masterdata/CsvReader.h"
#include "core/masterdata/ImportError.h"
#include "core/masterdata/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

/// No price list comes near this; a larger file is a mistake.
constexpr qint64 kMaxCsvBytes = qint64(256) << 20;

} // namespace

SheetRows ReadSheetFile(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (info.isDir())
        throw ImportError(QStringLiteral("“%1”是一个文件夹，不是文件。").arg(shown));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("无法打开文件“%1”：%2").arg(shown, file.errorString()));
    const QByteArray head = file.peek(8);
    const QString suffix = info.suffix().toLower();
    const bool oldWorkbook = head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    if (suffix == QLatin1String("xls") || oldWorkbook)
        throw ImportError(QStringLiteral("无法导入“%1”：不支持旧的 .xls 格式（或加了密码的工作簿）。"
                                         "请在电子表格程序中另存为 .xlsx 或 .csv 后再导入。")
                              .arg(shown));
    if (head.startsWith("PK\x03\x04") || suffix == QLatin1String("xlsx")) {
        file.close();
        return ReadXlsx(path);
    }
    if (file.size() > kMaxCsvBytes)
        throw ImportError(QStringLiteral("无法导入“%1”：文件过大（超过 256 MB）。").arg(shown));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ImportError(QStringLiteral("无法读取文件“%1”：%2").arg(shown, file.errorString()));
    if (bytes.contains('\0') && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF"))
        throw ImportError(
            QStringLiteral("无法导入“%1”：这不是 CSV 文本文件，也不是 .xlsx 工作簿。").arg(shown));
    try {
        return ParseCsv(DecodeCsvBytes(bytes));
    } catch (const ImportError& e) {
        throw ImportError(QStringLiteral("无法导入“%1”：%2").arg(shown, e.message()));
    }
}
