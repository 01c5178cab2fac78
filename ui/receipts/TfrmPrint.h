#pragma once

#include "ui/common/UnsavedWork.h"

#include <QWidget>

class QSplitter;
class ReceiptEntryPanel;
class ReceiptLinesModel;
class ReceiptListModel;
class ReceiptListPanel;
struct ReceiptEntry;

/// The receipt window "打印收据": the entry area "【编辑收据】" where the operator writes a
/// receipt, above a splitter, and the list area "【收据列表】" of stored receipts from which
/// receipts are printed, loaded back for correction and deleted.
class TfrmPrint : public QWidget, public UnsavedWork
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
    /// Lines typed in the entry area and not stored.
    bool hasUnsavedWork() override;

    ReceiptEntryPanel* entryPanel() const { return m_entry; }
    ReceiptListPanel* listPanel() const { return m_listPanel; }
    ReceiptLinesModel* lines() const;
    ReceiptListModel* list() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void loadForEditing(const QString& receiptNO);

    ReceiptEntryPanel* m_entry;
    ReceiptListPanel* m_listPanel;
    QSplitter* m_splitter;
    bool m_shown = false;
};
