/*
 * Builds the one-row signing settings and keeps them in step with what is stored. Each time the
 * box is shown it reads the sign-every-PDF setting and the current certificate again, so it shows
 * the stored state rather than what it held when it was last hidden. A click on the check box
 * writes the setting at once. Importing passes an administrator check, a file dialog and a secret
 * password question, and a cancel at any of them ends it without a message. After a successful
 * import the certificate row is refreshed before the success message quotes the new subject.
 */
#include "ui/receipts/PdfSigningBox.h"

#include "core/common/AppError.h"
#include "core/common/Dialogs.h"
#include "core/receipts/PdfCertificate.h"
#include "core/receipts/ReceiptReport.h"
#include "core/users/Session.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/LineQuestion.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

PdfSigningBox::PdfSigningBox(QWidget* parent)
    : QWidget(parent), chkSignSavedPdf(new QCheckBox(QStringLiteral("保存PDF时一律电子签名"))),
      lblCertificate(new QLabel), btnImportCertificate(new QPushButton(QStringLiteral("导入单位证书…")))
{
    setObjectName(QStringLiteral("gbPdfSigning"));
    chkSignSavedPdf->setObjectName(QStringLiteral("chkSignSavedPdf"));
    chkSignSavedPdf->setToolTip(QStringLiteral("预览中“签名”的初始选择，以及命令行 --pdf 是否签名"));
    lblCertificate->setObjectName(QStringLiteral("lblCertificate"));
    // One row: the subject shows, the fingerprint is in the tooltip; a long name does not widen the box.
    lblCertificate->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    btnImportCertificate->setObjectName(QStringLiteral("btnImportCertificate"));
    btnImportCertificate->setToolTip(
        QStringLiteral("用单位的 .p12/.pfx 证书代替本机的自签名证书（仅管理员）"));

    // The print settings fill a small screen's height already: this takes one row, without a frame.
    auto* caption = new QLabel(QStringLiteral("PDF 电子签名："));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(chkSignSavedPdf);
    layout->addWidget(lblCertificate, 1);
    layout->addWidget(btnImportCertificate);

    connectGuarded(chkSignSavedPdf, &QCheckBox::clicked, this,
                   [this](bool checked) { chkSignSavedPdfClick(checked); });
    connectGuarded(btnImportCertificate, &QPushButton::clicked, this,
                   [this] { btnImportCertificateClick(); });
}

void PdfSigningBox::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    chkSignSavedPdf->setChecked(SignSavedPdfs());
    showCertificate();
}

void PdfSigningBox::showCertificate()
{
    QString subject;
    QStringList known;
    try {
        // Both reads can throw; the error text then replaces the row, and the tooltip keeps
        // whatever it held before.
        subject = PdfCertificate::currentSubject();
        known = PdfCertificate::knownFingerprints();
    } catch (const AppError& e) {
        lblCertificate->setText(e.message());
        return;
    }
    // Only when both the subject and the fingerprints are empty is the certificate reported as not
    // yet made. Otherwise the first known fingerprint goes into the tooltip, or an empty text when
    // the list is empty.
    if (subject.isEmpty() && known.isEmpty()) {
        lblCertificate->setText(QStringLiteral("签名证书：尚未生成"));
        lblCertificate->setToolTip(QStringLiteral("第一次签名时生成本机的自签名证书"));
        return;
    }
    lblCertificate->setText(QStringLiteral("签名证书：%1").arg(subject));
    lblCertificate->setToolTip(
        QStringLiteral("签名证书：%1\n指纹（SHA-256）：%2").arg(subject, known.value(0)));
}

void PdfSigningBox::chkSignSavedPdfClick(bool checked)
{
    QString why;
    // The box already shows the clicked state. On a failed write it is set back, and why holds the
    // reason for the message.
    if (!SetSignSavedPdfs(checked, &why)) {
        chkSignSavedPdf->setChecked(!checked);
        ShowError(QStringLiteral("设置没有保存：%1").arg(why));
    }
}

void PdfSigningBox::btnImportCertificateClick()
{
    // Nothing past this runs for a session that is not an administrator.
    if (!RequireAdministrator(AdminOnly::kImportCertificate))
        return;
    Dialogs::FileRequest request;
    request.title = QStringLiteral("选择单位的签名证书");
    request.filter = QStringLiteral("证书文件 (*.p12 *.pfx)");
    const QString path = Dialogs::current().openFile(request);
    // An empty path ends the import without a message.
    if (path.isEmpty())
        return;
    const std::optional<QString> password = LineQuestion::askSecret(
        QStringLiteral("证书密码"), QStringLiteral("“%1”的密码：").arg(QFileInfo(path).fileName()));
    // No value means the question was dismissed; a password that was entered empty still goes on
    // to the import.
    if (!password)
        return;
    try {
        PdfCertificate::importPkcs12(path, *password);
    } catch (const AppError& e) {
        ShowError(QStringLiteral("证书没有导入：%1").arg(e.message()));
        return;
    }
    // The row is refreshed first, so it already shows the new subject while the message is up.
    showCertificate();
    ShowDone(QStringLiteral("已导入单位证书“%1”。以后保存的 PDF 用它签名；以前签名的文件仍可验证。")
                 .arg(PdfCertificate::currentSubject()));
}
