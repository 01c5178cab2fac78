/*
 * Imports product rows from a spreadsheet into tb_Product in two passes. GuessProductColumns and
 * FindProductHeadingRow map headings to the five fields. PreviewProductImport then classifies each
 * row after the heading as New, Changed, Same or Refused against a catalogue snapshot, and records
 * unknown units and price warnings. The preview keeps its inputs as a shared basis;
 * ApplyProductImport compares that basis with fresh inputs inside a transaction to reuse or
 * rebuild the plan, and aborts if the plan differs from the one shown. Apply then adds the needed
 * units, inserts new rows and, depending on ImportMode, updates changed ones.
 */
#include "core/masterdata/ProductImport.h"

#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "core/common/TextRules.h"
#include "core/masterdata/ImportError.h"
#include "core/masterdata/ImportRights.h"
#include "core/masterdata/ImportTexts.h"
#include "core/masterdata/NameLists.h"
#include "core/masterdata/ProductRules.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/Database.h"
#include "core/storage/ResultSet.h"
#include "core/storage/RowWriter.h"
#include "core/storage/StatementRunner.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

/// The file's rows, their columns, the catalogue and the choice about units a preview was made from.
struct ProductImportBasis
{
    SheetRows fileRows;
    ProductColumns columns;
    ProductCatalogueSnapshot stored;
    // Belongs to the basis because it decides addedUnits, which samePlan compares.
    bool addMissingUnits = false;
};

