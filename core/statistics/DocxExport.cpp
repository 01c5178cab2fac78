/*
 * Writes a statistics sheet as a Word .docx: a zip package of four fixed XML parts and a
 * document.xml holding one table. The table has a bold header row that repeats on each page, one
 * row per sheet row, and then the page size and margins. Everything goes to ExportTarget's
 * temporary path, and target.commit runs only after the package has closed; problems are reported
 * through the target's fail and failSystem. ZipEntry collects each part's bytes and writes them in
 * chunks of about 64 KiB. ZipCloser closes the package when the function leaves early, and the
 * normal path takes the handle from it and closes the package itself.
 */
#include "core/statistics/DocxExport.h"

#include "core/common/ExportTarget.h"

#include <QByteArray>
#include <cerrno>
#include <zip.h>

namespace {

// A4 in twentieths of a point, with 2 cm margins; a grid pixel is 15 twips.
constexpr int kPageShort = 11906;
// In twips these are 210 mm and 297 mm; 1134 twips is 2 cm, and 15 twips make one grid pixel.
constexpr int kPageLong = 16838;
constexpr int kMargin = 1134;
constexpr int kTwipsPerPixel = 15;

// Declares the content types: defaults for the .rels and .xml extensions, and overrides for the
// document and styles parts.
const char* const kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
    R"(</Types>)";

// The package's root relationship, pointing at word/document.xml as the main document.
const char* const kPackageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";

// The document part's single relationship, to styles.xml.
const char* const kDocumentRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";

// Every text defaults to a font that carries Chinese, for Latin and East-Asian characters alike.
const char* const kStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:docDefaults><w:rPrDefault><w:rPr>)"
    R"(<w:rFonts w:ascii="SimSun" w:hAnsi="SimSun" w:eastAsia="SimSun" w:cs="SimSun"/>)"
    R"(<w:sz w:val="21"/><w:lang w:val="en-US" w:eastAsia="zh-CN"/></w:rPr></w:rPrDefault>)"
    R"(<w:pPrDefault><w:pPr><w:spacing w:before="0" w:after="0"/></w:pPr></w:pPrDefault></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
    R"(</w:styles>)";

/// Escapes a text for XML content and attribute values.
QByteArray xmlText(const QString& text)
{
    // toHtmlEscaped replaces <, >, & and " with entities, which covers element text and
    // double-quoted attributes.
    return text.toHtmlEscaped().toUtf8();
}

/// One file of the package, written in pieces through a buffer.
class ZipEntry
{
public:
    // Opens a new deflated entry at the default compression level.
    ZipEntry(zipFile zip, const char* name, const ExportTarget& target) : m_zip(zip), m_target(target)
    {
        if (zipOpenNewFileInZip(m_zip, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION) != ZIP_OK)
            m_target.fail(QStringLiteral("无法写入压缩包。"));
        // Room for one full chunk plus a typical piece, so appends seldom reallocate.
        m_buffer.reserve(kChunk + 4096);
    }

    ZipEntry& operator<<(const QByteArray& bytes)
    {
        m_buffer += bytes;
        // The buffer is written once it reaches 65536 bytes; a single larger piece is written
        // whole in that flush.
        if (m_buffer.size() >= kChunk)
            flush();
        return *this;
    }
    ZipEntry& operator<<(const char* text) { return *this << QByteArray(text); }

    void close()
    {
        // Whatever is left in the buffer goes out before the entry is closed.
        flush();
        if (zipCloseFileInZip(m_zip) != ZIP_OK)
            m_target.fail(QStringLiteral("无法写入压缩包。"));
    }

private:
    static constexpr qsizetype kChunk = 1 << 16;

    void flush()
    {
        // An empty buffer makes no write call; errno from the failed write is handed to the
        // target.
        if (!m_buffer.isEmpty() &&
            zipWriteInFileInZip(m_zip, m_buffer.constData(), unsigned(m_buffer.size())) != ZIP_OK)
            m_target.failSystem(errno, qt_error_string(errno));
        m_buffer.clear();
    }

    zipFile m_zip;
    const ExportTarget& m_target;
    QByteArray m_buffer;
};

// One fixed part, written and closed as its own entry.
void writeWhole(zipFile zip, const char* name, const char* content, const ExportTarget& target)
{
    ZipEntry entry(zip, name, target);
    entry << content;
    entry.close();
}

// width is in twips (type dxa). Every cell gets a paragraph, even when its text is empty.
QByteArray cellXml(const QString& text, int width, bool centred, bool bold)
{
    QByteArray xml = "<w:tc><w:tcPr><w:tcW w:w=\"" + QByteArray::number(width) +
                     "\" w:type=\"dxa\"/></w:tcPr><w:p><w:pPr><w:jc w:val=\"" +
                     (centred ? QByteArray("center") : QByteArray("left")) + "\"/></w:pPr>";
    if (!text.isEmpty()) {
        // A line break inside the text stays a line break in the cell.
        xml += bold ? "<w:r><w:rPr><w:b/></w:rPr>" : "<w:r>";
        QString lines = text;
        // CRLF is replaced before lone CRs, so "a\r\nb" makes one break and not two.
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        bool first = true;
        // "a\n\nb" gives two breaks with no text between them; empty pieces add no w:t element.
        for (const QString& line : lines.split(QLatin1Char('\n'))) {
            if (!first)
                xml += "<w:br/>";
            first = false;
            if (!line.isEmpty())
                xml += "<w:t xml:space=\"preserve\">" + xmlText(line) + "</w:t>";
        }
        xml += "</w:r>";
    }
    return xml + "</w:p></w:tc>";
}

