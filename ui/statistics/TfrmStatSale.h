#pragma once

#include "ui/statistics/TfrmStatBase.h"

/// The sales statistics window "销量统计": quantities and amounts per product, unit and price of
/// the matching receipts, as a list or a chart.
class TfrmStatSale : public TfrmStatBase
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmStatSale)

public:
    explicit TfrmStatSale(QWidget* parent = nullptr);

    StatGridView* sg1;

protected:
    QString listRun(const StatConditions& conditions) override;
    StatChart chartRun(const StatConditions& conditions, const ExportProgress& progress) override;
    QList<bool> numericColumns() const override;
    void initGrids() override;
};
