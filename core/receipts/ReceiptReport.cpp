#include "core/receipts/ReceiptReport.h"

#include "core/common/AppError.h"
#include "core/common/Dialogs.h"
#include "core/receipts/PdfCertificate.h"
#include "core/receipts/ReceiptCodeCheck.h"
#include "core/receipts/ReceiptStore.h"
#include "core/report/LayoutCheck.h"
#include "core/report/ReportFile.h"
#include "core/report/ReportPainter.h"
#include "core/report/ReportPreparer.h"
#include "core/settings/AppPaths.h"
#include "core/settings/IniHelper.h"
#include "core/storage/AdoHelper.h"
#include "core/storage/Database.h"
#include "core/storage/DatabaseKind.h"
#include "core/storage/LiteQuery.h"
#include "core/storage/ReadTransaction.h"
#include "core/storage/SqlDialect.h"
#include "core/storage/StatementRunner.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <deque>
#include <optional>
#include <utility>

using namespace report;

namespace {

ReportDataSource sourceOf(const QString& name, const Statement& sql)
{
    ResultSet rs;
    GetQuery(rs, sql);
    if (!rs.isOpen())
        return ReportDataSource(name, {}, {});
    return ReportDataSource::fromResultSet(name, rs);
}

bool hasQrCode(const Report& layout)
{
    for (const ReportBand& band : layout.bands)
        for (const ReportObject& o : band.objects)
            if (o.kind == ObjectKind::QrCode)
                return true;
    return false;
}

} // namespace

QString TemplateFilePath(const QString& templateName)
{
    return AppPaths::templateFile(templateName);
}

QString TemplateNameFault(const QString& templateName)
{
    const bool control = std::any_of(templateName.cbegin(), templateName.cend(),
                                     [](QChar c) { return c.category() == QChar::Other_Control; });
    if (templateName.contains(QLatin1Char('/')) || templateName.contains(QLatin1Char('\\')) ||
        templateName.contains(QLatin1String("..")) || control)
        return QStringLiteral("模板名称“%1”无效：模板名称只能是模板文件夹中的文件名，"
                              "不能含有“/”“\\”“..”或控制字符。")
            .arg(templateName);
    return {};
}

namespace {

ReportDataSource printSettingSource()
{
    return sourceOf(kDsSetting,
                    Statement{QStringLiteral(" select * "), QStringLiteral(" from tb_PrintSetting "),
                              QStringLiteral(" where id = 1 ")});
}

/// The two statements of a receipt's own rows, prepared once and run for every receipt of a batch
/// (preparing them costs more than running them). A query that fails gives an empty source and is
/// reported as GetQuery reports it, by reportFailures(): a batch reads in a read transaction, and
/// no message waits for the operator while it holds the file.
class ReceiptRows
{
public:
    /// Ends a run of reads: the statements on the engine go, and the next reads prepare them anew on
    /// the connection as it is then (a file restored meanwhile is told, not read on).
    void endReads()
    {
        m_mainOnFile.reset();
        m_detailOnFile.reset();
    }

    /// Reports the failures of the reads since the last call.
    void reportFailures()
    {
        const QList<std::pair<QString, QString>> failures = std::exchange(m_failures, {});
        for (const auto& [className, message] : failures)
            ErrorReport(QStringLiteral("GetQuery"), className, message);
    }

