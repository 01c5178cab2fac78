#include "core/report/ReportPainter.h"

#include "core/common/OwnFiles.h"
#include "core/report/QrSymbol.h"
#include "core/report/ReportFontCache.h"
#include "core/settings/SafeFileWriter.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <map>
#include <memory>
#include <tuple>

namespace report {

namespace {

/// Pictures print at this resolution at most: a logo scanned at many thousand pixels takes no more
/// room in a PDF than the paper can show.
constexpr double kPictureDpi = 300;

QRectF toPixels(const QRectF& mm, double scale)
{
    return QRectF(mm.x() * scale, mm.y() * scale, mm.width() * scale, mm.height() * scale);
}

QPen linePen(const ReportObject& o, double scale)
{
    QPen pen(Qt::black);
    pen.setWidthF(qMax(0.5, o.lineWidth * scale));
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

int horizontalFlag(const ReportObject& o)
{
    return o.hAlign == HAlign::Center  ? Qt::AlignHCenter
           : o.hAlign == HAlign::Right ? Qt::AlignRight
                                       : Qt::AlignLeft;
}

/// Paints objects on one painter. The fonts of a report are few: each is made and measured on the
/// device once, and the painter keeps its state between objects except where a text turns or
/// would be cut at its box.
class ObjectPainter
{
public:
    /// With `documentPictures` every picture is painted at the resolution it prints at, and a
    /// picture that comes again (on the next page, or loaded again for the next receipt) is the
    /// same image, which a PDF holds once.
    ObjectPainter(QPainter& painter, double scale, bool documentPictures = false)
        : m_painter(painter), m_scale(scale), m_documentPictures(documentPictures)
    {
    }

    void paint(const ReportObject& o, const FittedText* fitted)
    {
        const QRectF box = toPixels(o.rect, m_scale);
        switch (o.kind) {
        case ObjectKind::Text:
            if (!o.text.isEmpty()) {
                if (fitted)
                    paintLines(o, *fitted, box);
                else
                    paintLines(o, fitText(o), box);
            }
            if (o.frame != FrameNone) {
                m_painter.setPen(linePen(o, m_scale));
                if (o.frame & FrameLeft)
                    m_painter.drawLine(box.topLeft(), box.bottomLeft());
                if (o.frame & FrameTop)
                    m_painter.drawLine(box.topLeft(), box.topRight());
                if (o.frame & FrameRight)
                    m_painter.drawLine(box.topRight(), box.bottomRight());
                if (o.frame & FrameBottom)
                    m_painter.drawLine(box.bottomLeft(), box.bottomRight());
            }
            break;
        case ObjectKind::Picture:
            if (!o.image.isNull())
                m_painter.drawImage(box, m_documentPictures ? printedImage(o.image, o.rect.size()) : o.image);
            break;
        case ObjectKind::Line:
            m_painter.setPen(linePen(o, m_scale));
            m_painter.drawLine(box.topLeft(), box.bottomRight());
            break;
        case ObjectKind::Rectangle:
            m_painter.setPen(linePen(o, m_scale));
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawRect(box);
            break;
        case ObjectKind::QrCode:
            paintQrCode(o, box);
            break;
        }
    }

private:
    /// The picture at kPictureDpi over `mm` (never enlarged), made once per picture and size.
    const QImage& printedImage(const QImage& image, const QSizeF& mm)
    {
        const QSize wanted(qBound(1, qRound(qAbs(mm.width()) * kPictureDpi / 25.4), image.width()),
                           qBound(1, qRound(qAbs(mm.height()) * kPictureDpi / 25.4), image.height()));
        const auto byKey = std::make_tuple(image.cacheKey(), wanted.width(), wanted.height());
        if (auto found = m_pictures.find(byKey); found != m_pictures.end())
            return found->second;
        // Another copy of the same picture (each receipt of a job loads the logo anew) is the same image.
        const auto byContent =
            std::make_tuple(qHash(QByteArrayView(image.constBits(), image.sizeInBytes())), image.width(),
                            image.height(), wanted.width(), wanted.height());
        auto same = m_sameContent.find(byContent);
        if (same == m_sameContent.end()) {
            const QImage printed = wanted == image.size() ? image
                                                          : image.scaled(wanted, Qt::IgnoreAspectRatio,
                                                                         Qt::SmoothTransformation);
            same = m_sameContent.emplace(byContent, printed).first;
        }
        return m_pictures.emplace(byKey, same->second).first->second;
    }

    /// The symbol fills the largest square of the box, centred. A text that cannot be encoded
    /// leaves the box crossed out, so a missing code is seen on the page instead of a blank.
    void paintQrCode(const ReportObject& o, const QRectF& box)
    {
        const double side = qMin(box.width(), box.height());
        QRectF square(0, 0, side, side);
        square.moveCenter(box.center());
        const QrSymbol symbol = QrSymbol::encode(o.text);
        if (symbol.isValid()) {
            m_painter.fillPath(symbol.path(square), Qt::black);
            return;
        }
        m_painter.setPen(linePen(o, m_scale));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(square);
        m_painter.drawLine(square.topLeft(), square.bottomRight());
        m_painter.drawLine(square.topRight(), square.bottomLeft());
    }

    /// The font at its point size on this device: the scale may differ from the device's own
    /// resolution (a zoomed designer, a preview image).
    const ReportFontCache::Entry& deviceFont(const ReportObject& o, double pointSize)
    {
        const int dpi = m_painter.device() ? m_painter.device()->logicalDpiY() : 96;
        return m_fonts.font(o, pointSize, qMax(0.1, pointSize * m_scale * 25.4 / dpi), m_painter.device());
    }

    /// Draws the fitted lines one under the other: the lines were broken when the report was
    /// prepared, so every device prints the same lines. A text that does not fit is cut at its box.
    void paintLines(const ReportObject& o, const FittedText& fitted, const QRectF& box)
    {
        const ReportFontCache::Entry& font = deviceFont(o, fitted.fontSize);
        const bool turned = o.rotation == 270 || o.rotation == 90;
        const bool cut = !fitted.fits;
        if (turned || cut)
            m_painter.save();
        m_painter.setFont(font.font);
        m_painter.setPen(o.color);
        if (cut)
            m_painter.setClipRect(box.adjusted(-1, -1, 1, 1));
        QRectF inner;
        if (turned) {
            // 270 reads downwards (turned clockwise), 90 reads upwards.
            m_painter.translate(box.center());
            m_painter.rotate(o.rotation == 270 ? 90 : -90);
            inner = QRectF(0, 0, box.height(), box.width());
            inner.moveCenter(QPointF(0, 0));
        } else {
            inner = box;
        }
        inner.adjust(kTextPaddingX * m_scale, kTextPaddingY * m_scale, -kTextPaddingX * m_scale,
                     -kTextPaddingY * m_scale);
        const QFontMetricsF& metrics = font.metrics;
        const double block = metrics.height() + (fitted.lines.size() - 1) * metrics.lineSpacing();
        double top = inner.top();
        if (o.vAlign == VAlign::Center)
            top = inner.center().y() - block / 2;
        else if (o.vAlign == VAlign::Bottom)
            top = inner.bottom() - block;
        for (const QString& line : fitted.lines) {
            m_painter.drawText(QRectF(inner.left(), top, inner.width(), metrics.height()),
                               horizontalFlag(o) | Qt::AlignTop | Qt::TextDontClip, line);
            top += metrics.lineSpacing();
        }
        if (turned || cut)
            m_painter.restore();
    }

    QPainter& m_painter;
    double m_scale;
    bool m_documentPictures;
    ReportFontCache m_fonts;
    std::map<std::tuple<qint64, int, int>, QImage> m_pictures;
    std::map<std::tuple<size_t, int, int, int, int>, QImage> m_sameContent;
};

void paintPageWith(QPainter& painter, ObjectPainter& objects, const PreparedPage& page, double scale,
                   bool markOverflow)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const PlacedObject& item : page.objects)
        objects.paint(item.object, item.object.kind == ObjectKind::Text ? &item.fitted : nullptr);
    if (markOverflow) {
        QPen red(Qt::red);
        red.setWidthF(qMax(1.0, 0.4 * scale));
        painter.setPen(red);
        painter.setBrush(Qt::NoBrush);
        for (const PlacedObject& item : page.objects)
            if (item.object.kind == ObjectKind::Text && !item.fitted.fits)
                painter.drawRect(toPixels(item.object.rect, scale));
    }
    painter.restore();
}

} // namespace

