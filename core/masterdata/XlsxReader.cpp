/*
 * Turns one worksheet of an .xlsx zip package into SheetRows of cell texts. ReadXlsxSheet opens
 * the package and follows the package and workbook relationship files to find the workbook, the
 * chosen sheet, the shared strings and the styles. It loads the shared strings and date styles in
 * full before it streams the sheet's XML once, because cells refer to both by index. Each <c>
 * element becomes one cell's text, and rows whose cells are all blank are dropped. Merged ranges
 * are collected while streaming and filled in after the rows are sorted by number. Each failure to
 * read is raised as an ImportError naming the file.
 */
#include "core/masterdata/XlsxReader.h"

#include "core/masterdata/ImportError.h"

#include <QDate>
#include <QDir>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <unzip.h>

namespace {

/// No part of a price list comes near this; a larger part is a damaged or hostile file.
constexpr quint64 kMaxPartBytes = quint64(256) << 20;

QString fileShown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Never returns; the reason is set in parentheses after the file's name in the ImportError's
// message.
[[noreturn]] void damaged(const QString& path, const QString& why)
{
    throw ImportError(
        QStringLiteral("无法读取文件“%1”：它不是有效的 .xlsx 工作簿（%2）。").arg(fileShown(path), why));
}

/// The parts of the workbook's zip package.
class Package
{
public:
    // A package that cannot be opened throws here, so each Package in use holds an open handle
    // that the destructor closes; copying is deleted so that handle is closed only once.
    explicit Package(const QString& path) : m_path(path)
    {
        m_zip = unzOpen64(path.toUtf8().constData());
        if (!m_zip)
            damaged(path, QStringLiteral("压缩包无法打开或已损坏"));
    }
    ~Package() { unzClose(m_zip); }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    /// The part's bytes; nothing when the package has no such part.
    std::optional<QByteArray> part(const QString& name)
    {
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK) // 2: letter case ignored
            return std::nullopt;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(m_zip) != UNZ_OK)
            damaged(m_path, QStringLiteral("无法读取“%1”").arg(name));
        // The size from the zip directory is checked before anything is read, and the loop checks
        // again against the bytes actually read, so a directory entry that understates the size
        // cannot get past the cap.
        if (info.uncompressed_size > kMaxPartBytes)
            tooLarge();
        QByteArray bytes;
        // Reserving after the check keeps this allocation at most kMaxPartBytes.
        bytes.reserve(qsizetype(info.uncompressed_size));
        char buffer[1 << 16];
        int n = 0;
        // unzReadCurrentFile returns the bytes read, 0 at the end, or a negative error; n keeps
        // the last value, so a read error is still seen after the loop.
        while ((n = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, n);
            if (quint64(bytes.size()) > kMaxPartBytes)
                tooLarge();
        }
        // The end of the part checks its CRC: a damaged part is never taken as a short one.
        const int closed = unzCloseCurrentFile(m_zip);
        if (n < 0 || closed != UNZ_OK)
            damaged(m_path, QStringLiteral("“%1”已损坏").arg(name));
        return bytes;
    }

    QByteArray requiredPart(const QString& name)
    {
        std::optional<QByteArray> bytes = part(name);
        if (!bytes)
            damaged(m_path, QStringLiteral("缺少“%1”").arg(name));
        return *std::move(bytes);
    }

    // Adds the XML reader's line number and message, so a malformed part names where it broke.
    [[noreturn]] void xmlError(const QString& name, const QXmlStreamReader& reader) const
    {
        damaged(
            m_path,
            QStringLiteral("“%1”第 %2 行：%3").arg(name).arg(reader.lineNumber()).arg(reader.errorString()));
    }

private:
    [[noreturn]] void tooLarge() const
    {
        throw ImportError(
            QStringLiteral("无法读取文件“%1”：其中的工作表过大（超过 256 MB）。").arg(fileShown(m_path)));
    }

    QString m_path;
    unzFile m_zip = nullptr;
};

/// A relationship target resolved against the folder of the part that names it.
QString resolved(const QString& folder, const QString& target)
{
    // A leading slash makes the target absolute within the package: "/xl/sharedStrings.xml" gives
    // "xl/sharedStrings.xml". Otherwise "worksheets/sheet1.xml" under folder "xl" gives
    // "xl/worksheets/sheet1.xml", and cleanPath folds any ".." steps.
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(folder.isEmpty() ? target : folder + u'/' + target);
}

struct Relationship
{
    QString type;
    QString target;
};

