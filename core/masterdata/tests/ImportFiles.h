#pragma once

// Files to import, made by the tests themselves: workbooks through libxlsxwriter (the writer behind
// many spreadsheet exports), hand-assembled zip packages for what it never writes, and CSV text in
// each encoding.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringEncoder>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <xlsxwriter.h>
#include <zip.h>

namespace ImportFiles {

/// A workbook whose first sheet holds `rows`: texts as strings, doubles as numbers, a QDate as a
/// date-formatted number, a QPair<double, QString> as a formula with that cached value. With
/// `inlineStrings` (the writer's constant-memory mode) texts are inline strings instead of shared.
inline void writeXlsx(const QString& path, const QList<QVariantList>& rows, bool inlineStrings = false,
                      const QList<int>& blankRowsBefore = {})
{
    lxw_workbook_options options{};
    options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(path.toUtf8().constData(), &options);
    QVERIFY(book);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "价目表");
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy/m/d");
    lxw_row_t r = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (blankRowsBefore.contains(int(i)))
            r += 2;
        for (lxw_col_t c = 0; c < lxw_col_t(rows.at(i).size()); ++c) {
            const QVariant& v = rows.at(i).at(c);
            if (v.typeId() == QMetaType::QString) {
                if (!v.toString().isEmpty())
                    worksheet_write_string(sheet, r, c, v.toString().toUtf8().constData(), nullptr);
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) {
                worksheet_write_number(sheet, r, c, v.toDouble(), nullptr);
            } else if (v.typeId() == QMetaType::QDate) {
                const QDate d = v.toDate();
                lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, r, c, &when, dateFormat);
            } else if (v.metaType() == QMetaType::fromType<QPair<double, QString>>()) {
                const auto formula = v.value<QPair<double, QString>>();
                worksheet_write_formula_num(sheet, r, c, formula.second.toUtf8().constData(), nullptr,
                                            formula.first);
            }
        }
        ++r;
    }
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);
}

/// A zip package of the given parts, stored as they are.
inline void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts)
{
    zipFile zip = zipOpen64(path.toUtf8().constData(), APPEND_STATUS_CREATE);
    QVERIFY(zip);
    for (const auto& [name, content] : parts) {
        QCOMPARE(zipOpenNewFileInZip(zip, name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                     Z_DEFLATED, Z_DEFAULT_COMPRESSION),
                 ZIP_OK);
        QCOMPARE(zipWriteInFileInZip(zip, content.constData(), unsigned(content.size())), ZIP_OK);
        QCOMPARE(zipCloseFileInZip(zip), ZIP_OK);
    }
    QCOMPARE(zipClose(zip, nullptr), ZIP_OK);
}

inline const QByteArray kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)";
inline const QByteArray kPackageRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

/// A hand-made workbook: `workbook` is the <workbook> element's content, the sheet part's <sheetData>
/// content, shared strings (the <sst> content) and the cell styles' number formats.
inline void writeHandMadeXlsx(const QString& path, const QByteArray& workbookContent,
                              const QByteArray& sheetData, const QByteArray& sharedStrings,
                              const QByteArray& styles)
{
    const QByteArray ns =
        R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    writeZip(
        path,
        {{QStringLiteral("[Content_Types].xml"), kContentTypes},
         {QStringLiteral("_rels/.rels"), kPackageRels},
         {QStringLiteral("xl/workbook.xml"),
          "<?xml version=\"1.0\"?><workbook" + ns + ">" + workbookContent + "</workbook>"},
         {QStringLiteral("xl/_rels/workbook.xml.rels"),
          R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
          R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/sharedStrings.xml"/>)"
          R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
          "</Relationships>"},
         {QStringLiteral("xl/worksheets/sheet1.xml"),
          "<?xml version=\"1.0\"?><worksheet" + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>"},
         {QStringLiteral("xl/sharedStrings.xml"),
          "<?xml version=\"1.0\"?><sst" + ns + ">" + sharedStrings + "</sst>"},
         {QStringLiteral("xl/styles.xml"),
          "<?xml version=\"1.0\"?><styleSheet" + ns + ">" + styles + "</styleSheet>"}});
}

/// A sheet of a hand-made workbook: its name, its state ("hidden", "veryHidden" or none), the
/// <sheetData> content and what follows it in the sheet (<mergeCells> …).
struct HandMadeSheet
{
    QString name;
    QByteArray state;
    QByteArray sheetData;
    QByteArray afterData;
};

/// A row of inline-string cells for a hand-made sheet: row `number`, column A first.
inline QByteArray inlineRow(int number, const QStringList& cells)
{
    QByteArray row = "<row r=\"" + QByteArray::number(number) + "\">";
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (cells.at(c).isEmpty())
            continue;
        const QByteArray ref = QByteArray(1, char('A' + c)) + QByteArray::number(number);
        row += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + cells.at(c).toHtmlEscaped().toUtf8() +
               "</t></is></c>";
    }
    return row + "</row>";
}

