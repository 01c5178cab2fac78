/*
 * Preview dialog for importing read spreadsheet content, either into a name list (when built with
 * a NameListFamily) or into the product catalogue. build takes the content once. After that, each
 * change of sheet, heading row, column choice or checkbox recomputes the preview through
 * refreshPreview, which fills the grid and then showSummary, which enables or disables 导入.
 * Pressing 导入 applies the same rows and column choices and accepts the dialog. Which mode is built
 * decides which widgets exist, and the code tests the optional widget pointers before connecting
 * them.
 */
#include "ui/masterdata/TfrmImportPreview.h"

#include "core/common/AppError.h"
#include "core/common/Dialogs.h"
#include "core/masterdata/ImportTexts.h"
#include "core/masterdata/TextTableModel.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/InputNames.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString rowOutcome(ImportOutcome outcome)
{
    return ImportOutcomeText(outcome);
}

/// A row as the heading row box offers it: its number and its first texts.
QString headingChoice(const SheetRow& row)
{
    // At most six non-blank cells, each trimmed and cut to 20 characters: row 3 with cells 名称,
    // blank, 单位 reads 第 3 行: 名称 | 单位.
    QStringList texts;
    for (const QString& cell : row.cells)
        if (!cell.trimmed().isEmpty() && texts.size() < 6)
            texts.append(cell.trimmed().left(20));
    return QStringLiteral("第 %1 行: ").arg(row.number) + texts.join(QStringLiteral(" | "));
}

} // namespace

TfrmImportPreview::TfrmImportPreview(SheetContent content, const QString& path, QWidget* parent)
    : QDialog(parent), m_path(path), m_content(std::move(content))
{
    build();
}

// Building with a family puts the whole dialog in name-list mode; the other constructor leaves
// m_family empty, which means products.
TfrmImportPreview::TfrmImportPreview(SheetContent content, const QString& path, const NameListFamily& family,
                                     QWidget* parent)
    : QDialog(parent), m_path(path), m_content(std::move(content)), m_family(family)
{
    build();
}

