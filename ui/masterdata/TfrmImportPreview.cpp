#include "ui/masterdata/TfrmImportPreview.h"

#include "core/common/AppError.h"
#include "core/common/Dialogs.h"
#include "core/masterdata/ImportTexts.h"
#include "core/masterdata/TextTableModel.h"
#include "ui/common/GuardedHandler.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

/// The spreadsheet's name of a column: A, B, …, Z, AA, …
QString columnLetters(int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

QString rowOutcome(ImportOutcome outcome)
{
    return ImportOutcomeText(outcome);
}

} // namespace

TfrmImportPreview::TfrmImportPreview(SheetRows rows, const QString& fileName, QWidget* parent)
    : QDialog(parent), m_rows(std::move(rows))
{
    build(fileName);
}

TfrmImportPreview::TfrmImportPreview(SheetRows rows, const QString& fileName, const NameListFamily& family,
                                     QWidget* parent)
    : QDialog(parent), m_rows(std::move(rows)), m_family(family)
{
    build(fileName);
}

void TfrmImportPreview::build(const QString& fileName)
{
    setObjectName(QStringLiteral("TfrmImportPreview"));
    setWindowTitle(QStringLiteral("导入预览") +
                   (m_family ? QStringLiteral(" - ") + m_family->caption : QStringLiteral(" - 产品")));
    resize(1000, 640);

    auto* lblFile = new QLabel(QStringLiteral("文件: ") + QDir::toNativeSeparators(fileName), this);
    lblFile->setObjectName(QStringLiteral("lblFile"));

    auto* gbColumns = new QGroupBox(QStringLiteral("文件中的列"), this);
    gbColumns->setObjectName(QStringLiteral("gbColumns"));
    auto* columns = new QFormLayout(gbColumns);
    if (m_family) {
        const NameColumn guessed = GuessNameColumn(m_rows, m_family->caption);
        QComboBox* box = columnBox(QStringLiteral("cbColName"), guessed.column);
        columns->addRow(m_family->caption + u':', box);
        chkHeadingRow = new QCheckBox(QStringLiteral("第一行是标题"), gbColumns);
        chkHeadingRow->setObjectName(QStringLiteral("chkHeadingRow"));
        chkHeadingRow->setChecked(guessed.headingRow);
        columns->addRow(chkHeadingRow);
        connectGuarded(chkHeadingRow, &QCheckBox::toggled, this, [this] { refreshPreview(); });
    } else {
        const ProductColumns guessed =
            GuessProductColumns(m_rows.isEmpty() ? QStringList() : m_rows.first().cells);
        const QList<std::pair<QString, int>> fields{{QStringLiteral("产品名称"), guessed.name},
                                                    {QStringLiteral("单位"), guessed.unit},
                                                    {QStringLiteral("单价"), guessed.price},
                                                    {QStringLiteral("备注"), guessed.remark},
                                                    {QStringLiteral("编码"), guessed.code}};
        const QStringList names{QStringLiteral("cbColName"), QStringLiteral("cbColUnit"),
                                QStringLiteral("cbColPrice"), QStringLiteral("cbColRemark"),
                                QStringLiteral("cbColCode")};
        for (int i = 0; i < fields.size(); ++i)
            columns->addRow(fields.at(i).first + u':', columnBox(names.at(i), fields.at(i).second));
        chkAddUnits = new QCheckBox(QStringLiteral("把不在产品单位列表中的单位添加到列表"), gbColumns);
        chkAddUnits->setObjectName(QStringLiteral("chkAddUnits"));
        columns->addRow(chkAddUnits);
        connectGuarded(chkAddUnits, &QCheckBox::toggled, this, [this] { refreshPreview(); });
    }

    sgPreview = new QTableView(this);
    sgPreview->setObjectName(QStringLiteral("sgPreview"));
    m_model = new TextTableModel(this);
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
    layout->addWidget(lblFile);
    layout->addWidget(gbColumns);
    layout->addWidget(sgPreview, 1);
    layout->addWidget(lblSummary);
    layout->addLayout(buttons);

    connectGuarded(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QComboBox* box : std::as_const(m_columnBoxes))
        connectGuarded(box, &QComboBox::currentIndexChanged, this, [this] { refreshPreview(); });
    RunGuarded([this] { refreshPreview(); });
}