void ReportPainter::paintObject(QPainter& painter, const ReportObject& o, double scale,
                                const FittedText* fitted)
{
    painter.save();
    ObjectPainter(painter, scale).paint(o, fitted);
    painter.restore();
}

void ReportPainter::paintPage(QPainter& painter, const PreparedPage& page, double scale, bool markOverflow)
{
    ObjectPainter objects(painter, scale);
    paintPageWith(painter, objects, page, scale, markOverflow);
}

void ReportPainter::paintReport(const PreparedReport& report, QPagedPaintDevice* device, bool markOverflow)
{
    QPainter painter(device);
    const double scale = device->logicalDpiX() / 25.4;
    ObjectPainter objects(painter, scale, true);
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        if (i > 0)
            device->newPage();
        paintPageWith(painter, objects, report.pages.at(i), scale, markOverflow);
    }
}

QString ReportPainter::pdfTargetFault(const QString& path)
{
    if (path.trimmed().isEmpty())
        return QStringLiteral("没有给出 PDF 文件名。");
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("文件夹“%1”不存在，未写入文件“%2”。").arg(folder.filePath(), path);
    // Devices, pipes and the kernel's own files are never a place for a document.
    const QString canonicalFolder = folder.canonicalFilePath();
    for (const QLatin1String system : {QLatin1String("/dev"), QLatin1String("/proc"), QLatin1String("/sys")})
        if (canonicalFolder == system || canonicalFolder.startsWith(system + QLatin1Char('/')))
            return QStringLiteral("“%1”是系统的特殊文件，不能写入 PDF。").arg(path);
    if (target.exists() && !target.isFile())
        return QStringLiteral("“%1”不是普通文件（文件夹或设备），不能写入 PDF。").arg(path);
    return OwnFiles::problemFor(path);
}