namespace {

enum Field
{
    Code,
    Name,
    Unit,
    Price,
    Remark
};

QString fieldName(Field field)
{
    switch (field) {
    case Code:
        return QStringLiteral("编码");
    case Name:
        return QStringLiteral("产品名称");
    case Unit:
        return QStringLiteral("单位");
    case Price:
        return QStringLiteral("单价");
    case Remark:
        break;
    }
    return QStringLiteral("备注");
}

// Returns a reference, so callers can read a column number or assign one, as GuessProductColumns
// does. Works for const and non-const ProductColumns alike.
template <typename Columns> auto& columnOf(Columns& columns, Field field)
{
    switch (field) {
    case Code:
        return columns.code;
    case Name:
        return columns.name;
    case Unit:
        return columns.unit;
    case Price:
        return columns.price;
    case Remark:
        break;
    }
    return columns.remark;
}

// The same for a product's fields, so it serves both ProductEntry and ProductInput, which share
// these member names.
template <typename Entry> auto& valueOf(Entry& product, Field field)
{
    switch (field) {
    case Code:
        return product.code;
    case Name:
        return product.name;
    case Unit:
        return product.unit;
    case Price:
        return product.price;
    case Remark:
        break;
    }
    return product.remark;
}

/// The price as a number: stored prices are read from their text, a missing one counts as zero.
std::optional<Decimal> priceNumber(const QString& text)
{
    // An empty text counts as zero, so a stored empty price equals "0". Text that cannot be parsed
    // gives nothing.
    return text.isEmpty() ? std::optional<Decimal>(Decimal()) : Decimal::tryParse(text);
}

/// Whether a stored value equals the file's: blanks around a stored text do not count, as the
/// file's values are read without them; a unit is read and stored exactly as it is.
bool sameValue(Field field, const QString& a, const QString& b)
{
    // Units compare exactly: a stored "kg " against the file's "kg" counts as a change.
    if (field == Unit)
        return a == b;
    // Other texts ignore blanks on the stored side only: a stored " Tea " equals the file's "Tea".
    if (field != Price)
        return TrimBlanks(a) == b;
    const std::optional<Decimal> x = priceNumber(a);
    const std::optional<Decimal> y = priceNumber(b);
    // Prices compare as numbers, so "12.50" equals "12.5". If either side is not a number, the raw
    // texts are compared.
    return x && y ? *x == *y : a == b;
}

QString shownValue(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("（空）") : value;
}

// Name comes first, so both the change list and the error-cell check follow this order.
constexpr Field kFields[] = {Name, Code, Unit, Price, Remark};

/// The row's values in the mapped columns, read as the product window reads what is typed; what
/// the file does not have stays as `base` holds it.
ProductEntry rowProduct(const SheetRow& row, const ProductColumns& columns, const ProductEntry& base)
{
    ProductInput given;
    for (const Field field : kFields)
        valueOf(given, field) = row.cell(columnOf(columns, field));
    // All five values are normalised together, so an imported value ends up as the product window
    // would store the same typed text.
    const ProductInput read = StoredProductInput(given);
    ProductEntry product = base;
    // Only mapped columns overwrite base. Whatever was read for an unmapped column is dropped, so
    // that field keeps base's value.
    for (const Field field : kFields)
        if (columnOf(columns, field) >= 0)
            valueOf(product, field) = valueOf(read, field);
    return product;
}

/// Why the row's own values cannot be stored, by the product window's rule; empty when they can.
/// A cell holding a spreadsheet's error value is named by its address. The price is made the
/// shortest text of its number.
QString valueProblem(const SheetRow& row, ProductEntry& product, const ProductColumns& columns)
{
    // Error cells are checked first, and only in mapped columns; an error in an ignored column
    // does not refuse the row.
    for (const Field field : kFields) {
        const int column = columnOf(columns, field);
        if (column >= 0 && row.errorColumns.contains(column))
            return ImportTexts::errorValue(row, column, fieldName(field));
    }
    switch (CheckProductInput({product.code, product.name, product.unit, product.price, product.remark})) {
    case ProductProblem::NameMissing:
        return QStringLiteral("产品名称为空");
    case ProductProblem::PriceMissing:
        return QStringLiteral("单价为空");
    case ProductProblem::PriceNotNumber:
        return QStringLiteral("单价“%1”不是数字").arg(product.price);
    case ProductProblem::PriceTooLarge:
        return QStringLiteral("单价 %1 超出范围：整数部分最多十位").arg(product.price);
    case ProductProblem::None:
        break;
    }
    // For example, "012.50" is kept as "12.5".
    product.price = Decimal::parse(product.price).toString();
    // The length limit applies after the price is shortened and only to mapped fields. A
    // 300-character remark refuses the row and states its length.
    for (const Field field : kFields)
        if (columnOf(columns, field) >= 0 && valueOf(product, field).size() > kMaxImportedTextLength)
            return ImportTexts::tooLong(fieldName(field), valueOf(product, field).size());
    return {};
}

/// A price with more decimals than cents: what a receipt prints of it.
QString priceWarning(const QString& price)
{
    const std::optional<Decimal> number = Decimal::tryParse(price);
    // 1.005 differs from itself rounded to two places, so the warning shows what StoredAmountText
    // prints for it; 1.50 gives no warning.
    if (!number || number->rounded(2) == *number)
        return {};
    return QStringLiteral("单价 %1 的小数多于两位，收据上印作 %2")
        .arg(price, StoredAmountText(number->toDouble()));
}

// Lists each differing field as "field before → after", joined by "；". An empty result means the
// stored product already holds the row's values.
QString changes(const ProductEntry& stored, const ProductEntry& product)
{
    QStringList parts;
    for (const Field field : kFields) {
        const QString& before = valueOf(stored, field);
        const QString& after = valueOf(product, field);
        if (!sameValue(field, before, after))
            parts.append(fieldName(field) + u' ' + shownValue(before) + QStringLiteral(" → ") +
                         shownValue(after));
    }
    return parts.join(QStringLiteral("；"));
}

bool writes(const ProductImportRow& row, ImportMode mode)
{
    // New rows are always written and Changed rows only in NewAndChanged mode; Same and Refused
    // rows never are.
    return row.outcome == ImportOutcome::New ||
           (row.outcome == ImportOutcome::Changed && mode == ImportMode::NewAndChanged);
}

/// Whether two previews would write the same: every row the same outcome on the same product.
bool samePlan(const ProductImportPreview& a, const ProductImportPreview& b)
{
    // addedUnits is compared too, so a unit that joined the list since the preview changes the
    // plan.
    if (a.rows.size() != b.rows.size() || a.addedUnits != b.addedUnits)
        return false;
    for (qsizetype i = 0; i < a.rows.size(); ++i) {
        const ProductImportRow& x = a.rows.at(i);
        const ProductImportRow& y = b.rows.at(i);
        // Comparing product and stored catches a catalogue row edited elsewhere even when the
        // row's outcome stays Changed.
        if (x.outcome != y.outcome || x.product != y.product || x.stored != y.stored)
            return false;
    }
    return true;
}

} // namespace

