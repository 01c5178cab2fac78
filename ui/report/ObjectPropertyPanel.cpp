/*
 * Builds a form of editors for one report object and turns each finished change in them into a
 * whole edited copy of that object. showObject copies the object into m_object and fills every
 * editor while m_loading is set, so the filling does not come back out as edits. Each editor's
 * commit signal leads to emitEdited. That method starts from m_object, overwrites only the fields
 * the panel owns for the object's kind, stores the result back and emits it. Fields the panel
 * never shows travel along unchanged from the copied object.
 */
#include "ui/report/ObjectPropertyPanel.h"

#include "ui/common/GuardedHandler.h"
#include "ui/report/CommitTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace report {

namespace {

// Makes the box used by the four place and size rows. One decimal and a 0.1 step match the 0.1 mm
// grain. Keyboard tracking is off, so valueChanged comes when typing is finished (Return or
// leaving the box), not on each keystroke, and a half-typed number never becomes an edit.
QDoubleSpinBox* millimetres(const QString& name, const QString& accessibleName, double minimum)
{
    auto* box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setRange(minimum, 1000);
    box->setSuffix(QStringLiteral(" 毫米"));
    box->setKeyboardTracking(false);
    return box;
}

QCheckBox* check(const QString& name, const QString& text)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    return box;
}

QComboBox* choice(const QString& name, const QString& accessibleName, const QStringList& items)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->addItems(items);
    return box;
}

} // namespace

