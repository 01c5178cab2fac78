/*
 * Turns the editing rules into plain answers and message texts. ClassifyEditNumber tells how the
 * number field relates to the loaded receipt. The other three build the refusal and the two
 * questions that the editor shows for those answers.
 */
#include "core/receipts/ReceiptEditRules.h"

#include "core/users/Session.h"

EditNumber ClassifyEditNumber(const QString& loadedNO, const QString& numberField, bool numberFieldStored)
{
    // The match is checked before numberFieldStored, because the loaded receipt is itself stored
    // under its number. A loaded "ab12" with the field "AB12" is Same even when numberFieldStored
    // is true.
    if (numberField.compare(loadedNO, Qt::CaseInsensitive) == 0)
        return EditNumber::Same;
    return numberFieldStored ? EditNumber::TakenNumber : EditNumber::FreeNumber;
}

QString NumberTakenMessage(const QString& receiptNO)
{
    // Character 13 is a carriage return; two in a row leave a blank line between the parts of the
    // message.
    const QChar cr(13);
    return QStringLiteral("收据编号“%1”已被另一张收据使用，不能以此编号保存修改！").arg(receiptNO) + cr + cr +
           QStringLiteral("请重新从列表中载入要修改的收据，或选【添加收据】另存为新收据。");
}

QString RenumberQuestion(const QString& loadedNO, const QString& newNO)
{
    return QStringLiteral("将收据编号“%1”改为“%2”？").arg(loadedNO, newNO);
}

QString AddLoadedReceiptQuestion(const QString& loadedNO)
{
    const QChar cr(13);
    return QStringLiteral("输入区中是已载入的收据“%1”。").arg(loadedNO) + cr + cr +
           QStringLiteral("“添加收据”将把它另存为一张新收据，取新的收据编号；收据“%1”保持不变。")
               .arg(loadedNO) +
           cr + QStringLiteral("要保存对收据“%1”的修改，请按“修改收据”。").arg(loadedNO) + cr + cr +
           QStringLiteral("选【是】添加新收据，选【否】返回");
}