namespace {

/// The field a heading names, if it names one.
std::optional<Field> headingField(const QString& heading)
{
    // Keys are in headingKey form, so "Product Name" and "product_name" both find "productname".
    static const QHash<QString, Field> known{
        {QStringLiteral("产品名称"), Name},    {QStringLiteral("名称"), Name},
        {QStringLiteral("品名"), Name},        {QStringLiteral("产品"), Name},
        {QStringLiteral("商品名称"), Name},    {QStringLiteral("name"), Name},
        {QStringLiteral("productname"), Name}, {QStringLiteral("product"), Name},
        {QStringLiteral("单位"), Unit},        {QStringLiteral("unit"), Unit},
        {QStringLiteral("单价"), Price},       {QStringLiteral("价格"), Price},
        {QStringLiteral("price"), Price},      {QStringLiteral("unitprice"), Price},
        {QStringLiteral("备注"), Remark},      {QStringLiteral("remark"), Remark},
        {QStringLiteral("remarks"), Remark},   {QStringLiteral("note"), Remark},
        {QStringLiteral("notes"), Remark},     {QStringLiteral("编码"), Code},
        {QStringLiteral("助记码"), Code},      {QStringLiteral("代码"), Code},
        {QStringLiteral("产品编码"), Code},    {QStringLiteral("code"), Code},
        {QStringLiteral("productcode"), Code}, {QStringLiteral("编号"), Code},
        {QStringLiteral("产品编号"), Code},    {QStringLiteral("商品编码"), Code},
        {QStringLiteral("计量单位"), Unit},    {QStringLiteral("售价"), Price},
    };
    const auto found = known.constFind(ImportTexts::headingKey(heading));
    return found == known.cend() ? std::nullopt : std::optional<Field>(*found);
}

} // namespace

ProductColumns GuessProductColumns(const QStringList& headings)
{
    ProductColumns columns;
    for (int c = 0; c < headings.size(); ++c) {
        const std::optional<Field> field = headingField(headings.at(c));
        if (!field)
            continue;
        int& column = columnOf(columns, *field);
        // The first column naming a field wins; a later column naming the same field stays
        // unmapped.
        if (column < 0)
            column = c;
    }
    return columns;
}

int FindProductHeadingRow(const SheetRows& fileRows)
{
    // Only the first kHeadingRowsLooked rows are tried. The first row whose headings give both a
    // name and a price column becomes the heading row; otherwise row 0 is used.
    const qsizetype looked = std::min<qsizetype>(fileRows.size(), kHeadingRowsLooked);
    for (qsizetype r = 0; r < looked; ++r)
        if (ProductColumnsProblem(GuessProductColumns(fileRows.at(r).cells)).isEmpty())
            return int(r);
    return 0;
}

