#include "ui/report/ReportDesigner.h"

#include "core/common/AppPaths.h"
#include "core/common/Dialogs.h"
#include "core/report/ReportFile.h"
#include "ui/report/DesignerCanvas.h"
#include "ui/report/ModalRunner.h"
#include "ui/report/TextObjectDialog.h"

#include <QAction>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

namespace {

const QString kCaption = QStringLiteral("模板设计器");

} // namespace

ReportDesigner::ReportDesigner(const QString& path, QWidget* parent)
    : QDialog(parent), m_canvas(nullptr), m_status(new QLabel)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    const ReportLoadResult loaded = loadReportFile(path);
    if (!loaded.ok())
        ShowError(loaded.error);
    m_report = loaded.report;
    m_fileName = loaded.fileName;

    auto* toolbar = new QToolBar;
    const auto action = [this, toolbar](const QString& text, const QString& name, auto slot) {
        QAction* a = toolbar->addAction(text, this, slot);
        a->setObjectName(name);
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

    m_canvas = new DesignerCanvas(&m_report);
    auto* scroll = new QScrollArea;
    scroll->setWidget(m_canvas);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setBackgroundRole(QPalette::Dark);
    m_status->setObjectName(QStringLiteral("lblSelection"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(toolbar);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_status);

    connect(m_canvas, &DesignerCanvas::selectionChanged, this, &ReportDesigner::showSelection);
    connect(m_canvas, &DesignerCanvas::modified, this, [this] { setModified(true); });
    connect(m_canvas, &DesignerCanvas::editRequested, this, &ReportDesigner::editText);
    setModified(false);
    showSelection();
    resize(1000, 720);
    m_canvas->setFocus();
}

void ReportDesigner::setModified(bool modified)
{
    m_modified = modified;
    const QString file =
        m_fileName.isEmpty() ? QStringLiteral("（未命名）") : QFileInfo(m_fileName).fileName();
    setWindowTitle(kCaption + QStringLiteral(" - ") + file + (modified ? QStringLiteral(" *") : QString()));
}

void ReportDesigner::showSelection()
{
    const int b = m_canvas->selectedBand();
    const int o = m_canvas->selectedObject();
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
    setModified(true);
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
    setModified(true);
}

void ReportDesigner::editText(int band, int object)
{
    ReportObject& target = m_report.bands[band].objects[object];
    TextObjectDialog dialog(target, this);
    if (ModalRunner::exec(dialog) != QDialog::Accepted)
        return;
    target = dialog.result();
    m_canvas->layoutChanged();
    setModified(true);
    showSelection();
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
