#pragma once

#include <QString>

class QPrinter;

/// Every modal interaction of the program goes through this interface: the four titled
/// message boxes, the plain error box, confirmations, file dialogs, the print dialog and
/// opening a folder in the file manager. The program installs the real one; tests install
/// a scripted one so that nothing ever blocks.
class Dialogs
{
public:
    enum class Kind
    {
        Done,
        Error,
        Tip,
        Plain
    };

    struct FileRequest
    {
        QString title;
        QString filter;        ///< Qt filter text, e.g. "备份文件 (*.bak)"
        QString defaultSuffix; ///< without the point
        QString folder;        ///< starting folder, may be empty
        QString fileName;      ///< proposed file name (save dialogs)
    };

    virtual ~Dialogs() = default;

    virtual void message(Kind kind, const QString& text) = 0;
    /// Yes/No question titled "确认"; true for Yes.
    virtual bool confirm(const QString& text) = 0;
    /// The same question for an action that deletes or replaces data: No is the default
    /// button, so Enter never confirms it. Without an override it is asked as confirm().
    virtual bool confirmDefaultNo(const QString& text) { return confirm(text); }
    /// The chosen file's full path, or an empty text when cancelled.
    virtual QString openFile(const FileRequest& request) = 0;
    virtual QString saveFile(const FileRequest& request) = 0;
    /// Shows the print dialog for the printer; true when the user chose to print.
    virtual bool print(QPrinter* printer) = 0;
    /// Asks the system to open the folder in its file manager.
    virtual void openFolder(const QString& path) = 0;
    /// openFolder, answering false when no file manager could be started.
    virtual bool tryOpenFolder(const QString& path)
    {
        openFolder(path);
        return true;
    }

    static QString titleOf(Kind kind);

    static Dialogs& current();
    /// Installs the dialogs in use; the caller keeps ownership. nullptr restores a silent default.
    static void install(Dialogs* dialogs);
};

void ShowDone(const QString& text);
void ShowError(const QString& text);
bool AskConfirm(const QString& text);
/// AskConfirm with No as the default button, for deleting or replacing data.
bool AskConfirmDefaultNo(const QString& text);
void ShowTip(const QString& text);
/// The plain message box without a title of its own, used by error reports.
void ShowPlainMessage(const QString& text);

/// The error report of the data-access helpers:
/// "函数名：" name CR "异常类名：" class CR "异常信息：" message, in a plain box.
void ErrorReport(const QString& functionName, const QString& className, const QString& message);