QList<ProductColumnUse> DescribeProductColumns(const QStringList& headings, const ProductColumns& columns,
                                               int columnCount)
{
    QList<ProductColumnUse> uses;
    for (int c = 0; c < columnCount; ++c) {
        // value() gives an empty heading for columns beyond the heading row's cells.
        const QString heading = TrimBlanks(headings.value(c));
        QString line = SheetColumnName(c) + QStringLiteral(" 列");
        if (!heading.isEmpty())
            line += QStringLiteral("“%1”").arg(heading);
        // If several fields use column c, the one named is the last in kFields order.
        const Field* taken = nullptr;
        for (const Field& field : kFields)
            if (columnOf(columns, field) == c)
                taken = &field;
        const std::optional<Field> named = headingField(heading);
        // An unused column is explained by what its heading names: a field already taken from
        // another column, a field left unmapped on purpose, no heading at all, or no known field.
        if (taken)
            line += QStringLiteral("：作为%1").arg(fieldName(*taken));
        else if (named && columnOf(columns, *named) >= 0)
            line += QStringLiteral("：不导入，%1已取自 %2 列")
                        .arg(fieldName(*named), SheetColumnName(columnOf(columns, *named)));
        else if (named)
            line += QStringLiteral("：不导入，已指定不导入%1").arg(fieldName(*named));
        else if (heading.isEmpty())
            line += QStringLiteral("：不导入，没有列名");
        else
            line += QStringLiteral("：不导入，不是产品的字段（产品名称、单位、单价、备注、编码）");
        uses.append({taken != nullptr, line});
    }
    return uses;
}

QString ProductColumnsProblem(const ProductColumns& columns)
{
    // Name and price are the only required columns; code, unit and remark may be absent.
    if (columns.name < 0)
        return ImportTexts::columnMissing(fieldName(Name));
    if (columns.price < 0)
        return ImportTexts::columnMissing(fieldName(Price));
    return {};
}

int ProductImportPreview::count(ImportOutcome outcome) const
{
    return int(std::count_if(rows.cbegin(), rows.cend(),
                             [outcome](const ProductImportRow& row) { return row.outcome == outcome; }));
}

ImportSummary ProductImportPreview::summary(ImportMode mode) const
{
    ImportSummary s;
    s.added = count(ImportOutcome::New);
    s.refused = count(ImportOutcome::Refused);
    const int changed = count(ImportOutcome::Changed);
    // In NewOnly mode changed rows count as skipped. 3 Same and 2 Changed give updated 0 and
    // skipped 5; in NewAndChanged they give updated 2 and skipped 3.
    s.updated = mode == ImportMode::NewAndChanged ? changed : 0;
    s.skipped = count(ImportOutcome::Same) + (changed - s.updated);
    return s;
}

ProductCatalogueSnapshot ReadProductCatalogueSnapshot()
{
    ProductCatalogueSnapshot snapshot;
    // The ID order gives a fixed order, which matters because ApplyProductImport compares
    // snapshots with ==.
    QSqlQuery products = RunQuery(Statement{
        QStringLiteral(" select ID, Code, Name, Unit, Price, Remark from tb_Product order by ID ")});
    while (products.next()) {
        const auto text = [&products](int field, const char* name) {
            return ResultSet::textOf(products.value(field), QLatin1String(name));
        };
        snapshot.products.append({text(0, "ID"), text(1, "Code"), text(2, "Name"), text(3, "Unit"),
                                  text(4, "Price"), text(5, "Remark")});
    }
    QSqlQuery units = RunQuery(Statement{QStringLiteral(" select Name from tb_ProductUnit order by ID ")});
    while (units.next())
        snapshot.units.append(units.value(0).toString());
    return snapshot;
}