QComboBox* TfrmImportPreview::columnBox(const QString& name, int column)
{
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    box->addItem(QStringLiteral("（无）"), -1);
    const QStringList first = m_rows.isEmpty() ? QStringList() : m_rows.first().cells;
    int columns = 0;
    for (const SheetRow& row : std::as_const(m_rows))
        columns = std::max(columns, int(row.cells.size()));
    for (int c = 0; c < columns; ++c)
        box->addItem(columnLetters(c) + QStringLiteral(" 列: ") + first.value(c), c);
    box->setCurrentIndex(std::max(0, box->findData(column)));
    m_columnBoxes.append(box);
    return box;
}

void TfrmImportPreview::refreshPreview()
{
    const auto columnOf = [this](int i) { return m_columnBoxes.at(i)->currentData().toInt(); };
    m_problem.clear();
    m_products = {};
    m_names = {};
    try {
        if (m_family) {
            const NameColumn column{columnOf(0), chkHeadingRow->isChecked()};
            if (column.column < 0)
                m_problem = ImportTexts::columnMissing(m_family->caption);
            else
                m_names = PreviewNameImport(m_rows, column, ReadStoredNames(m_family->table));
        } else {
            const ProductColumns columns{columnOf(4), columnOf(0), columnOf(1), columnOf(2), columnOf(3)};
            m_problem = ProductColumnsProblem(columns);
            if (m_problem.isEmpty())
                m_products = PreviewProductImport(m_rows, columns, ReadProductCatalogueSnapshot(),
                                                  chkAddUnits->isChecked());
        }
    } catch (const AppError& e) {
        m_problem = e.message();
    }
    if (m_family)
        showNameRows();
    else
        showProductRows();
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
        if (row.outcome != ImportOutcome::Refused && !row.unknownUnit.isEmpty())
            detail = QStringLiteral("添加单位“%1”").arg(row.unknownUnit) +
                     (detail.isEmpty() ? QString() : QStringLiteral("；") + detail);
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
        s = m_products.summary(rbNewAndChanged->isChecked() ? ImportMode::NewAndChanged
                                                            : ImportMode::NewOnly);
        rows = m_products.rows.size();
    }
    QString text = QStringLiteral("导入后：") + s.text();
    if (!m_family && !m_products.addedUnits.isEmpty())
        text += QStringLiteral("；添加单位 ") + m_products.addedUnits.join(QStringLiteral("、"));
    if (rows == 0)
        text = ImportTexts::emptyFile();
    lblSummary->setText(text);
    btnImport->setEnabled(s.added + s.updated > 0);
}

void TfrmImportPreview::btnImportClick()
{
    const int refused =
        m_family ? m_names.count(ImportOutcome::Refused) : m_products.count(ImportOutcome::Refused);
    if (refused > 0 &&
        !AskConfirm(QStringLiteral("有 %1 行被拒绝，不会导入。要导入其余各行吗？").arg(refused)))
        return;
    try {
        if (m_family) {
            m_summary = ApplyNameImport(
                m_family->table, m_rows,
                {m_columnBoxes.at(0)->currentData().toInt(), chkHeadingRow->isChecked()}, true, m_names);
        } else {
            const auto columnOf = [this](int i) { return m_columnBoxes.at(i)->currentData().toInt(); };
            m_summary = ApplyProductImport(
                m_rows, {columnOf(4), columnOf(0), columnOf(1), columnOf(2), columnOf(3)},
                chkAddUnits->isChecked(),
                rbNewAndChanged->isChecked() ? ImportMode::NewAndChanged : ImportMode::NewOnly, true,
                m_products);
        }
    } catch (const AppError& e) {
        ShowError(e.message());
        refreshPreview(); // shows what is stored now
        return;
    }
    ShowDone(QStringLiteral("导入完成：") + m_summary.text());
    accept();
}
