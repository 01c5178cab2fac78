/*
 * Builds and advances receipt numbers from a custom prefix, an optional yyMMdd date and a running
 * number. When the database is a server these settings live in row 1 of tb_ReceiptNumbering;
 * otherwise they live in the local settings file. GetNewReceiptNO only previews a number. On a
 * server, TakeSharedReceiptNO takes and advances it in one locked statement; locally,
 * AdvanceAfterAddedReceipt advances the settings value after a receipt is added.
 * SaveReceiptNumbering writes all three settings with a change-log row in one transaction.
 * Failures throw DatabaseError, ConvertError or AppError with messages that point to the numbering
 * window.
 */
#include "core/receipts/ReceiptNumbering.h"

#include "core/common/AppError.h"
#include "core/common/BoolText.h"
#include "core/common/Clock.h"
#include "core/settings/IniHelper.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/ChangeLog.h"
#include "core/storage/Database.h"
#include "core/users/Session.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>
#include <limits>

namespace {

// The three settings as stored text: preDate is a boolean text read by parseDateSetting, and
// beginNum keeps any leading zeros.
struct NumberingValues
{
    QString preCustom;
    QString preDate;
    QString beginNum;
};

// Values are bound in order to the statement's placeholders.
QSqlQuery runShared(const QString& sql, const QVariantList& values = {})
{
    Statement statement{sql};
    for (const QVariant& v : values)
        statement.bind(v);
    return RunQuery(statement);
}

NumberingValues sharedValues()
{
    QSqlQuery q = runShared(QStringLiteral("select ReceiptNOPreCustom, ReceiptNOPreDate, ReceiptNOBeginNum "
                                           "from tb_ReceiptNumbering where ID = 1"));
    // A missing row is an error rather than empty defaults, so no number is built from absent
    // settings.
    if (!q.next())
        throw DatabaseError(QStringLiteral("数据库中缺少收据编号设置（tb_ReceiptNumbering 的第 1 行），"
                                           "请在【设置收据编号】窗口中保存一次。"));
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

bool parseDateSetting(const QString& stored)
{
    try {
        return ParseBoolText(stored);
    } catch (const ConvertError&) {
        // Rethrows with the stored text quoted, so the user sees which value is wrong.
        throw ConvertError(
            QStringLiteral("收据编号设置“加日期前缀”的值“%1”无效，请在【设置收据编号】窗口中重新保存。")
                .arg(stored));
    }
}

/// Why a running number cannot advance; empty when it can.
QString advanceProblem(const QString& current, int* next)
{
    bool ok = false;
    // Trimmed and read in base 10: "0099" gives 99, "-5" gives -5, and "12a" fails.
    const int value = current.trimmed().toInt(&ok, 10);
    if (!ok)
        return QStringLiteral("收据起始编号“%1”不是有效的整数，请在【设置收据编号】窗口中重新设置。")
            .arg(current);
    // Checked before adding one so the increment cannot overflow; "2147483647" is reported as at
    // its limit.
    if (value == std::numeric_limits<int>::max())
        return QStringLiteral("收据起始编号“%1”已达到上限，请在【设置收据编号】窗口中重新设置。")
            .arg(current);
    *next = value + 1;
    return {};
}

QString datePart(bool usesDate)
{
    return usesDate ? Clock::today().toString(QStringLiteral("yyMMdd")) : QString();
}

/// Advances the shared running number in one statement, answering the values it had before:
/// the row is locked from the read to the end of the caller's transaction, so a second
/// workstation waits and then reads the advanced number.
NumberingValues advanceShared()
{
    // The row lock holds the value until the caller's transaction ends. lpad keeps the width, so
    // "0099" becomes "0100" while "999" becomes "1000". A value that is not 1 to 10 digits or not
    // below 2147483647 matches no row, so nothing is updated or returned.
    QSqlQuery q = runShared(QStringLiteral(
        "with taken as (select ReceiptNOBeginNum as num from tb_ReceiptNumbering where ID = 1 for update) "
        "update tb_ReceiptNumbering set ReceiptNOBeginNum = "
        "lpad((taken.num::bigint + 1)::text, greatest(length(taken.num), length((taken.num::bigint + "
        "1)::text)), "
        "'0') "
        "from taken where ID = 1 and taken.num ~ '^[0-9]{1,10}$' and taken.num::bigint < 2147483647 "
        "returning tb_ReceiptNumbering.ReceiptNOPreCustom, tb_ReceiptNumbering.ReceiptNOPreDate, taken.num"));
    // These are the values before advancing, so the caller receives the number that was current.
    if (q.next())
        return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    // Not advanced: say why in the words of the local numbering.
    const QString current = sharedValues().beginNum;
    int next = 0;
    QString problem = advanceProblem(current, &next);
    // A value the local rules accept but the SQL rejects, such as " 12" with a space or "-5", is
    // still reported as invalid.
    if (problem.isEmpty())
        problem = QStringLiteral("收据起始编号“%1”不是有效的整数，请在【设置收据编号】窗口中重新设置。")
                      .arg(current);
    throw ConvertError(problem);
}

} // namespace

bool ReceiptNumberingIsShared()
{
    return Database::kind() == DatabaseKind::Server;
}

bool ReceiptNumberUsesDate()
{
    if (ReceiptNumberingIsShared())
        return parseDateSetting(sharedValues().preDate);
    return parseDateSetting(ReadIniString(kNumberingSection, kKeyPreDate, QString()));
}

QString GetNewReceiptNO()
{
    if (ReceiptNumberingIsShared()) {
        const NumberingValues v = sharedValues();
        // Only reads, so two callers previewing before any advance see the same number.
        return v.preCustom + datePart(parseDateSetting(v.preDate)) + v.beginNum;
    }
    const QString prefix = ReadIniString(kNumberingSection, kKeyPreCustom, QString());
    // ReceiptNumberUsesDate and GetReceiptNOBeginNum check the database kind again and then read
    // the settings file.
    return prefix + datePart(ReceiptNumberUsesDate()) + GetReceiptNOBeginNum();
}

QString GetReceiptNOBeginNum()
{
    if (ReceiptNumberingIsShared())
        return sharedValues().beginNum;
    return ReadIniString(kNumberingSection, kKeyBeginNum, QString());
}

QString GetReceiptNOPreCustom()
{
    if (ReceiptNumberingIsShared())
        return sharedValues().preCustom;
    return ReadIniString(kNumberingSection, kKeyPreCustom, QString());
}

void IncReceiptNOBeginNum()
{
    if (ReceiptNumberingIsShared()) {
        advanceShared();
        return;
    }
    // Read and written under the settings file's lock: two copies never both advance from one value.
    const bool written =
        UpdateIniString(kNumberingSection, kKeyBeginNum, [](const std::optional<QString>& stored) {
            // A missing key becomes empty text, which fails toInt, so the callback throws
            // ConvertError.
            const QString current = stored.value_or(QString());
            int next = 0;
            const QString problem = advanceProblem(current, &next);
            if (!problem.isEmpty())
                throw ConvertError(problem);
            // The width keeps leading zeros: "0099" has width 4, so next 100 becomes "0100". For
            // "-05", next is -4, padded to 2 as "04" and then signed as "-04".
            const int width = int(current.size());
            QString text =
                QString::number(std::abs(qint64(next))).rightJustified(next < 0 ? width - 1 : width, u'0');
            if (next < 0)
                text.prepend(u'-');
            // The callback returns the text to store under kKeyBeginNum.
            return std::optional<QString>(text);
        });
    // A number that did not advance would be offered again and refused as taken: say why now.
    if (!written)
        throw AppError(NumberNotAdvancedMessage(LastIniWriteError()));
}

QString NumberNotAdvancedMessage(const QString& why)
{
    // The parts are joined by \r: the failure, the reason given by `why`, then the advice.
    return QStringLiteral("收据编号的流水号未能前进，下一张收据无法取得新的编号。\r%1\r"
                          "请检查设置文件的写入权限和磁盘空间。")
        .arg(why);
}

namespace {

QString numberingText(const NumberingValues& v)
{
    // Compact JSON of the three settings, used as the before and after texts of the log row.
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("自定义前缀"), v.preCustom},
                                                       {QStringLiteral("日期前缀"), v.preDate},
                                                       {QStringLiteral("起始编号"), v.beginNum}})
                                 .toJson(QJsonDocument::Compact));
}

} // namespace