/// A hand-made workbook of several sheets; `activeTab` (from 0) is the workbook view's active
/// sheet, none when negative.
inline void writeSheetsXlsx(const QString& path, const QList<HandMadeSheet>& sheets, int activeTab = -1)
{
    const QByteArray ns =
        R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    QByteArray book = "<?xml version=\"1.0\"?><workbook" + ns + ">";
    if (activeTab >= 0)
        book += "<bookViews><workbookView activeTab=\"" + QByteArray::number(activeTab) + "\"/></bookViews>";
    book += "<sheets>";
    QByteArray rels =
        R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    QList<QPair<QString, QByteArray>> parts{{QStringLiteral("[Content_Types].xml"), kContentTypes},
                                            {QStringLiteral("_rels/.rels"), kPackageRels}};
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const HandMadeSheet& sheet = sheets.at(i);
        const QByteArray n = QByteArray::number(i + 1);
        book += "<sheet name=\"" + sheet.name.toHtmlEscaped().toUtf8() + "\" sheetId=\"" + n +
                "\" r:id=\"rId" + n + "\"" +
                (sheet.state.isEmpty() ? QByteArray() : " state=\"" + sheet.state + "\"") + "/>";
        rels +=
            R"(<Relationship Id="rId)" + n +
            R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet)" +
            n + R"(.xml"/>)";
        parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                      "<?xml version=\"1.0\"?><worksheet" + ns + "><sheetData>" + sheet.sheetData +
                          "</sheetData>" + sheet.afterData + "</worksheet>"});
    }
    parts.append({QStringLiteral("xl/workbook.xml"), book + "</sheets></workbook>"});
    parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"), rels + "</Relationships>"});
    writeZip(path, parts);
}

/// A workbook whose first sheet "旧价" is hidden (名称 旧瓜, 单价 1), then "说明" (one line of
/// text), then the active sheet "产品" (名称 西瓜, 单价 9).
inline void writeWorkbookWithHiddenFirstSheet(const QString& path)
{
    writeSheetsXlsx(path,
                    {{QStringLiteral("旧价"),
                      "hidden",
                      inlineRow(1, {QStringLiteral("名称"), QStringLiteral("单价")}) +
                          inlineRow(2, {QStringLiteral("旧瓜"), QStringLiteral("1")}),
                      {}},
                     {QStringLiteral("说明"), {}, inlineRow(1, {QStringLiteral("本表由采购部维护")}), {}},
                     {QStringLiteral("产品"),
                      {},
                      inlineRow(1, {QStringLiteral("名称"), QStringLiteral("单价")}) +
                          inlineRow(2, {QStringLiteral("西瓜"), QStringLiteral("9")}),
                      {}}},
                    2);
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

inline QByteArray encoded(const QString& text, const char* encoding)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

} // namespace ImportFiles

Q_DECLARE_METATYPE(QList<QVariantList>)
