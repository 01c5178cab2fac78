/*
 * Checks receipts from the code printed on them or from a signed PDF, and shows the verdict in
 * large coloured text with details underneath. Codes arrive through the input: pasted text is
 * checked at once, while scanner input, which types one character at a time, is checked on Enter
 * or the Verify button. PDFs arrive by drop, from the file dialog, or as a pasted path in the
 * input. Every route ends in ShowResult, which sets the headline, its colour and the details.
 * m_lastLength records the input length between edits so a paste can be told apart from typing.
 */
#include "ui/receipts/TfrmVerifyReceipt.h"

#include "core/common/Dialogs.h"
#include "core/receipts/ReceiptCodeCheck.h"
#include "ui/common/GuardedHandler.h"
#include "ui/common/InputNames.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

QString colourOf(CodeVerdict verdict)
{
    // The verdicts are grouped into four colours. The final return is used only for a value that
    // none of the cases names.
    switch (verdict) {
    case CodeVerdict::Genuine:
        return QStringLiteral("#1b7a1b");
    case CodeVerdict::StoredDiffers:
    case CodeVerdict::StoredDeleted:
        return QStringLiteral("#c06000");
    case CodeVerdict::BadSignature:
    case CodeVerdict::StoredVoid:
        return QStringLiteral("#c00000");
    case CodeVerdict::UnknownKey:
    case CodeVerdict::Unreadable:
    case CodeVerdict::DatabaseFailure:
        return QStringLiteral("#505050");
    }
    return QStringLiteral("#000000");
}

} // namespace

TfrmVerifyReceipt::TfrmVerifyReceipt(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmVerifyReceipt"));
    setWindowTitle(QStringLiteral("验证收据"));

    lblPrompt = new QLabel(QStringLiteral("用扫描枪扫描收据上的二维码，或粘贴二维码的文本后按回车；"
                                          "签名的收据 PDF 可拖到这里，或点“验证PDF文件…”："),
                           this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setWordWrap(true);
    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setClearButtonEnabled(true);
    SetAccessibleName(edtCode, QStringLiteral("二维码文本"));
    btnVerify = new QPushButton(QStringLiteral("验证"), this);
    btnVerify->setObjectName(QStringLiteral("btnVerify"));
    btnOpenPdf = new QPushButton(QStringLiteral("验证PDF文件…"), this);
    btnOpenPdf->setObjectName(QStringLiteral("btnOpenPdf"));
    setAcceptDrops(true);
    lblResult = new QLabel(this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    QFont large = lblResult->font();
    large.setPointSize(32);
    large.setBold(true);
    lblResult->setFont(large);
    lblResult->setAlignment(Qt::AlignCenter);
    lblResult->setMinimumHeight(90);
    lblDetails = new QLabel(this);
    lblDetails->setObjectName(QStringLiteral("lblDetails"));
    lblDetails->setWordWrap(true);
    lblDetails->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lblDetails->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont details = lblDetails->font();
    details.setPointSize(details.pointSize() + 3);
    lblDetails->setFont(details);

    auto* input = new QHBoxLayout;
    input->addWidget(edtCode, 1);
    input->addWidget(btnVerify);
    input->addWidget(btnOpenPdf);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addLayout(input);
    layout->addWidget(lblResult);
    layout->addWidget(lblDetails, 1);

    connectGuarded(edtCode, &QLineEdit::returnPressed, this, [this] { edtCodeReturnPressed(); });
    connectGuarded(edtCode, &QLineEdit::textEdited, this,
                   [this](const QString& text) { edtCodeTextEdited(text); });
    connectGuarded(btnVerify, &QPushButton::clicked, this, [this] { btnVerifyClick(); });
    connectGuarded(btnOpenPdf, &QPushButton::clicked, this, [this] { btnOpenPdfClick(); });
}

namespace {

/// The PDF file a drop carries: one local file ending in ".pdf"; empty for anything else.
QString droppedPdf(const QMimeData* data)
{
    // Drops with no data, with more than one URL, or with a non-local URL are refused. The ".pdf"
    // ending is matched without regard to case, so "a.PDF" is accepted.
    if (data == nullptr || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return {};
    const QString path = data->urls().first().toLocalFile();
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : QString();
}

} // namespace

void TfrmVerifyReceipt::dragEnterEvent(QDragEnterEvent* event)
{
    // Leaving the event unaccepted makes the window refuse anything other than one PDF, so the
    // drop is never offered.
    if (!droppedPdf(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfrmVerifyReceipt::dropEvent(QDropEvent* event)
{
    const QString path = droppedPdf(event->mimeData());
    if (path.isEmpty())
        return;
    // The drop is checked again here because dropEvent receives its own data.
    event->acceptProposedAction();
    RunGuarded([this, path] { VerifyPdf(path); });
}

void TfrmVerifyReceipt::btnOpenPdfClick()
{
    Dialogs::FileRequest request;
    request.title = QStringLiteral("选择要验证的收据 PDF");
    request.filter = QStringLiteral("PDF 文件 (*.pdf)");
    const QString path = Dialogs::current().openFile(request);
    if (!path.isEmpty())
        VerifyPdf(path);
}

void TfrmVerifyReceipt::VerifyPdf(const QString& path)
{
    ShowResult(CheckReceiptPdf(path));
    // ShowResult runs first and sets the details. The file line and a blank line are then put in
    // front of those details, so reversing the order would lose the file line.
    lblDetails->setText(QStringLiteral("文件：%1\n\n").arg(path) + lblDetails->text());
}

void TfrmVerifyReceipt::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Focus goes to the input on every show, so a scanner's keystrokes land there.
    edtCode->setFocus();
}

void TfrmVerifyReceipt::edtCodeReturnPressed()
{
    Verify();
}

void TfrmVerifyReceipt::edtCodeTextEdited(const QString& text)
{
    // A scanner types one character at a time and ends with Enter; a paste arrives whole and is
    // checked at once.
    const qsizetype previous = m_lastLength;
    m_lastLength = text.size();
    // A jump of more than one character is treated as a paste. For example, pasting 40 characters
    // into an empty box gives 40 > 0 + 1. A scanner's single characters and any deletions never
    // trigger a check here.
    if (text.size() > previous + 1)
        Verify();
}

void TfrmVerifyReceipt::btnVerifyClick()
{
    Verify();
}

void TfrmVerifyReceipt::Verify()
{
    // A pasted path of a PDF file is that file's check, not a code's.
    const QString text = edtCode->text().trimmed();
    // The path check uses the trimmed text, but CheckReceiptCode receives the input text as typed.
    if (text.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) && QFileInfo(text).isFile()) {
        VerifyPdf(text);
        edtCode->selectAll();
        m_lastLength = 0;
        return;
    }
    ShowResult(CheckReceiptCode(edtCode->text()));
    // The next scan replaces this code.
    edtCode->selectAll();
    // Resetting the length to 0 makes the next scan's first character, which replaces the selected
    // text, count as typing rather than a paste.
    m_lastLength = 0;
    edtCode->setFocus();
}

void TfrmVerifyReceipt::ShowResult(const CodeCheckResult& result)
{
    lblResult->setText(result.headline);
    // The headline colour comes from the verdict through colourOf. The details are replaced
    // completely by each result.
    lblResult->setStyleSheet(QStringLiteral("color: %1;").arg(colourOf(result.verdict)));
    lblDetails->setText(result.details);
}