ProductImportPreview PreviewProductImport(const SheetRows& fileRows, const ProductColumns& columns,
                                          const ProductCatalogueSnapshot& stored, bool addMissingUnits)
{
    ProductImportPreview preview;
    // The basis holds copies of all the inputs. It is shared, so copying the preview does not copy
    // the file again.
    preview.basis = std::make_shared<const ProductImportBasis>(
        ProductImportBasis{fileRows, columns, stored, addMissingUnits});
    // Fewer than two rows leaves no data after the heading, and an unmapped name or price leaves
    // nothing to classify. Either way the preview has no rows but still carries its basis.
    if (fileRows.size() < 2 || !ProductColumnsProblem(columns).isEmpty())
        return preview;
    QHash<QString, QList<qsizetype>> storedByName;
    // Stored products are grouped by lower-cased, trimmed name, because the catalogue may hold
    // several products with the same name.
    for (qsizetype i = 0; i < stored.products.size(); ++i)
        storedByName[AsciiLower(TrimBlanks(stored.products.at(i).name))].append(i);
    QSet<QString> units;
    for (const QString& unit : stored.units)
        units.insert(AsciiLower(TrimBlanks(unit)));
    QHash<QString, int> firstRowOfName;

    preview.rows.reserve(fileRows.size() - 1);
    // Row 0 is always taken as the heading here.
    for (qsizetype r = 1; r < fileRows.size(); ++r) {
        const SheetRow& fileRow = fileRows.at(r);
        ProductImportRow row;
        row.fileRow = fileRow.number;
        // With an empty base, the fields of unmapped columns stay empty.
        row.product = rowProduct(fileRow, columns, {});
        const auto refuse = [&](const QString& why) {
            row.outcome = ImportOutcome::Refused;
            row.detail = why;
            preview.rows.append(row);
        };
        const QString key = AsciiLower(row.product.name);
        // A name is recorded even when its row is later refused for another reason, so a later row
        // with that name is refused as its duplicate. Empty names are not recorded.
        if (!row.product.name.isEmpty()) {
            const auto first = firstRowOfName.constFind(key);
            if (first != firstRowOfName.cend()) {
                refuse(QStringLiteral("与第 %1 行的产品名称重复").arg(*first));
                continue;
            }
            firstRowOfName.insert(key, fileRow.number);
        }
        if (const QString problem = valueProblem(fileRow, row.product, columns); !problem.isEmpty()) {
            refuse(problem);
            continue;
        }
        const QList<qsizetype> matches = storedByName.value(key);
        const ProductEntry* match = nullptr;
        // Each stored product of this name is tried with the row's values laid over it. The first
        // that would not change marks the row Same, even if other products share the name.
        for (const qsizetype i : matches) {
            const ProductEntry candidate = rowProduct(fileRow, columns, stored.products.at(i));
            if (changes(stored.products.at(i), candidate).isEmpty()) {
                match = &stored.products.at(i);
                break;
            }
        }
        if (match) {
            row.outcome = ImportOutcome::Same;
            row.stored = *match;
            // A Same row shows the stored values for unmapped fields and the stored price text.
            row.product = rowProduct(fileRow, columns, *match);
            row.product.price = match->price;
            preview.rows.append(row);
            continue;
        }
        // Two or more stored products have this name and none is identical, so the row cannot pick
        // which one to update.
        if (matches.size() > 1) {
            refuse(QStringLiteral("产品目录中有 %1 个名为“%2”的产品，无法确定修改哪一个")
                       .arg(matches.size())
                       .arg(row.product.name));
            continue;
        }
        // rowProduct re-reads the raw cell, so the price normalised by valueProblem is kept aside
        // and put back below.
        const QString price = row.product.price;
        if (matches.size() == 1) {
            row.stored = stored.products.at(matches.first());
            // Unmapped fields keep the stored values, so an update never blanks a field the file
            // does not have.
            row.product = rowProduct(fileRow, columns, row.stored);
            row.product.price = price;
            row.outcome = ImportOutcome::Changed;
            row.detail = changes(row.stored, row.product);
        } else {
            row.outcome = ImportOutcome::New;
        }
        // A unit is looked up where the row writes it: a new product's, or one that changes. As in
        // the product window, a unit outside the list is stored as it is; on request it is added
        // to the list, which holds names without blanks around them.
        const QString unit = TrimBlanks(row.product.unit);
        // For a New row stored.unit is empty, so the unit is always checked. A unit missing from
        // tb_ProductUnit is flagged; with addMissingUnits it joins addedUnits once, whatever the
        // letter case of later rows.
        if (!unit.isEmpty() && row.product.unit != row.stored.unit && !units.contains(AsciiLower(unit))) {
            row.unknownUnit = unit;
            if (addMissingUnits && !preview.addedUnits.contains(unit, Qt::CaseInsensitive))
                preview.addedUnits.append(unit);
        }
        // A warning leaves the outcome unchanged.
        row.warning = priceWarning(row.product.price);
        preview.rows.append(row);
    }
    return preview;
}