void TfrmImportPreview::build()
{
    setObjectName(QStringLiteral("TfrmImportPreview"));
    // The title ends with the family caption, or with 产品 when there is no family.
    setWindowTitle(QStringLiteral("导入预览") +
                   (m_family ? QStringLiteral(" - ") + m_family->caption : QStringLiteral(" - 产品")));
    resize(1000, 680);

    // The path is shown with the platform's separators, for example backslashes on Windows.
    auto* lblFile = new QLabel(QStringLiteral("文件: ") + QDir::toNativeSeparators(m_path), this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblRead = new QLabel(this);
    lblRead->setObjectName(QStringLiteral("lblRead"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(lblFile);
    fileRow->addSpacing(24);
    fileRow->addWidget(lblRead);
    // Only content with no encoding set offers the sheet chooser, filled from m_content.sheets.
    if (!m_content.encoding) {
        auto* lblSheet = new QLabel(QStringLiteral("改读工作表:"), this);
        cbSheet = new QComboBox(this);
        cbSheet->setObjectName(QStringLiteral("cbSheet"));
        lblSheet->setBuddy(cbSheet);
        SetAccessibleName(cbSheet, QStringLiteral("改读工作表"));
        for (const XlsxSheet& sheet : std::as_const(m_content.sheets))
            cbSheet->addItem(sheet.hidden ? sheet.name + QStringLiteral("（隐藏）") : sheet.name, sheet.name);
        // findData gives -1 when the sheet that was read is not listed; std::max turns that into
        // the first item.
        cbSheet->setCurrentIndex(std::max(0, cbSheet->findData(m_content.sheet)));
        fileRow->addSpacing(24);
        fileRow->addWidget(lblSheet);
        fileRow->addWidget(cbSheet);
    }
    fileRow->addStretch(1);

    auto* gbColumns = new QGroupBox(QStringLiteral("文件中的列"), this);
    gbColumns->setObjectName(QStringLiteral("gbColumns"));
    auto* columnsLayout = new QHBoxLayout(gbColumns);
    auto* columns = new QFormLayout;
    columnsLayout->addLayout(columns);
    if (m_family) {
        // Name mode has one column box, which is index 0 of m_columnBoxes.
        columns->addRow(m_family->caption + u':', columnBox(QStringLiteral("cbColName")));
        chkHeadingRow = new QCheckBox(QStringLiteral("第一行是标题"), gbColumns);
        chkHeadingRow->setObjectName(QStringLiteral("chkHeadingRow"));
        columns->addRow(chkHeadingRow);
    } else {
        cbHeadingRow = new QComboBox(gbColumns);
        cbHeadingRow->setObjectName(QStringLiteral("cbHeadingRow"));
        SetAccessibleName(cbHeadingRow, QStringLiteral("标题行"));
        columns->addRow(QStringLiteral("标题行:"), cbHeadingRow);
        const QList<std::pair<QString, QString>> fields{
            {QStringLiteral("产品名称"), QStringLiteral("cbColName")},
            {QStringLiteral("单位"), QStringLiteral("cbColUnit")},
            {QStringLiteral("单价"), QStringLiteral("cbColPrice")},
            {QStringLiteral("备注"), QStringLiteral("cbColRemark")},
            {QStringLiteral("编码"), QStringLiteral("cbColCode")}};
        // This order fixes the box indices: 0 name, 1 unit, 2 price, 3 remark, 4 code;
        // takeHeadingRow and chosenProductColumns both depend on it.
        for (const auto& [field, name] : fields)
            columns->addRow(field + u':', columnBox(name));
        chkAddUnits = new QCheckBox(QStringLiteral("把不在产品单位列表中的单位添加到列表"), gbColumns);
        chkAddUnits->setObjectName(QStringLiteral("chkAddUnits"));
        columns->addRow(chkAddUnits);
        lstColumns = new QListWidget(gbColumns);
        lstColumns->setObjectName(QStringLiteral("lstColumns"));
        SetAccessibleName(lstColumns, QStringLiteral("各列的用途"));
        lstColumns->setSelectionMode(QAbstractItemView::NoSelection);
        auto* uses = new QVBoxLayout;
        uses->addWidget(new QLabel(QStringLiteral("各列的用途:"), gbColumns));
        uses->addWidget(lstColumns, 1);
        columnsLayout->addLayout(uses, 1);
    }

    sgPreview = new QTableView(this);
    sgPreview->setObjectName(QStringLiteral("sgPreview"));
    m_model = new TextTableModel(this);
    // Columns 0 and 1 are the file row number and the outcome, which are centred.
    m_model->setCentredColumns({0, 1});
    sgPreview->setModel(m_model);
    sgPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgPreview->verticalHeader()->hide();
    sgPreview->horizontalHeader()->setStretchLastSection(true);

    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    if (!m_family) {
        rbNewOnly = new QRadioButton(QStringLiteral("只添加新产品"), this);
        rbNewOnly->setObjectName(QStringLiteral("rbNewOnly"));
        rbNewAndChanged = new QRadioButton(QStringLiteral("添加新产品并更新有变化的产品"), this);
        rbNewAndChanged->setObjectName(QStringLiteral("rbNewAndChanged"));
        // 只添加新产品 starts checked; only toggling the other button redraws the summary, since the
        // mode changes the summary and not the preview rows.
        rbNewOnly->setChecked(true);
        auto* group = new QButtonGroup(this);
        group->addButton(rbNewOnly);
        group->addButton(rbNewAndChanged);
        buttons->addWidget(rbNewOnly);
        buttons->addWidget(rbNewAndChanged);
        connectGuarded(rbNewAndChanged, &QRadioButton::toggled, this, [this] { showSummary(); });
    }
    buttons->addStretch(1);
    btnImport = new QPushButton(QStringLiteral("导入"), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnImport);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(gbColumns);
    layout->addWidget(sgPreview, 1);
    layout->addWidget(lblSummary);
    layout->addLayout(buttons);

    // The content is taken before the change signals are connected, so filling the boxes here does
    // not run refreshPreview through them; fillColumnBoxes still runs it once itself.
    RunGuarded([this] { takeContent(); });
    connectGuarded(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    // Cancel rejects directly, with no guard, since it only closes the dialog.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QComboBox* box : std::as_const(m_columnBoxes))
        connectGuarded(box, &QComboBox::currentIndexChanged, this, [this] { refreshPreview(); });
    if (chkHeadingRow)
        connectGuarded(chkHeadingRow, &QCheckBox::toggled, this, [this] { refreshPreview(); });
    if (chkAddUnits)
        connectGuarded(chkAddUnits, &QCheckBox::toggled, this, [this] { refreshPreview(); });
    if (cbHeadingRow)
        connectGuarded(cbHeadingRow, &QComboBox::currentIndexChanged, this, [this] { takeHeadingRow(); });
    if (cbSheet)
        connectGuarded(cbSheet, &QComboBox::currentIndexChanged, this, [this] { cbSheetChange(); });
}

QComboBox* TfrmImportPreview::columnBox(const QString& name)
{
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    // Each box is kept in creation order, so its position in m_columnBoxes is its field index.
    m_columnBoxes.append(box);
    return box;
}

void TfrmImportPreview::cbSheetChange()
{
    const QString sheet = cbSheet->currentData().toString();
    try {
        m_content = ReadSheetContent(m_path, sheet);
    } catch (const AppError& e) {
        // An empty or unreadable sheet: nothing of it to import, and the reason shown.
        m_content.rows.clear();
        // The chosen sheet name is kept so it still matches the box. takeContent then empties the
        // boxes and grid. m_problem is set only afterwards, because the refreshPreview inside
        // takeContent clears it.
        m_content.sheet = sheet;
        takeContent();
        m_problem = e.message();
        showSummary();
        return;
    }
    takeContent();
}

void TfrmImportPreview::takeContent()
{
    lblRead->setText(QStringLiteral("读取: ") + m_content.description());
    if (m_family) {
        m_rows = m_content.rows;
        const NameColumn guessed = GuessNameColumn(m_rows, m_family->caption);
        // Blocking the checkbox keeps setChecked from running refreshPreview before the column box
        // is refilled; fillColumnBoxes runs it once at the end.
        const QSignalBlocker blocker(chkHeadingRow);
        chkHeadingRow->setChecked(guessed.headingRow);
        fillColumnBoxes({guessed.column});
        return;
    }
    const QSignalBlocker blocker(cbHeadingRow);
    cbHeadingRow->clear();
    // Only the first kHeadingRowsLooked rows are offered, each with its row index as the item
    // data.
    const qsizetype offered = std::min<qsizetype>(m_content.rows.size(), kHeadingRowsLooked);
    for (qsizetype r = 0; r < offered; ++r)
        cbHeadingRow->addItem(headingChoice(m_content.rows.at(r)), int(r));
    cbHeadingRow->setCurrentIndex(FindProductHeadingRow(m_content.rows));
    // Called directly because the blocker silences the box's own index-changed signal.
    takeHeadingRow();
}

void TfrmImportPreview::takeHeadingRow()
{
    // mid drops the rows above the heading, so m_rows starts at the heading row: a heading at
    // index 2 keeps rows 2 onward; std::max turns a negative index into 0.
    m_rows = m_content.rows.mid(std::max(0, cbHeadingRow->currentData().toInt()));
    const ProductColumns guessed =
        GuessProductColumns(m_rows.isEmpty() ? QStringList() : m_rows.first().cells);
    fillColumnBoxes({guessed.name, guessed.unit, guessed.price, guessed.remark, guessed.code});
}

void TfrmImportPreview::fillColumnBoxes(const QList<int>& guessed)
{
    const QStringList first = m_rows.isEmpty() ? QStringList() : m_rows.first().cells;
    // The boxes offer as many columns as the widest row, not just the heading row; a 3-cell
    // heading over a 5-cell row gives five entries, the last two with blank heading texts from
    // first.value.
    int columns = 0;
    for (const SheetRow& row : std::as_const(m_rows))
        columns = std::max(columns, int(row.cells.size()));
    for (qsizetype i = 0; i < m_columnBoxes.size(); ++i) {
        QComboBox* box = m_columnBoxes.at(i);
        const QSignalBlocker blocker(box);
        box->clear();
        box->addItem(QStringLiteral("（无）"), -1);
        for (int c = 0; c < columns; ++c)
            box->addItem(SheetColumnName(c) + QStringLiteral(" 列: ") + first.value(c), c);
        // A guess of -1 finds the （无） item, and a guess not among the items gives -1 from
        // findData, which std::max also turns into （无）.
        box->setCurrentIndex(std::max(0, box->findData(guessed.value(i, -1))));
    }
    refreshPreview();
}

ProductColumns TfrmImportPreview::chosenProductColumns() const
{
    const auto columnOf = [this](int i) { return m_columnBoxes.at(i)->currentData().toInt(); };
    // Box 4 (编码) comes first and boxes 0 to 3 follow in the braced initialiser, so this order has
    // to follow the member order of ProductColumns.
    return {columnOf(4), columnOf(0), columnOf(1), columnOf(2), columnOf(3)};
}

void TfrmImportPreview::refreshPreview()
{
    const auto columnOf = [this](int i) { return m_columnBoxes.at(i)->currentData().toInt(); };
    // Each run starts with no problem and empty previews, so nothing from an earlier run survives
    // a failed one.
    m_problem.clear();
    m_products = {};
    m_names = {};
    try {
        if (m_family) {
            const NameColumn column{columnOf(0), chkHeadingRow->isChecked()};
            // A missing name column is reported as a problem instead of being previewed.
            if (column.column < 0)
                m_problem = ImportTexts::columnMissing(m_family->caption);
            else
                m_names = PreviewNameImport(m_rows, column, ReadStoredNames(m_family->table));
        } else {
            const ProductColumns columns = chosenProductColumns();
            // An empty text from ProductColumnsProblem means the column choice is usable, and only
            // then is the catalogue read and previewed.
            m_problem = ProductColumnsProblem(columns);
            if (m_problem.isEmpty())
                m_products = PreviewProductImport(m_rows, columns, ReadProductCatalogueSnapshot(),
                                                  chkAddUnits->isChecked());
        }
    } catch (const AppError& e) {
        // An AppError from reading stored data or from previewing becomes the summary text, which
        // disables import.
        m_problem = e.message();
    }
    if (m_family) {
        showNameRows();
    } else {
        // Column uses are described against the widest row, as the boxes are.
        int columnCount = 0;
        for (const SheetRow& row : std::as_const(m_rows))
            columnCount = std::max(columnCount, int(row.cells.size()));
        lstColumns->clear();
        for (const ProductColumnUse& use :
             DescribeProductColumns(m_rows.isEmpty() ? QStringList() : m_rows.first().cells,
                                    chosenProductColumns(), columnCount))
            lstColumns->addItem(use.text);
        showProductRows();
    }
    showSummary();
}

void TfrmImportPreview::showProductRows()
{
    m_model->setHeadings({QStringLiteral("行号"), QStringLiteral("结果"), QStringLiteral("产品名称"),
                          QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("备注"),
                          QStringLiteral("编码"), QStringLiteral("说明")});
    QList<QStringList> rows;
    rows.reserve(m_products.rows.size());
    for (const ProductImportRow& row : std::as_const(m_products.rows)) {
        QString detail = row.detail;
        // Refused rows get no unit note. For other rows, the note says whether the unknown unit
        // will be added (matched case-insensitively against addedUnits) or stays unlisted, and it
        // goes before any existing detail, joined by ；.
        if (row.outcome != ImportOutcome::Refused && !row.unknownUnit.isEmpty()) {
            const QString unit = m_products.addedUnits.contains(row.unknownUnit, Qt::CaseInsensitive)
                                     ? QStringLiteral("添加单位“%1”").arg(row.unknownUnit)
                                     : QStringLiteral("单位“%1”不在产品单位列表中").arg(row.unknownUnit);
            detail = unit + (detail.isEmpty() ? QString() : QStringLiteral("；") + detail);
        }
        // The warning goes last: detail A with warning B reads A；B, and B alone when there is no
        // detail.
        if (!row.warning.isEmpty())
            detail += (detail.isEmpty() ? QString() : QStringLiteral("；")) + row.warning;
        const ProductEntry& p = row.product;
        rows.append({QString::number(row.fileRow), rowOutcome(row.outcome), p.name, p.unit, p.price, p.remark,
                     p.code, detail});
    }
    m_model->setRows(std::move(rows));
    sgPreview->setColumnWidth(0, 60);
    sgPreview->setColumnWidth(1, 80);
    sgPreview->setColumnWidth(2, 220);
}

void TfrmImportPreview::showNameRows()
{
    m_model->setHeadings(
        {QStringLiteral("行号"), QStringLiteral("结果"), m_family->caption, QStringLiteral("说明")});
    QList<QStringList> rows;
    rows.reserve(m_names.rows.size());
    for (const NameImportRow& row : std::as_const(m_names.rows))
        rows.append({QString::number(row.fileRow), rowOutcome(row.outcome), row.name, row.detail});
    m_model->setRows(std::move(rows));
    sgPreview->setColumnWidth(0, 60);
    sgPreview->setColumnWidth(1, 80);
    sgPreview->setColumnWidth(2, 300);
}

void TfrmImportPreview::showSummary()
{
    // A problem takes precedence over everything else and keeps 导入 disabled.
    if (!m_problem.isEmpty()) {
        lblSummary->setText(m_problem);
        btnImport->setEnabled(false);
        return;
    }
    ImportSummary s;
    qsizetype rows = 0;
    if (m_family) {
        s = m_names.summary();
        rows = m_names.rows.size();
    } else {
        // The mode comes from the radio buttons, so the same preview rows are summarised
        // differently for NewOnly and NewAndChanged.
        s = m_products.summary(rbNewAndChanged->isChecked() ? ImportMode::NewAndChanged
                                                            : ImportMode::NewOnly);
        rows = m_products.rows.size();
    }
    QString text = QStringLiteral("导入后：") + s.text();
    // Added units are listed only in product mode, joined by 、.
    if (!m_family && !m_products.addedUnits.isEmpty())
        text += QStringLiteral("；添加单位 ") + m_products.addedUnits.join(QStringLiteral("、"));
    if (!m_family) {
        const auto warned = std::count_if(m_products.rows.cbegin(), m_products.rows.cend(),
                                          [](const ProductImportRow& row) { return !row.warning.isEmpty(); });
        // The count of warned rows points the user to the 说明 column; with no warnings nothing is
        // added.
        if (warned > 0)
            text += QStringLiteral("；%1 行有提示，见“说明”").arg(warned);
    }
    // With no preview rows, the whole text is replaced by the empty-file message.
    if (rows == 0)
        text = ImportTexts::emptyFile();
    lblSummary->setText(text);
    // Import is enabled only when something would be added or updated; a summary of 0 added and 0
    // updated leaves it off.
    btnImport->setEnabled(s.added + s.updated > 0);
}

void TfrmImportPreview::btnImportClick()
{
    // Refused rows need confirmation first; with none, the import goes ahead without asking.
    const int refused =
        m_family ? m_names.count(ImportOutcome::Refused) : m_products.count(ImportOutcome::Refused);
    if (refused > 0 &&
        !AskConfirm(QStringLiteral("有 %1 行被拒绝，不会导入。要导入其余各行吗？").arg(refused)))
        return;
    try {
        if (m_family) {
            // The same rows, column choice and heading flag the preview used are applied, together
            // with the stored preview m_names.
            m_summary = ApplyNameImport(
                m_family->table, m_rows,
                {m_columnBoxes.at(0)->currentData().toInt(), chkHeadingRow->isChecked()}, true, m_names);
        } else {
            m_summary = ApplyProductImport(m_rows, chosenProductColumns(), chkAddUnits->isChecked(),
                                           rbNewAndChanged->isChecked() ? ImportMode::NewAndChanged
                                                                        : ImportMode::NewOnly,
                                           true, m_products);
        }
    } catch (const AppError& e) {
        // On failure the dialog stays open instead of accepting, so the refresh connected by
        // importFile does not run.
        ShowError(e.message());
        refreshPreview(); // shows what is stored now
        return;
    }
    ShowDone(QStringLiteral("导入完成：") + m_summary.text());
    // accept() emits accepted, which importFile connects to the window's refresh.
    accept();
}
