#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <optional>

/// The text of a settings file held as its own lines, for reading and changing single values.
/// Lines keep their original bytes: a change rewrites only its own key's line (or adds one),
/// so comments, unknown lines, broken sections and line ends stay exactly as they were.
/// The file's encoding is kept too: UTF-8 with or without BOM, UTF-16 with BOM, or GB18030
/// when the bytes are not valid UTF-8.
class IniFile
{
public:
    enum class Encoding
    {
        Utf8,
        Utf8Bom,
        Utf16LE,
        Utf16BE,
        Gb18030
    };

    /// Splits `bytes` into lines; an empty array is an empty UTF-8 file.
    static IniFile fromBytes(const QByteArray& bytes);

    Encoding encoding() const { return m_encoding; }
    /// The value of `key` in `section` (names match without regard to letter case); the first
    /// match counts. Nothing when absent.
    std::optional<QString> value(const QString& section, const QString& key) const;
    /// Replaces the key's line, adds the key at the end of its section, or adds the section at
    /// the end of the file.
    void setValue(const QString& section, const QString& key, const QString& value);

    QByteArray toBytes() const;

    /// True when `text` holds a line break or another control character, which a settings line
    /// cannot carry.
    static bool hasControlCharacters(const QString& text);

private:
    struct Line
    {
        QByteArray raw;  ///< the bytes as read, line end included
        QString text;    ///< decoded, without the line end
        QString section; ///< the section the line belongs to (lower case); a header names its own
        bool header = false;
        bool brokenHeader = false;
    };

    /// The key of a "key=value" line, trimmed; empty for any other line.
    static QString keyOf(const QString& text);
    QByteArray encode(const QString& text) const;
    QByteArray lineEnd() const;
    bool endsLine(const QByteArray& raw) const;
    void insertLine(qsizetype at, const QString& text, const QString& section, bool header);

    Encoding m_encoding = Encoding::Utf8;
    QList<Line> m_lines;
};
