#include "ui/report/ReportDesigner.h"

#include "core/common/AppPaths.h"
#include "core/common/Dialogs.h"
#include "core/report/ReportFile.h"
#include "ui/common/GuardedHandler.h"
#include "ui/report/DesignerCanvas.h"
#include "ui/report/ModalRunner.h"
#include "ui/report/ObjectPropertyPanel.h"
#include "ui/report/TextObjectDialog.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QScrollArea>
#include <QToolBar>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

namespace report {

namespace {

const QString kCaption = QStringLiteral("模板设计器");

/// One step of the designer's history: the layout before and after it.
class LayoutChange : public QUndoCommand
{
public:
    LayoutChange(ReportDesigner* designer, Report before, Report after, const QString& text, int mergeKey)
        : QUndoCommand(text), m_designer(designer), m_before(std::move(before)), m_after(std::move(after)),
          m_mergeKey(mergeKey)
    {
    }

    void undo() override { m_designer->applyLayout(m_before); }
    void redo() override
    {
        // The change is already made when the step is recorded.
        if (m_done)
            m_designer->applyLayout(m_after);
        m_done = true;
    }
    int id() const override { return m_mergeKey < 0 ? -1 : 1; }
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = static_cast<const LayoutChange*>(other);
        if (next->m_mergeKey != m_mergeKey)
            return false;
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
    : QDialog(parent), m_canvas(nullptr), m_panel(new ObjectPropertyPanel), m_undo(new QUndoStack(this)),
      m_status(new QLabel)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    const ReportLoadResult loaded = loadReportFile(path);
    if (!loaded.ok())
        ShowError(loaded.error);
    m_report = loaded.report;
    m_committed = m_report;
    m_fileName = loaded.fileName;

