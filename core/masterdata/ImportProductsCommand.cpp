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
#include <cstdio>
#include <cstring>

namespace {

const QString kUsage = QStringLiteral("用法：receipts --import-products 文件 [--update] [--skip-refused]");

} // namespace

bool IsImportProducts(int argc, char** argv)
{
    return argc >= 2 && std::strcmp(argv[1], "--import-products") == 0;
}

int RunImportProducts(int argc, char** argv)
{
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
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--import-products") && i + 1 < arguments.size() && path.isEmpty())
            path = arguments.at(++i);
        else if (a == QLatin1String("--update") && !update)
            update = true;
        else if (a == QLatin1String("--skip-refused") && !skipRefused)
            skipRefused = true;
        else {
            err << QStringLiteral("无法使用参数“%1”。").arg(a) << Qt::endl << kUsage << Qt::endl;
            return 2;
        }
    }
    if (path.isEmpty()) {
        err << QStringLiteral("缺少要导入的文件。") << Qt::endl << kUsage << Qt::endl;
        return 2;
    }
    const ImportMode mode = update ? ImportMode::NewAndChanged : ImportMode::NewOnly;
    SheetRows rows;
    ProductColumns columns;
    try {
        rows = ReadSheetFile(path);
        columns = GuessProductColumns(rows.isEmpty() ? QStringList() : rows.first().cells);
        if (rows.isEmpty())
            throw ImportError(QStringLiteral("文件中没有任何数据。"));
        if (const QString problem = ProductColumnsProblem(columns); !problem.isEmpty())
            throw ImportError(problem);
    } catch (const AppError& e) {
        err << e.message() << Qt::endl;
        return 2;
    }
    try {
        const ProductImportPreview preview =
            PreviewProductImport(rows, columns, ReadProductCatalogueSnapshot(), false);
        out << preview.summary(mode).text() << Qt::endl;
        for (const ProductImportRow& row : preview.rows)
            if (row.outcome == ImportOutcome::Refused)
                out << QStringLiteral("第 %1 行：%2").arg(row.fileRow).arg(row.detail) << Qt::endl;
        const int refused = preview.count(ImportOutcome::Refused);
        if (refused > 0 && !skipRefused) {
            err << ImportTexts::refusedRows(refused)
                << QStringLiteral("（加 --skip-refused 可跳过被拒绝的行）") << Qt::endl;
            return 1;
        }
        const ImportSummary done = ApplyProductImport(rows, columns, false, mode, skipRefused, preview);
        out << QStringLiteral("已导入：") << done.text() << Qt::endl;
        return 0;
    } catch (const AppError& e) {
        err << QStringLiteral("导入失败，没有写入任何数据：") << e.message() << Qt::endl;
        return 3;
    }
}
