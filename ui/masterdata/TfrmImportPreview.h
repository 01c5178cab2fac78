#pragma once

#include "core/masterdata/NameListFamily.h"
#include "core/masterdata/NameListImport.h"
#include "core/masterdata/ProductImport.h"
#include "core/masterdata/SheetRow.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class TextTableModel;

/// The preview of an import "导入预览": every row of the file with what the import would do with
/// it, the file's columns as guessed (changeable by hand), and for products the choice between
/// adding new products only and adding and updating. Nothing is written before 导入; then all
/// in one transaction, and the window closes with the summary. Opened window-modal without
/// blocking; its owner refreshes its list when it is accepted.
class TfrmImportPreview : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmImportPreview)

public:
    /// Products from the file's rows.
    TfrmImportPreview(SheetRows rows, const QString& fileName, QWidget* parent = nullptr);
    /// Names of one list from the file's rows.
    TfrmImportPreview(SheetRows rows, const QString& fileName, const NameListFamily& family,
                      QWidget* parent = nullptr);

    const ProductImportPreview& productPreview() const { return m_products; }
    const NameImportPreview& namePreview() const { return m_names; }
    /// What the last 导入 wrote.
    const ImportSummary& summary() const { return m_summary; }

private:
    void build(const QString& fileName);
    QComboBox* columnBox(const QString& name, int column);
    /// Reads the stored entries and shows the outcome of every row for the chosen columns.
    void refreshPreview();
    void showProductRows();
    void showNameRows();
    void showSummary();
    void btnImportClick();

    SheetRows m_rows;
    std::optional<NameListFamily> m_family;
    ProductImportPreview m_products;
    NameImportPreview m_names;
    ImportSummary m_summary;
    QString m_problem;

    QList<QComboBox*> m_columnBoxes; ///< products: name, unit, price, remark, code; names: the name
    QCheckBox* chkHeadingRow = nullptr;
    QCheckBox* chkAddUnits = nullptr;
    QRadioButton* rbNewOnly = nullptr;
    QRadioButton* rbNewAndChanged = nullptr;
    QLabel* lblSummary;
    QTableView* sgPreview;
    TextTableModel* m_model;
    QPushButton* btnImport;
    QPushButton* btnCancel;
};
