/*
 * Turns a stored receipt into one compact JSON text for the change log and back again. read
 * fetches the header row and its lines in ID order, normalising every amount through
 * StoredAmountText, and hands the result to toText. toText first tries plainText, which writes the
 * same characters QJsonDocument would, and falls back to building a QJsonObject only when some
 * text needs escapes beyond quotes and backslashes. parse reverses the text into a ReceiptSnapshot
 * and fills each line's digit boxes; numberIn and describe both build on parse.
 */
#include "core/receipts/ReceiptSnapshot.h"

#include "core/common/Decimal.h"
#include "core/common/Money.h"
#include "core/storage/LiteQuery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Both keys are required by parse: a text without ReceiptNO, or whose Lines is not an array, is
// not a receipt.
const QString kNumber = QStringLiteral("ReceiptNO");
const QString kLines = QStringLiteral("Lines");

// Empty for NULL or an empty stored text; otherwise the value as a double, written by
// StoredAmountText, so a column the engine returns as a number and one it returns as text give the
// same amount text.
QString amountOf(const QVariant& v)
{
    if (v.isNull())
        return {};
    // A number always has a text; only a stored text can be empty.
    const int type = v.typeId();
    const bool number = type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int;
    if (!number && v.toString().isEmpty())
        return {};
    return StoredAmountText(v.toDouble());
}

// The header total is parsed from that same amount text, so it matches what the snapshot text
// shows; nothing when amountOf gives an empty text.
std::optional<Decimal> totalOf(const QVariant& v)
{
    const QString shown = amountOf(v);
    return shown.isEmpty() ? std::nullopt : std::optional<Decimal>(Decimal::parse(shown));
}

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QString ReceiptSnapshot::read(const QString& receiptNO)
{
    // Each value as the Qt driver gives it (LiteQuery::value), read straight from the engine: a
    // receipt is read at every change, and its forty lines through the driver cost more than
    // the statements around them.
    LiteQuery main(QStringLiteral("select ReceiptNO, ReceiptDate, PayUnit, PayType, Accountant, Payee, "
                                  "TotalMoney, TotalMoneyBig, Remark, VoidTime, VoidUser, VoidReason "
                                  "from tb_ReceiptMain where ReceiptNO = ?"));
    main.bind(receiptNO);
    // No header row gives an empty text, which deleteLogged takes as nothing to log.
    if (!main.next())
        return {};
    ReceiptSnapshot s;
    s.header.receiptNO = text(main.value(0));
    s.header.receiptDate = text(main.value(1));
    s.header.payUnit = text(main.value(2));
    s.header.payType = text(main.value(3));
    s.header.accountant = text(main.value(4));
    s.header.payee = text(main.value(5));
    s.header.totalMoney = totalOf(main.value(6));
    s.header.totalMoneyBig = text(main.value(7));
    s.header.remark = text(main.value(8));
    s.voidTime = text(main.value(9));
    s.voidUser = text(main.value(10));
    s.voidReason = text(main.value(11));
    LiteQuery lines(QStringLiteral("select Product, ProUnit, Num, Price, SubTotal, Remark "
                                   "from tb_ReceiptDetail where ReceiptNO = ? order by ID"));
    // The lines are looked up by the number as the header row spells it, and each line carries
    // that spelling.
    lines.bind(s.header.receiptNO);
    while (lines.next()) {
        ReceiptLine line;
        // Lines are numbered 1, 2, 3 in ID order, the same numbering parse gives them.
        line.index = int(s.lines.size()) + 1;
        line.receiptNO = s.header.receiptNO;
        line.product = text(lines.value(0));
        line.proUnit = text(lines.value(1));
        line.num = amountOf(lines.value(2));
        line.price = amountOf(lines.value(3));
        line.subTotal = amountOf(lines.value(4));
        line.remark = text(lines.value(5));
        s.lines.append(std::move(line));
    }
    return toText(s);
}

namespace {

/// Whether QJsonDocument writes `text` as its characters, escaping only quotes and backslashes:
/// no control characters, no surrogates.
bool isPlain(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.isSurrogate())
            return false;
    return true;
}

// Writes `text` in quotes, escaping only " and \; isPlain must have accepted it first.
void appendString(QString& out, const QString& text)
{
    out += QLatin1Char('"');
    qsizetype copied = 0; // the characters of `text` before this one are in `out`
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QStringView(text).sliced(copied, i - copied);
            out += QLatin1Char('\\');
            // copied is set to i, not i + 1, so the quote itself starts the next slice after its
            // backslash. For a"b: at i = 1, out gets a, then \, and copied = 1; the final slice
            // adds "b, giving "a\"b".
            copied = i;
        }
    }
    out += QStringView(text).sliced(copied);
    out += QLatin1Char('"');
}

