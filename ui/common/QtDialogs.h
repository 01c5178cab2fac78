#pragma once

#include "core/common/Dialogs.h"

class QWidget;

/// The real dialogs: Qt message boxes, file dialogs and the print dialog.
class QtDialogs final : public Dialogs
{
public:
    void message(Kind kind, const QString& text) override;
    bool confirm(const QString& text) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    bool print(QPrinter* printer) override;
    void openFolder(const QString& path) override;
    bool tryOpenFolder(const QString& path) override;

private:
    static QWidget* parentWindow();
};
