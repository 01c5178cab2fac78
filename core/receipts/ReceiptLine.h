#pragma once

#include <QList>
#include <QString>
#include <array>

class ReceiptLinesModel;

/// One stored line of a receipt (a row of tb_ReceiptDetail).
struct ReceiptLine
{
    int index = 0; ///< 1, 2, 3 ... among the stored lines of the receipt, without gaps
    QString receiptNO;
    QString product;
    QString proUnit;
    QString price;    ///< amount text
    QString num;      ///< amount text (a quantity with two decimals)
    QString subTotal; ///< amount text
    QString remark;
    std::array<QString, 9> money; ///< digit boxes: money[0] is Money1 (hundredths) ... money[8] Money9

    /// The lines of the entry grid that are stored: those whose amount is filled and not zero,
    /// in grid order. Every text is parsed before anything is returned, so a quantity, price or
    /// amount that is not a number throws ConvertError and no line is stored at all.
    static QList<ReceiptLine> fromGrid(const ReceiptLinesModel& grid, const QString& receiptNO);
};