/// The relationships of a part (its .rels file), by ID.
QHash<QString, Relationship> relationships(Package& package, const QString& relsName, const QString& folder)
{
    // A missing .rels part gives an empty map, not an error. A repeated Id keeps the relationship
    // read last.
    QHash<QString, Relationship> found;
    const std::optional<QByteArray> bytes = package.part(relsName);
    if (!bytes)
        return found;
    QXmlStreamReader reader(*bytes);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Relationship")) {
            const QXmlStreamAttributes a = reader.attributes();
            found.insert(a.value(QLatin1String("Id")).toString(),
                         {a.value(QLatin1String("Type")).toString(),
                          resolved(folder, a.value(QLatin1String("Target")).toString())});
        }
    }
    if (reader.hasError())
        package.xmlError(relsName, reader);
    return found;
}

// Matches on the end of the type URI, so the namespace before it does not matter; the first match
// in the hash's order is returned, and an empty string when none matches.
QString targetOfType(const QHash<QString, Relationship>& rels, QLatin1String typeEnd)
{
    for (const Relationship& r : rels)
        if (r.type.endsWith(typeEnd))
            return r.target;
    return {};
}

/// A text with the spreadsheet's escapes of characters XML cannot carry ("_x000D_" for a carriage
/// return, "_x005F_" for the underscore that starts such an escape) turned back into them.
QString unescaped(const QString& text)
{
    // Most texts hold no escape and are returned without being copied.
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape takes seven characters: '_', 'x', four hex digits and '_', so i + 6 is the
        // closing underscore. "_x000D_" gives code 0x000D, and i moves on to the closing
        // underscore. A run that is not hex, such as "_xabcz_", is copied as it stands.
        if (text.at(i) == u'_' && i + 6 < text.size() && text.at(i + 1) == u'x' && text.at(i + 6) == u'_') {
            bool ok = false;
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

/// The text of a string item (<si> or <is>): its <t> elements, phonetic runs (<rPh>) left out.
/// The reader stands on the item's start and ends on its end.
QString itemText(QXmlStreamReader& reader, QLatin1String itemName)
{
    QString text;
    // phonetic counts the open <rPh> elements, so a <t> inside a phonetic run is skipped.
    // readElementText leaves the reader on </t>, so the end tags seen here belong to runs,
    // phonetic runs and the item itself.
    int phonetic = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (reader.name() == QLatin1String("t") && phonetic == 0)
                text += unescaped(reader.readElementText());
        } else if (reader.isEndElement()) {
            // Only the item's own end tag stops the loop; end tags of other names pass through.
            if (reader.name() == QLatin1String("rPh"))
                --phonetic;
            else if (reader.name() == itemName)
                break;
        }
    }
    return text;
}

QStringList sharedStrings(Package& package, const QString& name)
{
    // The list position is the index that a cell with t="s" gives in its <v>, so each <si> appends
    // exactly one entry, empty ones included. A workbook with no shared-strings part gives an
    // empty list.
    QStringList strings;
    if (name.isEmpty())
        return strings;
    const std::optional<QByteArray> bytes = package.part(name);
    if (!bytes)
        return strings;
    QXmlStreamReader reader(*bytes);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("si"))
            strings.append(itemText(reader, QLatin1String("si")));
    }
    if (reader.hasError())
        package.xmlError(name, reader);
    return strings;
}

/// Per cell style (the index a cell's s attribute names): whether it shows a date.
QList<bool> dateStyles(Package& package, const QString& name)
{
    // The styles schema places <numFmts> before <cellXfs>, so codes is filled by the time each
    // <xf> is read. Only an <xf> inside <cellXfs> counts, because those are the styles a cell's s
    // attribute indexes. With no styles part the list is empty, and every number cell is read as a
    // plain number.
    QList<bool> styles;
    if (name.isEmpty())
        return styles;
    const std::optional<QByteArray> bytes = package.part(name);
    if (!bytes)
        return styles;
    QHash<int, QString> codes;
    QXmlStreamReader reader(*bytes);
    bool inCellXfs = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QXmlStreamAttributes a = reader.attributes();
            if (reader.name() == QLatin1String("numFmt"))
                codes.insert(a.value(QLatin1String("numFmtId")).toInt(),
                             a.value(QLatin1String("formatCode")).toString());
            else if (reader.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && reader.name() == QLatin1String("xf")) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                // A built-in id has no entry in codes and is judged by its id alone.
                styles.append(IsDateFormat(id, codes.value(id)));
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    if (reader.hasError())
        package.xmlError(name, reader);
    return styles;
}

