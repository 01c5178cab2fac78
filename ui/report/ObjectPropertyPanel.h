#pragma once

#include "core/report/ReportModel.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

namespace report {

/// The designer's property panel of the selected object: place and size to 0.1 mm, text or field,
/// font size, bold, colour, both alignments, frame lines, rotation, word wrap, fit rule and format.
/// Every change the user makes comes out as the edited object.
class ObjectPropertyPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(ObjectPropertyPanel)

public:
    explicit ObjectPropertyPanel(QWidget* parent = nullptr);

    /// Shows an object's values; nullptr empties and disables the panel.
    void showObject(const ReportObject* object);

Q_SIGNALS:
    void edited(const report::ReportObject& object);

private:
    void emitEdited();

    ReportObject m_object;
    bool m_loading = false;
    QDoubleSpinBox* edtLeft;
    QDoubleSpinBox* edtTop;
    QDoubleSpinBox* edtWidth;
    QDoubleSpinBox* edtHeight;
    QLineEdit* edtText;
    QDoubleSpinBox* edtFontSize;
    QCheckBox* chkBold;
    QLineEdit* edtColor;
    QComboBox* cbHAlign;
    QComboBox* cbVAlign;
    QCheckBox* chkFrameLeft;
    QCheckBox* chkFrameTop;
    QCheckBox* chkFrameRight;
    QCheckBox* chkFrameBottom;
    QComboBox* cbRotation;
    QCheckBox* chkWrap;
    QComboBox* cbFit;
    QLineEdit* edtFormat;
};

} // namespace report
