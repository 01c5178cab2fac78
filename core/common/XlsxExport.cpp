/*
 * Exports a sheet through libxlsxwriter into ExportTarget's temporary path, which is committed
 * only once the workbook closes without error. Headings go in row 0 in bold with widths converted
 * from pixels. Data row r goes in row r+1, with number columns as numbers formatted to the
 * decimals of their text and the other columns as strings. Progress is reported every 2000 rows,
 * and a false answer stops the loop; the workbook is still closed but not committed.
 */
#include "core/common/XlsxExport.h"

#include "core/common/Decimal.h"
#include "core/common/ExportTarget.h"

#include <QHash>
#include <algorithm>
#include <cerrno>
#include <xlsxwriter.h>

namespace {

/// A grid column of `pixels` in the spreadsheet's character widths.
double columnWidth(int pixels)
{
    // Example: the default 64 pixels give (64-5)/7 ≈ 8.43, and 5 pixels or fewer give 0.
    return pixels <= 5 ? 0.0 : (pixels - 5) / 7.0;
}

/// The number formats that show a value with as many decimals as its grid text ("0", "0.00").
class NumberFormats
{
public:
    explicit NumberFormats(lxw_workbook* book) : m_book(book) {}

    lxw_format* forText(const QString& text)
    {
        const qsizetype point = text.indexOf(u'.');
        // Decimals are counted from the point to the end: "12.50" gives 2 and "7" gives 0.
        const int decimals = point < 0 ? 0 : int(text.size() - point - 1);
        // The reference inserts a null entry on first use, which the next lines fill, so each
        // decimal count creates one workbook format.
        lxw_format*& format = m_formats[decimals];
        if (!format) {
            format = workbook_add_format(m_book);
            const QByteArray code = decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
            format_set_num_format(format, code.constData());
        }
        return format;
    }

private:
    lxw_workbook* m_book;
    QHash<int, lxw_format*> m_formats;
};

} // namespace

bool ExportXlsx(const ExportSheet& sheet, const QString& path, const ExportProgress& progress)
{
    ExportTarget target(path);
    const QByteArray file = target.temporaryPath().toUtf8();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go out as they are written
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    if (!book)
        target.fail(QStringLiteral("无法创建工作簿。"));
    lxw_worksheet* ws = workbook_add_worksheet(book, nullptr);
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    NumberFormats formats(book);
    lxw_format* plain = workbook_add_format(book);

    const auto columns = lxw_col_t(sheet.headings.size());
    for (lxw_col_t c = 0; c < columns; ++c) {
        // A column without an entry in sheet.widths gets 64 pixels.
        worksheet_set_column(ws, c, c, columnWidth(sheet.widths.value(c, 64)), nullptr);
        worksheet_write_string(ws, 0, c, sheet.headings.at(c).toUtf8().constData(), bold);
    }
    bool cancelled = false;
    const qsizetype total = sheet.rows.size();
    for (qsizetype r = 0; r < total && !cancelled; ++r) {
        const QStringList& cells = sheet.rows.at(r);
        const auto row = lxw_row_t(r + 1);
        if (std::all_of(cells.cbegin(), cells.cend(), [](const QString& t) { return t.isEmpty(); })) {
            // A row without any text is still a row of the grid: its cells are written blank.
            for (lxw_col_t c = 0; c < columns; ++c)
                worksheet_write_blank(ws, row, c, plain);
            continue;
        }
        for (lxw_col_t c = 0; c < columns; ++c) {
            // value() answers an empty text for a row shorter than the headings, so its missing
            // cells are skipped.
            const QString text = cells.value(c);
            if (text.isEmpty())
                continue;
            if (sheet.numeric.value(c)) {
                // A number column's cell that doesn't parse as a Decimal falls through and is
                // written as a string.
                if (const std::optional<Decimal> number = Decimal::tryParse(text)) {
                    // The format is chosen from the trimmed text so that blanks after the digits
                    // aren't counted as decimals.
                    worksheet_write_number(ws, row, c, number->toDouble(), formats.forText(text.trimmed()));
                    continue;
                }
            }
            worksheet_write_string(ws, row, c, text.toUtf8().constData(), nullptr);
        }
        // The check r % 2000 == 1999 reports after rows 2000, 4000 and so on, passing the count
        // done and the total.
        if (progress && (r % 2000 == 1999) && !progress(r + 1, total))
            cancelled = true;
    }
    // errno is cleared first so that the value read right after the close belongs to
    // workbook_close.
    errno = 0;
    const lxw_error closed = workbook_close(book);
    const int error = errno;
    // A cancelled export returns before commit, whatever the close answered.
    if (cancelled)
        return false;
    if (closed != LXW_NO_ERROR)
        target.failSystem(error, QString::fromUtf8(lxw_strerror(closed)));
    target.commit();
    return true;
}
