/*
 * Reads and writes report layouts as XML. LayoutReader walks a report element holding page and
 * band elements, each band holding object elements. It stops at the first fault through the
 * stream's own error, so every reader loop tests hasError, and the line number goes into the
 * message. parseReportXml fills the caller's Report only on success, and loadReportFile adds a
 * size-capped file read. reportToXml writes the same elements back, leaving out attributes whose
 * values the reader assumes anyway, and saveReportFile stores that XML through QSaveFile.
 */
#include "core/report/ReportFile.h"

#include "core/common/OutsideFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {

namespace {

/// Reads one layout; the first fault stops the reading with its line number.
class LayoutReader
{
public:
    explicit LayoutReader(const QByteArray& xml) : m_xml(xml) {}

    bool read(Report* report, QString* error)
    {
        // Only the root start element is read here; readReport consumes its children, and nothing
        // after the root's end is examined.
        if (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("report"))
                fail(QStringLiteral("根元素应为 report，而不是 %1").arg(m_xml.name()));
            else
                readReport(report);
        } else if (!m_xml.hasError()) {
            // Reached only when the stream ended without any start element and without raising an
            // error of its own.
            fail(QStringLiteral("文件中没有 report 元素"));
        }
        if (!m_xml.hasError())
            return true;
        *error = QStringLiteral("第 %1 行：%2").arg(m_xml.lineNumber()).arg(m_xml.errorString());
        return false;
    }

private:
    // Once an error is raised, the reader's loops that test hasError end at their next check.
    void fail(const QString& message) { m_xml.raiseError(message); }

