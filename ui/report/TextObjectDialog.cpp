/*
 * Edits one text object in a dialog: the constructor copies the object and loads its text, font,
 * size, weight and alignments into the controls. result() starts from that copy, so every field
 * the dialog does not show comes back unchanged, and overwrites only the edited ones.
 */
#include "ui/report/TextObjectDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QPushButton>

namespace report {

TextObjectDialog::TextObjectDialog(const ReportObject& object, QWidget* parent)
    : QDialog(parent), m_object(object), m_text(new QPlainTextEdit(object.text)), m_font(new QFontComboBox),
      m_size(new QDoubleSpinBox), m_bold(new QCheckBox(QStringLiteral("粗体"))), m_hAlign(new QComboBox),
      m_vAlign(new QComboBox)
{
    setObjectName(QStringLiteral("dlgTextObject"));
    setWindowTitle(QStringLiteral("编辑文本 - %1").arg(object.name));
    m_text->setObjectName(QStringLiteral("mmText"));
    m_text->setAccessibleName(QStringLiteral("文本"));
    m_text->setToolTip(QStringLiteral("数据字段写作 [frxDsMain.\"PayUnit\"]"));
    m_font->setObjectName(QStringLiteral("cbFont"));
    m_font->setAccessibleName(QStringLiteral("字体"));
    m_font->setCurrentFont(QFont(object.fontFamily));
    // The connection is made after the object's font is set, so loading its own family does not
    // count as a choice; connecting first would mark every dialog as having a chosen font.
    connect(m_font, &QFontComboBox::currentFontChanged, this, [this] { m_fontChosen = true; });
    m_size->setObjectName(QStringLiteral("edtFontSize"));
    m_size->setAccessibleName(QStringLiteral("字号"));
    // Range and decimals are set before the value, so a stored size is clamped and rounded to one
    // decimal: 80 shows and returns as 72.
    m_size->setRange(4, 72);
    m_size->setDecimals(1);
    m_size->setValue(object.fontSize);
    m_bold->setObjectName(QStringLiteral("chkBold"));
    m_bold->setChecked(object.bold);
    m_hAlign->setObjectName(QStringLiteral("cbHAlign"));
    m_hAlign->setAccessibleName(QStringLiteral("水平对齐"));
    m_hAlign->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    // Index and enum convert both ways here and in result(), so the item order must follow the
    // order of HAlign's values; the same holds for VAlign below.
    m_hAlign->setCurrentIndex(int(object.hAlign));
    m_vAlign->setObjectName(QStringLiteral("cbVAlign"));
    m_vAlign->setAccessibleName(QStringLiteral("垂直对齐"));
    m_vAlign->addItems({QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")});
    m_vAlign->setCurrentIndex(int(object.vAlign));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("文本:"), m_text);
    form->addRow(QStringLiteral("字体:"), m_font);
    form->addRow(QStringLiteral("字号:"), m_size);
    form->addRow(QString(), m_bold);
    form->addRow(QStringLiteral("水平对齐:"), m_hAlign);
    form->addRow(QStringLiteral("垂直对齐:"), m_vAlign);
    form->addRow(buttons);
    resize(460, 320);
}

ReportObject TextObjectDialog::result() const
{
    // The copy keeps name, rectangle and kind; the lines below overwrite only what the controls
    // hold.
    ReportObject o = m_object;
    o.text = m_text->toPlainText();
    // A family this system lacks shows as another one in the box: it stays unless the user picks one.
    if (m_fontChosen)
        o.fontFamily = m_font->currentFont().family();
    o.fontSize = m_size->value();
    o.bold = m_bold->isChecked();
    o.hAlign = HAlign(m_hAlign->currentIndex());
    o.vAlign = VAlign(m_vAlign->currentIndex());
    return o;
}

} // namespace report