    /// The receipt's sources beside the print settings given.
    ReportData read(const QString& receiptNO, const ReportDataSource& setting)
    {
        ReportData data;
        data.add(setting);
        // VoidMark: "作废" across a void receipt in every standard template, empty otherwise.
        data.add(source(kDsMain, m_main, m_mainOnFile, m_mainShape,
                        Statement{QStringLiteral(" select *, case when VoidTime is null then '' "
                                                 "else cast(? as text) end as VoidMark "),
                                  QStringLiteral(" from tb_ReceiptMain ")}
                            .bind(kVoidMark)
                            .line(QStringLiteral(" where ReceiptNO = ? "))
                            .bind(receiptNO)));
        // The lines reach the template in the order they were stored.
        data.add(source(kDsDetail, m_detail, m_detailOnFile, m_detailShape,
                        Statement{QStringLiteral(" select * "), QStringLiteral(" from tb_ReceiptDetail ")}
                            .line(QStringLiteral(" where ReceiptNO = ? "))
                            .bind(receiptNO)
                            .line(m_detailOrder)));
        return data;
    }

private:
    /// `shape` keeps the source of the last run: the next one with the same fields shares its index.
    /// On the file the rows are read straight from the engine, without the driver's work for every
    /// run (its description of the columns, its cache of values); should that fail, the statement
    /// runs again the driver's way, which tells the failure as every read does.
    ReportDataSource source(const QString& name, std::optional<StatementRunner>& runner,
                            std::optional<LiteQuery>& onFile, std::optional<ReportDataSource>& shape,
                            const Statement& sql)
    {
        if (m_onFile) {
            try {
                return engineSource(name, onFile, shape, sql);
            } catch (const std::exception&) {
                onFile.reset(); // told below
            }
        }
        try {
            if (!runner)
                runner.emplace(sql.text());
            runner->run(sql.values());
            runner->keep();
            ResultSet rs;
            ReadAllRows(rs, runner->query());
            return sharedShape(shape, name, rs.fieldNames(), rs.rows());
        } catch (const AppError& e) {
            runner.reset();
            m_failures.append({e.className(), e.message()});
        } catch (const std::exception& e) {
            runner.reset();
            m_failures.append({QStringLiteral("std::exception"), QString::fromUtf8(e.what())});
        }
        return ReportDataSource(name, {}, {});
    }

    /// The rows with the values and names the driver gives them.
    static ReportDataSource engineSource(const QString& name, std::optional<LiteQuery>& query,
                                         std::optional<ReportDataSource>& shape, const Statement& sql)
    {
        if (query)
            query->rerun();
        else
            query.emplace(sql.text());
        query->bind(sql.values());
        const int columns = query->columnCount();
        QList<QVariantList> rows;
        while (query->next()) {
            QVariantList row;
            row.reserve(columns);
            for (int column = 0; column < columns; ++column)
                row.append(query->value(column));
            rows.append(std::move(row));
        }
        QStringList fields;
        fields.reserve(columns);
        for (int column = 0; column < columns; ++column)
            fields.append(query->columnName(column));
        return sharedShape(shape, name, std::move(fields), std::move(rows));
    }

    /// The source of these rows; one with the same fields as the last (`shape`) shares its index.
    static ReportDataSource sharedShape(std::optional<ReportDataSource>& shape, const QString& name,
                                        QStringList fields, QList<QVariantList> rows)
    {
        if (shape && shape->fields() == fields)
            shape = shape->withRows(std::move(rows));
        else
            shape = ReportDataSource(name, std::move(fields), std::move(rows));
        return *shape;
    }

    static bool onFile()
    {
        try {
            return Database::kind() == DatabaseKind::Local;
        } catch (const AppError&) {
            return false; // the driver's way tells what is wrong
        }
    }

    const bool m_onFile = onFile();
    const QString m_detailOrder =
        QStringLiteral(" order by ") + SqlDialect::indexColumn() + QStringLiteral(", ID ");
    std::optional<StatementRunner> m_main;
    std::optional<StatementRunner> m_detail;
    std::optional<LiteQuery> m_mainOnFile;
    std::optional<LiteQuery> m_detailOnFile;
    std::optional<ReportDataSource> m_mainShape;
    std::optional<ReportDataSource> m_detailShape;
    QList<std::pair<QString, QString>> m_failures; ///< class and message of each failed read
};

} // namespace

ReportData ReceiptReportData(const QString& receiptNO)
{
    ReceiptRows rows;
    ReportData data = rows.read(receiptNO, printSettingSource());
    rows.reportFailures();
    return data;
}

void LoadLogoPicture(Report& layout, const QString& logoPath)
{
    ReportObject* picture = layout.findObject(kLogoPicture);
    if (picture == nullptr || picture->kind != ObjectKind::Picture || logoPath.trimmed().isEmpty() ||
        !QFileInfo(logoPath).isFile())
        return;
    QImageReader reader(logoPath);
    const QImage image = reader.read();
    if (!image.isNull())
        picture->image = image;
}

