#pragma once

#include "core/storage/ChangeLogEntry.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;
class TextTableModel;

/// The window "操作日志" for administrators: the change log under a date range, user, operation
/// and receipt number; a double-click shows a row's content before and after side by side; the
/// chain check, bringing a deleted receipt back from its row, and the spreadsheet export.
class TfrmChangeLog : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmChangeLog)

public:
    explicit TfrmChangeLog(QWidget* parent = nullptr);

    TextTableModel* gridModel() const { return m_model; }
    /// The rows listed, in grid order.
    const QList<ChangeLogEntry>& listed() const { return m_rows; }
    /// The window showing the content of the row before and after (built on a double-click).
    QWidget* detailWindow() const { return m_detail; }

    void btnQueryClick();
    void btnCheckClick();
    void btnRestoreClick();
    void btnExportClick();
    void sgListDblClick();

private:
    const ChangeLogEntry* selectedRow() const;

    QCheckBox* chkDate;
    QDateEdit* deBegin;
    QDateEdit* deEnd;
    QLineEdit* edtUser;
    QComboBox* cbOperation;
    QLineEdit* edtReceiptNO;
    QPushButton* btnQuery;
    QPushButton* btnCheck;
    QPushButton* btnRestore;
    QPushButton* btnExport;
    QTableView* sgList;
    TextTableModel* m_model;
    QList<ChangeLogEntry> m_rows;
    QWidget* m_detail = nullptr;
};