    double number(const QString& attribute, double fallback)
    {
        const QStringView text = m_xml.attributes().value(attribute);
        // A missing or empty attribute keeps the fallback. A value that does not parse raises a
        // fault and still returns the fallback, so callers can assign the result without checking.
        if (text.isEmpty())
            return fallback;
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok) {
            fail(QStringLiteral("属性 %1 的值“%2”不是数字").arg(attribute, text.toString()));
            return fallback;
        }
        return value;
    }

    QString text(const QString& attribute) const { return m_xml.attributes().value(attribute).toString(); }

    bool flag(const QString& attribute, bool fallback) const
    {
        const QStringView value = m_xml.attributes().value(attribute);
        if (value.isEmpty())
            return fallback;
        // Only "true" and "1" count as set; any other present value, "yes" for one, reads as
        // false.
        return value == QLatin1String("true") || value == QLatin1String("1");
    }

    void readReport(Report* report)
    {
        // Page and band elements may come in any order. A second page element overwrites the
        // fields it names.
        while (!m_xml.hasError() && m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("page"))
                readPage(&report->page);
            else if (m_xml.name() == QLatin1String("band"))
                readBand(report);
            else
                fail(QStringLiteral("未知的元素 %1").arg(m_xml.name()));
        }
    }

    void readPage(ReportPage* page)
    {
        page->width = number(QStringLiteral("width"), page->width);
        page->height = number(QStringLiteral("height"), page->height);
        // -1 marks the margin as absent, since a present margin may be 0. The shared margin is
        // applied first and the side attributes then override it: margin="10" left="5" gives left
        // 5 and 10 on the other sides.
        const double margin = number(QStringLiteral("margin"), -1);
        if (margin >= 0)
            page->leftMargin = page->topMargin = page->rightMargin = page->bottomMargin = margin;
        page->leftMargin = number(QStringLiteral("left"), page->leftMargin);
        page->topMargin = number(QStringLiteral("top"), page->topMargin);
        page->rightMargin = number(QStringLiteral("right"), page->rightMargin);
        page->bottomMargin = number(QStringLiteral("bottom"), page->bottomMargin);
        // Checked only when the numbers parsed, so a malformed number is reported rather than this
        // size rule.
        if (!m_xml.hasError() && (page->width <= 0 || page->height <= 0))
            fail(QStringLiteral("页面的宽度和高度必须大于 0"));
        if (m_xml.hasError())
            return;
        // The page's content is the scanned form behind the design, PNG or JPEG in base64.
        const QString content = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
        // loadFromData detects the image format from the decoded bytes, so any format Qt reads is
        // accepted here, while reportToXml always writes PNG.
        if (!content.isEmpty() && !page->background.loadFromData(QByteArray::fromBase64(content.toLatin1())))
            fail(QStringLiteral("页面的背景图片无法读取"));
    }

    void readBand(Report* report)
    {
        ReportBand band;
        const QString type = text(QStringLiteral("type"));
        // bandKindFromName decides which type names exist; a missing type attribute gives it an
        // empty name to judge.
        if (!bandKindFromName(type, &band.kind)) {
            fail(QStringLiteral("未知的区域类型“%1”").arg(type));
            return;
        }
        // A report holds at most one band of each kind, so a second band of a kind is refused
        // instead of replacing the first.
        if (report->band(band.kind) != nullptr) {
            fail(QStringLiteral("区域类型“%1”出现了两次").arg(type));
            return;
        }
        band.name = text(QStringLiteral("name"));
        band.height = number(QStringLiteral("height"), band.height);
        band.dataSource = text(QStringLiteral("dataSource"));
        // Read as a double and truncated: rowsPerPage="2.9" gives 2, and an absent value gives 0.
        band.rowsPerPage = int(number(QStringLiteral("rowsPerPage"), 0));
        // These flags, like dataSource and rowsPerPage, are read for every band kind, while
        // reportToXml writes the data settings only for master data bands.
        band.fillEmptyRows = flag(QStringLiteral("fillEmptyRows"), false);
        band.canGrow = flag(QStringLiteral("canGrow"), false);
        band.keepTogether = flag(QStringLiteral("keepTogether"), false);
        band.repeatOnEveryPage = flag(QStringLiteral("repeatOnEveryPage"), false);
        // Every child element is taken as an object. readObject consumes each one through its end
        // element, so the loop resumes at the next sibling or ends at the band's end.
        while (!m_xml.hasError() && m_xml.readNextStartElement())
            readObject(&band);
        // A band with any fault is dropped whole; the raised error already ends the reading.
        if (!m_xml.hasError())
            report->setBand(band);
    }

    void readObject(ReportBand* band)
    {
        ReportObject o;
        // A view into the reader's current token, valid only until the reader moves on; it is read
        // before readElementText below.
        const QStringView element = m_xml.name();
        if (element == QLatin1String("text"))
            o.kind = ObjectKind::Text;
        else if (element == QLatin1String("picture"))
            o.kind = ObjectKind::Picture;
        else if (element == QLatin1String("line"))
            o.kind = ObjectKind::Line;
        else if (element == QLatin1String("rect"))
            o.kind = ObjectKind::Rectangle;
        else if (element == QLatin1String("qrcode"))
            o.kind = ObjectKind::QrCode;
        else {
            fail(QStringLiteral("未知的对象 %1").arg(element));
            return;
        }
        o.name = text(QStringLiteral("name"));
        // Position and size default to 0 when absent.
        o.rect = QRectF(number(QStringLiteral("x"), 0), number(QStringLiteral("y"), 0),
                        number(QStringLiteral("width"), 0), number(QStringLiteral("height"), 0));
        o.lineWidth = number(QStringLiteral("lineWidth"), o.lineWidth);
        // Text attributes are read before readElementText below moves the reader past this start
        // element and its attributes.
        if (o.kind == ObjectKind::Text)
            readTextAttributes(&o);
        const QString content = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        // Text and QR content is kept untrimmed, so leading and trailing spaces print.
        if (o.kind == ObjectKind::Text || o.kind == ObjectKind::QrCode)
            o.text = content;
        else if (o.kind == ObjectKind::Picture && !content.trimmed().isEmpty())
            o.image.loadFromData(QByteArray::fromBase64(content.trimmed().toLatin1()), "PNG");
        if (!m_xml.hasError())
            band->objects.append(o);
    }

    void readTextAttributes(ReportObject* o)
    {
        // The family changes only when the attribute is present; size likewise keeps the object's
        // value through number's fallback.
        if (m_xml.attributes().hasAttribute(QStringLiteral("font")))
            o->fontFamily = text(QStringLiteral("font"));
        o->fontSize = number(QStringLiteral("size"), o->fontSize);
        // Unlike font and size, bold and underline fall back to false, not to the object's own
        // values.
        o->bold = flag(QStringLiteral("bold"), false);
        o->underline = flag(QStringLiteral("underline"), false);
        if (m_xml.attributes().hasAttribute(QStringLiteral("color"))) {
            // QColor takes forms such as #rrggbb or a color name; an invalid result is a fault.
            o->color = QColor(text(QStringLiteral("color")));
            if (!o->color.isValid())
                fail(QStringLiteral("颜色“%1”无效").arg(text(QStringLiteral("color"))));
        }
        const QString h = text(QStringLiteral("align"));
        // Any value other than center or right, an absent one included, means left.
        o->hAlign = h == QLatin1String("center")  ? HAlign::Center
                    : h == QLatin1String("right") ? HAlign::Right
                                                  : HAlign::Left;
        const QString v = text(QStringLiteral("valign"));
        // Vertical alignment defaults to center, so only top and bottom change it.
        o->vAlign = v == QLatin1String("top")      ? VAlign::Top
                    : v == QLatin1String("bottom") ? VAlign::Bottom
                                                   : VAlign::Center;
        o->wordWrap = flag(QStringLiteral("wrap"), true);
        o->frame = FrameNone;
        // Side words are separated by spaces and combined: frame="left bottom" sets FrameLeft and
        // FrameBottom, and repeated spaces are skipped.
        const QStringList sides = text(QStringLiteral("frame")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& side : sides) {
            if (side == QLatin1String("all"))
                o->frame |= FrameAll;
            else if (side == QLatin1String("left"))
                o->frame |= FrameLeft;
            else if (side == QLatin1String("top"))
                o->frame |= FrameTop;
            else if (side == QLatin1String("right"))
                o->frame |= FrameRight;
            else if (side == QLatin1String("bottom"))
                o->frame |= FrameBottom;
            else
                fail(QStringLiteral("未知的边框“%1”").arg(side));
        }
        // Truncated to int before the check, so rotation="90.5" passes as 90.
        o->rotation = int(number(QStringLiteral("rotation"), 0));
        if (o->rotation != 0 && o->rotation != 90 && o->rotation != 270)
            fail(QStringLiteral("旋转角度只能是 0、90 或 270"));
        o->format = text(QStringLiteral("format"));
        const QString fit = text(QStringLiteral("fit"));
        // An absent fit means ShrinkThenWrap, the value writeObject leaves out.
        if (fit.isEmpty() || fit == QLatin1String("shrink"))
            o->fit = FitRule::ShrinkThenWrap;
        else if (fit == QLatin1String("shrinkOnly"))
            o->fit = FitRule::ShrinkOnly;
        else if (fit == QLatin1String("none"))
            o->fit = FitRule::None;
        else
            fail(QStringLiteral("未知的适应方式“%1”").arg(fit));
    }

    QXmlStreamReader m_xml;
};