namespace {

/// The template checked and loaded, without a receipt yet; the error names what is wrong with it.
ReceiptReport loadReceiptTemplate(const QString& templateName)
{
    ReceiptReport result;
    if (const QString fault = TemplateNameFault(templateName); !fault.isEmpty()) {
        result.error = fault;
        return result;
    }
    const QString path = TemplateFilePath(templateName);
    ReportLoadResult loaded = loadReportFile(path);
    if (!loaded.ok()) {
        result.error = loaded.error;
        return result;
    }
    result.layout = loaded.report;
    if (const QString fault = layoutFault(result.layout); !result.layout.isEmpty() && !fault.isEmpty())
        result.error = QStringLiteral("模板文件“%1”无法排出收据：%2").arg(path, fault);
    return result;
}

/// What laying receipts out on one template reads once, however many receipts a batch has: the
/// data sources the template names, whether it prints a code, and the print settings.
struct TemplateUse
{
    explicit TemplateUse(const Report& layout)
        : sources(layout.referencedSources()), qrCode(hasQrCode(layout)), setting(printSettingSource())
    {
    }

    /// The data of receipt `index` of a batch, asked for in order: the rows of the next few
    /// receipts are read in one short read transaction (the file's lock is taken once for them,
    /// and let go before their pages are made), so memory holds those few only.
    ReportData batchData(const QStringList& receiptNOs, qsizetype index)
    {
        constexpr qsizetype kReadAhead = 32;
        if (ahead.empty()) {
            {
                const ReadTransaction reading;
                for (qsizetype i = index; i < std::min(index + kReadAhead, receiptNOs.size()); ++i)
                    ahead.push_back(rows.read(receiptNOs.at(i), setting));
                rows.endReads();
            }
            rows.reportFailures();
        }
        ReportData data = std::move(ahead.front());
        ahead.pop_front();
        return data;
    }

    QStringList sources;
    bool qrCode = false;
    bool signedPdf = false; ///< the pages go to a PDF that is signed

    ReportDataSource setting;
    ReceiptRows rows;
    std::deque<ReportData> ahead;
};

/// Lays receipt `receiptNO` out with its `data` on the loaded template of `result`; with `loadLogo`
/// the logo of the print settings is put in first (a batch does so once, for its first receipt).
void layOutReceipt(ReceiptReport& result, const TemplateUse& use, const QString& templateName,
                   const QString& receiptNO, ReportData data, bool loadLogo)
{
    const QString path = TemplateFilePath(templateName);
    if (const ReportDataSource* found = data.find(kDsMain)) {
        ReportDataSource main = *found;
        if (use.qrCode) {
            try {
                main.addField(kSignedCodeField, SignedReceiptCode(receiptNO));
            } catch (const AppError& e) {
                result.error = QStringLiteral("无法为收据“%1”生成防伪二维码：%2").arg(receiptNO, e.message());
                return;
            }
        }
        main.addField(kSignedMarkField, use.signedPdf ? kSignedMark : QString());
        data.add(main);
    }

    QStringList unknown;
    for (const QString& name : use.sources)
        if (data.find(name) == nullptr)
            unknown.append(name);
    if (!unknown.isEmpty()) {
        result.error = QStringLiteral("模板文件“%1”引用了不存在的数据源：%2")
                           .arg(path, unknown.join(QStringLiteral("、")));
        return;
    }

    if (const ReportDataSource* setting = data.find(kDsSetting);
        loadLogo && setting != nullptr && setting->rowCount() > 0)
        LoadLogoPicture(result.layout, setting->text(0, QStringLiteral("Logo")));
    result.prepared = prepareReport(result.layout, data);
}

/// Lays receipt `index` of a batch out on the batch's template, read once into `batch`: the logo
/// goes in with the first receipt and stays for the others. The receipts come in order.
ReceiptReport layOutBatchReceipt(ReceiptReport& batch, TemplateUse& use, const QString& templateName,
                                 const QStringList& receiptNOs, qsizetype index)
{
    ReceiptReport one;
    one.layout = batch.layout;
    layOutReceipt(one, use, templateName, receiptNOs.at(index), use.batchData(receiptNOs, index), index == 0);
    if (index == 0)
        batch.layout = one.layout;
    return one;
}

/// The message naming the receipts of `receiptNOs` that are not stored; empty when all are.
QString missingReceipts(const QStringList& receiptNOs)
{
    const QStringList unknown = MissingReceipts(receiptNOs);
    return unknown.isEmpty() ? QString()
                             : QStringLiteral("没有找到收据：%1").arg(unknown.join(QStringLiteral("、")));
}

} // namespace

