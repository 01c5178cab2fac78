/*
 * Parses a settings file's bytes into lines that keep their raw bytes, so setValue rewrites only
 * the line it changes and toBytes joins every other line back unchanged. fromBytes picks the
 * encoding from a leading BOM, otherwise UTF-8 when the bytes decode cleanly and GB18030 when they
 * do not. It then splits the bytes at LF code units and tags each line with the lower-cased
 * section of the last header above it. value and setValue walk those tags, while insertLine and
 * lineEnd make added lines end like the file's own lines.
 */
#include "core/settings/IniFile.h"

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LEBom("\xFF\xFE", 2);
const QByteArray kUtf16BEBom("\xFE\xFF", 2);

// Decodes the whole array and reports only whether the decoder met an invalid sequence; an empty
// array counts as valid, so it stays plain UTF-8.
bool isValidUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

bool isUtf16(IniFile::Encoding encoding)
{
    return encoding == IniFile::Encoding::Utf16LE || encoding == IniFile::Encoding::Utf16BE;
}

QStringDecoder decoderFor(IniFile::Encoding encoding)
{
    switch (encoding) {
    case IniFile::Encoding::Utf16LE:
        return QStringDecoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    case IniFile::Encoding::Utf16BE:
        return QStringDecoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
    case IniFile::Encoding::Gb18030:
        return QStringDecoder("GB18030", QStringConverter::Flag::Stateless);
    default:
        return QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    }
}

QStringEncoder encoderFor(IniFile::Encoding encoding)
{
    switch (encoding) {
    case IniFile::Encoding::Utf16LE:
        return QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    case IniFile::Encoding::Utf16BE:
        return QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
    case IniFile::Encoding::Gb18030:
        return QStringEncoder("GB18030", QStringConverter::Flag::Stateless);
    default:
        return QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    }
}

/// Drops the line end (LF, CR LF or a lone CR) of a decoded line.
QString withoutLineEnd(QString text)
{
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

} // namespace

IniFile IniFile::fromBytes(const QByteArray& bytes)
{
    IniFile file;
    qsizetype start = 0;
    // The BOMs are tested first; without one, any invalid UTF-8 sequence anywhere in the bytes
    // makes the whole file GB18030.
    if (bytes.startsWith(kUtf8Bom)) {
        file.m_encoding = Encoding::Utf8Bom;
    } else if (bytes.startsWith(kUtf16LEBom)) {
        file.m_encoding = Encoding::Utf16LE;
    } else if (bytes.startsWith(kUtf16BEBom)) {
        file.m_encoding = Encoding::Utf16BE;
    } else if (!isValidUtf8(bytes)) {
        file.m_encoding = Encoding::Gb18030;
    }
    // start skips the BOM's length (3 for the UTF-8 BOM, 2 for either UTF-16 one) when decoding;
    // the BOM bytes themselves stay in the first line's raw.
    if (file.m_encoding != Encoding::Utf8 && file.m_encoding != Encoding::Gb18030)
        start = file.m_encoding == Encoding::Utf8Bom ? 3 : 2;

    // Lines end at LF; in UTF-16 at the LF code unit. GB18030 never uses 0x0A inside a character.
    const int unit = isUtf16(file.m_encoding) ? 2 : 1;
    QStringDecoder decoder = decoderFor(file.m_encoding);
    QString section;
    qsizetype lineStart = 0;
    // Steps one code unit at a time, and a line closes at an LF unit or at the last whole unit:
    // for "a=1\nb" (5 bytes), lines close at i=3, giving "a=1\n", and at i=4, giving "b".
    for (qsizetype i = start; i + unit <= bytes.size(); i += unit) {
        const bool lf = unit == 1                              ? bytes[i] == '\n'
                        : file.m_encoding == Encoding::Utf16LE ? bytes[i] == '\n' && bytes[i + 1] == 0
                                                               : bytes[i] == 0 && bytes[i + 1] == '\n';
        const bool last = i + 2 * unit > bytes.size();
        if (!lf && !last)
            continue;
        Line line;
        line.raw = bytes.mid(lineStart, i + unit - lineStart);
        const QByteArray content = lineStart == 0 ? line.raw.mid(start) : line.raw;
        line.text = withoutLineEnd(decoder.decode(content));
        const QString trimmed = line.text.trimmed();
        // A header is any line whose trimmed text starts with '['; "[ Main ] x" names section
        // "main", and the text after ']' is ignored.
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            line.header = true;
            line.brokenHeader = close < 0;
            // Keys under a broken header belong to no section anyone asks for, and stay untouched.
            section =
                line.brokenHeader ? QStringLiteral("\n") : trimmed.mid(1, close - 1).trimmed().toLower();
        }
        line.section = section;
        file.m_lines.append(line);
        lineStart = i + unit;
    }
    // A lone UTF-8 BOM starts the loop at 3, so the loop never runs; the BOM is then kept as one
    // line with empty text.
    if (file.m_lines.isEmpty() && !bytes.isEmpty()) // nothing but a BOM
        file.m_lines.append(Line{bytes, QString(), QString(), false, false});
    else if (lineStart < bytes.size()) // an odd trailing byte of UTF-16
        file.m_lines.last().raw += bytes.mid(lineStart);
    return file;
}

