#pragma once

#include "core/common/Dialogs.h"

#include <memory>

class QMessageBox;
class QWidget;

/// The real dialogs: Qt message boxes, file dialogs and the print dialog.
class QtDialogs final : public Dialogs
{
public:
    void message(Kind kind, const QString& text) override;
    bool confirm(const QString& text) override;
    bool confirmDefaultNo(const QString& text) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    bool print(QPrinter* printer) override;
    void openFolder(const QString& path) override;
    bool tryOpenFolder(const QString& path) override;

    /// The Yes/No question box titled "确认" with 是(&Y) and 否(&N); with `defaultNo`, 否 is the
    /// default button that Enter presses.
    static std::unique_ptr<QMessageBox> questionBox(const QString& text, bool defaultNo, QWidget* parent);

private:
    static QWidget* parentWindow();
};
