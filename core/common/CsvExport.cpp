/*
 * Writes rows of cell texts as CSV bytes to ExportTarget's temporary path. Each cell first gets
 * the formula guard if a spreadsheet would read it as a formula. It is then quoted when it holds a
 * comma, a quote, a line break or blanks at either end. ExportCsv gathers lines in a buffer and
 * writes it once it passes 64 KiB. The target is committed only after every write, flush and close
 * succeeded.
 */
#include "core/common/CsvExport.h"

#include "core/common/ExportTarget.h"

#include <QFile>

namespace {

QString quoted(QString cell)
{
    // The guard goes on first; being a tab, it then makes the blank-at-the-ends rule quote the
    // cell.
    if (CsvCellReadAsFormula(cell))
        cell.prepend(kCsvFormulaGuard);
    static const QString special = QStringLiteral(",\"\r\n");
    bool needsQuotes = false;
    for (const QChar c : cell)
        if (special.contains(c)) {
            needsQuotes = true;
            break;
        }
    // Blanks at either end are kept by quoting: readers may trim an unquoted cell.
    if (!needsQuotes && !cell.isEmpty() && (cell.front().isSpace() || cell.back().isSpace()))
        needsQuotes = true;
    if (!needsQuotes)
        return cell;
    QString text = cell;
    // Example: a"b becomes "a""b".
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

} // namespace

bool CsvCellReadAsFormula(QStringView cell)
{
    if (cell.isEmpty() || !QStringView(u"=+-@").contains(cell.front()))
        return false;
    if (cell.front() != u'-')
        return true;
    // A plain negative number: digits with at most one decimal point.
    const QStringView digits = cell.mid(1);
    qsizetype points = 0;
    qsizetype figures = 0;
    for (const QChar c : digits) {
        if (c == u'.')
            ++points;
        else if (c.unicode() >= u'0' && c.unicode() <= u'9')
            ++figures;
        else
            return true;
    }
    return points > 1 || figures == 0;
}

QByteArray CsvLine(const QStringList& cells)
{
    QString line;
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (c > 0)
            line += u',';
        line += quoted(cells.at(c));
    }
    return line.toUtf8();
}

bool ExportCsv(const ExportSheet& sheet, const QString& path, const ExportProgress& progress)
{
    ExportTarget target(path);
    QFile file(target.temporaryPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        target.fail(file.errorString());
    // The UTF-8 byte-order mark is the first thing in the file.
    QByteArray buffer("\xEF\xBB\xBF");
    buffer += CsvLine(sheet.headings) + "\r\n";
    const auto flush = [&] {
        if (file.write(buffer) != buffer.size())
            target.fail(file.errorString());
        buffer.clear();
    };
    const qsizetype total = sheet.rows.size();
    for (qsizetype r = 0; r < total; ++r) {
        QStringList cells = sheet.rows.at(r);
        // Short rows are padded with empty cells up to the heading count, so every line has the
        // same number of fields.
        while (cells.size() < sheet.headings.size())
            cells.append(QString());
        buffer += CsvLine(cells) + "\r\n";
        if (buffer.size() > (1 << 16))
            flush();
        // Progress is reported every 2000 rows, for example (2000, total) after the row with index
        // 1999. A false answer returns before commit, so the target file is not committed.
        if (progress && (r % 2000 == 1999) && !progress(r + 1, total))
            return false;
    }
    flush();
    if (!file.flush())
        target.fail(file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        target.fail(file.errorString());
    // Reached only after the last write, the flush and the close raised no error.
    target.commit();
    return true;
}