QString IniFile::keyOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(u';') || trimmed.startsWith(u'#') || trimmed.startsWith(u'['))
        return {};
    const qsizetype eq = trimmed.indexOf(u'=');
    if (eq <= 0)
        return {};
    return trimmed.left(eq).trimmed();
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    const QString wantedSection = section.toLower();
    for (const Line& line : m_lines) {
        if (line.header || line.section != wantedSection)
            continue;
        // The value is everything after the first '=', trimmed, so " Name = a=b " gives "a=b". An
        // empty key is refused, so keyless lines, whose keyOf is empty, never match.
        if (keyOf(line.text).compare(key, Qt::CaseInsensitive) == 0 && !key.isEmpty())
            return line.text.mid(line.text.indexOf(u'=') + 1).trimmed();
    }
    return std::nullopt;
}

QByteArray IniFile::encode(const QString& text) const
{
    QStringEncoder encoder = encoderFor(m_encoding);
    return encoder.encode(text);
}

bool IniFile::endsLine(const QByteArray& raw) const
{
    return raw.endsWith(encode(QStringLiteral("\n")));
}

QByteArray IniFile::lineEnd() const
{
    // New lines end like the file's first ended line; CR LF in a file without any.
    const QByteArray crlf = encode(QStringLiteral("\r\n"));
    for (const Line& line : m_lines) {
        if (endsLine(line.raw))
            return line.raw.endsWith(crlf) ? crlf : encode(QStringLiteral("\n"));
    }
    return crlf;
}

void IniFile::insertLine(qsizetype at, const QString& text, const QString& section, bool header)
{
    // The line before must end, or the new line would run on from it.
    const QByteArray end = lineEnd();
    if (at > 0) {
        Line& before = m_lines[at - 1];
        // onlyBom is the BOM-only line that fromBytes keeps. Inserting after it must not add a
        // line end, or the file would begin with an empty line before the new text.
        const bool onlyBom = at == 1 && before.text.isEmpty() && before.raw.size() <= 3 &&
                             m_encoding != Encoding::Utf8 && m_encoding != Encoding::Gb18030;
        if (!endsLine(before.raw) && !onlyBom)
            before.raw += end;
    }
    Line line;
    line.raw = encode(text) + end;
    line.text = text;
    line.section = section;
    line.header = header;
    m_lines.insert(at, line);
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString wantedSection = section.toLower();
    const QString newText = key + u'=' + value;
    // lastOfSection starts at the section's first header and then moves to each later non-blank
    // line of the section. A new key therefore goes after the section's last content and before
    // its trailing blank lines: in "[a]\nx=1\n\n[b]", a new key of a lands at index 2.
    qsizetype lastOfSection = -1;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        Line& line = m_lines[i];
        if (line.section != wantedSection)
            continue;
        if (line.header) {
            if (lastOfSection < 0)
                lastOfSection = i;
            continue;
        }
        const QString existing = keyOf(line.text);
        if (!existing.isEmpty() && existing.compare(key, Qt::CaseInsensitive) == 0) {
            // Keep the key's own spelling and the line's own end.
            const QString text = existing + u'=' + value;
            // Re-decoding raw recovers the line's own end: decoded.mid(bodyLength) is the "\n",
            // "\r\n" or nothing that the new raw keeps.
            const QString decoded = decoderFor(m_encoding).decode(line.raw);
            const qsizetype bodyLength = withoutLineEnd(decoded).size();
            QByteArray raw = encode(text) + encode(decoded.mid(bodyLength));
            // The first line's raw holds the BOM, which encode(text) does not produce, so those
            // bytes are put back in front.
            if (i == 0 && m_encoding != Encoding::Utf8 && m_encoding != Encoding::Gb18030)
                raw.prepend(line.raw.left(m_encoding == Encoding::Utf8Bom ? 3 : 2));
            line.raw = raw;
            line.text = text;
            return;
        }
        if (!line.text.trimmed().isEmpty() && lastOfSection >= 0)
            lastOfSection = i;
    }
    if (lastOfSection >= 0) {
        insertLine(lastOfSection + 1, newText, wantedSection, false);
        return;
    }
    // The section has no header yet, so both lines go at the end of the file, with the header
    // spelled as the caller gave it.
    insertLine(m_lines.size(), u'[' + section + u']', wantedSection, true);
    insertLine(m_lines.size(), newText, wantedSection, false);
}

QByteArray IniFile::toBytes() const
{
    QByteArray bytes;
    if (m_lines.isEmpty()) {
        if (m_encoding == Encoding::Utf8Bom)
            return kUtf8Bom;
        if (m_encoding == Encoding::Utf16LE)
            return kUtf16LEBom;
        if (m_encoding == Encoding::Utf16BE)
            return kUtf16BEBom;
        return bytes;
    }
    for (const Line& line : m_lines)
        bytes += line.raw;
    return bytes;
}

bool IniFile::hasControlCharacters(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Rejects the C0 controls (tab included) and DEL. It also rejects NEL, LINE SEPARATOR and
        // PARAGRAPH SEPARATOR.
        if (u < 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}
