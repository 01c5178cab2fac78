#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

/// "PDF 电子签名" in the print settings, one row under its caption: whether every saved PDF is signed, which
/// certificate signs (the installation's self-signed one or the company's), and, for an administrator,
/// importing the company's certificate from a .p12/.pfx file (its password is asked and never kept).
class PdfSigningBox : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(PdfSigningBox)

public:
    explicit PdfSigningBox(QWidget* parent = nullptr);

public Q_SLOTS:
    void chkSignSavedPdfClick(bool checked);
    void btnImportCertificateClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showCertificate();

    QCheckBox* chkSignSavedPdf;
    QLabel* lblCertificate;
    QPushButton* btnImportCertificate;
};