/// Closes the package when the export ends in any way.
struct ZipCloser
{
    zipFile zip;
    // Runs only when the handle is still set, meaning the export left before its own close.
    ~ZipCloser()
    {
        if (zip)
            zipClose(zip, nullptr);
    }
};

} // namespace

bool ExportDocx(const StatSheet& sheet, const QString& path, const ExportProgress& progress)
{
    ExportTarget target(path);
    // errno is cleared so that a leftover value is not reported when zipOpen64 fails.
    errno = 0;
    ZipCloser package{zipOpen64(target.temporaryPath().toUtf8().constData(), APPEND_STATUS_CREATE)};
    if (!package.zip) {
        const int error = errno;
        target.failSystem(error, qt_error_string(error));
    }
    writeWhole(package.zip, "[Content_Types].xml", kContentTypes, target);
    writeWhole(package.zip, "_rels/.rels", kPackageRels, target);
    writeWhole(package.zip, "word/_rels/document.xml.rels", kDocumentRels, target);
    writeWhole(package.zip, "word/styles.xml", kStyles, target);

    // The grid's widths, scaled down to the page when it is wider; landscape when a portrait
    // page would not take the grid at its own width.
    const qsizetype columns = sheet.headings.size();
    int gridWidth = 0;
    for (qsizetype c = 0; c < columns; ++c)
        gridWidth += sheet.widths.value(c, 64) * kTwipsPerPixel;
    // The portrait text width is 11906 − 2268 = 9638 twips. For example, 11 columns of 64 px make
    // 10560 twips, which turns the page to landscape with 14570 twips of text width.
    const bool landscape = gridWidth > kPageShort - 2 * kMargin;
    const int pageWidth = landscape ? kPageLong : kPageShort;
    const int pageHeight = landscape ? kPageShort : kPageLong;
    const int textWidth = pageWidth - 2 * kMargin;
    // Only a grid wider than the text is shrunk: 29140 twips on a landscape page gives 14570 /
    // 29140 = 0.5.
    const double scale = gridWidth > textWidth ? double(textWidth) / gridWidth : 1.0;
    QList<int> widths;
    for (qsizetype c = 0; c < columns; ++c)
        widths.append(int(sheet.widths.value(c, 64) * kTwipsPerPixel * scale));

    ZipEntry doc(package.zip, "word/document.xml", target);
    doc << R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        << "\n<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
        << "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblLayout w:type=\"fixed\"/><w:tblBorders>";
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        doc << "<w:" << side << " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"808080\"/>";
    doc << "</w:tblBorders></w:tblPr><w:tblGrid>";
    for (int w : widths)
        doc << "<w:gridCol w:w=\"" << QByteArray::number(w) << "\"/>";
    // tblHeader makes Word repeat this row at the top of every page.
    doc << "</w:tblGrid><w:tr><w:trPr><w:tblHeader/></w:trPr>";
    for (qsizetype c = 0; c < columns; ++c)
        doc << cellXml(sheet.headings.at(c), widths.at(c), sheet.centred.value(c), true);
    doc << "</w:tr>";
    const qsizetype total = sheet.rows.size();
    for (qsizetype r = 0; r < total; ++r) {
        doc << "<w:tr>";
        for (qsizetype c = 0; c < columns; ++c)
            doc << cellXml(sheet.cell(r, c), widths.at(c), sheet.centred.value(c), false);
        doc << "</w:tr>";
        // Progress is reported after every 2000 rows: r = 1999 reports 2000 of total. A false
        // answer stops the export.
        if (progress && (r % 2000 == 1999) && !progress(r + 1, total))
            return false; // the target removes what was written
    }
    doc << "</w:tbl><w:p/><w:sectPr><w:pgSz w:w=\"" << QByteArray::number(pageWidth) << "\" w:h=\""
        << QByteArray::number(pageHeight) << "\"" << (landscape ? " w:orient=\"landscape\"" : "")
        << "/><w:pgMar w:top=\"" << QByteArray::number(kMargin) << "\" w:right=\""
        << QByteArray::number(kMargin) << "\" w:bottom=\"" << QByteArray::number(kMargin) << "\" w:left=\""
        << QByteArray::number(kMargin)
        << "\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
    doc.close();
    // The handle is taken from the closer so that it is not closed a second time, and this close's
    // result is checked, which the destructor does not do.
    const zipFile zip = package.zip;
    package.zip = nullptr;
    if (zipClose(zip, nullptr) != ZIP_OK)
        target.fail(QStringLiteral("无法完成压缩包。"));
    // Commits only after the package has closed.
    target.commit();
    return true;
}
