/*
 * Runs a product import from the command line. The options are parsed, the file is read and its
 * heading row and columns are found, then a preview against the stored catalogue is printed and
 * applied. Failures before the preview exit with 2. Refused rows without --skip-refused stop with
 * 1 before ApplyProductImport. Any AppError from previewing or applying exits with 3.
 */
#include "core/masterdata/ImportProductsCommand.h"

#include "core/common/AppError.h"
#include "core/masterdata/ImportError.h"
#include "core/masterdata/ImportRights.h"
#include "core/masterdata/ImportTexts.h"
#include "core/masterdata/ProductImport.h"
#include "core/masterdata/SheetFile.h"
#include "core/settings/AppPaths.h"

#include <QCoreApplication>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

const QString kUsage = QStringLiteral("用法：receipts --import-products 文件 [--update] [--skip-refused] "
                                      "[--add-units] [--sheet 工作表] [--heading-row 行号]");

} // namespace

bool IsImportProducts(int argc, char** argv)
{
    // Only the first argument is looked at, so the option must come right after the program name.
    return argc >= 2 && std::strcmp(argv[1], "--import-products") == 0;
}

int RunImportProducts(int argc, char** argv)
{
    // The application object lives only for this call. Its arguments, less the program name, still
    // begin with --import-products, which the parser then reads as the file option.
    QCoreApplication app(argc, argv);
    // Whoever may run the program on the data folder administers it: there is nobody to sign in.
    ImportRights::install([] { return true; }, {});
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int result = ImportProductsFromCommandLine(QCoreApplication::arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return result;
}

int ImportProductsFromCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QString path;
    bool update = false;
    bool skipRefused = false;
    bool addUnits = false;
    std::optional<QString> sheet;
    std::optional<int> headingRow;
    const auto usageError = [&err](const QString& why) {
        err << why << Qt::endl << kUsage << Qt::endl;
        return 2;
    };
    // Each option is taken at most once. A repeat, an unknown word or an option lacking its value
    // ends with the usage and exit code 2. A value is taken as it stands, even when it begins with
    // --.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (a == QLatin1String("--import-products") && hasValue && path.isEmpty()) {
            path = arguments.at(++i);
        } else if (a == QLatin1String("--update") && !update) {
            update = true;
        } else if (a == QLatin1String("--skip-refused") && !skipRefused) {
            skipRefused = true;
        } else if (a == QLatin1String("--add-units") && !addUnits) {
            addUnits = true;
        } else if (a == QLatin1String("--sheet") && hasValue && !sheet && !arguments.at(i + 1).isEmpty()) {
            sheet = arguments.at(++i);
        } else if (a == QLatin1String("--heading-row") && hasValue && !headingRow) {
            bool ok = false;
            const int number = arguments.at(++i).toInt(&ok);
            // Values such as 0, -3 or 2a are refused.
            if (!ok || number < 1)
                return usageError(QStringLiteral("标题行“%1”不是从 1 起的行号。").arg(arguments.at(i)));
            headingRow = number;
        } else {
            return usageError(QStringLiteral("无法使用参数“%1”。").arg(a));
        }
    }
    if (path.isEmpty())
        return usageError(QStringLiteral("缺少要导入的文件。"));
    const ImportMode mode = update ? ImportMode::NewAndChanged : ImportMode::NewOnly;
    SheetRows rows;
    ProductColumns columns;
    try {
        SheetContent content = ReadSheetContent(path, sheet.value_or(QString()));
        qsizetype heading = FindProductHeadingRow(content.rows);
        // --heading-row is matched against SheetRow::number, a row number of the file, not a
        // position in the list; a number no row carries throws.
        if (headingRow) {
            heading = std::find_if(content.rows.cbegin(), content.rows.cend(),
                                   [&](const SheetRow& row) { return row.number == *headingRow; }) -
                      content.rows.cbegin();
            if (heading == content.rows.size())
                throw ImportError(ImportTexts::noHeadingRow(*headingRow));
        }
        // From here on, rows begin with the heading row.
        rows = content.rows.mid(heading);
        columns = GuessProductColumns(rows.first().cells);
        out << QStringLiteral("读取：%1，标题在第 %2 行").arg(content.description()).arg(rows.first().number)
            << Qt::endl;
        if (const QString problem = ProductColumnsProblem(columns); !problem.isEmpty())
            throw ImportError(problem);
        // The widest row, not the heading, sets the column count passed on.
        int columnCount = 0;
        for (const SheetRow& row : std::as_const(rows))
            columnCount = std::max(columnCount, int(row.cells.size()));
        for (const ProductColumnUse& use : DescribeProductColumns(rows.first().cells, columns, columnCount))
            if (!use.imported)
                out << use.text << Qt::endl;
    } catch (const AppError& e) {
        err << e.message() << Qt::endl;
        return 2;
    }
    try {
        const ProductImportPreview preview =
            PreviewProductImport(rows, columns, ReadProductCatalogueSnapshot(), addUnits);
        out << preview.summary(mode).text() << Qt::endl;
        for (const ProductImportRow& row : preview.rows) {
            if (row.outcome == ImportOutcome::Refused)
                out << QStringLiteral("第 %1 行：%2").arg(row.fileRow).arg(row.detail) << Qt::endl;
            else if (!row.warning.isEmpty())
                out << QStringLiteral("第 %1 行（提示）：%2").arg(row.fileRow).arg(row.warning) << Qt::endl;
        }
        const int refused = preview.count(ImportOutcome::Refused);
        // Refused rows stop the import before anything is applied unless --skip-refused is given;
        // the flag is also passed on to ApplyProductImport.
        if (refused > 0 && !skipRefused) {
            err << ImportTexts::refusedRows(refused)
                << QStringLiteral("（加 --skip-refused 可跳过被拒绝的行）") << Qt::endl;
            return 1;
        }
        const ImportSummary done = ApplyProductImport(rows, columns, addUnits, mode, skipRefused, preview);
        out << QStringLiteral("已导入：") << done.text() << Qt::endl;
        if (!preview.addedUnits.isEmpty())
            out << QStringLiteral("已添加单位：") << preview.addedUnits.join(QStringLiteral("、"))
                << Qt::endl;
        return 0;
    } catch (const AppError& e) {
        err << QStringLiteral("导入失败，没有写入任何数据：") << e.message() << Qt::endl;
        return 3;
    }
}
