#include "ui/receipts/TfrmPrintSetting.h"

#include "core/common/Dialogs.h"
#include "core/common/TextRules.h"
#include "core/storage/AdoHelper.h"
#include "ui/common/AutoHideMessageLine.h"
#include "ui/common/InputNames.h"
#include "ui/common/ScreenNames.h"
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

const QString kDesignTitle = QStringLiteral("澄 川 软 件");
const QString kDesignRightRemark = QStringLiteral("①存根(白)  ②客户(红)  ③财务(黄)");
const QString kDesignBottomRemark =
    QStringLiteral("澄川软件欢迎您再次光临！ \n(下方备注可通过按钮[打印收据]->[打印设置]窗口进行设置)");

QLabel* captionFor(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    SetAccessibleName(buddy, AccessibleNameOf(text));
    return label;
}

} // namespace

TfrmPrintSetting::TfrmPrintSetting(QWidget* parent)
    : QWidget(parent), m_imgLogo(new QLabel), m_imgSelectLogo(new QToolButton), m_edtLogo(new QLineEdit),
      m_edtRecepitTitle(new QLineEdit(kDesignTitle)), m_edtRightRemark(new QLineEdit(kDesignRightRemark)),
      m_mmBottomRemark(new QPlainTextEdit(kDesignBottomRemark)), m_lblMsg(new QLabel),
      m_btnSave(new QPushButton(QStringLiteral("保存"))),
      m_messageLine(new AutoHideMessageLine(m_lblMsg, this))
{
    setObjectName(QStringLiteral("TfrmPrintSetting"));
    setWindowTitle(ScreenNames::kPrintSetting);

    m_imgLogo->setObjectName(QStringLiteral("imgLogo"));
    m_imgLogo->setFixedSize(190, 50);
    m_imgLogo->setScaledContents(true);
    m_imgLogo->setFrameShape(QFrame::Box);
    m_imgLogo->setCursor(Qt::PointingHandCursor);
    m_imgLogo->installEventFilter(this);
    m_imgSelectLogo->setObjectName(QStringLiteral("imgSelectLogo"));
    m_imgSelectLogo->setToolTip(QStringLiteral("选择图片"));
    m_imgSelectLogo->setAccessibleName(QStringLiteral("选择图片"));
    m_imgSelectLogo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_imgSelectLogo->setAutoRaise(true);
    m_edtLogo->setObjectName(QStringLiteral("edtLogo"));
    m_edtRecepitTitle->setObjectName(QStringLiteral("edtRecepitTitle"));
    m_edtRightRemark->setObjectName(QStringLiteral("edtRightRemark"));
    m_mmBottomRemark->setObjectName(QStringLiteral("mmBottomRemark"));
    m_mmBottomRemark->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_mmBottomRemark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_mmBottomRemark->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_mmBottomRemark->setFixedHeight(110);
    m_mmBottomRemark->setTabChangesFocus(true); // Tab leaves the remark; it never holds tab characters
    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnSave->setDefault(true);

    auto* group = new QGroupBox(QStringLiteral("模板设置"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Logo预览\n150x40px:")), 0, 0,
                    Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(m_imgLogo, 0, 1, Qt::AlignLeft);
    grid->addWidget(captionFor(QStringLiteral("Logo文件:"), m_edtLogo), 1, 0, Qt::AlignRight);
    auto* logoRow = new QHBoxLayout;
    logoRow->addWidget(m_edtLogo);
    logoRow->addWidget(m_imgSelectLogo);
    grid->addLayout(logoRow, 1, 1);
    grid->addWidget(captionFor(QStringLiteral("收据标题:"), m_edtRecepitTitle), 2, 0, Qt::AlignRight);
    grid->addWidget(m_edtRecepitTitle, 2, 1);
    grid->addWidget(captionFor(QStringLiteral("右侧备注:"), m_edtRightRemark), 3, 0, Qt::AlignRight);
    grid->addWidget(m_edtRightRemark, 3, 1);
    grid->addWidget(captionFor(QStringLiteral("下方备注:"), m_mmBottomRemark), 4, 0,
                    Qt::AlignRight | Qt::AlignTop);
    auto* remarkColumn = new QVBoxLayout;
    auto* advice = new QLabel(QStringLiteral("[如地址、电话等显示于收据最下方]"));
    advice->setStyleSheet(QStringLiteral("color: red;"));
    remarkColumn->addWidget(advice);
    remarkColumn->addWidget(m_mmBottomRemark);
    grid->addLayout(remarkColumn, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_lblMsg, 1);
    buttons->addWidget(m_btnSave);
    grid->addLayout(buttons, 5, 1);
    grid->setColumnStretch(1, 1);
    group->setMinimumWidth(560); // room for a path and the two lines of the bottom remark
    group->setMaximumWidth(620);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 0, Qt::AlignLeft);
    auto* calibration = new PrinterCalibrationBox;
    calibration->setMinimumWidth(560);
    calibration->setMaximumWidth(620);
    layout->addWidget(calibration, 0, Qt::AlignLeft);
    layout->addStretch(1);

    // Tab follows the reading order: the path, then its picture button.
    setTabOrder(m_edtLogo, m_imgSelectLogo);
    setTabOrder(m_imgSelectLogo, m_edtRecepitTitle);
    setTabOrder(m_edtRecepitTitle, m_edtRightRemark);
    setTabOrder(m_edtRightRemark, m_mmBottomRemark);
    setTabOrder(m_mmBottomRemark, m_btnSave);

    connect(m_imgSelectLogo, &QToolButton::clicked, this, &TfrmPrintSetting::imgSelectLogoClick);
    connect(m_btnSave, &QPushButton::clicked, this, &TfrmPrintSetting::btnSaveClick);
}

void TfrmPrintSetting::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool TfrmPrintSetting::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_imgLogo && event->type() == QEvent::MouseButtonRelease &&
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
        (focusWidget() == m_imgSelectLogo ? static_cast<QAbstractButton*>(m_imgSelectLogo) : m_btnSave)
            ->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmPrintSetting::FormShow()
{
    ResultSet rs;
    GetQuery(rs, Statement{QStringLiteral(" select * "), QStringLiteral(" from tb_PrintSetting "),
                           QStringLiteral(" where id = 1")});
    if (!rs.isOpen() || rs.recordCount() == 0)
        return; // the controls keep their design texts
    const QString logo = rs.asString(QStringLiteral("Logo"));
    m_logoPath = logo;
    if (QFileInfo(logo).isFile())
        loadPreview(logo);
    m_edtLogo->setText(logo);
    m_edtRecepitTitle->setText(rs.asString(QStringLiteral("ReceiptTitle")));
    m_edtRightRemark->setText(rs.asString(QStringLiteral("RightRemark")));
    m_mmBottomRemark->clear();
    m_mmBottomRemark->setPlainText(
        rs.asString(QStringLiteral("BottomRemark")).replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void TfrmPrintSetting::loadPreview(const QString& path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        ShowPlainMessage(QStringLiteral("无法把文件“%1”作为图片读取：%2").arg(path, reader.errorString()));
        return;
    }
    m_imgLogo->setPixmap(QPixmap::fromImage(image));
}

void TfrmPrintSetting::imgSelectLogoClick()
{
    Dialogs::FileRequest request;
    request.title = QStringLiteral("选择 Logo 图片");
    request.filter = QStringLiteral("jpg (*.jpg);;png (*.png);;bmp (*.bmp)");
    const QString chosen = Dialogs::current().openFile(request);
    if (!chosen.isEmpty())
        m_logoPath = QFileInfo(chosen).absoluteFilePath();
    if (m_logoPath.trimmed().isEmpty())
        return;
    m_edtLogo->setText(m_logoPath);
    if (QFileInfo(m_logoPath).isFile())
        loadPreview(m_logoPath);
}

void TfrmPrintSetting::btnSaveClick()
{
    const QString logo = TrimBlanks(m_edtLogo->text());
    const QString title = TrimBlanks(m_edtRecepitTitle->text());
    const QString rightRemark = TrimBlanks(m_edtRightRemark->text());
    const QString bottomRemark =
        TrimBlanks(m_mmBottomRemark->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")));
    const bool saved = ExecInsert(Statement{QStringLiteral(" update tb_PrintSetting set ")}
                                      .line(QStringLiteral(" Logo = ? "))
                                      .bind(logo)
                                      .line(QStringLiteral(",ReceiptTitle = ? "))
                                      .bind(title)
                                      .line(QStringLiteral(",RightRemark  = ? "))
                                      .bind(rightRemark)
                                      .line(QStringLiteral(",BottomRemark = ? "))
                                      .bind(bottomRemark)
                                      .line(QStringLiteral(" where id = 1 ")));
    m_logoPath = logo;
    // A save does not restart the countdown: the message stays until the next expiry.
    m_messageLine->show(saved ? QStringLiteral("提示: 保存成功！") : QStringLiteral("提示: 保存失败！"));
}

void TfrmPrintSetting::tmrAutoHideMsgTimer()
{
    m_messageLine->tick();
}
