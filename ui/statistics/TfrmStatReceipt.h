#pragma once

#include "ui/statistics/TfrmStatBase.h"

class QGroupBox;
class ReceiptStatModel;
class QSplitter;

/// The receipt statistics window "收据统计": the matching receipt headers with their count and
/// total, the lines of the receipt in the current row, or a chart of the receipts' amounts.
class TfrmStatReceipt : public TfrmStatBase
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmStatReceipt)

public:
    explicit TfrmStatReceipt(QWidget* parent = nullptr);

    StatGridView* sgMain;
    StatGridView* sgDetail;
    QGroupBox* gbReceipt;
    QGroupBox* gbDetail;

    /// Shows the lines of the receipt in the current row of the result grid.
    void sgMainClick();

protected:
    QString listRun(const StatConditions& conditions) override;
    StatChart chartRun(const StatConditions& conditions, const ExportProgress& progress) override;
    QList<bool> numericColumns() const override;
    void initGrids() override;

private:
    QSplitter* m_detailSplitter;
    ReceiptStatModel* m_receipts;
};
