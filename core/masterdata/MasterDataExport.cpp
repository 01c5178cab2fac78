/*
 * Builds export sheets for the product catalogue and for one name list, then writes a sheet
 * through the CSV or xlsx writer chosen by the path's suffix. Both sheet builders read the
 * database while building the sheet, so any exception from those reads passes straight to the
 * caller and no sheet is returned.
 */
#include "core/masterdata/MasterDataExport.h"

#include "core/common/CsvExport.h"
#include "core/common/XlsxExport.h"
#include "core/masterdata/NameListImport.h"
#include "core/masterdata/ProductImport.h"

#include <QFileInfo>

ExportSheet ProductSheet()
{
    ExportSheet sheet;
    sheet.title = QStringLiteral("产品管理");
    sheet.headings = {QStringLiteral("助记码"), QStringLiteral("产品名称"), QStringLiteral("单位"),
                      QStringLiteral("单价"), QStringLiteral("备注")};
    // The widths, centring flags and numeric flags are matched by index to the five headings.
    sheet.widths = {120, 400, 135, 135, 190};
    sheet.centred = {false, false, false, false, false};
    sheet.numeric = {false, false, false, true, false};
    const ProductCatalogueSnapshot catalogue = ReadProductCatalogueSnapshot();
    sheet.rows.reserve(catalogue.products.size());
    for (const ProductEntry& p : catalogue.products)
        sheet.rows.append({p.code, p.name, p.unit, p.price, p.remark});
    return sheet;
}

ExportSheet NameListSheet(const NameListFamily& family)
{
    ExportSheet sheet;
    sheet.title = family.caption;
    sheet.headings = {family.caption};
    sheet.widths = {300};
    sheet.centred = {false};
    sheet.numeric = {false};
    const QStringList names = ReadStoredNames(family.table);
    sheet.rows.reserve(names.size());
    for (const QString& name : names)
        sheet.rows.append({name});
    return sheet;
}

bool ExportMasterData(const ExportSheet& sheet, const QString& path, const ExportProgress& progress)
{
    // Only a "csv" suffix, in any letter case, selects CSV: "a.CSV" is written as CSV, while
    // "a.txt" or a path with no suffix becomes an xlsx workbook.
    if (QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return ExportCsv(sheet, path, progress);
    return ExportXlsx(sheet, path, progress);
}
