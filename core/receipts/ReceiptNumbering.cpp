#include "core/receipts/ReceiptNumbering.h"

#include "core/common/AppError.h"
#include "core/common/BoolText.h"
#include "core/common/Clock.h"
#include "core/common/IniHelper.h"

#include <limits>

bool ReceiptNumberUsesDate()
{
    const QString stored = ReadIniString(kNumberingSection, kKeyPreDate, QString());
    try {
        return ParseBoolText(stored);
    } catch (const ConvertError&) {
        throw ConvertError(
            QStringLiteral("收据编号设置“加日期前缀”的值“%1”无效，请在【设置收据编号】窗口中重新保存。")
                .arg(stored));
    }
}

QString GetNewReceiptNO()
{
    const QString prefix = ReadIniString(kNumberingSection, kKeyPreCustom, QString());
    const QString datePart =
        ReceiptNumberUsesDate() ? Clock::today().toString(QStringLiteral("yyMMdd")) : QString();
    return prefix + datePart + GetReceiptNOBeginNum();
}

QString GetReceiptNOBeginNum()
{
    return ReadIniString(kNumberingSection, kKeyBeginNum, QString());
}

void IncReceiptNOBeginNum()
{
    // Read and written under the settings file's lock: two copies never both advance from one value.
    UpdateIniString(kNumberingSection, kKeyBeginNum, [](const std::optional<QString>& stored) {
        const QString current = stored.value_or(QString());
        bool ok = false;
        const int value = current.trimmed().toInt(&ok, 10);
        if (!ok)
            throw ConvertError(
                QStringLiteral("收据起始编号“%1”不是有效的整数，请在【设置收据编号】窗口中重新设置。")
                    .arg(current));
        if (value == std::numeric_limits<int>::max())
            throw ConvertError(
                QStringLiteral("收据起始编号“%1”已达到上限，请在【设置收据编号】窗口中重新设置。")
                    .arg(current));
        const int next = value + 1;
        const int width = int(current.size());
        QString text =
            QString::number(std::abs(qint64(next))).rightJustified(next < 0 ? width - 1 : width, u'0');
        if (next < 0)
            text.prepend(u'-');
        return std::optional<QString>(text);
    });
}