/// The compact text written straight, character for character as QJsonDocument writes it (keys in
/// its sorted order); nothing when a text needs the writer's other escapes. A receipt is logged at
/// every change, and building the JSON objects cost more than the statements around it.
std::optional<QString> plainText(const ReceiptSnapshot& s)
{
    // Every header and void text is checked; one control character or surrogate anywhere sends the
    // whole snapshot to the QJsonDocument path.
    const QString* named[] = {
        &s.header.accountant,  &s.header.payType,   &s.header.payUnit, &s.header.payee,
        &s.header.receiptDate, &s.header.receiptNO, &s.header.remark,  &s.header.totalMoneyBig,
        &s.voidReason,         &s.voidTime,         &s.voidUser};
    for (const QString* text : named)
        if (!isPlain(*text))
            return std::nullopt;
    for (const ReceiptLine& l : s.lines)
        for (const QString* text : {&l.product, &l.proUnit, &l.num, &l.price, &l.subTotal, &l.remark})
            if (!isPlain(*text))
                return std::nullopt;
    QString out;
    // Only a capacity hint; out grows past it for long texts.
    out.reserve(256 + 64 * s.lines.size());
    // Each field ends with a comma; the last one is turned into the closing brace below.
    const auto field = [&out](QLatin1String key, const QString& value) {
        out += QLatin1Char('"') + key + QLatin1String("\":");
        appendString(out, value);
        out += QLatin1Char(',');
    };
    // Keys follow QJsonObject's order, which compares code units so capitals sort first (PayType,
    // PayUnit, Payee). Any other order would give one receipt two different texts depending on
    // which path wrote it.
    out += QLatin1Char('{');
    field(QLatin1String("Accountant"), s.header.accountant);
    out += QLatin1String("\"Lines\":[");
    for (qsizetype i = 0; i < s.lines.size(); ++i) {
        const ReceiptLine& l = s.lines.at(i);
        // Each line is an array of six strings in a fixed order, with no key names.
        out += i == 0 ? QLatin1String("[") : QLatin1String(",[");
        const QString* cells[] = {&l.product, &l.proUnit, &l.num, &l.price, &l.subTotal, &l.remark};
        for (int c = 0; c < 6; ++c) {
            if (c > 0)
                out += QLatin1Char(',');
            appendString(out, *cells[c]);
        }
        out += QLatin1Char(']');
    }
    out += QLatin1String("],");
    field(QLatin1String("PayType"), s.header.payType);
    field(QLatin1String("PayUnit"), s.header.payUnit);
    field(QLatin1String("Payee"), s.header.payee);
    field(QLatin1String("ReceiptDate"), s.header.receiptDate);
    field(QLatin1String("ReceiptNO"), s.header.receiptNO);
    field(QLatin1String("Remark"), s.header.remark);
    field(QLatin1String("TotalMoney"), s.header.totalMoneyText());
    field(QLatin1String("TotalMoneyBig"), s.header.totalMoneyBig);
    // The void fields appear only for a void receipt, as in toText's fallback.
    if (s.isVoid()) {
        field(QLatin1String("VoidReason"), s.voidReason);
        field(QLatin1String("VoidTime"), s.voidTime);
        field(QLatin1String("VoidUser"), s.voidUser);
    }
    // The text always ends with a field's comma here, so replacing it closes the object.
    out.back() = QLatin1Char('}');
    return out;
}

} // namespace