QByteArray ReportPainter::pdfBytes(const PreparedReport& report)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(int(kLayoutDpi));
    pdf.setCreator(QStringLiteral("澄川收据通"));
    pdf.setPageLayout(
        QPageLayout(QPageSize(QSizeF(report.pageWidth, report.pageHeight), QPageSize::Millimeter),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&pdf))
        return {};
    const double scale = pdf.resolution() / 25.4;
    ObjectPainter objects(painter, scale, true);
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        if (i > 0 && !pdf.newPage())
            return {};
        paintPageWith(painter, objects, report.pages.at(i), scale, false);
    }
    if (!painter.end())
        return {};
    return bytes;
}

bool ReportPainter::isWholePdf(const QByteArray& bytes)
{
    // A PDF the writer finished starts with its header and ends with the trailer after its table.
    return bytes.startsWith("%PDF-") && bytes.contains("startxref") && bytes.trimmed().endsWith("%%EOF");
}

bool ReportPainter::writePdf(const PreparedReport& report, const QString& path, QString* error)
{
    if (report.pages.isEmpty()) {
        *error = QStringLiteral("没有可保存的收据页面：所选模板不存在或是空的，未写入文件“%1”。").arg(path);
        return false;
    }
    if (const QString fault = pdfTargetFault(path); !fault.isEmpty()) {
        *error = fault;
        return false;
    }
    const QByteArray bytes = pdfBytes(report);
    if (!isWholePdf(bytes)) {
        *error = QStringLiteral("PDF 没有完整生成，未写入文件“%1”。").arg(path);
        return false;
    }
    // The old file keeps its place until the new one is whole on the disk.
    const bool replacing = QFileInfo(path).isFile();
    const QFileDevice::Permissions permissions = replacing
                                                     ? QFile::permissions(path)
                                                     : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QString why;
    if (!SafeFileWriter::write(path, bytes, &why)) {
        *error = QStringLiteral("无法写入文件“%1”：%2%3")
                     .arg(path, why, replacing ? QStringLiteral("原有的文件没有改动。") : QString());
        return false;
    }
    QFile::setPermissions(path, permissions);
    return true;
}

