#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class AutoHideMessageLine;
class GridSortProxy;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TextTableModel;

/// The base of the list editors and the product window: the edit group "编辑" with the name
/// box, the message line, the buttons 清空 删除 修改 增加 (增加 pressed by Enter), the list group
/// with its grid (hidden ID column, heading-click sorting, column 0 centred) and the one-second
/// message timer. Derived windows set their caption and headings and handle the buttons. The
/// window loads its list when it is first shown; hidden and shown again with its tab, it keeps
/// what the operator had entered.
class TfrmBaseForm : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmBaseForm)

public:
    explicit TfrmBaseForm(QWidget* parent = nullptr);
    ~TfrmBaseForm() override;

    AutoHideMessageLine* messageLine() const { return m_message; }
    TextTableModel* gridModel() const { return m_model; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    /// Runs when the window is first shown: set up the grid and fill it.
    virtual void FormShow() = 0;
    /// A row of the grid was clicked (or reached by the keyboard); `row` counts entry rows from 0
    /// in the order the grid shows them.
    virtual void sgListClick(int row) = 0;
    virtual void btnAddClick() = 0;
    virtual void btnUpdateClick() = 0;
    virtual void btnDeleteClick() = 0;
    virtual void btnCleanClick() = 0;

    /// Headings and widths of the grid's columns; a width of -1 hides the column.
    void InitGrid(const QStringList& headings, const QList<int>& widths);
    /// Shows `rows` in the grid in one pass, each after its row number "序号" (from 1), sets the
    /// list caption and keeps the highlighted row at its position: the last entry row when the
    /// list has become shorter. The order returns to the list's own order.
    void showRows(const QList<QStringList>& rows, const QString& caption);
    /// The text of a cell as the grid shows it (after sorting); empty outside the entry rows.
    QString cellText(int row, int column) const;
    /// Writes a button's result into the message line.
    void showMessage(const QString& text);
    /// A button press restarts the message line's count, so its message shows four to five seconds.
    void restartMessageCountdown();
    void setChangeButtonsEnabled(bool enabled);
    /// Puts an input with its label into the edit group, at a grid position of its own.
    QGridLayout* inputs() const { return m_inputs; }
    /// The accessible name of an input: its label's text without the trailing colon.
    static void nameAfterLabel(QWidget* input, QLabel* label);

    QGroupBox* grpCtrl;
    QLabel* lblName;
    QLineEdit* edtName;
    QLabel* lblMsg;
    QPushButton* btnAdd;
    QPushButton* btnUpdate;
    QPushButton* btnDelete;
    QPushButton* btnClean;
    QGroupBox* gbList;
    QTableView* sgList;

private:
    void headingClicked(int column);
    void rowReached(int row);

    TextTableModel* m_model;
    GridSortProxy* m_proxy;
    AutoHideMessageLine* m_message;
    QGridLayout* m_inputs;
    bool m_refilling = false;
    bool m_loaded = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
