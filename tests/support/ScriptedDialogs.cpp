/*
 * Test double for the program's dialogs: each call records what was asked, then takes its answer
 * from the front of that call's queue. An empty queue gives No, an empty path or a refused print.
 * clear() resets the recordings, the queued answers and the print count, but leaves
 * fileManagerAvailable as it is.
 */
#include "tests/support/ScriptedDialogs.h"

bool ScriptedDialogs::confirm(const QString& text)
{
    confirmations.append(text);
    return confirmAnswers.isEmpty() ? false : confirmAnswers.dequeue();
}

bool ScriptedDialogs::confirmDefaultNo(const QString& text)
{
    defaultNoQuestions.append(text);
    // Going through confirm() also puts the text in confirmations and uses up the next
    // confirmAnswers entry.
    return confirm(text);
}

QString ScriptedDialogs::openFile(const FileRequest& request)
{
    fileRequests.append(request);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

QString ScriptedDialogs::saveFile(const FileRequest& request)
{
    fileRequests.append(request);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
}

bool ScriptedDialogs::print(QPrinter*)
{
    ++printDialogs;
    return printAnswers.isEmpty() ? false : printAnswers.dequeue();
}

QStringList ScriptedDialogs::texts(Kind kind) const
{
    QStringList list;
    for (const Shown& s : shown)
        if (s.kind == kind)
            list.append(s.text);
    return list;
}

QStringList ScriptedDialogs::allTexts() const
{
    QStringList list;
    for (const Shown& s : shown)
        list.append(s.text);
    return list;
}

void ScriptedDialogs::clear()
{
    shown.clear();
    confirmations.clear();
    defaultNoQuestions.clear();
    confirmAnswers.clear();
    fileAnswers.clear();
    fileRequests.clear();
    printAnswers.clear();
    printDialogs = 0;
    openedFolders.clear();
}
