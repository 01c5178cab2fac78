#pragma once

#include "core/masterdata/NameListFamily.h"
#include "core/masterdata/NameListImport.h"
#include "core/masterdata/ProductImport.h"
#include "core/masterdata/SheetFile.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;
class TextTableModel;

/// The preview of an import "导入预览": how the file was read (the sheet, changeable; a CSV
/// file's encoding and separator), every row of the file with what the import would do with it,
/// the file's columns as guessed (changeable by hand), and for products the heading row
/// (changeable), every column with what it is taken as or why it is left out, and the choice
/// between adding new products only and adding and updating. Nothing is written before 导入; then all
/// in one transaction, and the window closes with the summary. Opened window-modal without
/// blocking; its owner refreshes its list when it is accepted.
class TfrmImportPreview : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmImportPreview)

public:
    /// Products from what was read of the file at `path`.
    TfrmImportPreview(SheetContent content, const QString& path, QWidget* parent = nullptr);
    /// Names of one list from what was read of the file at `path`.
    TfrmImportPreview(SheetContent content, const QString& path, const NameListFamily& family,
                      QWidget* parent = nullptr);

    const ProductImportPreview& productPreview() const { return m_products; }
    const NameImportPreview& namePreview() const { return m_names; }
    /// What the last 导入 wrote.
    const ImportSummary& summary() const { return m_summary; }

private:
    void build();
    QComboBox* columnBox(const QString& name);
    /// Reads the sheet chosen in cbSheet and takes its rows.
    void cbSheetChange();
    /// Takes the file's rows as read: finds the heading row and guesses the columns.
    void takeContent();
    /// Takes the rows from the heading row chosen in cbHeadingRow and guesses the columns.
    void takeHeadingRow();
    /// Fills the column boxes with the columns of the rows, each set to its guessed column.
    void fillColumnBoxes(const QList<int>& guessed);
    ProductColumns chosenProductColumns() const;
    /// Reads the stored entries and shows the outcome of every row for the chosen columns.
    void refreshPreview();
    void showProductRows();
    void showNameRows();
    void showSummary();
    void btnImportClick();

    QString m_path;
    SheetContent m_content;
    SheetRows m_rows; ///< products: from the heading row on; names: every row
    std::optional<NameListFamily> m_family;
    ProductImportPreview m_products;
    NameImportPreview m_names;
    ImportSummary m_summary;
    QString m_problem;

    QLabel* lblRead;
    QComboBox* cbSheet = nullptr;
    QComboBox* cbHeadingRow = nullptr;
    QListWidget* lstColumns = nullptr;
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
