#pragma once

#include "core/common/Dialogs.h"

#include <QList>
#include <QQueue>
#include <QStringList>

/// Dialogs for tests: records every message and answers from scripts, never blocking.
/// Unscripted questions answer No and unscripted file dialogs are cancelled.
class ScriptedDialogs final : public Dialogs
{
public:
    struct Shown
    {
        Kind kind;
        QString text;
    };

    void message(Kind kind, const QString& text) override { shown.append({kind, text}); }
    bool confirm(const QString& text) override;
    /// Recorded in `confirmations` as well; answered from the same queue.
    bool confirmDefaultNo(const QString& text) override;
    QString openFile(const FileRequest& request) override;
    QString saveFile(const FileRequest& request) override;
    bool print(QPrinter* printer) override;
    void openFolder(const QString& path) override { openedFolders.append(path); }
    bool tryOpenFolder(const QString& path) override
    {
        openFolder(path);
        return fileManagerAvailable;
    }

    /// Texts of the messages of one kind, in order.
    QStringList texts(Kind kind) const;
    QStringList allTexts() const;
    void clear();

    QList<Shown> shown;
    QStringList confirmations;       ///< texts of the questions asked
    QStringList defaultNoQuestions;  ///< those of them asked with No as the default button
    QQueue<bool> confirmAnswers;     ///< answers to the next questions
    QQueue<QString> fileAnswers;     ///< paths for the next file dialogs ("" cancels)
    QList<FileRequest> fileRequests; ///< what the file dialogs were asked
    QQueue<bool> printAnswers;       ///< answers to the next print dialogs
    int printDialogs = 0;
    QStringList openedFolders;
    bool fileManagerAvailable = true; ///< false: tryOpenFolder fails as without a file manager
};
