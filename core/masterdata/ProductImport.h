#pragma once

#include "core/masterdata/ImportOutcome.h"
#include "core/masterdata/ImportSummary.h"
#include "core/masterdata/ProductCatalogue.h"
#include "core/masterdata/SheetRow.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

/// Importing products from a spreadsheet or CSV file. The file's first row names the columns; the
/// preview shows every other row with what the import would do with it, and the import then writes
/// exactly that in one transaction. A row is matched to a stored product by its name, letter case
/// of A–Z ignored, as 增加 checks names. Columns the file does not have keep their stored values
/// (a new product has them empty).

/// Which column of the file (from 0) holds each field of a product; -1 for none. Name and price
/// are needed.
struct ProductColumns
{
    int code = -1;
    int name = -1;
    int unit = -1;
    int price = -1;
    int remark = -1;

    bool operator==(const ProductColumns&) const = default;
};

/// The columns recognised by their headings: 产品名称 / 名称 / 品名 / Name, 单位 / 计量单位 / Unit,
/// 单价 / 价格 / 售价 / Price, 备注 / Remark / Note, 编码 / 编号 / 助记码 / Code (blanks, letter
/// case and a trailing colon do not matter). The first column with a heading counts.
ProductColumns GuessProductColumns(const QStringList& headings);

/// How many rows from the top are looked at for the heading row.
constexpr int kHeadingRowsLooked = 10;

/// The heading row (an index into the rows): the first of the top rows whose headings name the
/// name and price columns, so title rows above the headings are passed over; the first row when
/// none does.
int FindProductHeadingRow(const SheetRows& fileRows);

/// What a column of the file is used for.
struct ProductColumnUse
{
    bool imported = false;
    QString text; ///< "A 列“编号”：作为编码", "E 列“单价”：不导入，单价已取自 D 列"
};

/// Every column of the file (`columnCount` of them) with what it is taken as, or that it is left
/// out and why.
QList<ProductColumnUse> DescribeProductColumns(const QStringList& headings, const ProductColumns& columns,
                                               int columnCount);

/// What is missing for a preview ("请指定“单价”所在的列。"), empty when name and price have columns.
QString ProductColumnsProblem(const ProductColumns& columns);

/// One row of the file as the preview shows it.
struct ProductImportRow
{
    int fileRow = 0; ///< the row's number in the file
    ImportOutcome outcome = ImportOutcome::Refused;
    ProductEntry product; ///< as it would be stored (the stored ID for a stored product)
    ProductEntry stored;  ///< the stored product it matches, for Same and Changed
    QString detail;       ///< Refused: the reason; Changed: what changes, "单价 12.5 → 13"
    QString unknownUnit;  ///< the row's unit without blanks around it, when the unit list lacks it
                          ///< (the unit is stored; this name is added to the list on request)
    QString warning;      ///< what the row stores that may surprise: a price with more decimals than cents
};

struct ProductImportBasis;

/// Every row of the file with its outcome, and the units the import adds to the unit list.
struct ProductImportPreview
{
    QList<ProductImportRow> rows;
    QStringList addedUnits; ///< when missing units are added: each once, in the order first met
    /// What the preview was made from: the import writes it as it is when none of it changed.
    std::shared_ptr<const ProductImportBasis> basis;

    int count(ImportOutcome outcome) const;
    /// The counts as the import writes them: in NewOnly mode changed rows are skipped.
    ImportSummary summary(ImportMode mode) const;
};

/// The stored catalogue and unit list a preview compares the file against.
struct ProductCatalogueSnapshot
{
    QList<ProductEntry> products;
    QStringList units;

    bool operator==(const ProductCatalogueSnapshot&) const = default;
};

/// Reads the catalogue and the unit list; throws DatabaseError.
ProductCatalogueSnapshot ReadProductCatalogueSnapshot();

/// The outcome of every row below the heading row (the first of `fileRows`). What the product
/// window refuses is refused (CheckProductInput: empty name or price, a price that is no number or
/// of more than ten whole digits), and a cell holding an error value, a text longer than 255
/// characters, a name met earlier in the file, a name that several stored products share while
/// none of them equals the row. A unit not in the unit list is stored, and added to the list with
/// `addMissingUnits`. `columns` must have name and price.
ProductImportPreview PreviewProductImport(const SheetRows& fileRows, const ProductColumns& columns,
                                          const ProductCatalogueSnapshot& stored, bool addMissingUnits);

/// Writes the preview in one transaction: the added units, the new products and, in
/// NewAndChanged mode, the changes; all or nothing. The catalogue is compared again inside the
/// transaction, and when another workstation changed it since the preview nothing is written.
/// A refused row writes nothing unless `skipRefused`. Only for those ImportRights lets import.
/// Throws ImportError or DatabaseError, with nothing written.
ImportSummary ApplyProductImport(const SheetRows& fileRows, const ProductColumns& columns,
                                 bool addMissingUnits, ImportMode mode, bool skipRefused,
                                 const ProductImportPreview& shown);

/// The longest text a field of the catalogue or of a name list takes.
constexpr int kMaxImportedTextLength = 255;