/// Whether the text is a plain decimal number: an optional minus, digits with an optional
/// fraction, an optional exponent. Every reader of numbers takes these alike.
bool isPlainNumber(QStringView text)
{
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9')
            ++i;
        return i > start;
    };
    if (i < text.size() && text.at(i) == u'-')
        ++i;
    if (!digits())
        return false;
    if (i < text.size() && text.at(i) == u'.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < text.size() && (text.at(i) == u'e' || text.at(i) == u'E')) {
        ++i;
        if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
            ++i;
        if (!digits())
            return false;
    }
    return i == text.size();
}

/// A number cell's value. The plain decimal form a workbook stores is read straight (correctly
/// rounded, as QString::toDouble reads it, at a fraction of its cost: ten thousand prices are read
/// for one price list); any other form as QString::toDouble reads it.
std::optional<double> cellNumber(QStringView value)
{
    const QStringView text = value.trimmed();
    char ascii[64];
    if (text.size() < qsizetype(sizeof ascii) && isPlainNumber(text)) {
        for (qsizetype i = 0; i < text.size(); ++i)
            ascii[i] = char(text.at(i).unicode());
        double number = 0;
        const auto [end, ec] = std::from_chars(ascii, ascii + text.size(), number);
        if (ec == std::errc() && end == ascii + text.size())
            return number;
    }
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

/// The column of a cell reference ("C7" gives 2); -1 when there is none.
int columnOf(QStringView reference)
{
    // The letters form a base-26 number with A as 1: "AB" is 1*26 + 2 = 28, which gives column 27.
    // A column above 16384 (XFD, the sheet's last) or a letter outside A to Z gives -1. Digits
    // after the letters are not read here.
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference.at(i).isLetter(); ++i) {
        const char16_t c = reference.at(i).toUpper().unicode();
        if (c < u'A' || c > u'Z')
            return -1;
        column = column * 26 + (c - u'A' + 1);
        if (column > 16384)
            return -1;
    }
    return i == 0 ? -1 : column - 1;
}

// What findSheet resolves: the chosen sheet's part and name, each listed sheet that has a known
// relationship, the parts for shared strings and styles (empty when the workbook names none), and
// the date system.
struct Workbook
{
    QString sheetPart;
    QString sheetName;
    QList<XlsxSheet> sheets;
    QString sharedStringsPart;
    QString stylesPart;
    bool date1904 = false;
};

