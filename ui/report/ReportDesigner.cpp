/*
 * Runs the template designer window: it loads one report file, lets the canvas and the property
 * panels edit a working copy, records each change as an undo step and saves it back. m_report is
 * the working layout, which the canvas reads through a pointer. m_committed is the layout as of
 * the last recorded step. An edit changes m_report, tells the canvas, then calls commitChange,
 * which pushes a LayoutChange holding both layouts and moves m_committed forward. Undo and redo go
 * through applyLayout, which resets both copies; the undo stack's clean state drives the title's
 * modified mark and the close prompt.
 */
#include "ui/report/ReportDesigner.h"

#include "core/common/Dialogs.h"
#include "core/report/LayoutCheck.h"
#include "core/report/LayoutEdits.h"
#include "core/report/ReportFile.h"
#include "core/settings/AppPaths.h"
#include "ui/common/GuardedHandler.h"
#include "ui/report/BandPropertyPanel.h"
#include "ui/report/DesignerCanvas.h"
#include "ui/report/DesignerClipboard.h"
#include "ui/report/ObjectPropertyPanel.h"
#include "ui/report/PagePropertyPanel.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolBar>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

namespace report {

namespace {

/// A new QR code carries the signed code of the receipt being printed.
const QString kQrCodeDefaultText = QStringLiteral("[frxDsMain.\"SignedCode\"]");

// The window title's prefix; setModified appends the file name and the unsaved mark.
const QString kCaption = QStringLiteral("模板设计器");
constexpr double kPasteStep = 2.0; // mm each paste lands further right and down
// Every edit of the panels is one undo step of its own.

/// One step of the designer's history: the layout before and after it.
class LayoutChange : public QUndoCommand
{
public:
    // Holds whole copies of the layout before and after the step; a negative mergeKey keeps the
    // step from merging with its neighbours.
    LayoutChange(ReportDesigner* designer, Report before, Report after, const QString& text, int mergeKey)
        : QUndoCommand(text), m_designer(designer), m_before(std::move(before)), m_after(std::move(after)),
          m_mergeKey(mergeKey)
    {
    }

    void undo() override { m_designer->applyLayout(m_before); }
    // QUndoStack::push calls redo once; the flag turns that first call into nothing, so the canvas
    // and selection are not reset, and each later redo restores m_after.
    void redo() override
    {
        // The change is already made when the step is recorded.
        if (m_done)
            m_designer->applyLayout(m_after);
        m_done = true;
    }
    // Every mergeable step shares id 1, so the stack offers each one to mergeWith of the step
    // before it; -1 never merges.
    int id() const override { return m_mergeKey < 0 ? -1 : 1; }
    bool mergeWith(const QUndoCommand* other) override
    {
        // Only LayoutChange steps are pushed in this file, so a step with the same id is one of
        // them.
        const auto* next = static_cast<const LayoutChange*>(other);
        if (next->m_mergeKey != m_mergeKey)
            return false;
        // The merged step keeps its own m_before and takes the later layout, so one undo goes back
        // past all the merged changes at once.
        m_after = next->m_after;
        return true;
    }

private:
    ReportDesigner* m_designer;
    Report m_before;
    Report m_after;
    int m_mergeKey;
    bool m_done = false;
};

} // namespace

ReportDesigner::ReportDesigner(const QString& path, QWidget* parent)
    : QDialog(parent), m_canvas(nullptr), m_panel(new ObjectPropertyPanel),
      m_bandPanel(new BandPropertyPanel), m_pagePanel(new PagePropertyPanel), m_multiple(new QLabel),
      m_panels(new QStackedWidget), m_undo(new QUndoStack(this)), m_status(new QLabel)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    // A failed load is reported, yet the window still opens on whatever report the result carries.
    const ReportLoadResult loaded = loadReportFile(path);
    if (!loaded.ok())
        ShowError(loaded.error);
    m_report = loaded.report;
    // The loaded layout is the "before" of the first recorded step.
    m_committed = m_report;
    m_fileName = loaded.fileName;

