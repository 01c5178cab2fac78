#pragma once

#include <QGroupBox>
#include <QStringList>

class DropDownComboBox;
class QComboBox;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;
class ReceiptListModel;

/// The list area "【收据列表】" of the receipt window: the stored receipts under the chosen
/// filter, the template box and printing, and the list's menu. Loading a receipt for editing is
/// asked of the window through editRequested; deleting is done here.
class ReceiptListPanel : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY(ReceiptListPanel)

public:
    explicit ReceiptListPanel(QWidget* parent = nullptr);

    ReceiptListModel* model() const { return m_list; }

    /// Selects the stored template and filter (no change handler runs) and fills the list.
    void prepare();
    void initColumns();
    /// Lists the receipts under the current filter, newest first, and updates the caption.
    void refillList();
    /// The number of the receipt in the list's current row; empty when none.
    QString selectedReceiptNO() const;
    /// The numbers of every listed receipt, in list order.
    QStringList listedReceiptNOs() const;
    /// Opens the list's menu at a screen position (the entry area's top strip offers it too).
    void popupMenu(const QPoint& globalPos);

    QWidget* firstInTabOrder() const;

Q_SIGNALS:
    /// An administrator asked to load this receipt into the entry area.
    void editRequested(const QString& receiptNO);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void buildMenu();
    void cbListFilterChange(int index);
    void sgListDblClick();
    void mnDeleteReceiptClick();
    void mnVoidReceiptClick();
    void mnDeleteAllReceiptClick();
    void cbTemplateChange(int index);
    void cbTemplateDropDown();
    void printSelected(bool preview);

    ReceiptListModel* m_list;

    QComboBox* cbListFilter;
    DropDownComboBox* cbTemplate;
    QToolButton* imgPreviewReceipt;
    QPushButton* btnPrintReceipt;
    QTableView* sgList;
    QMenu* pmList;
};
