/*
 * Edits the print settings that receipts use: a logo file with a clickable preview, the receipt
 * title, a one-line right remark and a multi-line bottom remark, shown in one group above the
 * printer calibration and PDF signing boxes. The controls start with design texts, and on the
 * first show FormShow replaces them with the stored PrintSettings if any are stored. Saving trims
 * every field and writes it back through PrintSettings::save, then reports the outcome on the
 * auto-hiding message line. m_logoPath is shared by loading, the picture dialog and saving. The
 * bottom remark uses "\n" in the editor and "\r\n" in storage.
 */
#include "ui/receipts/TfrmPrintSetting.h"

#include "core/common/Dialogs.h"
#include "core/common/TextRules.h"
#include "core/receipts/PrintSettings.h"
#include "ui/common/AutoHideMessageLine.h"
#include "ui/common/InputNames.h"
#include "ui/common/ScreenNames.h"
#include "ui/receipts/PdfSigningBox.h"
#include "ui/receipts/PrinterCalibrationBox.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Design texts that the controls hold from construction. They stay on screen when no stored
// settings can be read, because FormShow then returns before touching any control.
const QString kDesignTitle = QStringLiteral("澄 川 软 件");
const QString kDesignRightRemark = QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)");
const QString kDesignBottomRemark =
    QStringLiteral("澄川软件欢迎您再次光临！ \n(下方备注可通过按钮[打印收据]->[打印设置]窗口进行设置)");

// Makes a caption whose buddy is the input, so the caption's mnemonic moves focus there. The
// input's accessible name is derived from the same caption text, so a screen reader announces the
// visible label.
QLabel* captionFor(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    SetAccessibleName(buddy, AccessibleNameOf(text));
    return label;
}

} // namespace

TfrmPrintSetting::TfrmPrintSetting(QWidget* parent)
    : QWidget(parent), imgLogo(new QLabel), imgSelectLogo(new QToolButton), edtLogo(new QLineEdit),
      edtRecepitTitle(new QLineEdit(kDesignTitle)), edtRightRemark(new QLineEdit(kDesignRightRemark)),
      mmBottomRemark(new QPlainTextEdit(kDesignBottomRemark)), lblMsg(new QLabel),
      btnSave(new QPushButton(QStringLiteral("保存"))), m_messageLine(new AutoHideMessageLine(lblMsg, this))
{
    setObjectName(QStringLiteral("TfrmPrintSetting"));
    setWindowTitle(ScreenNames::kPrintSetting);

    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    // The preview has a fixed 190x50 size with scaled contents, so any chosen picture is stretched
    // to fill that box whatever its own size or aspect.
    imgLogo->setFixedSize(190, 50);
    imgLogo->setScaledContents(true);
    imgLogo->setFrameShape(QFrame::Box);
    imgLogo->setCursor(Qt::PointingHandCursor);
    // eventFilter watches the preview, so clicking the picture opens the same dialog as the folder
    // button.
    imgLogo->installEventFilter(this);
    imgSelectLogo->setObjectName(QStringLiteral("imgSelectLogo"));
    imgSelectLogo->setToolTip(QStringLiteral("选择图片"));
    imgSelectLogo->setAccessibleName(QStringLiteral("选择图片"));
    imgSelectLogo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    imgSelectLogo->setAutoRaise(true);
    edtLogo->setObjectName(QStringLiteral("edtLogo"));
    edtRecepitTitle->setObjectName(QStringLiteral("edtRecepitTitle"));
    edtRightRemark->setObjectName(QStringLiteral("edtRightRemark"));
    mmBottomRemark->setObjectName(QStringLiteral("mmBottomRemark"));
    mmBottomRemark->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmBottomRemark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmBottomRemark->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmBottomRemark->setFixedHeight(110);
    mmBottomRemark->setTabChangesFocus(true); // Tab leaves the remark; it never holds tab characters
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);

    auto* group = new QGroupBox(QStringLiteral("模板设置"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Logo预览\n150x40px:")), 0, 0,
                    Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(imgLogo, 0, 1, Qt::AlignLeft);
    grid->addWidget(captionFor(QStringLiteral("Logo文件:"), edtLogo), 1, 0, Qt::AlignRight);
    auto* logoRow = new QHBoxLayout;
    logoRow->addWidget(edtLogo);
    logoRow->addWidget(imgSelectLogo);
    grid->addLayout(logoRow, 1, 1);
    grid->addWidget(captionFor(QStringLiteral("收据标题:"), edtRecepitTitle), 2, 0, Qt::AlignRight);
    grid->addWidget(edtRecepitTitle, 2, 1);
    grid->addWidget(captionFor(QStringLiteral("右侧备注:"), edtRightRemark), 3, 0, Qt::AlignRight);
    grid->addWidget(edtRightRemark, 3, 1);
    grid->addWidget(captionFor(QStringLiteral("下方备注:"), mmBottomRemark), 4, 0,
                    Qt::AlignRight | Qt::AlignTop);
    auto* remarkColumn = new QVBoxLayout;
    auto* advice = new QLabel(QStringLiteral("[如地址、电话等显示于收据最下方]"));
    advice->setStyleSheet(QStringLiteral("color: red;"));
    remarkColumn->addWidget(advice);
    remarkColumn->addWidget(mmBottomRemark);
    grid->addLayout(remarkColumn, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblMsg, 1);
    buttons->addWidget(btnSave);
    grid->addLayout(buttons, 5, 1);
    grid->setColumnStretch(1, 1);
    group->setMinimumWidth(560); // room for a path and the two lines of the bottom remark
    group->setMaximumWidth(620);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 0, Qt::AlignLeft);
    // The calibration and signing boxes use the same 560 to 620 width range as the template group,
    // so the three line up in one left-aligned column.
    auto* calibration = new PrinterCalibrationBox;
    calibration->setMinimumWidth(560);
    calibration->setMaximumWidth(620);
    layout->addWidget(calibration, 0, Qt::AlignLeft);
    auto* signing = new PdfSigningBox;
    signing->setMinimumWidth(560);
    signing->setMaximumWidth(620);
    layout->addWidget(signing, 0, Qt::AlignLeft);
    layout->addStretch(1);

    // Tab follows the reading order: the path, then its picture button.
    setTabOrder(edtLogo, imgSelectLogo);
    setTabOrder(imgSelectLogo, edtRecepitTitle);
    setTabOrder(edtRecepitTitle, edtRightRemark);
    setTabOrder(edtRightRemark, mmBottomRemark);
    setTabOrder(mmBottomRemark, btnSave);

    connect(imgSelectLogo, &QToolButton::clicked, this, &TfrmPrintSetting::imgSelectLogoClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmPrintSetting::btnSaveClick);
}