QString ReceiptSnapshot::toText(const ReceiptSnapshot& s)
{
    if (std::optional<QString> text = plainText(s))
        return *std::move(text);
    // Insertion order does not matter here: QJsonObject keeps its keys sorted, giving the same
    // order plainText writes.
    QJsonObject o;
    o.insert(kNumber, s.header.receiptNO);
    o.insert(QStringLiteral("ReceiptDate"), s.header.receiptDate);
    o.insert(QStringLiteral("PayUnit"), s.header.payUnit);
    o.insert(QStringLiteral("PayType"), s.header.payType);
    o.insert(QStringLiteral("Accountant"), s.header.accountant);
    o.insert(QStringLiteral("Payee"), s.header.payee);
    o.insert(QStringLiteral("TotalMoney"), s.header.totalMoneyText());
    o.insert(QStringLiteral("TotalMoneyBig"), s.header.totalMoneyBig);
    o.insert(QStringLiteral("Remark"), s.header.remark);
    if (s.isVoid()) {
        o.insert(QStringLiteral("VoidTime"), s.voidTime);
        o.insert(QStringLiteral("VoidUser"), s.voidUser);
        o.insert(QStringLiteral("VoidReason"), s.voidReason);
    }
    QJsonArray lines;
    for (const ReceiptLine& l : s.lines)
        lines.append(QJsonArray{l.product, l.proUnit, l.num, l.price, l.subTotal, l.remark});
    o.insert(kLines, lines);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<ReceiptSnapshot> ReceiptSnapshot::parse(const QString& content)
{
    // Text that is not JSON gives a null document whose object() is empty, so the isObject test
    // rejects it before any field is read.
    const QJsonDocument doc = QJsonDocument::fromJson(content.toUtf8());
    const QJsonObject o = doc.object();
    if (!doc.isObject() || !o.contains(kNumber) || !o.value(kLines).isArray())
        return std::nullopt;
    ReceiptSnapshot s;
    s.header.receiptNO = o.value(kNumber).toString();
    s.header.receiptDate = o.value(QStringLiteral("ReceiptDate")).toString();
    s.header.payUnit = o.value(QStringLiteral("PayUnit")).toString();
    s.header.payType = o.value(QStringLiteral("PayType")).toString();
    s.header.accountant = o.value(QStringLiteral("Accountant")).toString();
    s.header.payee = o.value(QStringLiteral("Payee")).toString();
    // TotalMoney is read with tryParse rather than parse, so an empty total does not end the
    // parse.
    s.header.totalMoney = Decimal::tryParse(o.value(QStringLiteral("TotalMoney")).toString());
    s.header.totalMoneyBig = o.value(QStringLiteral("TotalMoneyBig")).toString();
    s.header.remark = o.value(QStringLiteral("Remark")).toString();
    s.voidTime = o.value(QStringLiteral("VoidTime")).toString();
    s.voidUser = o.value(QStringLiteral("VoidUser")).toString();
    s.voidReason = o.value(QStringLiteral("VoidReason")).toString();
    for (const QJsonValue& value : o.value(kLines).toArray()) {
        // A line that is not an array becomes an empty one, and any cell beyond its end reads as
        // an empty string.
        const QJsonArray a = value.toArray();
        ReceiptLine line;
        line.index = int(s.lines.size()) + 1;
        line.receiptNO = s.header.receiptNO;
        line.product = a.at(0).toString();
        line.proUnit = a.at(1).toString();
        line.num = a.at(2).toString();
        line.price = a.at(3).toString();
        line.subTotal = a.at(4).toString();
        line.remark = a.at(5).toString();
        // The nine digit boxes are filled only when the amount parses; otherwise they stay empty.
        if (Decimal::tryParse(line.subTotal)) {
            for (int box = 0; box < 9; ++box)
                line.money[box] = GetMoneyDigit(line.subTotal, kDigitBoxPositions[box]);
        }
        s.lines.append(line);
    }
    return s;
}

QString ReceiptSnapshot::numberIn(const QString& content)
{
    const std::optional<ReceiptSnapshot> s = parse(content);
    return s ? s->header.receiptNO : QString();
}

// A receipt is written as labelled lines. Other JSON objects, such as user or numbering rows, are
// written one field per line, and anything that is not a non-empty object is returned unchanged.
QString ReceiptSnapshot::describe(const QString& content)
{
    const std::optional<ReceiptSnapshot> parsed = parse(content);
    if (!parsed) {
        // A user or the numbering: its fields one per line.
        const QJsonObject o = QJsonDocument::fromJson(content.toUtf8()).object();
        // Not JSON, or an empty object: the content is shown as it is.
        if (o.isEmpty())
            return content;
        QStringList lines;
        for (auto it = o.begin(); it != o.end(); ++it)
            lines.append(it.key() + QStringLiteral("：") + it.value().toString());
        return lines.join(QLatin1Char('\n'));
    }
    const ReceiptSnapshot& s = *parsed;
    // The header fields come first, then the void state and a heading naming the six columns of
    // the detail lines.
    QStringList out{
        QStringLiteral("收据单号：") + s.header.receiptNO,
        QStringLiteral("收据日期：") + s.header.receiptDate,
        QStringLiteral("交款单位：") + s.header.payUnit,
        QStringLiteral("付款方式：") + s.header.payType,
        QStringLiteral("会计：") + s.header.accountant,
        QStringLiteral("收款人：") + s.header.payee,
        QStringLiteral("总金额：") + s.header.totalMoneyText() + QStringLiteral("（") +
            s.header.totalMoneyBig + QStringLiteral("）"),
        QStringLiteral("收据备注：") + s.header.remark,
        s.isVoid()
            ? QStringLiteral("状态：作废（%1，%2，原因：%3）").arg(s.voidTime, s.voidUser, s.voidReason)
            : QStringLiteral("状态：正常"),
        QStringLiteral("明细（品名规格 | 单位 | 数量 | 单价 | 金额 | 备注）："),
    };
    // Each line starts with its index, followed by its six cells separated by " | ".
    for (const ReceiptLine& l : s.lines)
        out.append(QStringLiteral("%1. %2 | %3 | %4 | %5 | %6 | %7")
                       .arg(l.index)
                       .arg(l.product, l.proUnit, l.num, l.price, l.subTotal, l.remark));
    return out.join(QLatin1Char('\n'));
}
