#pragma once

#include "core/report/ReportModel.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QPlainTextEdit;

namespace report {

/// The designer's edit box of a text object: its text, font and alignment.
class TextObjectDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(TextObjectDialog)

public:
    TextObjectDialog(const ReportObject& object, QWidget* parent = nullptr);

    /// The object with the edited values.
    ReportObject result() const;

private:
    ReportObject m_object;
    QPlainTextEdit* m_text;
    QFontComboBox* m_font;
    QDoubleSpinBox* m_size;
    QCheckBox* m_bold;
    QComboBox* m_hAlign;
    QComboBox* m_vAlign;
    bool m_fontChosen = false;
};

} // namespace report
