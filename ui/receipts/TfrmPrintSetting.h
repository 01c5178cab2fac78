#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class AutoHideMessageLine;
class QToolButton;

/// "打印设置": edits the print settings row (id 1) that every receipt prints: the logo file,
/// the receipt title, the right remark and the bottom remark. It only reads and updates that row.
class TfrmPrintSetting : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TfrmPrintSetting)

public:
    explicit TfrmPrintSetting(QWidget* parent = nullptr);

    /// The logo path the window remembers (loaded, chosen or saved).
    QString rememberedLogoPath() const { return m_logoPath; }

public Q_SLOTS:
    void FormShow();
    void imgSelectLogoClick();
    void btnSaveClick();
    void tmrAutoHideMsgTimer();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// Shows the picture file in the preview; a file that is not a picture keeps the old one.
    void loadPreview(const QString& path);

    QLabel* imgLogo;
    QToolButton* imgSelectLogo;
    QLineEdit* edtLogo;
    QLineEdit* edtRecepitTitle;
    QLineEdit* edtRightRemark;
    QPlainTextEdit* mmBottomRemark;
    QLabel* lblMsg;
    QPushButton* btnSave;
    AutoHideMessageLine* m_messageLine;
    QString m_logoPath;
    bool m_shown = false;
};
