/*
 * Turns field placeholders like [Source."Field"] into readable headings for the designer.
 * designView keeps a text unchanged when its full content fits at its own size without reported
 * wrapping, and otherwise swaps each placeholder for its caption in a label colour. toolTip lists
 * the raw text plus the meaning of each recognised field, with digit boxes spelled out by place.
 * caption falls back to the field name itself, which toolTip uses to skip unknown fields.
 */
#include "ui/report/FieldLabels.h"

#include "core/report/TextFit.h"

#include <QHash>
#include <QRegularExpression>

namespace report::FieldLabels {

namespace {

const QRegularExpression& fieldPattern()
{
    // Captures the source word and the quoted field name, allowing spaces around the brackets and
    // dot; e.g. [Data. "Price" ] gives Data and Price. Built once as a function-local static.
    static const QRegularExpression pattern(QStringLiteral("\\[\\s*(\\w+)\\s*\\.\\s*\"([^\"]+)\"\\s*\\]"));
    return pattern;
}

/// The full place name of a digit box ("Money9": 百万), empty for other fields.
QString digitPlace(const QString& field)
{
    static const QStringList places = {QStringLiteral("分"), QStringLiteral("角"),   QStringLiteral("元"),
                                       QStringLiteral("十"), QStringLiteral("百"),   QStringLiteral("千"),
                                       QStringLiteral("万"), QStringLiteral("十万"), QStringLiteral("百万")};
    if (!field.startsWith(QLatin1String("Money")))
        return QString();
    bool ok = false;
    const int digit = field.mid(5).toInt(&ok);
    // Money1 to Money9 index the list from 分 up to 百万, e.g. Money7 gives 万; other suffixes or
    // numbers out of range give an empty place.
    return ok && digit >= 1 && digit <= places.size() ? places.at(digit - 1) : QString();
}

} // namespace

QString caption(const QString& field)
{
    // The digit boxes read as the place headings printed over them: 百 十 万 千 百 十 元 角 分.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("Money1"), QStringLiteral("分")},
        {QStringLiteral("Money2"), QStringLiteral("角")},
        {QStringLiteral("Money3"), QStringLiteral("元")},
        {QStringLiteral("Money4"), QStringLiteral("十")},
        {QStringLiteral("Money5"), QStringLiteral("百")},
        {QStringLiteral("Money6"), QStringLiteral("千")},
        {QStringLiteral("Money7"), QStringLiteral("万")},
        {QStringLiteral("Money8"), QStringLiteral("十")},
        {QStringLiteral("Money9"), QStringLiteral("百")},
        {QStringLiteral("Product"), QStringLiteral("名称及规格")},
        {QStringLiteral("ProUnit"), QStringLiteral("单位")},
        {QStringLiteral("Num"), QStringLiteral("数量")},
        {QStringLiteral("Price"), QStringLiteral("单价")},
        {QStringLiteral("SubTotal"), QStringLiteral("金额")},
        {QStringLiteral("Remark"), QStringLiteral("备注")},
        {QStringLiteral("index"), QStringLiteral("序号")},
        {QStringLiteral("ReceiptNO"), QStringLiteral("收据号")},
        {QStringLiteral("ReceiptDate"), QStringLiteral("日期")},
        {QStringLiteral("PayUnit"), QStringLiteral("交款单位")},
        {QStringLiteral("PayType"), QStringLiteral("付款方式")},
        {QStringLiteral("Accountant"), QStringLiteral("会计")},
        {QStringLiteral("Payee"), QStringLiteral("收款人")},
        {QStringLiteral("TotalMoney"), QStringLiteral("合计")},
        {QStringLiteral("TotalMoneyBig"), QStringLiteral("大写金额")},
        {QStringLiteral("ReceiptTitle"), QStringLiteral("收据标题")},
        {QStringLiteral("RightRemark"), QStringLiteral("右侧备注")},
        {QStringLiteral("BottomRemark"), QStringLiteral("下方备注")},
    };
    // Unknown fields come back unchanged, which callers take as the mark of having no caption.
    return captions.value(field, field);
}

ReportObject designView(const ReportObject& object)
{
    // Only texts holding at least one field placeholder can become labels.
    if (object.kind != ObjectKind::Text || !object.text.contains(fieldPattern()))
        return object;
    const FittedText full = fitText(object);
    const int paragraphs = int(object.text.count(QLatin1Char('\n'))) + 1;
    // Kept as is when the text fits at its own size, within 0.01 for rounding, and wrapped reports
    // no wrapping for its paragraph count.
    if (full.fits && full.fontSize >= object.fontSize - 0.01 && !full.wrapped(paragraphs))
        return object;
    ReportObject label = object;
    // Each field name becomes its label; the texts around them stay.
    QString shown;
    qsizetype from = 0;
    for (auto it = fieldPattern().globalMatch(object.text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Text between matches is copied unchanged and each match becomes its caption; e.g.
        // 合计：[D."TotalMoney"] shows as 合计：合计.
        shown += object.text.mid(from, match.capturedStart() - from) + caption(match.captured(2));
        from = match.capturedEnd();
    }
    shown += object.text.mid(from);
    label.text = shown;
    // The format is cleared because the shown text is a heading, not the field's value.
    label.format.clear();
    label.fit = FitRule::ShrinkOnly;
    label.color = QColor(0x20, 0x50, 0xb0); // a label, not the printed text
    return label;
}

QString toolTip(const ReportObject& object)
{
    QString tip = object.name;
    // Non-text objects show only their name.
    if (object.kind != ObjectKind::Text)
        return tip;
    tip += QStringLiteral("：") + object.text;
    for (auto it = fieldPattern().globalMatch(object.text); it.hasNext();) {
        const QString field = it.next().captured(2);
        // Digit boxes get their full place name (Money8 gives 十万, though its caption is only 十);
        // other fields are listed only when they have a caption.
        if (const QString place = digitPlace(field); !place.isEmpty())
            tip += QStringLiteral("\n%1：金额的%2位").arg(field, place);
        else if (caption(field) != field)
            tip += QStringLiteral("\n%1：%2").arg(field, caption(field));
    }
    return tip;
}

} // namespace report::FieldLabels