void TfrmPrintSetting::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // FormShow runs only on the first show. Later shows, such as switching back to this tab, keep
    // unsaved edits instead of reloading the stored values over them.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool TfrmPrintSetting::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on the preview counts as a click. Returning true consumes the
    // event so the label does nothing further with it.
    if (watched == imgLogo && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        imgSelectLogoClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmPrintSetting::keyPressEvent(QKeyEvent* event)
{
    // "保存" is the window's default button: Enter in a one-line input saves. The bottom remark
    // keeps Enter for its new lines; on the picture button Enter opens the picture dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        (focusWidget() == imgSelectLogo ? static_cast<QAbstractButton*>(imgSelectLogo) : btnSave)->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmPrintSetting::FormShow()
{
    const std::optional<PrintSettings> stored = PrintSettings::read();
    if (!stored)
        return; // the controls keep their design texts
    const QString logo = stored->logo;
    m_logoPath = logo;
    // The preview loads only when the stored path names an existing file. A missing file still
    // leaves its path in the input, and the preview stays empty.
    if (QFileInfo(logo).isFile())
        loadPreview(logo);
    edtLogo->setText(logo);
    edtRecepitTitle->setText(stored->receiptTitle);
    edtRightRemark->setText(stored->rightRemark);
    mmBottomRemark->clear();
    QString bottomRemark = stored->bottomRemark;
    // Stored line ends are "\r\n". Turning them into "\n" lets the editor show them as plain line
    // breaks, so a stored "a\r\nb" shows as two lines "a" and "b". btnSaveClick converts them
    // back.
    mmBottomRemark->setPlainText(bottomRemark.replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void TfrmPrintSetting::loadPreview(const QString& path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    // When the file cannot be read as a picture, the reader's error is shown and the function
    // returns early, so the preview keeps whatever picture it had before.
    if (image.isNull()) {
        ShowPlainMessage(QStringLiteral("无法把文件“%1”作为图片读取：%2").arg(path, reader.errorString()));
        return;
    }
    imgLogo->setPixmap(QPixmap::fromImage(image));
}

void TfrmPrintSetting::imgSelectLogoClick()
{
    Dialogs::FileRequest request;
    request.title = QStringLiteral("选择 Logo 图片");
    request.filter = QStringLiteral("jpg (*.jpg);;png (*.png);;bmp (*.bmp)");
    const QString chosen = Dialogs::current().openFile(request);
    // A cancelled dialog returns an empty string and leaves m_logoPath as it was. The path is made
    // absolute, so the stored path does not depend on the working directory.
    if (!chosen.isEmpty())
        m_logoPath = QFileInfo(chosen).absoluteFilePath();
    // After a cancel, any remembered path that is not blank is written back into the input. This
    // replaces text the operator typed there. When nothing was ever remembered, nothing changes.
    if (m_logoPath.trimmed().isEmpty())
        return;
    edtLogo->setText(m_logoPath);
    if (QFileInfo(m_logoPath).isFile())
        loadPreview(m_logoPath);
}

void TfrmPrintSetting::btnSaveClick()
{
    PrintSettings settings;
    settings.logo = TrimBlanks(edtLogo->text());
    settings.receiptTitle = TrimBlanks(edtRecepitTitle->text());
    settings.rightRemark = TrimBlanks(edtRightRemark->text());
    // "\n" becomes "\r\n" before trimming, matching the form FormShow expects to read. For
    // example, two editor lines "a" and "b" are stored as "a\r\nb".
    settings.bottomRemark =
        TrimBlanks(mmBottomRemark->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    const bool saved = PrintSettings::save(settings);
    // The remembered path follows the trimmed value that was just submitted, whether or not the
    // save succeeded.
    m_logoPath = settings.logo;
    // A save does not restart the countdown: the message stays until the next expiry.
    m_messageLine->show(saved ? QStringLiteral("提示: 保存成功！") : QStringLiteral("提示: 保存失败！"));
}

void TfrmPrintSetting::tmrAutoHideMsgTimer()
{
    // The countdown and the hiding of the message live in AutoHideMessageLine. This slot only
    // forwards one timer tick to it.
    m_messageLine->tick();
}
