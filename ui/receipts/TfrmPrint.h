#pragma once

#include <QWidget>

class DropDownComboBox;
class ProductPicker;
class QAction;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTableView;
class QTimeEdit;
class QToolButton;
class ReceiptLineDelegate;
class ReceiptLinesModel;
class ReceiptListModel;
struct ReceiptEntry;

/// The receipt window "打印收据": the entry area "【编辑收据】" where the operator writes a
/// receipt, above a splitter, and the list area "【收据列表】" of stored receipts from which
/// receipts are printed, loaded back for correction and deleted.
class TfrmPrint : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmPrint)

public:
    explicit TfrmPrint(QWidget* parent = nullptr);
    ~TfrmPrint() override;

    /// Empties the entry area for the next receipt; number and payer fields keep their values.
    void ClearReceipt();
    /// The receipt in hand as the entry area shows it.
    ReceiptEntry currentEntry() const;

    ReceiptLinesModel* lines() const { return m_lines; }
    ReceiptListModel* list() const { return m_list; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void buildEntryArea();
    void buildListArea();
    void buildMenus();
    void InitReceiptGrids();
    void FormShow();

    // Entry area
    void edtReceiptNOClick();
    void edtReceiptNODblClick();
    void edtTotalMoneyChange();
    void btnAddClick();
    void btnEditClick();
    void sgAddClickCell(const QModelIndex& index);
    void sgAddCellEdited(const QModelIndex& index);
    void sgAddEditorClosed(const QModelIndex& index);
    void takeProduct(bool withRemark);
    void hidePicker();
    void discardOpenEditor();
    void showPickerFor(const QModelIndex& index);
    void mnCleanSGInputClick();
    void mnCleanSGAllInputClick();
    void recalculate(int line, int column, bool whileTyping);

    // List area
    void refillList();
    void cbListFilterChange(int index);
    void sgListDblClick();
    void mnDeleteReceiptClick();
    void mnDeleteAllReceiptClick();
    QString selectedReceiptNO() const;
    void cbTemplateChange(int index);
    void cbTemplateDropDown();
    void printSelected(bool preview);

    ReceiptLinesModel* m_lines;
    ReceiptListModel* m_list;
    ReceiptLineDelegate* m_delegate;
    bool m_shown = false;
    QString m_loadedReceiptNO; // the number of the receipt last loaded from the list
    bool m_discarding = false; // an editor is being closed only for its cell to be emptied

    QSplitter* m_splitter;
    QGroupBox* gbAdd;
    QWidget* m_strip; // number, date and paying unit: the list's menu opens here too
    QLineEdit* edtReceiptNO;
    QDateEdit* deReceiptDate;
    QTimeEdit* tpReceiptTime;
    QComboBox* cbPayUnit;
    QToolButton* imgRefreshPayUnit;
    QTableView* sgAdd;
    QLineEdit* edtTotalMoneyBig;
    QLineEdit* edtTotalMoney;
    QComboBox* cbPayType;
    QToolButton* imgRefreshPayType;
    QComboBox* cbAccountant;
    QToolButton* imgRefreshAccountant;
    QComboBox* cbPayee;
    QToolButton* imgRefreshPayee;
    QComboBox* cbRemarkMain;
    QToolButton* imgRefreshRemarkMain;
    QToolButton* imgClean;
    QPushButton* btnAdd;
    QPushButton* btnEdit;
    QMenu* pmAdd;
    ProductPicker* sgSelectProduct;

    QGroupBox* gbList;
    QComboBox* cbListFilter;
    DropDownComboBox* cbTemplate;
    QToolButton* imgPreviewReceipt;
    QPushButton* btnPrintReceipt;
    QTableView* sgList;
    QMenu* pmList;
};