bool ReportPainter::writePdfDocuments(const QString& path, const NextDocument& next, QString* error,
                                      int* pages, const FinishPdf& finish)
{
    int written = 0;
    if (pages)
        *pages = 0;
    if (const QString fault = pdfTargetFault(path); !fault.isEmpty()) {
        *error = fault;
        return false;
    }
    const bool replacing = QFileInfo(path).isFile();
    const QString unchanged = replacing ? QStringLiteral("原有的文件没有改动。") : QString();
    QTemporaryFile temp(path + QStringLiteral(".tmp-XXXXXX"));
    if (!temp.open()) { // read and write: a finishing step reads what was written
        *error = QStringLiteral("无法写入文件“%1”：无法在文件夹中创建临时文件（%2）。%3")
                     .arg(path, temp.errorString(), unchanged);
        return false;
    }
    std::unique_ptr<QPdfWriter> pdf;
    QPainter painter;
    std::unique_ptr<ObjectPainter> objects;
    double scale = 1;
    PreparedReport document;
    QString why;
    while (next(&document, &why)) {
        for (const PreparedPage& page : std::as_const(document.pages)) {
            const QPageLayout layout(
                QPageSize(QSizeF(document.pageWidth, document.pageHeight), QPageSize::Millimeter),
                QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
            if (!pdf) {
                pdf = std::make_unique<QPdfWriter>(&temp);
                pdf->setResolution(int(kLayoutDpi));
                pdf->setCreator(QStringLiteral("澄川收据通"));
                pdf->setPageLayout(layout);
                if (!painter.begin(pdf.get())) {
                    *error = QStringLiteral("PDF 没有完整生成，未写入文件“%1”。%2").arg(path, unchanged);
                    return false;
                }
                scale = pdf->resolution() / 25.4;
                objects = std::make_unique<ObjectPainter>(painter, scale, true);
            } else {
                if (!pdf->pageLayout().isEquivalentTo(layout))
                    pdf->setPageLayout(layout);
                if (!pdf->newPage()) {
                    *error = QStringLiteral("PDF 没有完整生成，未写入文件“%1”。%2").arg(path, unchanged);
                    return false;
                }
            }
            paintPageWith(painter, *objects, page, scale, false);
            ++written;
        }
        document = PreparedReport(); // its pages are in the file now
    }
    if (!why.isEmpty()) {
        *error = why;
        return false;
    }
    if (!pdf) {
        *error = QStringLiteral("没有可保存的收据页面：所选模板不存在或是空的，未写入文件“%1”。").arg(path);
        return false;
    }
    objects.reset();
    const bool ended = painter.end();
    pdf.reset();
    if (ended && temp.error() == QFileDevice::NoError && finish) {
        QString unfinished;
        if (!temp.flush() || !finish(temp, &unfinished)) {
            *error = QStringLiteral("%1未写入文件“%2”。%3")
                         .arg(unfinished.isEmpty() ? temp.errorString() : unfinished, path, unchanged);
            return false;
        }
    }
    if (!ended || temp.error() != QFileDevice::NoError || !temp.flush() ||
        !SafeFileWriter::syncToDisk(temp)) {
        *error = QStringLiteral("无法写入文件“%1”：写入失败，磁盘可能已满（%2）。%3")
                     .arg(path, temp.errorString(), unchanged);
        return false;
    }
    // Read back the start and the end of what reached the file before it takes the old file's place.
    const qint64 size = temp.size();
    QByteArray ends;
    if (temp.seek(0))
        ends = temp.read(size > 4096 ? 8 : size);
    if (size > 4096 && temp.seek(size - 2048))
        ends += temp.read(2048);
    if (!isWholePdf(ends) || temp.error() != QFileDevice::NoError) {
        *error = QStringLiteral("PDF 没有完整生成，未写入文件“%1”。%2").arg(path, unchanged);
        return false;
    }
    const QFileDevice::Permissions permissions = replacing
                                                     ? QFile::permissions(path)
                                                     : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ReadGroup | QFileDevice::ReadOther;
    temp.close();
    if (!SafeFileWriter::renameOver(temp.fileName(), path)) {
        *error = QStringLiteral("无法写入文件“%1”：无法替换文件（没有写入权限？）。%2").arg(path, unchanged);
        return false;
    }
    temp.setAutoRemove(false);
    QFile::setPermissions(path, permissions);
    if (pages)
        *pages = written;
    return true;
}

} // namespace report