bool SaveReceiptNumbering(const QString& preCustom, const QString& preDate, const QString& beginNum)
{
    // The settings and their log row are kept together: the row is committed only once the
    // settings are written.
    Transaction transaction;
    // Taken before the old values are read, inside the same transaction.
    ChangeLog::lock();
    const NumberingValues after{preCustom, preDate, beginNum};
    NumberingValues before;
    if (ReceiptNumberingIsShared()) {
        QSqlQuery q =
            runShared(QStringLiteral("select ReceiptNOPreCustom, ReceiptNOPreDate, ReceiptNOBeginNum "
                                     "from tb_ReceiptNumbering where ID = 1"));
        // With no row, before keeps empty texts and the upsert below creates the row.
        if (q.next())
            before = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    } else {
        before = {ReadIniString(kNumberingSection, kKeyPreCustom, QString()),
                  ReadIniString(kNumberingSection, kKeyPreDate, QString()),
                  ReadIniString(kNumberingSection, kKeyBeginNum, QString())};
    }
    ChangeLog::append(CurrentUserName(), ChangeLog::kEditNumbering, {}, numberingText(before),
                      numberingText(after));
    // The server path leaves this true.
    bool written = true;
    if (ReceiptNumberingIsShared()) {
        // Written whole, the row created when a database lacks it.
        runShared(QStringLiteral("insert into tb_ReceiptNumbering (ID, ReceiptNOPreCustom, ReceiptNOPreDate, "
                                 "ReceiptNOBeginNum) values (1, ?, ?, ?) on conflict (ID) do update set "
                                 "ReceiptNOPreCustom = excluded.ReceiptNOPreCustom, "
                                 "ReceiptNOPreDate = excluded.ReceiptNOPreDate, "
                                 "ReceiptNOBeginNum = excluded.ReceiptNOBeginNum"),
                  {preCustom, preDate, beginNum});
    } else {
        // Every key is written even after a failure, because the write comes before && and so is
        // never skipped; any false is kept.
        written = WriteIniString(kNumberingSection, kKeyPreCustom, preCustom);
        written = WriteIniString(kNumberingSection, kKeyPreDate, preDate) && written;
        written = WriteIniString(kNumberingSection, kKeyBeginNum, beginNum) && written;
    }
    // On false the caller is told, but the settings file may already hold some of the new values.
    if (written)
        transaction.commit();
    return written;
}

QString TakeSharedReceiptNO()
{
    // The date prefix uses today's date with the stored date setting, applied to the number taken
    // before advancing.
    const NumberingValues taken = advanceShared();
    return taken.preCustom + datePart(parseDateSetting(taken.preDate)) + taken.beginNum;
}

void AdvanceAfterAddedReceipt()
{
    // On a server the number already advanced when TakeSharedReceiptNO took it, so nothing more is
    // done here.
    if (!ReceiptNumberingIsShared())
        IncReceiptNOBeginNum();
}
