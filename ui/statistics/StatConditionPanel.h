#pragma once

#include "core/statistics/StatConditions.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

/// The condition panel "统计条件" shared by both statistics windows: the six conditions with
/// their editors and refresh pictures, the display style and the four buttons. Ticking a
/// condition enables its editors and is remembered at once; the style change is remembered and
/// enables the exports only for "数值显示".
class StatConditionPanel : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY(StatConditionPanel)

public:
    explicit StatConditionPanel(QWidget* parent = nullptr);

    /// Restores the remembered style (without the change handler, so the exports stay enabled),
    /// the dates (a month back to today), the six conditions, and fills the four lists.
    void loadSettings();
    StatConditions conditions() const;
    /// The text of the chosen display style; empty when no entry is chosen.
    QString showStyleText() const;

    QCheckBox* chkReceiptDate;
    QDateEdit* deBegein;
    QDateEdit* deEnd;
    QCheckBox* chkReceiptNO;
    QLineEdit* edtReceiptNO;
    QCheckBox* chkPayUnit;
    QComboBox* cbPayUnit;
    QToolButton* imgRefreshPayUnit;
    QCheckBox* chkPayType;
    QComboBox* cbPayType;
    QToolButton* imgRefreshPayType;
    QCheckBox* chkAccountant;
    QComboBox* cbAccountant;
    QToolButton* imgRefreshAccountant;
    QCheckBox* chkPayee;
    QCheckBox* chkIncludeVoid;
    QComboBox* cbPayee;
    QToolButton* imgRefreshPayee;
    QLabel* lblShowStyle;
    QComboBox* cbShowStyle;
    QPushButton* btnStat;
    QPushButton* btnExportExcel;
    QPushButton* btnExportDoc;
    QPushButton* btnExportHtml;

private:
    void cbShowStyleChange();
    void conditionClicked(int which);
    void applyCondition(int which, bool ticked);
    QList<QWidget*> editorsOf(int which) const;
    QToolButton* refreshPicture(const QString& name, const QString& hint, QComboBox* box,
                                const QString& table);

    QList<QCheckBox*> m_checks;
};
