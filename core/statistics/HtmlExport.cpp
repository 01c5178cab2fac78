/*
 * Builds the HTML page in a memory buffer and writes it to the export target's temporary file in
 * chunks, committing the target only after the last chunk is written and flushed. Any failed open,
 * write or flush goes through failWith, which passes errno and Qt's message to the target. A
 * cancel from progress returns false before the commit.
 */
#include "core/statistics/HtmlExport.h"

#include "core/common/ExportTarget.h"

#include <QFile>
#include <cerrno>

namespace {

QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

QByteArray alignOf(const StatSheet& sheet, qsizetype column)
{
    // value() gives false for a column past the end of centred, so such a column stays
    // left-aligned by the page's style.
    return sheet.centred.value(column) ? QByteArray(" style=\"text-align:center\"") : QByteArray();
}

/// The system's reason for the failed open, write or flush of `file`.
[[noreturn]] void failWith(const ExportTarget& target, const QFile& file)
{
    target.failSystem(errno, file.errorString());
}

} // namespace

bool ExportHtml(const StatSheet& sheet, const QString& path, const ExportProgress& progress)
{
    ExportTarget target(path);
    QFile file(target.temporaryPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        failWith(target, file);
    QByteArray out;
    // A short write counts as a failure; clearing the buffer afterwards keeps memory near one
    // chunk.
    const auto flush = [&] {
        if (file.write(out) != out.size())
            failWith(target, file);
        out.clear();
    };
    const qsizetype columns = sheet.headings.size();
    out += "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           escaped(sheet.title) +
           "</title>\n<style>table{border-collapse:collapse}th,td{border:1px solid #999;padding:2px 6px;"
           "text-align:left;vertical-align:middle;white-space:nowrap}th{font-weight:bold}</style>\n"
           "</head>\n<body>\n<table>\n<thead><tr>";
    for (qsizetype c = 0; c < columns; ++c)
        out += "<th" + alignOf(sheet, c) + ">" + escaped(sheet.headings.at(c)) + "</th>";
    out += "</tr></thead>\n<tbody>\n";
    const qsizetype total = sheet.rows.size();
    for (qsizetype r = 0; r < total; ++r) {
        out += "<tr>";
        for (qsizetype c = 0; c < columns; ++c)
            out += "<td" + alignOf(sheet, c) + ">" + escaped(sheet.cell(r, c)) + "</td>";
        out += "</tr>\n";
        // The buffer is written once it passes 65 536 bytes, so a large sheet never sits whole in
        // memory.
        if (out.size() > (1 << 16))
            flush();
        // Progress is asked every 2000 rows: at r = 1999 it reports 2000 of total. A false answer
        // leaves before commit.
        if (progress && (r % 2000 == 1999) && !progress(r + 1, total))
            return false;
    }
    out += "</tbody>\n</table>\n</body>\n</html>\n";
    flush();
    // Flushing Qt's own buffer here lets a late write failure be reported before the target is
    // committed.
    if (!file.flush())
        failWith(target, file);
    file.close();
    target.commit();
    return true;
}