/// The workbook's sheets and the one to read: the one named `wanted`, or without a name the one
/// the workbook opens on (its active sheet when that is visible, else the first visible one).
Workbook findSheet(Package& package, const QString& path, const QString& wanted)
{
    const QHash<QString, Relationship> packageRels =
        relationships(package, QStringLiteral("_rels/.rels"), {});
    // The package's relationships name the workbook part; without them the usual "xl/workbook.xml"
    // is tried, and it must exist.
    QString bookPart = targetOfType(packageRels, QLatin1String("/officeDocument"));
    if (bookPart.isEmpty())
        bookPart = QStringLiteral("xl/workbook.xml");
    const QByteArray book = package.requiredPart(bookPart);
    const qsizetype slash = bookPart.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : bookPart.left(slash);
    // The workbook's own relationships sit in a _rels folder beside it: "xl/workbook.xml" gives
    // "xl/_rels/workbook.xml.rels", and their targets resolve against "xl".
    const QString relsName = (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") +
                             bookPart.mid(slash + 1) + QStringLiteral(".rels");
    const QHash<QString, Relationship> rels = relationships(package, relsName, folder);

    Workbook found;
    QStringList sheetIds;
    qsizetype activeTab = 0;
    QXmlStreamReader reader(book);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        if (reader.name() == QLatin1String("workbookPr")) {
            const QStringView value = a.value(QLatin1String("date1904"));
            found.date1904 = value == QLatin1String("1") || value == QLatin1String("true");
        } else if (reader.name() == QLatin1String("workbookView") &&
                   a.hasAttribute(QLatin1String("activeTab"))) {
            activeTab = a.value(QLatin1String("activeTab")).toInt();
        } else if (reader.name() == QLatin1String("sheet")) {
            QString id;
            for (const QXmlStreamAttribute& attribute : a)
                if (attribute.name() == QLatin1String("id")) // r:id, whatever the prefix
                    id = attribute.value().toString();
            // A sheet whose id has no relationship is left out of both lists, so sheets and
            // sheetIds keep the same indices.
            if (!rels.contains(id))
                continue;
            const QStringView state = a.value(QLatin1String("state"));
            found.sheets.append({a.value(QLatin1String("name")).toString(),
                                 state == QLatin1String("hidden") || state == QLatin1String("veryHidden")});
            sheetIds.append(id);
        }
    }
    if (reader.hasError())
        package.xmlError(bookPart, reader);
    if (found.sheets.isEmpty())
        throw ImportError(QStringLiteral("文件“%1”中没有工作表。").arg(fileShown(path)));
    qsizetype chosen = -1;
    if (!wanted.isEmpty()) {
        // Names compare exactly, letter case included; of equal names the first wins.
        for (qsizetype i = 0; i < found.sheets.size() && chosen < 0; ++i)
            if (found.sheets.at(i).name == wanted)
                chosen = i;
        if (chosen < 0) {
            QStringList names;
            for (const XlsxSheet& sheet : std::as_const(found.sheets))
                names.append(QStringLiteral("“%1”").arg(sheet.name));
            throw ImportError(QStringLiteral("文件“%1”中没有名为“%2”的工作表；其中的工作表：%3。")
                                  .arg(fileShown(path), wanted, names.join(QStringLiteral("、"))));
        }
    } else if (activeTab >= 0 && activeTab < found.sheets.size() && !found.sheets.at(activeTab).hidden) {
        chosen = activeTab;
    } else {
        for (qsizetype i = 0; i < found.sheets.size() && chosen < 0; ++i)
            if (!found.sheets.at(i).hidden)
                chosen = i;
        // When every sheet is hidden, none was chosen and the first sheet is read.
        chosen = std::max<qsizetype>(chosen, 0);
    }
    found.sheetName = found.sheets.at(chosen).name;
    // sheetIds shares its indices with sheets, so the chosen index finds that sheet's relationship
    // target.
    found.sheetPart = rels.value(sheetIds.at(chosen)).target;
    found.sharedStringsPart = targetOfType(rels, QLatin1String("/sharedStrings"));
    found.stylesPart = targetOfType(rels, QLatin1String("/styles"));
    return found;
}

/// A cell range "B2:C4" (or one cell "B2") as first and last row (from 1) and column (from 0).
struct CellRange
{
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;
};

std::optional<CellRange> cellRange(QStringView reference)
{
    // A corner needs letters and then a row of at least 1: "B" alone and "B0" fail, and so does
    // the whole range.
    const auto corner = [](QStringView cell) -> std::optional<std::pair<int, int>> {
        const int column = columnOf(cell);
        qsizetype digits = 0;
        while (digits < cell.size() && cell.at(digits).isLetter())
            ++digits;
        bool ok = false;
        const int row = cell.mid(digits).toInt(&ok);
        if (column < 0 || !ok || row < 1)
            return std::nullopt;
        return std::pair{row, column};
    };
    const qsizetype colon = reference.indexOf(u':');
    const auto first = corner(colon < 0 ? reference : reference.left(colon));
    const auto last = corner(colon < 0 ? reference : reference.mid(colon + 1));
    if (!first || !last)
        return std::nullopt;
    // The corners are ordered, so "C4:B2" gives rows 2 to 4 and columns 1 to 2, the same block as
    // "B2:C4". A single cell is both its first and its last corner.
    return CellRange{std::min(first->first, last->first), std::max(first->first, last->first),
                     std::min(first->second, last->second), std::max(first->second, last->second)};
}

/// Every cell of a merged range shows the value of its first cell: the rows of the file that the
/// range covers get that value in each of its columns. No workbook merges more cells than this.
constexpr qint64 kMaxMergedCells = 20'000'000;

