#pragma once

#include <QWidget>

struct CodeCheckResult;
class QLabel;
class QLineEdit;
class QPushButton;

/// The check window "验证收据": a code scanned at the counter (the scanner types it and ends with
/// Enter) or pasted in is checked at once, and the answer shows in large words with its details.
/// A signed receipt PDF is checked too: chosen with "验证PDF文件…", or its path pasted or dropped
/// on the window. Open to every user.
class TfrmVerifyReceipt : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmVerifyReceipt)

public:
    explicit TfrmVerifyReceipt(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void edtCodeReturnPressed();
    void edtCodeTextEdited(const QString& text);
    void btnVerifyClick();
    void btnOpenPdfClick();
    void Verify();
    void VerifyPdf(const QString& path);
    void ShowResult(const CodeCheckResult& result);

    QLabel* lblPrompt;
    QLineEdit* edtCode;
    QPushButton* btnVerify;
    QPushButton* btnOpenPdf;
    QLabel* lblResult;
    QLabel* lblDetails;
    qsizetype m_lastLength = 0;
};