// Every editor is created here so that the body only has to name, tune, lay out and connect them;
// the helpers above already give most of them their object and accessible names.
ObjectPropertyPanel::ObjectPropertyPanel(QWidget* parent)
    : QWidget(parent), edtLeft(millimetres(QStringLiteral("edtLeft"), QStringLiteral("左"), -1000)),
      edtTop(millimetres(QStringLiteral("edtTop"), QStringLiteral("上"), -1000)),
      edtWidth(millimetres(QStringLiteral("edtWidth"), QStringLiteral("宽"), -1000)),
      edtHeight(millimetres(QStringLiteral("edtHeight"), QStringLiteral("高"), -1000)),
      edtText(new CommitTextEdit), cbFont(new QFontComboBox), edtFontSize(new QDoubleSpinBox),
      chkBold(check(QStringLiteral("chkBold"), QStringLiteral("粗体"))), edtColor(new QLineEdit),
      cbHAlign(choice(QStringLiteral("cbHAlign"), QStringLiteral("水平对齐"),
                      {QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")})),
      cbVAlign(choice(QStringLiteral("cbVAlign"), QStringLiteral("垂直对齐"),
                      {QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")})),
      chkFrameLeft(check(QStringLiteral("chkFrameLeft"), QStringLiteral("左"))),
      chkFrameTop(check(QStringLiteral("chkFrameTop"), QStringLiteral("上"))),
      chkFrameRight(check(QStringLiteral("chkFrameRight"), QStringLiteral("右"))),
      chkFrameBottom(check(QStringLiteral("chkFrameBottom"), QStringLiteral("下"))),
      cbRotation(
          choice(QStringLiteral("cbRotation"), QStringLiteral("旋转"),
                 {QStringLiteral("0°"), QStringLiteral("90°（向上读）"), QStringLiteral("270°（向下读）")})),
      chkWrap(check(QStringLiteral("chkWrap"), QStringLiteral("自动换行"))),
      cbFit(choice(QStringLiteral("cbFit"), QStringLiteral("放不下时"),
                   {QStringLiteral("先缩小再换行"), QStringLiteral("只缩小"), QStringLiteral("不调整")})),
      edtFormat(new QLineEdit)
{
    setObjectName(QStringLiteral("ObjectPropertyPanel"));
    edtText->setObjectName(QStringLiteral("edtText"));
    edtText->setAccessibleName(QStringLiteral("文本"));
    edtText->setToolTip(QStringLiteral("数据字段写作 [frxDsMain.\"PayUnit\"]；Ctrl + 回车或离开此框即生效"));
    // Room for three lines of text plus a 12-pixel allowance for the frame. The fixed height keeps
    // the rows below from moving as the text grows.
    edtText->setFixedHeight(edtText->fontMetrics().lineSpacing() * 3 + 12);
    cbFont->setObjectName(QStringLiteral("cbFont"));
    cbFont->setAccessibleName(QStringLiteral("字体"));
    edtFontSize->setObjectName(QStringLiteral("edtFontSize"));
    edtFontSize->setAccessibleName(QStringLiteral("字号"));
    edtFontSize->setRange(4, 72);
    edtFontSize->setDecimals(1);
    // With tracking off the size is taken once the number is entered, as in the millimetre boxes.
    edtFontSize->setKeyboardTracking(false);
    edtColor->setObjectName(QStringLiteral("edtColor"));
    edtColor->setAccessibleName(QStringLiteral("颜色"));
    edtColor->setPlaceholderText(QStringLiteral("#000000"));
    edtFormat->setObjectName(QStringLiteral("edtFormat"));
    edtFormat->setAccessibleName(QStringLiteral("格式"));
    edtFormat->setToolTip(QStringLiteral("数字：%2.2n；日期：yyyy 年 MM 月 dd 日"));

    // The four frame sides share one form row, in the same left, top, right, bottom order as the
    // frame bits.
    auto* frames = new QHBoxLayout;
    for (QCheckBox* side : {chkFrameLeft, chkFrameTop, chkFrameRight, chkFrameBottom})
        frames->addWidget(side);
    // The rows stay at the top however tall the panel is.
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    outer->addStretch(1);
    form->addRow(QStringLiteral("左:"), edtLeft);
    form->addRow(QStringLiteral("上:"), edtTop);
    form->addRow(QStringLiteral("宽:"), edtWidth);
    form->addRow(QStringLiteral("高:"), edtHeight);
    form->addRow(QStringLiteral("文本:"), edtText);
    form->addRow(QStringLiteral("字体:"), cbFont);
    form->addRow(QStringLiteral("字号:"), edtFontSize);
    form->addRow(QString(), chkBold);
    form->addRow(QStringLiteral("颜色:"), edtColor);
    form->addRow(QStringLiteral("水平:"), cbHAlign);
    form->addRow(QStringLiteral("垂直:"), cbVAlign);
    form->addRow(QStringLiteral("边框:"), frames);
    form->addRow(QStringLiteral("旋转:"), cbRotation);
    form->addRow(QString(), chkWrap);
    form->addRow(QStringLiteral("放不下时:"), cbFit);
    form->addRow(QStringLiteral("格式:"), edtFormat);

    // valueChanged also fires for the setValue calls in showObject; emitEdited ignores those
    // because m_loading is set while they run.
    for (QDoubleSpinBox* box : {edtLeft, edtTop, edtWidth, edtHeight, edtFontSize})
        connectGuarded(box, &QDoubleSpinBox::valueChanged, this, [this] { emitEdited(); });
    // The text box reports only on commit (Ctrl + Return or leaving it, as its tooltip says), so
    // each keystroke does not make an undo step.
    connectGuarded(edtText, &CommitTextEdit::editingFinished, this, [this] { emitEdited(); });
    for (QLineEdit* edit : {edtColor, edtFormat})
        connectGuarded(edit, &QLineEdit::editingFinished, this, [this] { emitEdited(); });
    // activated fires only when the user picks an entry, not on setCurrentFont, so m_fontChosen
    // records a real choice of family.
    connectGuarded(cbFont, &QFontComboBox::activated, this, [this] {
        m_fontChosen = true;
        emitEdited();
    });
    // toggled also fires for setChecked while an object is shown; the m_loading guard in
    // emitEdited drops those calls.
    for (QCheckBox* box : {chkBold, chkFrameLeft, chkFrameTop, chkFrameRight, chkFrameBottom, chkWrap})
        connectGuarded(box, &QCheckBox::toggled, this, [this] { emitEdited(); });
    // activated, unlike currentIndexChanged, is not raised by the setCurrentIndex calls in
    // showObject.
    for (QComboBox* box : {cbHAlign, cbVAlign, cbRotation, cbFit})
        connectGuarded(box, &QComboBox::activated, this, [this] { emitEdited(); });
    // The panel starts empty and disabled until an object is shown.
    showObject(nullptr);
}

void ObjectPropertyPanel::showObject(const ReportObject* object)
{
    // Everything up to the reset at the end fills editors, and their change signals must not be
    // taken as user edits.
    m_loading = true;
    // Disabling the whole panel also makes emitEdited return at once, so an empty panel emits
    // nothing.
    setEnabled(object != nullptr);
    // With no object, a default ReportObject fills the editors so they show neutral values rather
    // than those of the last object.
    m_object = object ? *object : ReportObject();
    const ReportObject& o = m_object;
    edtLeft->setValue(o.rect.x());
    edtTop->setValue(o.rect.y());
    edtWidth->setValue(o.rect.width());
    edtHeight->setValue(o.rect.height());
    // Only text objects get the style editors; any other kind keeps just place and size, and a QR
    // code also gets its text below.
    const bool text = object && o.kind == ObjectKind::Text;
    for (QWidget* w : std::initializer_list<QWidget*>{
             edtText, cbFont, edtFontSize, chkBold, edtColor, cbHAlign, cbVAlign, chkFrameLeft, chkFrameTop,
             chkFrameRight, chkFrameBottom, cbRotation, chkWrap, cbFit, edtFormat})
        w->setEnabled(text);
    // A QR code's content is its one property besides place and size.
    edtText->setEnabled(text || (object && o.kind == ObjectKind::QrCode));
    edtText->setCommittedText(o.text);
    // A newly shown object keeps its own family until the user picks one, even if the box displays
    // a different one.
    m_fontChosen = false;
    cbFont->setCurrentFont(QFont(o.fontFamily));
    edtFontSize->setValue(o.fontSize);
    chkBold->setChecked(o.bold);
    // QColor::name gives the "#rrggbb" form that emitEdited parses back.
    edtColor->setText(o.color.name());
    // The combo entries are listed in the order of the enum values, so an index converts straight
    // to and from HAlign, VAlign and FitRule; for example index 1 ("居中") is HAlign(1).
    cbHAlign->setCurrentIndex(int(o.hAlign));
    cbVAlign->setCurrentIndex(int(o.vAlign));
    chkFrameLeft->setChecked(o.frame & FrameLeft);
    chkFrameTop->setChecked(o.frame & FrameTop);
    chkFrameRight->setChecked(o.frame & FrameRight);
    chkFrameBottom->setChecked(o.frame & FrameBottom);
    // 90 maps to entry 1 and 270 to entry 2; any other angle shows as entry 0, and emitEdited
    // writes 0 back from that entry.
    cbRotation->setCurrentIndex(o.rotation == 90 ? 1 : o.rotation == 270 ? 2 : 0);
    chkWrap->setChecked(o.wordWrap);
    cbFit->setCurrentIndex(int(o.fit));
    edtFormat->setText(o.format);
    m_loading = false;
}

void ObjectPropertyPanel::editText()
{
    // Does nothing while no object, or an object without text (such as a line or picture), is
    // shown.
    if (!edtText->isEnabled())
        return;
    // Focus and select-all together let the next keystroke replace the whole text.
    edtText->setFocus(Qt::OtherFocusReason);
    edtText->selectAll();
}

void ObjectPropertyPanel::emitEdited()
{
    // Skips signals raised while showObject fills the editors, and any edit while no object is
    // shown.
    if (m_loading || !isEnabled())
        return;
    // Starting from the stored object keeps every field the panel does not edit, such as name,
    // kind and image.
    ReportObject o = m_object;
    // Place and size come from the boxes for every kind of object.
    o.rect = QRectF(edtLeft->value(), edtTop->value(), edtWidth->value(), edtHeight->value());
    if (o.kind == ObjectKind::Text) {
        o.text = edtText->toPlainText();
        // The box shows a family this system lacks as another one: it changes only when picked.
        if (m_fontChosen)
            o.fontFamily = cbFont->currentFont().family();
        o.fontSize = edtFontSize->value();
        o.bold = chkBold->isChecked();
        // Text that is empty or not a colour QColor understands, such as "#12345", leaves the
        // previous colour in place.
        if (const QColor color(edtColor->text().trimmed()); color.isValid())
            o.color = color;
        o.hAlign = HAlign(cbHAlign->currentIndex());
        o.vAlign = VAlign(cbVAlign->currentIndex());
        // Rebuilds the frame bitmask from the four check boxes; for example, left and bottom
        // checked gives FrameLeft | FrameBottom.
        o.frame = (chkFrameLeft->isChecked() ? FrameLeft : 0) | (chkFrameTop->isChecked() ? FrameTop : 0) |
                  (chkFrameRight->isChecked() ? FrameRight : 0) |
                  (chkFrameBottom->isChecked() ? FrameBottom : 0);
        // The reverse of the mapping in showObject: entry 1 is 90, entry 2 is 270, entry 0 is 0.
        o.rotation = cbRotation->currentIndex() == 1 ? 90 : cbRotation->currentIndex() == 2 ? 270 : 0;
        o.wordWrap = chkWrap->isChecked();
        o.fit = FitRule(cbFit->currentIndex());
        o.format = edtFormat->text();
    } else if (o.kind == ObjectKind::QrCode) {
        o.text = edtText->toPlainText();
    }
    // Storing the result back means a second edit made before the next showObject builds on the
    // first instead of losing it.
    m_object = o;
    Q_EMIT edited(o);
}

} // namespace report