    auto* toolbar = new QToolBar;
    // Adds a toolbar action that calls the given member function; it returns the action so callers
    // can add a shortcut or tooltip, or keep it for enabling later.
    const auto action = [this, toolbar](const QString& text, const QString& name, auto slot) {
        QAction* a = toolbar->addAction(text);
        a->setObjectName(name);
        connectGuarded(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        return a;
    };
    action(QStringLiteral("保存"), QStringLiteral("actSave"), &ReportDesigner::save)
        ->setShortcut(QKeySequence::Save);
    toolbar->addSeparator();
    action(QStringLiteral("添加文本"), QStringLiteral("actAddText"), &ReportDesigner::addText);
    action(QStringLiteral("添加线条"), QStringLiteral("actAddLine"), &ReportDesigner::addLine);
    action(QStringLiteral("添加图片"), QStringLiteral("actAddPicture"), &ReportDesigner::addPicture);
    action(QStringLiteral("添加二维码"), QStringLiteral("actAddQrCode"), &ReportDesigner::addQrCode);
    action(QStringLiteral("删除"), QStringLiteral("actDelete"), &ReportDesigner::deleteSelected)
        ->setShortcut(QKeySequence::Delete);
    // Copy and the two alignments are kept because showSelection enables them according to the
    // selection.
    m_copy = action(QStringLiteral("复制"), QStringLiteral("actCopy"), &ReportDesigner::copySelected);
    m_copy->setShortcut(QKeySequence::Copy);
    action(QStringLiteral("粘贴"), QStringLiteral("actPaste"), &ReportDesigner::paste)
        ->setShortcut(QKeySequence::Paste);
    toolbar->addSeparator();
    m_alignLeft =
        action(QStringLiteral("左对齐"), QStringLiteral("actAlignLeft"), &ReportDesigner::alignLeft);
    m_alignLeft->setToolTip(QStringLiteral("所选对象的左边对齐到第一个选中的对象"));
    m_alignTop = action(QStringLiteral("顶端对齐"), QStringLiteral("actAlignTop"), &ReportDesigner::alignTop);
    m_alignTop->setToolTip(QStringLiteral("所选对象的上边对齐到第一个选中的对象"));
    toolbar->addSeparator();
    // Undo and redo keep their short captions, so the toolbar does not jump; the step is named in the
    // tooltip.
    QAction* undo = toolbar->addAction(QStringLiteral("撤销"));
    undo->setObjectName(QStringLiteral("actUndo"));
    undo->setShortcut(QKeySequence::Undo);
    // Undo and redo stay disabled until the stack reports a step to take back or repeat.
    undo->setEnabled(false);
    connectGuarded(undo, &QAction::triggered, this, [this] { m_undo->undo(); });
    connect(m_undo, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(m_undo, &QUndoStack::undoTextChanged, undo,
            [undo](const QString& step) { undo->setToolTip(QStringLiteral("撤销：") + step); });
    QAction* redo = toolbar->addAction(QStringLiteral("重做"));
    redo->setObjectName(QStringLiteral("actRedo"));
    redo->setShortcut(QKeySequence::Redo);
    redo->setEnabled(false);
    connectGuarded(redo, &QAction::triggered, this, [this] { m_undo->redo(); });
    connect(m_undo, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    connect(m_undo, &QUndoStack::redoTextChanged, redo,
            [redo](const QString& step) { redo->setToolTip(QStringLiteral("重做：") + step); });
    toolbar->addSeparator();
    action(QStringLiteral("放大"), QStringLiteral("actZoomIn"), &ReportDesigner::zoomIn)
        ->setShortcut(QKeySequence::ZoomIn);
    action(QStringLiteral("缩小"), QStringLiteral("actZoomOut"), &ReportDesigner::zoomOut)
        ->setShortcut(QKeySequence::ZoomOut);
    toolbar->addSeparator();
    action(QStringLiteral("背景图片…"), QStringLiteral("actBackground"), &ReportDesigner::chooseBackground)
        ->setToolTip(QStringLiteral("放一张预印表单的扫描图在页面后面（只在设计器中显示，不会打印）"));
    action(QStringLiteral("清除背景"), QStringLiteral("actClearBackground"),
           &ReportDesigner::clearBackground);
    action(QStringLiteral("页面设置"), QStringLiteral("actPageProperties"),
           &ReportDesigner::showPageProperties)
        ->setToolTip(QStringLiteral("纸张大小、方向、边距和背景图片"));

    // The canvas edits and draws m_report through this pointer, so m_report must already hold the
    // loaded layout when it is created.
    m_canvas = new DesignerCanvas(&m_report);
    auto* scroll = new QScrollArea;
    scroll->setWidget(m_canvas);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setBackgroundRole(QPalette::Dark);
    m_status->setObjectName(QStringLiteral("lblSelection"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(toolbar);
    auto* work = new QHBoxLayout;
    work->addWidget(scroll, 1);
    m_multiple->setObjectName(QStringLiteral("lblMultipleSelection"));
    m_multiple->setWordWrap(true);
    m_multiple->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_panels->setObjectName(QStringLiteral("stkProperties"));
    // The stack holds the page, band, object and multiple-selection panels; showSelection switches
    // among them.
    for (QWidget* panel : std::initializer_list<QWidget*>{m_pagePanel, m_bandPanel, m_panel, m_multiple})
        m_panels->addWidget(panel);
    m_panels->setFixedWidth(320);
    work->addWidget(m_panels);
    layout->addLayout(work, 1);
    layout->addWidget(m_status);

    connectGuarded(m_canvas, &DesignerCanvas::selectionChanged, this, [this] { showSelection(); });
    // The canvas has already moved or resized the objects in m_report, so only the step is
    // recorded here.
    connectGuarded(m_canvas, &DesignerCanvas::modified, this,
                   [this] { commitChange(QStringLiteral("移动或改变大小")); });
    connectGuarded(m_canvas, &DesignerCanvas::editRequested, this,
                   [this](int band, int object) { editText(band, object); });
    connectGuarded(m_panel, &ObjectPropertyPanel::edited, this,
                   [this](const ReportObject& object) { applyPanelEdit(object); });
    connectGuarded(m_bandPanel, &BandPropertyPanel::edited, this,
                   [this](const ReportBand& band) { applyBandEdit(band); });
    connectGuarded(m_pagePanel, &PagePropertyPanel::edited, this,
                   [this](const ReportPage& page) { applyPageEdit(page); });
    connectGuarded(m_pagePanel, &PagePropertyPanel::chooseBackgroundRequested, this,
                   [this] { chooseBackground(); });
    connectGuarded(m_pagePanel, &PagePropertyPanel::clearBackgroundRequested, this,
                   [this] { clearBackground(); });
    // Undoing back to the saved state makes the stack clean again and clears the unsaved mark.
    connect(m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) { setModified(!clean); });
    setModified(false);
    showSelection();
    resize(1040, 720);
    m_canvas->setFocus();
}

ReportDesigner::~ReportDesigner()
{
    // The undo stack, deleted with the children after this body, announces its last clean state;
    // by then the window's own parts are gone, so it must no longer reach them.
    m_undo->disconnect(this);
}

void ReportDesigner::setModified(bool modified)
{
    m_modified = modified;
    // A report without a file name shows as "（未命名）".
    const QString file =
        m_fileName.isEmpty() ? QStringLiteral("（未命名）") : QFileInfo(m_fileName).fileName();
    setWindowTitle(kCaption + QStringLiteral(" - ") + file + (modified ? QStringLiteral(" *") : QString()));
}

void ReportDesigner::commitChange(const QString& text, int mergeKey)
{
    // The step must be built before m_committed moves on, because it copies m_committed as its
    // "before".
    m_undo->push(new LayoutChange(this, m_committed, m_report, text, mergeKey));
    m_committed = m_report;
    // After a save and one undo, a new step removes the saved one, so the stack stays unclean and
    // the mark stays on.
    setModified(!m_undo->isClean());
    showSelection();
}

// Resetting m_committed as well makes the next step record the restored layout as its "before".
void ReportDesigner::applyLayout(const Report& layout)
{
    m_report = layout;
    m_committed = layout;
    m_canvas->layoutChanged();
    showSelection();
}

// Takes the panel's edit only while exactly one object is selected; with several, the panel is not
// shown.
void ReportDesigner::applyPanelEdit(const ReportObject& object)
{
    const int b = m_canvas->selectedBand();
    const int o = m_canvas->selectedObject();
    if (b < 0 || o < 0 || m_canvas->selection().size() != 1)
        return;
    // The whole object is replaced by the panel's copy, which carries the fields the panel left
    // unchanged.
    m_report.bands[b].objects[o] = object;
    m_canvas->layoutChanged();
    // Every change in the panel is a step of its own: one undo takes back one change.
    commitChange(QStringLiteral("修改属性"));
}

void ReportDesigner::applyBandEdit(const ReportBand& edited)
{
    const int b = m_canvas->selectedBand();
    // Band edits count only while a band is selected without an object.
    if (b < 0 || m_canvas->selectedObject() >= 0)
        return;
    // Working on a copy leaves m_report untouched if the edit is refused. Only the listed band
    // properties are taken; the band's name, kind and objects stay as they were.
    Report candidate = m_report;
    ReportBand& band = candidate.bands[b];
    band.height = edited.height;
    band.rowsPerPage = edited.rowsPerPage;
    band.fillEmptyRows = edited.fillEmptyRows;
    band.keepTogether = edited.keepTogether;
    band.repeatOnEveryPage = edited.repeatOnEveryPage;
    adoptEditedLayout(candidate, QStringLiteral("修改带区属性"));
}

void ReportDesigner::adoptEditedLayout(const Report& candidate, const QString& text)
{
    // A layout that could not lay a receipt out is never made, whatever it was before.
    if (const QString fault = layoutFault(candidate); !fault.isEmpty() && layoutFault(m_report).isEmpty()) {
        ShowTip(fault);
        showSelection(); // the panel shows the band or page as it stays
        return;
    }
    m_report = candidate;
    m_canvas->layoutChanged();
    commitChange(text);
}

// Only size and margins are copied; the background keeps its own undo steps.
void ReportDesigner::applyPageEdit(const ReportPage& edited)
{
    Report candidate = m_report;
    ReportPage& page = candidate.page;
    page.width = edited.width;
    page.height = edited.height;
    page.leftMargin = edited.leftMargin;
    page.topMargin = edited.topMargin;
    page.rightMargin = edited.rightMargin;
    page.bottomMargin = edited.bottomMargin;
    adoptEditedLayout(candidate, QStringLiteral("修改页面"));
}

void ReportDesigner::chooseBackground()
{
    Dialogs::FileRequest request;
    request.title = QStringLiteral("选择预印表单的扫描图");
    request.filter = QStringLiteral("图片 (*.png *.jpg *.jpeg)");
    const QString file = Dialogs::current().openFile(request);
    // An empty file name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    // Reading through QImageReader lets the error message say why a file is not an image.
    QImageReader reader(file);
    const QImage image = reader.read();
    if (image.isNull()) {
        ShowError(QStringLiteral("无法把文件“%1”作为图片读取：%2").arg(file, reader.errorString()));
        return;
    }
    m_report.page.background = image;
    m_canvas->layoutChanged();
    commitChange(QStringLiteral("背景图片"));
}

void ReportDesigner::clearBackground()
{
    // With no background there is nothing to clear and no empty step is recorded.
    if (m_report.page.background.isNull())
        return;
    m_report.page.background = QImage();
    m_canvas->layoutChanged();
    commitChange(QStringLiteral("清除背景"));
}

void ReportDesigner::zoomIn()
{
    // Each zoom step multiplies or divides the scale by 1.25.
    m_canvas->setPixelsPerMm(m_canvas->pixelsPerMm() * 1.25);
}

void ReportDesigner::zoomOut()
{
    m_canvas->setPixelsPerMm(m_canvas->pixelsPerMm() / 1.25);
}

QWidget* ReportDesigner::currentPanel() const
{
    return m_panels->currentWidget();
}

// Chooses the panel by priority: several objects, then no band (page panel), then a band without
// an object (band panel), then one object. It also runs after every step so the panel shows the
// committed values.
void ReportDesigner::showSelection()
{
    const int b = m_canvas->selectedBand();
    const ObjectRefs& selection = m_canvas->selection();
    // Aligning needs the first selected object as reference and at least one other.
    m_alignLeft->setEnabled(selection.size() > 1);
    m_alignTop->setEnabled(selection.size() > 1);
    m_copy->setEnabled(!selection.isEmpty());
    if (selection.size() > 1) {
        const QString text = QStringLiteral("已选择 %1 个对象。拖动或按 Ctrl + 方向键一起移动；"
                                            "“左对齐”“顶端对齐”对齐到第一个选中的对象。")
                                 .arg(selection.size());
        m_multiple->setText(text);
        m_panels->setCurrentWidget(m_multiple);
        m_status->setText(text);
        return;
    }
    if (b < 0) {
        m_pagePanel->showPage(m_report.page);
        m_panels->setCurrentWidget(m_pagePanel);
        m_status->setText(
            QStringLiteral("单击或按 Tab 选择对象，Ctrl 或 Shift + 单击、在空白处拖框可多选；"
                           "Ctrl + 方向键移动，Shift + 方向键改变大小，双击或回车编辑文本，Delete 删除。"));
        return;
    }
    const ReportBand& band = m_report.bands.at(b);
    const int o = m_canvas->selectedObject();
    if (o < 0) {
        m_bandPanel->showBand(&band);
        m_panels->setCurrentWidget(m_bandPanel);
        m_status->setText(
            QStringLiteral("%1：%2，高 %3 毫米").arg(bandCaption(band.kind), band.name).arg(band.height));
        return;
    }
    const ReportObject& obj = band.objects.at(o);
    m_panel->showObject(&obj);
    m_panels->setCurrentWidget(m_panel);
    m_status->setText(QStringLiteral("%1  左 %2  上 %3  宽 %4  高 %5（毫米）")
                          .arg(obj.name)
                          .arg(obj.rect.x())
                          .arg(obj.rect.y())
                          .arg(obj.rect.width())
                          .arg(obj.rect.height()));
}

// Returns the selected band, else band 0. When the report has no band yet, a 30 mm ReportTitle is
// made first, inside the same step as the object being added.
int ReportDesigner::targetBand()
{
    if (m_canvas->selectedBand() >= 0)
        return m_canvas->selectedBand();
    if (m_report.bands.isEmpty()) {
        ReportBand title;
        title.kind = BandKind::ReportTitle;
        title.name = QStringLiteral("ReportTitle1");
        title.height = 30;
        m_report.setBand(title);
    }
    return 0;
}

// The new object is selected before the step is recorded, so the object panel shows it at once.
void ReportDesigner::addObject(ReportObject object)
{
    const int b = targetBand();
    ReportBand& band = m_report.bands[b];
    band.objects.append(object);
    m_canvas->layoutChanged();
    m_canvas->select(b, int(band.objects.size() - 1));
    commitChange(QStringLiteral("添加对象"));
}

void ReportDesigner::addText()
{
    ReportObject o;
    o.kind = ObjectKind::Text;
    o.name = LayoutEdits::uniqueObjectName(m_report, QStringLiteral("Memo"));
    o.rect = QRectF(5, 1, 40, 6);
    o.text = QStringLiteral("文本");
    addObject(o);
}

void ReportDesigner::addLine()
{
    ReportObject o;
    o.kind = ObjectKind::Line;
    o.name = LayoutEdits::uniqueObjectName(m_report, QStringLiteral("Line"));
    // Zero height makes a horizontal 50 mm line.
    o.rect = QRectF(5, 3, 50, 0);
    addObject(o);
}

void ReportDesigner::addPicture()
{
    ReportObject o;
    o.kind = ObjectKind::Picture;
    o.name = LayoutEdits::uniqueObjectName(m_report, QStringLiteral("Picture"));
    o.rect = QRectF(5, 1, 30, 10);
    Dialogs::FileRequest request;
    request.title = QStringLiteral("选择图片");
    request.filter = QStringLiteral("图片 (*.png *.jpg *.bmp)");
    const QString file = Dialogs::current().openFile(request);
    // A cancelled or unreadable file still adds the picture, just without an image.
    if (!file.isEmpty()) {
        QImageReader reader(file);
        o.image = reader.read();
        if (o.image.isNull())
            ShowError(QStringLiteral("无法把文件“%1”作为图片读取：%2").arg(file, reader.errorString()));
    }
    addObject(o);
}

void ReportDesigner::addQrCode()
{
    ReportObject o;
    o.kind = ObjectKind::QrCode;
    o.name = LayoutEdits::uniqueObjectName(m_report, QStringLiteral("QrCode"));
    o.rect = QRectF(5, 1, 20, 20);
    o.text = kQrCodeDefaultText;
    addObject(o);
}

void ReportDesigner::deleteSelected()
{
    // A copy, not a reference: the selection changes when the objects are removed and deselected.
    const ObjectRefs selection = m_canvas->selection();
    if (selection.isEmpty())
        return;
    LayoutEdits::removeObjects(m_report, selection);
    // Deselecting first means the old indexes are not used after the objects they named are gone.
    m_canvas->select(-1, -1);
    m_canvas->layoutChanged();
    commitChange(QStringLiteral("删除对象"));
}

void ReportDesigner::copySelected()
{
    const ObjectRefs& selection = m_canvas->selection();
    if (selection.isEmpty())
        return;
    QList<ReportObject> objects;
    for (const ObjectRef& ref : selection)
        objects.append(m_report.bands.at(ref.band).objects.at(ref.object));
    DesignerClipboard::put(objects);
    // The first paste after a new copy lands 2 mm right and down from the originals.
    m_pasteCount = 0;
}

void ReportDesigner::paste()
{
    const QList<ReportObject> objects = DesignerClipboard::objects();
    if (objects.isEmpty())
        return;
    const int b = targetBand();
    // The offset grows with each paste since the last copy; the third lands 6 mm right and down.
    ++m_pasteCount;
    const ObjectRefs pasted =
        LayoutEdits::pasteObjects(m_report, b, objects, QPointF(kPasteStep, kPasteStep) * m_pasteCount);
    m_canvas->layoutChanged();
    m_canvas->setSelection(pasted);
    commitChange(QStringLiteral("粘贴"));
}

void ReportDesigner::alignLeft()
{
    // False means there was nothing to move, and no step is recorded.
    if (!LayoutEdits::alignLeft(m_report, m_canvas->selection()))
        return;
    m_canvas->layoutChanged();
    commitChange(QStringLiteral("左对齐"));
}

void ReportDesigner::alignTop()
{
    if (!LayoutEdits::alignTop(m_report, m_canvas->selection()))
        return;
    m_canvas->layoutChanged();
    commitChange(QStringLiteral("顶端对齐"));
}

void ReportDesigner::showPageProperties()
{
    // Deselecting everything makes showSelection bring up the page panel.
    m_canvas->select(-1, -1);
    showSelection();
}

void ReportDesigner::editText(int band, int object)
{
    m_canvas->select(band, object);
    showSelection();
    // After select and showSelection the object panel is the current one, so the cursor lands in
    // its text box.
    m_panel->editText();
}

void ReportDesigner::commitPendingEdit()
{
    // A text or number still being typed in the panel counts once it is left: toolbar buttons and
    // shortcuts do not take the focus away by themselves.
    if (QWidget* focused = QApplication::focusWidget(); focused != nullptr && m_panels->isAncestorOf(focused))
        focused->clearFocus();
}

bool ReportDesigner::save()
{
    commitPendingEdit();
    QString path = m_fileName;
    // An untitled template asks for a path; cancelling returns false without saving.
    if (path.isEmpty()) {
        Dialogs::FileRequest request;
        request.title = QStringLiteral("保存模板");
        request.filter = QStringLiteral("收据模板 (*.fr3)");
        request.defaultSuffix = QStringLiteral("fr3");
        request.folder = AppPaths::templateFolder();
        path = Dialogs::current().saveFile(request);
        if (path.isEmpty())
            return false;
    }
    QString error;
    if (!saveReportFile(m_report, path, &error)) {
        ShowError(error);
        return false;
    }
    m_fileName = path;
    // Marks this step as the saved one; leaving it by undo or redo brings the unsaved mark back.
    m_undo->setClean();
    setModified(false);
    return true;
}

void ReportDesigner::reject()
{
    commitPendingEdit();
    // Asks only when there are unsaved steps; declining keeps the window open.
    if (m_modified && !AskConfirm(QStringLiteral("模板已修改，尚未保存。确定不保存就关闭吗？")))
        return;
    QDialog::reject();
}

} // namespace report
