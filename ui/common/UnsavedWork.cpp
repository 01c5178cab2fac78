/*
 * Builds the question shown before typed work is dropped, as two sentences separated by two
 * carriage returns, and asks it with No as the default.
 */
#include "ui/common/UnsavedWork.h"

#include "core/common/Dialogs.h"

QString DropUnsavedWorkQuestion()
{
    const QChar cr(13);
    return QStringLiteral("收据中有已输入但尚未保存的内容，继续将不保存这些内容。") + cr + cr +
           QStringLiteral("选【是】不保存并继续，选【否】返回");
}

bool AskDropUnsavedWork()
{
    return AskConfirmDefaultNo(DropUnsavedWorkQuestion());
}