// Needs rows sorted by number, as lower_bound requires. A range is skipped when its first cell's
// row was dropped as blank or when that cell is empty. Filling covers only the rows present from
// the anchor down to lastRow; blank rows in between are not created.
void fillMergedCells(SheetRows& rows, const QList<CellRange>& merges, const QString& path)
{
    qint64 filled = 0;
    for (const CellRange& range : merges) {
        const auto anchorRow =
            std::lower_bound(rows.cbegin(), rows.cend(), range.firstRow,
                             [](const SheetRow& r, int number) { return r.number < number; });
        if (anchorRow == rows.cend() || anchorRow->number != range.firstRow)
            continue;
        const QString value = anchorRow->cell(range.firstColumn);
        const bool error = anchorRow->errorColumns.contains(range.firstColumn);
        if (value.isEmpty())
            continue;
        const qsizetype start = anchorRow - rows.cbegin();
        for (qsizetype r = start; r < rows.size() && rows.at(r).number <= range.lastRow; ++r) {
            SheetRow& row = rows[r];
            // filled counts every cell written over all ranges. A range two columns wide across
            // 100 rows adds 200, and the running total is checked against kMaxMergedCells before
            // anything more is written.
            filled += range.lastColumn - range.firstColumn + 1;
            if (filled > kMaxMergedCells)
                damaged(path, QStringLiteral("合并的单元格过多"));
            while (row.cells.size() <= range.lastColumn)
                row.cells.append(QString());
            for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
                row.cells[c] = value;
                // An error in the anchor marks each copy as an error too, so each covered cell can
                // be refused like the anchor.
                if (error && !row.errorColumns.contains(c))
                    row.errorColumns.append(c);
            }
        }
    }
}

} // namespace

QString XlsxNumberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen significant digits drop binary noise: 12.300000000000001 prints as 12.3. 'g'
    // switches to an exponent below 1e-4 and from 1e15 up.
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(u'e'))
        return text;
    // Beyond the plain range of 'g': written out with the digits it holds.
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    text = QString::number(value, 'f', std::clamp(14 - magnitude, 0, 300));
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

QString XlsxDateText(double serial, bool date1904)
{
    // Serial 0.75 gives 64800 seconds, which shows as 18:00:00. Serial 0.999999 rounds to 86400
    // seconds and moves to the next day at 00:00:00.
    double whole = std::floor(serial);
    // Whole seconds of the day, rounded: 0.5 of a day is 12:00:00, not 11:59:59.
    qint64 seconds = qint64(std::llround((serial - whole) * 86400.0));
    if (seconds >= 86400) {
        whole += 1;
        seconds -= 86400;
    }
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    // In the 1900 system a serial below 1 is a time with no day; in the 1904 system serial 0 is a
    // real day and keeps its date.
    if (whole == 0 && !date1904)
        return time.toString(QStringLiteral("HH:mm:ss"));
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(qint64(whole));
    else
        // The 1900 system counts a 29 February 1900 that never was: serial 60. Before it the days
        // count from 31 December 1899.
        date = whole < 61 ? QDate(1899, 12, 31).addDays(qint64(whole))
                          : QDate(1899, 12, 30).addDays(qint64(whole));
    // Serial 61 falls one day after serial 59, and serial 60 falls on the same day as 61.
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd"));
    return seconds == 0 ? day : day + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

bool IsDateFormat(int numFmtId, const QString& formatCode)
{
    // Built-in date and time formats, with those of the Chinese, Japanese and Korean editions.
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36) ||
        (numFmtId >= 45 && numFmtId <= 47) || (numFmtId >= 50 && numFmtId <= 58))
        return true;
    // Ids from 164 up are custom. A custom id with no code, or a built-in id outside the ranges
    // above, is not a date.
    if (numFmtId < 164 || formatCode.isEmpty())
        return false;
    // Quoted literals and bracketed parts are skipped. "[Red]0.00" is no date and "[h]:mm" is; in
    // 0.00"m" the m is quoted, so that format is no date either.
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode.at(i);
        if (quoted) {
            quoted = c != u'"';
            continue;
        }
        if (bracket) {
            // [h], [mm], [ss]: elapsed time; colours and locales say nothing.
            if (c == u']')
                bracket = false;
            else if (QStringLiteral("hHmMsS").contains(c) && formatCode.at(i - 1) == u'[')
                return true;
            continue;
        }
        if (c == u'"')
            quoted = true;
        else if (c == u'[')
            bracket = true;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i; // the next character is shown as it is
        else if (QStringLiteral("yYmMdDhHsS").contains(c))
            return true;
        else if (c == u';')
            break; // the first section decides
    }
    return false;
}

SheetRows ReadXlsx(const QString& path)
{
    // An empty name picks the sheet the workbook opens on.
    return ReadXlsxSheet(path, {}).rows;
}