QString mm(double value)
{
    // Two decimals, then trailing zeros and a bare point are dropped: 12.50 gives "12.5", 100.00
    // gives "100" and 0.00 gives "0". Zeros before the point stay, because the match must reach
    // the end of the text.
    return QString::number(value, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

void writeObject(QXmlStreamWriter& w, const ReportObject& o)
{
    // Indexed by ObjectKind's integer value, so this order has to follow the enumeration's.
    static const char* const elements[] = {"text", "picture", "line", "rect", "qrcode"};
    w.writeStartElement(QString::fromLatin1(elements[int(o.kind)]));
    w.writeAttribute(QStringLiteral("name"), o.name);
    w.writeAttribute(QStringLiteral("x"), mm(o.rect.x()));
    w.writeAttribute(QStringLiteral("y"), mm(o.rect.y()));
    w.writeAttribute(QStringLiteral("width"), mm(o.rect.width()));
    w.writeAttribute(QStringLiteral("height"), mm(o.rect.height()));
    if (o.kind == ObjectKind::Text) {
        w.writeAttribute(QStringLiteral("font"), o.fontFamily);
        // Font and size are always written; the other text attributes only when they differ from
        // what the reader takes for an absent one.
        w.writeAttribute(QStringLiteral("size"), mm(o.fontSize));
        if (o.bold)
            w.writeAttribute(QStringLiteral("bold"), QStringLiteral("true"));
        if (o.underline)
            w.writeAttribute(QStringLiteral("underline"), QStringLiteral("true"));
        // Black is left out; reading a layout without color keeps the object's default color.
        if (o.color != QColor(Qt::black))
            w.writeAttribute(QStringLiteral("color"), o.color.name());
        if (o.hAlign != HAlign::Left)
            w.writeAttribute(QStringLiteral("align"),
                             o.hAlign == HAlign::Center ? QStringLiteral("center") : QStringLiteral("right"));
        if (o.vAlign != VAlign::Center)
            w.writeAttribute(QStringLiteral("valign"),
                             o.vAlign == VAlign::Top ? QStringLiteral("top") : QStringLiteral("bottom"));
        if (!o.wordWrap)
            w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("false"));
        if (o.frame != FrameNone) {
            QStringList sides;
            // FrameAll is written as the single word all; any other mix lists its sides in the
            // words readTextAttributes accepts.
            if (o.frame == FrameAll)
                sides << QStringLiteral("all");
            else {
                if (o.frame & FrameLeft)
                    sides << QStringLiteral("left");
                if (o.frame & FrameTop)
                    sides << QStringLiteral("top");
                if (o.frame & FrameRight)
                    sides << QStringLiteral("right");
                if (o.frame & FrameBottom)
                    sides << QStringLiteral("bottom");
            }
            w.writeAttribute(QStringLiteral("frame"), sides.join(QLatin1Char(' ')));
        }
        if (o.rotation != 0)
            w.writeAttribute(QStringLiteral("rotation"), QString::number(o.rotation));
        if (!o.format.isEmpty())
            w.writeAttribute(QStringLiteral("format"), o.format);
        if (o.fit != FitRule::ShrinkThenWrap)
            w.writeAttribute(QStringLiteral("fit"), o.fit == FitRule::ShrinkOnly
                                                        ? QStringLiteral("shrinkOnly")
                                                        : QStringLiteral("none"));
    }
    // Line width is written only where it is drawn, for lines, rectangles and framed text; the
    // reader accepts it on any object.
    if ((o.kind == ObjectKind::Line || o.kind == ObjectKind::Rectangle) ||
        (o.kind == ObjectKind::Text && o.frame != FrameNone))
        w.writeAttribute(QStringLiteral("lineWidth"), mm(o.lineWidth));
    // The writer escapes markup characters, so any text, field references included, reads back
    // unchanged.
    if (o.kind == ObjectKind::Text || o.kind == ObjectKind::QrCode)
        w.writeCharacters(o.text);
    else if (o.kind == ObjectKind::Picture && !o.image.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Every picture is stored as PNG whatever it was loaded from, matching the format
        // readObject names when decoding.
        o.image.save(&buffer, "PNG");
        w.writeCharacters(QString::fromLatin1(png.toBase64()));
    }
    w.writeEndElement();
}

} // namespace

