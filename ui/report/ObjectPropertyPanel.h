#pragma once

#include "core/report/ReportModel.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;

namespace report {

class CommitTextEdit;

/// The designer's property panel of the selected object: place and size to 0.1 mm, text or field
/// (several lines), font, size, bold, colour, both alignments, frame lines, rotation, word wrap, fit
/// rule and format. Every change the user makes comes out as the edited object. A font family this
/// system lacks stays with the object unless the user picks another one.
class ObjectPropertyPanel : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(ObjectPropertyPanel)

public:
    explicit ObjectPropertyPanel(QWidget* parent = nullptr);

    /// Shows an object's values; nullptr empties and disables the panel.
    void showObject(const ReportObject* object);
    /// Puts the cursor into the text, all of it selected, to type a new one.
    void editText();

Q_SIGNALS:
    void edited(const report::ReportObject& object);

private:
    void emitEdited();

    ReportObject m_object;
    bool m_loading = false;
    bool m_fontChosen = false;
    QDoubleSpinBox* edtLeft;
    QDoubleSpinBox* edtTop;
    QDoubleSpinBox* edtWidth;
    QDoubleSpinBox* edtHeight;
    CommitTextEdit* edtText;
    QFontComboBox* cbFont;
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
