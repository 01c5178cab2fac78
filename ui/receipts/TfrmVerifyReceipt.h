#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

/// The check window "验证收据": a code scanned at the counter (the scanner types it and ends with
/// Enter) or pasted in is checked at once, and the answer shows in large words with its details.
/// Open to every user.
class TfrmVerifyReceipt : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmVerifyReceipt)

public:
    explicit TfrmVerifyReceipt(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void edtCodeReturnPressed();
    void edtCodeTextEdited(const QString& text);
    void btnVerifyClick();
    void Verify();

    QLabel* lblPrompt;
    QLineEdit* edtCode;
    QPushButton* btnVerify;
    QLabel* lblResult;
    QLabel* lblDetails;
    qsizetype m_lastLength = 0;
};