bool parseReportXml(const QByteArray& xml, Report* report, QString* error)
{
    // Parsed into a local Report so the caller's report stays untouched when parsing fails.
    Report parsed;
    if (!LayoutReader(xml).read(&parsed, error))
        return false;
    *report = parsed;
    return true;
}

ReportLoadResult loadReportFile(const QString& path)
{
    ReportLoadResult result;
    // An empty path, or one that is not a regular file, gives an empty result with no error text,
    // unlike a file that exists but cannot be read.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return result;
    // A template is a page of text and perhaps a scanned form: far below this.
    constexpr qint64 kLargestTemplate = qint64(64) << 20;
    QByteArray bytes;
    QString unread;
    if (!OutsideFile::read(path, kLargestTemplate, &bytes, &unread)) {
        result.error = QStringLiteral("无法读取模板文件“%1”：%2").arg(path, unread);
        return result;
    }
    QString fault;
    if (!parseReportXml(bytes, &result.report, &fault)) {
        result.error = QStringLiteral("模板文件“%1”格式有误，无法使用：%2").arg(path, fault);
        // On failure the result holds an empty report and no file name; fileName is set only on
        // success below.
        result.report = Report();
        return result;
    }
    result.fileName = path;
    return result;
}

QByteArray reportToXml(const Report& report)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    // LayoutReader does not read the version attribute.
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("width"), mm(report.page.width));
    w.writeAttribute(QStringLiteral("height"), mm(report.page.height));
    w.writeAttribute(QStringLiteral("left"), mm(report.page.leftMargin));
    w.writeAttribute(QStringLiteral("top"), mm(report.page.topMargin));
    w.writeAttribute(QStringLiteral("right"), mm(report.page.rightMargin));
    w.writeAttribute(QStringLiteral("bottom"), mm(report.page.bottomMargin));
    // A page without a background gets no content, which readPage takes as no image.
    if (!report.page.background.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        report.page.background.save(&buffer, "PNG");
        w.writeCharacters(QString::fromLatin1(png.toBase64()));
    }
    w.writeEndElement();
    for (const ReportBand& band : report.bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("type"), bandKindName(band.kind));
        w.writeAttribute(QStringLiteral("name"), band.name);
        w.writeAttribute(QStringLiteral("height"), mm(band.height));
        // Data source and row settings are written only for master data bands.
        if (band.kind == BandKind::MasterData) {
            w.writeAttribute(QStringLiteral("dataSource"), band.dataSource);
            // 0 is the reader's default for rowsPerPage, so it is left out.
            if (band.rowsPerPage > 0)
                w.writeAttribute(QStringLiteral("rowsPerPage"), QString::number(band.rowsPerPage));
            if (band.fillEmptyRows)
                w.writeAttribute(QStringLiteral("fillEmptyRows"), QStringLiteral("true"));
        }
        if (band.canGrow)
            w.writeAttribute(QStringLiteral("canGrow"), QStringLiteral("true"));
        if (band.keepTogether)
            w.writeAttribute(QStringLiteral("keepTogether"), QStringLiteral("true"));
        if (band.repeatOnEveryPage)
            w.writeAttribute(QStringLiteral("repeatOnEveryPage"), QStringLiteral("true"));
        for (const ReportObject& o : band.objects)
            writeObject(w, o);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

bool saveReportFile(const Report& report, const QString& path, QString* error)
{
    // Checked before QSaveFile creates the file, so the mode below is set only for a new template.
    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing template as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(reportToXml(report)) < 0 || !file.commit()) {
        *error = QStringLiteral("无法保存模板文件“%1”：%2").arg(path, file.errorString());
        return false;
    }
    // A new template is readable by all, whatever the umask, as the shipped ones are: it holds a
    // layout and no secret, and the data folder around it is the owner's alone. A replaced one
    // keeps the mode it had.
    if (!existed && !QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
        *error = QStringLiteral("模板文件“%1”已保存，但无法设置它的权限。").arg(path);
        // The layout is already saved at this point; false here reports only that the permissions
        // could not be set.
        return false;
    }
    return true;
}

} // namespace report
