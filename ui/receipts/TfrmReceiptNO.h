#pragma once

#include <QWidget>

class AutoHideMessageLine;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// The numbering window "设置收据编号": the custom prefix, the date prefix and the running
/// number of receipt numbers, with a live preview of the number they produce. It loads the
/// settings when first shown and keeps what the operator entered afterwards; saving writes them
/// and announces it through ReceiptNumberEvents.
class TfrmReceiptNO : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmReceiptNO)

public:
    explicit TfrmReceiptNO(QWidget* parent = nullptr);

    /// Shows the one stand-alone numbering window, non-modally as a window of its own, creating
    /// it on first use. The navigation's tab holds an instance of its own that behaves alike.
    static void showAsWindow();
    /// The stand-alone window once showAsWindow has created it, else nullptr.
    static TfrmReceiptNO* standaloneWindow();

    AutoHideMessageLine* messageLine() const { return m_message; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void RefreshPreview();
    void btnSaveClick();

    QLabel* lbl1;
    QCheckBox* chkNOPreCustom;
    QLineEdit* edtNOPreCustom;
    QCheckBox* chkNOPreDate;
    QLineEdit* edtNOPreDate;
    QLabel* lbl2;
    QLineEdit* edtBeginNum;
    QLabel* lbl3;
    QLabel* lblPreview;
    QLabel* lblMsg;
    QPushButton* btnSave;
    AutoHideMessageLine* m_message;
    bool m_loaded = false;
};