XlsxContent ReadXlsxSheet(const QString& path, const QString& sheetName)
{
    Package package(path);
    const Workbook book = findSheet(package, path, sheetName);
    const QStringList strings = sharedStrings(package, book.sharedStringsPart);
    const QList<bool> dates = dateStyles(package, book.stylesPart);
    const QByteArray sheet = package.requiredPart(book.sheetPart);

    SheetRows rows;
    SheetRow row;
    bool inRow = false;
    // A row joins rows only when some cell holds text other than spaces. endRow is called at each
    // </row>, at each <row> start and once after the loop; inRow turns a second call for the same
    // row into a no-op.
    const auto endRow = [&] {
        if (inRow) {
            bool blank = true;
            for (const QString& cell : std::as_const(row.cells))
                blank = blank && cell.trimmed().isEmpty();
            if (!blank)
                rows.append(std::move(row));
        }
        inRow = false;
    };

    QList<CellRange> merges;
    QXmlStreamReader reader(sheet);
    int nextRowNumber = 1;
    int nextColumn = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("row")) {
            endRow();
            continue;
        }
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("mergeCell")) {
            if (const auto range = cellRange(reader.attributes().value(QLatin1String("ref"))))
                merges.append(*range);
            continue;
        }
        if (reader.name() == QLatin1String("row")) {
            endRow();
            bool ok = false;
            const int number = reader.attributes().value(QLatin1String("r")).toInt(&ok);
            // A row without a valid r takes the number after the previous row. A row r="5" after
            // row 2 keeps 5, so the numbers match the file's own even when empty rows are left
            // out.
            row = SheetRow{ok && number > 0 ? number : nextRowNumber, {}};
            nextRowNumber = row.number + 1;
            nextColumn = 0;
            inRow = true;
            continue;
        }
        if (reader.name() != QLatin1String("c") || !inRow)
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        const QStringView reference = a.value(QLatin1String("r"));
        // A cell without r takes the column after the previous cell in its row. A reference that
        // gives no valid column is a malformed sheet and throws.
        const int column = reference.isEmpty() ? nextColumn : columnOf(reference);
        if (column < 0)
            package.xmlError(book.sheetPart, reader);
        nextColumn = column + 1;
        const QStringView type = a.value(QLatin1String("t"));
        // A missing s reads as 0, the default cell style.
        const int style = a.value(QLatin1String("s")).toInt();
        QString value;
        QString inlineText;
        bool hasInline = false;
        while (!reader.atEnd()) {
            reader.readNext();
            // This loop takes the cell's children up to </c>, so the outer loop never sees its <v>
            // or <is>.
            if (reader.isEndElement() && reader.name() == QLatin1String("c"))
                break;
            if (!reader.isStartElement())
                continue;
            if (reader.name() == QLatin1String("v"))
                value = reader.readElementText();
            else if (reader.name() == QLatin1String("is")) {
                inlineText = itemText(reader, QLatin1String("is"));
                hasInline = true;
            } else if (reader.name() == QLatin1String("f")) {
                reader.skipCurrentElement(); // the formula itself; its cached value is in <v>
            }
        }
        QString text;
        // t="s": <v> holds an index into strings. An index that is not a number or is out of range
        // throws rather than yielding an empty cell.
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= strings.size())
                damaged(path, QStringLiteral("单元格引用了不存在的共享字符串"));
            text = strings.at(index);
        } else if (type == QLatin1String("inlineStr")) {
            text = hasInline ? inlineText : value;
        } else if (type == QLatin1String("b")) {
            text = value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == QLatin1String("e")) {
            // An error cell with no cached value shows as #N/A, and its column is listed either
            // way.
            text = value.isEmpty() ? QStringLiteral("#N/A") : value;
            row.errorColumns.append(column);
        } else if (type == QLatin1String("str") || value.isEmpty()) {
            text = value;
        } else {
            const std::optional<double> number = cellNumber(value);
            if (!number)
                text = value;
            else if (style >= 0 && style < dates.size() && dates.at(style) && *number >= 0)
                text = XlsxDateText(*number, book.date1904);
            else
                text = XlsxNumberText(*number);
        }
        // Empty texts are not stored, so a row's cells grow only up to its last non-empty column,
        // and any gaps are empty strings.
        if (text.isEmpty())
            continue;
        while (row.cells.size() <= column)
            row.cells.append(QString());
        row.cells[column] = text;
    }
    if (reader.hasError())
        package.xmlError(book.sheetPart, reader);
    endRow();
    if (!merges.isEmpty()) {
        // Rows are read in the order the sheet lists them, which is the order of their numbers.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const SheetRow& a, const SheetRow& b) { return a.number < b.number; });
        // The sort is stable, so rows that share a number keep their file order for the
        // lower_bound in fillMergedCells.
        fillMergedCells(rows, merges, path);
    }
    return {std::move(rows), book.sheetName, book.sheets};
}
