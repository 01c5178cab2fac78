#pragma once

#include <QGroupBox>

class ProductPicker;
class QComboBox;
class QKeyEvent;
class QLabel;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimeEdit;
class QTimer;
class QToolButton;
class ReceiptLineDelegate;
class ReceiptLinesModel;
struct GridCell;
struct ReceiptEntry;
struct StoredReceipt;

/// The entry area "【编辑收据】" of the receipt window: the receipt in hand with its number,
/// date, paying unit, forty lines, totals and payer fields, the product picker, and adding the
/// receipt or storing a loaded receipt again.
struct ReceiptHeader;

class ReceiptEntryPanel : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY(ReceiptEntryPanel)

public:
    /// The product picker floats over `pickerHost` (the whole window), not only over this area.
    explicit ReceiptEntryPanel(QWidget* pickerHost, QWidget* parent = nullptr);
    ~ReceiptEntryPanel() override;

    ReceiptLinesModel* lines() const { return m_lines; }

    /// Takes a new number, sets date and time to now and fills the name boxes.
    void prepare();
    void initColumns();
    /// Puts the cursor into line 1's product cell.
    void startAtFirstLine();
    /// True when lines were typed that are not stored.
    bool hasUnsavedLines();
    /// Empties the entry area for the next receipt; number and payer fields keep their values.
    void ClearReceipt();
    /// The receipt in hand as the entry area shows it. Date and time are the clock's while the
    /// operator has not changed them by hand, so a receipt is stored with the time of storing.
    ReceiptEntry currentEntry() const;
    /// Shows a stored receipt for editing; "修改收据" then stores it again.
    void showStoredReceipt(const StoredReceipt& receipt);
    /// The number the receipt in hand was loaded under; empty when it was not loaded.
    QString loadedReceiptNO() const { return m_loadedReceiptNO; }

    QWidget* lastInTabOrder() const;
    /// The grid of the lines: where a receipt starts.
    QWidget* firstInput() const;

Q_SIGNALS:
    /// A receipt was stored: the list is to be filled again.
    void receiptStored();
    /// The list's menu was asked for on the top strip (number, date, paying unit).
    void listMenuRequested(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void buildControls();
    void buildMenu();

    void edtReceiptNOClick();
    void edtReceiptNODblClick();
    void edtTotalMoneyChange();
    void btnAddClick();
    /// Shows which line lacks its product, quantity or price and puts the cursor there.
    bool refuseIncompleteLine();
    void keepHeaderChoices(const ReceiptHeader& header);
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
    void setLoadedReceiptNO(const QString& receiptNO);
    bool guardedKeyDown(QKeyEvent* event);
    bool sgAddKeyDown(QKeyEvent* event);
    void moveOnEnter();
    void moveOnTab(bool forward);
    void goToCell(const GridCell& cell);
    void showNow();
    void cleanClick();
    void leaveGrid(bool forward);
    void clearCurrentCell();
    void showLineLimit();
    void hideLineLimit();

    ReceiptLinesModel* m_lines;
    ReceiptLineDelegate* m_delegate;
    QWidget* m_pickerHost;
    QString m_loadedReceiptNO;
    bool m_discarding = false;  // an editor is being closed only for its cell to be emptied
    bool m_atLineLimit = false; // a move below line 40 was refused and not yet followed by another
    bool m_dateByHand = false;  // the operator changed the date: it no longer follows the clock
    bool m_timeByHand = false;
    bool m_settingClock = false; // date and time are being set to now, not by the operator
    QStringList m_cleanCells;    // the lines as last cleared, loaded or stored
    QTimer* m_clockTimer;

    QWidget* m_strip; // number, date and paying unit: the list's menu opens here too
    QLineEdit* edtReceiptNO;
    QDateEdit* deReceiptDate;
    QTimeEdit* tpReceiptTime;
    QComboBox* cbPayUnit;
    QToolButton* imgRefreshPayUnit;
    QTableView* sgAdd;
    QLineEdit* edtTotalMoneyBig;
    QLineEdit* edtTotalMoney;
    QLabel* lblLineLimit;
    QLabel* lblGridHint;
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
};