ImportSummary ApplyProductImport(const SheetRows& fileRows, const ProductColumns& columns,
                                 bool addMissingUnits, ImportMode mode, bool skipRefused,
                                 const ProductImportPreview& shown)
{
    // Rights and columns are checked before the transaction opens, so either refusal writes
    // nothing.
    if (!ImportRights::mayImport())
        throw ImportError(ImportRights::refusalText());
    if (const QString problem = ProductColumnsProblem(columns); !problem.isEmpty())
        throw ImportError(problem);
    Transaction transaction;
    // The preview is a function of what it was made from: when the rows, the columns and the
    // stored catalogue are those it was made from, it is what a new preview would be.
    ProductCatalogueSnapshot stored = ReadProductCatalogueSnapshot();
    const ProductImportBasis* basis = shown.basis.get();
    // The shown preview is reused only when every part of its basis equals the current inputs and
    // snapshot; otherwise it is rebuilt from the fresh snapshot.
    const bool unchanged = basis && basis->addMissingUnits == addMissingUnits && basis->columns == columns &&
                           basis->fileRows == fileRows && basis->stored == stored;
    const ProductImportPreview preview =
        unchanged ? shown : PreviewProductImport(fileRows, columns, std::move(stored), addMissingUnits);
    // A rebuilt preview is still accepted when it plans the same writes. A catalogue edit to a
    // product the file does not name leaves the plan unchanged.
    if (!samePlan(preview, shown))
        throw ImportError(ImportTexts::changedSincePreview());
    if (const int refused = preview.count(ImportOutcome::Refused); refused > 0 && !skipRefused)
        throw ImportError(ImportTexts::refusedRows(refused));

    // Only units of rows that are actually written are added: in NewOnly mode, a unit met only on
    // Changed rows is not inserted.
    QSet<QString> neededUnits;
    for (const ProductImportRow& row : preview.rows)
        if (!row.unknownUnit.isEmpty() && writes(row, mode))
            neededUnits.insert(AsciiLower(row.unknownUnit));
    if (!neededUnits.isEmpty()) {
        StatementRunner insertUnit(QStringLiteral("insert into tb_ProductUnit(Name) values(?)"));
        // Units are inserted in addedUnits order, with the first spelling met in the file.
        for (const QString& unit : preview.addedUnits)
            if (neededUnits.contains(AsciiLower(unit)))
                insertUnit.run({unit});
        insertUnit.keep();
    }
    std::optional<RowWriter> insert;
    std::optional<RowWriter> update;
    for (const ProductImportRow& row : preview.rows) {
        if (!writes(row, mode))
            continue;
        const ProductEntry& p = row.product;
        // Empty texts are stored as empty texts, as the product window stores them, never as NULL.
        const auto text = [](const QString& value) { return value.isNull() ? QStringLiteral("") : value; };
        // The price is bound as a double parsed from the row's normalised price text.
        QVariantList values{text(p.code), text(p.name), text(p.unit),
                            priceNumber(p.price).value_or(Decimal()).toDouble(), text(p.remark)};
        if (row.outcome == ImportOutcome::New) {
            if (!insert)
                insert.emplace(QStringLiteral(
                    "insert into tb_Product(Code, Name, Unit, Price, Remark) values(?,?,?,?,?)"));
            insert->run(values);
        } else {
            if (!update)
                update.emplace(QStringLiteral(
                    "update tb_Product set Code=?, Name=?, Unit=?, Price=?, Remark=? where ID=?"));
            // An ID that is not a number binds -1.
            values.append(RowId(row.stored.id).value_or(-1));
            update->run(values);
        }
    }
    // Each writer that was used is finished with keep() and destroyed by reset() before the
    // commit.
    for (std::optional<RowWriter>* runner : {&insert, &update}) {
        if (*runner)
            (*runner)->keep();
        runner->reset();
    }
    transaction.commit();
    // The counts follow the mode, so changed rows left alone in NewOnly mode appear as skipped.
    return preview.summary(mode);
}
