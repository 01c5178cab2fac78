#pragma once

#include "core/common/Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

/// The header of a receipt as it is stored in tb_ReceiptMain, in the order of the insert.
struct ReceiptHeader
{
    QString receiptNO;
    QString receiptDate; ///< "yyyy-MM-dd HH:mm:ss"
    QString payUnit;
    QString payType;
    QString accountant;
    QString payee;
    /// The total, parsed once where the operator's text enters the core; nothing for a stored
    /// receipt without one.
    std::optional<Decimal> totalMoney;
    QString totalMoneyBig;
    QString remark;

    /// The total as an amount text ("12.50"), empty when there is none.
    QString totalMoneyText() const { return totalMoney ? AmountText(*totalMoney) : QString(); }

    /// The stored form of a receipt date: the date box's date and the time box's time.
    static QString dateText(const QDate& date, const QTime& time)
    {
        return date.toString(QStringLiteral("yyyy-MM-dd")) + time.toString(QStringLiteral(" HH:mm:ss"));
    }

    /// The moment of a stored receipt date; a date stored without a time is midnight. An invalid
    /// QDateTime for a text of neither form.
    static QDateTime parseDateText(const QString& text)
    {
        const QString t = text.trimmed();
        const QDateTime moment = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (moment.isValid())
            return moment;
        return QDateTime(QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    }
};
