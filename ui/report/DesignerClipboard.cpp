/*
 * Copies objects to the system clipboard by wrapping them in a one-band report serialised with
 * reportToXml under its own MIME type, plus their non-empty texts joined by newlines as plain
 * text. objects reverses this and returns nothing when that format is missing, fails to parse or
 * holds no band.
 */
#include "ui/report/DesignerClipboard.h"

#include "core/report/ReportFile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace report {

namespace {

const QString kMimeType = QStringLiteral("application/x-receipts-report-objects");

} // namespace

void DesignerClipboard::put(const QList<ReportObject>& objects)
{
    Report holder;
    ReportBand band;
    band.kind = BandKind::ReportTitle;
    band.name = QStringLiteral("Clipboard");
    band.objects = objects;
    holder.bands.append(band);
    QStringList texts;
    for (const ReportObject& object : objects)
        if (!object.text.isEmpty())
            texts.append(object.text);
    auto* data = new QMimeData;
    data->setData(kMimeType, reportToXml(holder));
    data->setText(texts.join(QLatin1Char('\n')));
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(data);
}

QList<ReportObject> DesignerClipboard::objects()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data == nullptr || !data->hasFormat(kMimeType))
        return {};
    Report holder;
    QString error;
    if (!parseReportXml(data->data(kMimeType), &holder, &error) || holder.bands.isEmpty())
        return {};
    return holder.bands.first().objects;
}

} // namespace report