    auto* toolbar = new QToolBar;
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
    action(QStringLiteral("删除"), QStringLiteral("actDelete"), &ReportDesigner::deleteSelected)
        ->setShortcut(QKeySequence::Delete);
    toolbar->addSeparator();
    QAction* undo = m_undo->createUndoAction(this, QStringLiteral("撤销"));
    undo->setObjectName(QStringLiteral("actUndo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = m_undo->createRedoAction(this, QStringLiteral("重做"));
    redo->setObjectName(QStringLiteral("actRedo"));
    redo->setShortcut(QKeySequence::Redo);
    toolbar->addAction(undo);
    toolbar->addAction(redo);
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
    m_panel->setFixedWidth(300);
    work->addWidget(m_panel);
    layout->addLayout(work, 1);
    layout->addWidget(m_status);

    connectGuarded(m_canvas, &DesignerCanvas::selectionChanged, this, [this] { showSelection(); });
    connectGuarded(m_canvas, &DesignerCanvas::modified, this,
                   [this] { commitChange(QStringLiteral("移动或改变大小")); });
    connectGuarded(m_canvas, &DesignerCanvas::editRequested, this,
                   [this](int band, int object) { editText(band, object); });
    connectGuarded(m_panel, &ObjectPropertyPanel::edited, this,
                   [this](const ReportObject& object) { applyPanelEdit(object); });
    connect(m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) { setModified(!clean); });
    setModified(false);
    showSelection();
    resize(1000, 720);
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
    const QString file =
        m_fileName.isEmpty() ? QStringLiteral("（未命名）") : QFileInfo(m_fileName).fileName();
    setWindowTitle(kCaption + QStringLiteral(" - ") + file + (modified ? QStringLiteral(" *") : QString()));
}

void ReportDesigner::commitChange(const QString& text, int mergeKey)
{
    m_undo->push(new LayoutChange(this, m_committed, m_report, text, mergeKey));
    m_committed = m_report;
    setModified(!m_undo->isClean());
    showSelection();
}

void ReportDesigner::applyLayout(const Report& layout)
{
    m_report = layout;
    m_committed = layout;
    m_canvas->layoutChanged();
    showSelection();
}

void ReportDesigner::applyPanelEdit(const ReportObject& object)
{
    const int b = m_canvas->selectedBand();
    const int o = m_canvas->selectedObject();
    if (b < 0 || o < 0)
        return;
    m_report.bands[b].objects[o] = object;
    m_canvas->layoutChanged();
    // Edits of one object in a row are one step.
    commitChange(QStringLiteral("修改属性"), b * 10000 + o);
}

void ReportDesigner::chooseBackground()
{
    Dialogs::FileRequest request;
    request.title = QStringLiteral("选择预印表单的扫描图");
    request.filter = QStringLiteral("图片 (*.png *.jpg *.jpeg)");
    const QString file = Dialogs::current().openFile(request);
    if (file.isEmpty())
        return;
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
    if (m_report.page.background.isNull())
        return;
    m_report.page.background = QImage();
    m_canvas->layoutChanged();
    commitChange(QStringLiteral("清除背景"));
}

void ReportDesigner::zoomIn()
{
    m_canvas->setPixelsPerMm(m_canvas->pixelsPerMm() * 1.25);
}

void ReportDesigner::zoomOut()
{
    m_canvas->setPixelsPerMm(m_canvas->pixelsPerMm() / 1.25);
}

void ReportDesigner::showSelection()
{
    const int b = m_canvas->selectedBand();
    const int o = m_canvas->selectedObject();
    m_panel->showObject(b >= 0 && o >= 0 && b < m_report.bands.size() &&
                                o < m_report.bands.at(b).objects.size()
                            ? &m_report.bands.at(b).objects.at(o)
                            : nullptr);
    if (b < 0) {
        m_status->setText(QStringLiteral("单击或按 Tab 选择对象；Ctrl + 方向键移动，Shift + "
                                         "方向键改变大小，双击或回车编辑文本，Delete 删除。"));
        return;
    }
    const ReportBand& band = m_report.bands.at(b);
    if (o < 0) {
        m_status->setText(
            QStringLiteral("%1：%2，高 %3 毫米").arg(bandCaption(band.kind), band.name).arg(band.height));
        return;
    }
    const ReportObject& obj = band.objects.at(o);
    m_status->setText(QStringLiteral("%1  左 %2  上 %3  宽 %4  高 %5（毫米）")
                          .arg(obj.name)
                          .arg(obj.rect.x())
                          .arg(obj.rect.y())
                          .arg(obj.rect.width())
                          .arg(obj.rect.height()));
}

QString ReportDesigner::uniqueName(const QString& prefix) const
{
    for (int i = 1;; ++i) {
        const QString name = prefix + QString::number(i);
        if (const_cast<Report&>(m_report).findObject(name) == nullptr)
            return name;
    }
}

void ReportDesigner::addObject(ReportObject object)
{
    int b = m_canvas->selectedBand();
    if (b < 0) {
        if (m_report.bands.isEmpty()) {
            ReportBand title;
            title.kind = BandKind::ReportTitle;
            title.name = QStringLiteral("ReportTitle1");
            title.height = 30;
            m_report.setBand(title);
        }
        b = 0;
    }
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
    o.name = uniqueName(QStringLiteral("Memo"));
    o.rect = QRectF(5, 1, 40, 6);
    o.text = QStringLiteral("文本");
    addObject(o);
}

void ReportDesigner::addLine()
{
    ReportObject o;
    o.kind = ObjectKind::Line;
    o.name = uniqueName(QStringLiteral("Line"));
    o.rect = QRectF(5, 3, 50, 0);
    addObject(o);
}

void ReportDesigner::addPicture()
{
    ReportObject o;
    o.kind = ObjectKind::Picture;
    o.name = uniqueName(QStringLiteral("Picture"));
    o.rect = QRectF(5, 1, 30, 10);
    Dialogs::FileRequest request;
    request.title = QStringLiteral("选择图片");
    request.filter = QStringLiteral("图片 (*.png *.jpg *.bmp)");
    const QString file = Dialogs::current().openFile(request);
    if (!file.isEmpty()) {
        QImageReader reader(file);
        o.image = reader.read();
        if (o.image.isNull())
            ShowError(QStringLiteral("无法把文件“%1”作为图片读取：%2").arg(file, reader.errorString()));
    }
    addObject(o);
}

void ReportDesigner::deleteSelected()
{
    const int b = m_canvas->selectedBand();
    const int o = m_canvas->selectedObject();
    if (b < 0 || o < 0)
        return;
    m_report.bands[b].objects.removeAt(o);
    m_canvas->select(-1, -1);
    m_canvas->layoutChanged();
    commitChange(QStringLiteral("删除对象"));
}

void ReportDesigner::editText(int band, int object)
{
    ReportObject& target = m_report.bands[band].objects[object];
    TextObjectDialog dialog(target, this);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    target = dialog.result();
    m_canvas->layoutChanged();
    commitChange(QStringLiteral("编辑文本"));
}

bool ReportDesigner::save()
{
    QString path = m_fileName;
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
    m_undo->setClean();
    setModified(false);
    return true;
}

void ReportDesigner::reject()
{
    if (m_modified && !AskConfirm(QStringLiteral("模板已修改，尚未保存。确定不保存就关闭吗？")))
        return;
    QDialog::reject();
}

} // namespace report