ReceiptReport PrepareReceiptReport(const QString& templateName, const QString& receiptNO)
{
    ReceiptReport result = loadReceiptTemplate(templateName);
    if (result.ok()) {
        TemplateUse use(result.layout);
        ReportData data = use.rows.read(receiptNO, use.setting);
        use.rows.reportFailures();
        layOutReceipt(result, use, templateName, receiptNO, std::move(data), true);
    }
    return result;
}

ReceiptReport PrepareReceiptsReport(const QString& templateName, const QStringList& receiptNOs)
{
    if (const QString missing = missingReceipts(receiptNOs); !missing.isEmpty()) {
        ReceiptReport refused;
        refused.error = missing;
        return refused;
    }
    // The template and its logo are read once for the whole batch.
    ReceiptReport batch = loadReceiptTemplate(templateName);
    if (!batch.ok())
        return batch;
    TemplateUse use(batch.layout);
    for (qsizetype i = 0; i < receiptNOs.size(); ++i) {
        ReceiptReport one = layOutBatchReceipt(batch, use, templateName, receiptNOs, i);
        if (!one.ok()) {
            batch.error = one.error;
            batch.prepared = PreparedReport();
            return batch;
        }
        if (!one.prepared.pages.isEmpty())
            batch.prepared.append(one.prepared);
    }
    return batch;
}

bool WriteReceiptsPdf(const QString& templateName, const QStringList& receiptNOs, const QString& path,
                      QString* error, int* pages, int* overflow, bool sign)
{
    if (const QString missing = missingReceipts(receiptNOs); !missing.isEmpty()) {
        *error = missing;
        return false;
    }
    // The template and its logo are read once for the whole batch.
    ReceiptReport batch = loadReceiptTemplate(templateName);
    if (!batch.ok()) {
        *error = batch.error;
        return false;
    }
    // The key is had before anything is written: without it no file is made.
    report::PdfSigningIdentity identity;
    if (sign) {
        try {
            identity = PdfCertificate::forThisInstallation();
        } catch (const AppError& e) {
            *error = QStringLiteral("无法为 PDF 签名：%1未写入文件“%2”。").arg(e.message(), path);
            return false;
        }
    }
    TemplateUse use(batch.layout);
    use.signedPdf = sign;
    QStringList codes;
    qsizetype next = 0;
    int notFitting = 0;
    report::ReportPainter::FinishPdf finish;
    if (sign)
        finish = [&](QFile& file, QString* why) {
            report::PdfSignatureFields fields;
            fields.reason = QStringLiteral("收据电子签名");
            fields.time = QDateTime::currentDateTimeUtc();
            fields.receiptCodes = codes;
            return report::PdfSignature::signFile(file, identity, fields, why);
        };
    const bool written = report::ReportPainter::writePdfDocuments(
        path,
        [&](report::PreparedReport* document, QString* why) {
            if (next >= receiptNOs.size())
                return false;
            ReceiptReport one = layOutBatchReceipt(batch, use, templateName, receiptNOs, next);
            ++next;
            if (!one.ok()) {
                *why = one.error;
                return false;
            }
            if (one.prepared.pages.isEmpty()) {
                *why = QStringLiteral("模板“%1”是空的，没有可输出的页面。").arg(templateName);
                return false;
            }
            if (sign) {
                try {
                    codes.append(SignedReceiptCode(receiptNOs.at(next - 1)));
                } catch (const AppError& e) {
                    *why = QStringLiteral("无法为 PDF 签名：%1").arg(e.message());
                    return false;
                }
            }
            notFitting += one.prepared.overflowCount();
            *document = std::move(one.prepared);
            return true;
        },
        error, pages, finish);
    if (overflow)
        *overflow = notFitting;
    return written;
}

namespace {

const QString kMainSection = QStringLiteral("Main");
const QString kKeySignSavedPdf = QStringLiteral("SignSavedPdf");

} // namespace

bool SignSavedPdfs()
{
    return ReadIniBool(kMainSection, kKeySignSavedPdf, false);
}

bool SetSignSavedPdfs(bool on, QString* why)
{
    if (WriteIniBool(kMainSection, kKeySignSavedPdf, on))
        return true;
    if (why)
        *why = QStringLiteral("无法写入设置文件“%1”。").arg(AppPaths::configPath());
    return false;
}
