#include "core/common/Money.h"

namespace {

const QString kCapitals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

/// The unit after the digit of each place, from -2 (分) to 11 (千 of the 亿 group).
QString unitOf(int place)
{
    static const QString units[] = {
        QStringLiteral("分"), QStringLiteral("角"), QStringLiteral("元"), QStringLiteral("拾"),
        QStringLiteral("佰"), QStringLiteral("千"), QStringLiteral("万"), QStringLiteral("拾"),
        QStringLiteral("佰"), QStringLiteral("千"), QStringLiteral("亿"), QStringLiteral("十"),
        QStringLiteral("佰"), QStringLiteral("千"),
    };
    if (place <= 11)
        return units[place + 2];
    // Past the table: 万, 拾, 佰, 千 of the next group, then 亿 again, and so on.
    static const QString beyond[] = {QStringLiteral("万"), QStringLiteral("拾"), QStringLiteral("佰"),
                                     QStringLiteral("千"), QStringLiteral("亿"), QStringLiteral("十"),
                                     QStringLiteral("佰"), QStringLiteral("千")};
    return beyond[(place - 12) % 8];
}

} // namespace

QString AmountText(const Decimal& amount)
{
    return amount.toFixed(2);
}

QString AmountText(const QString& number)
{
    return AmountText(Decimal::parse(number));
}

QString GetMoneyBig(const Decimal& amount)
{
    const QString text = AmountText(amount.abs());
    QString result;
    int place = -2;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == u'.')
            continue;
        result.prepend(kCapitals.at(c.unicode() - u'0') + unitOf(place));
        ++place;
    }
    // A total that rounds to zero carries no sign.
    if (amount.isNegative() && text != QLatin1String("0.00"))
        result.prepend(QStringLiteral("负"));
    return result;
}

QString GetMoneyBig(double amount)
{
    return GetMoneyBig(Decimal::fromDouble(amount));
}

QString GetMoneyDigit(const QString& amountText, int position)
{
    const qsizetype n = amountText.size();
    if (position >= 1 && position <= n)
        return amountText.at(n - position);
    if (position == n + 1)
        return QStringLiteral("￥");
    return {};
}
