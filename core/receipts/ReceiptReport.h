#pragma once

#include "core/report/PreparedReport.h"
#include "core/report/ReportData.h"
#include "core/report/ReportModel.h"

#include <QString>
#include <QStringList>

/// The names under which a receipt's data reach its template, in the order they are registered.
inline const QString kDsSetting = QStringLiteral("frxDsSetting");
inline const QString kDsMain = QStringLiteral("frxDsMain");
inline const QString kDsDetail = QStringLiteral("frxDsDetail");
/// The field of frxDsMain that holds the signed code text for a template's QR code. It is filled
/// only for a template that has a QR code, so a key is made at the first print of such a template.
inline const QString kSignedCodeField = QStringLiteral("SignedCode");
/// The field of frxDsMain that a template may place to mark a signed PDF: kSignedMark in a PDF
/// that is signed, empty on paper, in the preview and in an unsigned PDF.
inline const QString kSignedMarkField = QStringLiteral("SignedMark");
inline const QString kSignedMark = QStringLiteral("已电子签名");
/// The text of frxDsMain."VoidMark" for a void receipt (empty for any other).
inline const QString kVoidMark = QStringLiteral("作废");
/// The picture object that receives the logo file of the print settings.
inline const QString kLogoPicture = QStringLiteral("PicLogo");

/// The file of a template name: <program>/Data/Template/<name>.fr3.
QString TemplateFilePath(const QString& templateName);

/// Why a text cannot be a template name, empty when it can: a template name is the name of a file
/// inside the template folder, so it holds no folder separator, no ".." and no control character.
/// Names from the command line and the settings file are checked with it. (An empty name is no
/// fault here: a box without an entry prints an empty report, as a missing file does.)
QString TemplateNameFault(const QString& templateName);

/// A receipt laid out on a template, or why it could not be.
struct ReceiptReport
{
    report::Report layout;           ///< the template with the logo put in
    report::PreparedReport prepared; ///< no pages when the template file is missing
    QString error;                   ///< a message naming the template file; empty when all went well
    bool ok() const { return error.isEmpty(); }
};

/// The three data sources of a receipt: the print settings row, the receipt header and its lines
/// (in the order they were stored). A failing statement is reported and gives a source without rows.
report::ReportData ReceiptReportData(const QString& receiptNO);

/// Puts the logo file into the layout's picture "PicLogo" when the file exists and reads as a picture;
/// otherwise the picture stays as the template has it.
void LoadLogoPicture(report::Report& layout, const QString& logoPath);

/// Starts again from the template file: loads it, hands it the receipt's data and the logo,
/// and prepares the pages. A missing template gives an empty report without an error; a name that
/// is no template name, a template that cannot be read, that names data sources the receipt does
/// not have or that cannot lay a receipt out on its paper gives an error, and so does a template with a QR
/// code when the receipt cannot be signed.
ReceiptReport PrepareReceiptReport(const QString& templateName, const QString& receiptNO);

/// Several stored receipts on one template, in the order given, as the pages of one print job.
/// A number without a stored receipt is named in the error and nothing is prepared.
ReceiptReport PrepareReceiptsReport(const QString& templateName, const QStringList& receiptNOs);

/// Several stored receipts on one template written to one PDF at `path`, in the order given: each
/// receipt is laid out only when the one before is on the file, so memory does not grow with the
/// number of receipts. A number without a stored receipt is named in the error and nothing is
/// written; so is a template without pages. `pages` receives the pages written and `overflow` the
/// texts that did not fit their boxes. With `sign` the file is signed with this installation's
/// certificate (PdfCertificate) and carries the signed code of every receipt, so that it can be
/// checked against the database later (CheckReceiptPdf); it takes the target's place only when it
/// is whole and signed: a missing or broken key, a failed signing or a full disk leave the target
/// as it was.
bool WriteReceiptsPdf(const QString& templateName, const QStringList& receiptNOs, const QString& path,
                      QString* error, int* pages = nullptr, int* overflow = nullptr, bool sign = false);

/// Whether every saved PDF is signed: the setting [Main] SignSavedPdf of Config.ini.
bool SignSavedPdfs();
/// Stores that setting; false (with the reason in `why`) when the settings file was not written.
bool SetSignSavedPdfs(bool on, QString* why = nullptr);
