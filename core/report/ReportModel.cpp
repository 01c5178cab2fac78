/*
 * Looks up bands and objects of a layout, keeps bands in kind order as they are set, gathers the
 * data sources the layout names, and maps band kinds to XML names and captions through one table.
 */
#include "core/report/ReportModel.h"

#include "core/report/ReportExpression.h"

namespace report {

namespace {

struct KindNames
{
    BandKind kind;
    const char* xmlName;
    const char* caption;
};

// Each name lookup below scans this table; a kind or name not in it gives an empty string or
// false.
const KindNames kKindNames[] = {
    {BandKind::ReportTitle, "reportTitle", "报表标题"}, {BandKind::PageHeader, "pageHeader", "页眉"},
    {BandKind::MasterData, "masterData", "主数据"},     {BandKind::Child, "child", "空行（子数据）"},
    {BandKind::Footer, "footer", "数据脚注"},           {BandKind::PageFooter, "pageFooter", "页脚"},
};

} // namespace

const ReportBand* Report::band(BandKind kind) const
{
    for (const ReportBand& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

ReportBand* Report::band(BandKind kind)
{
    for (ReportBand& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

// Bands are searched in order, so with a name used twice the object on the earlier band is
// returned.
ReportObject* Report::findObject(const QString& name)
{
    for (ReportBand& b : bands)
        for (ReportObject& o : b.objects)
            if (o.name == name)
                return &o;
    return nullptr;
}

void Report::setBand(const ReportBand& newBand)
{
    for (qsizetype i = 0; i < bands.size(); ++i) {
        if (bands[i].kind == newBand.kind) {
            bands[i] = newBand;
            return;
        }
        // Enum classes compare by declaration order: with [PageHeader, Footer], adding MasterData
        // passes PageHeader and is inserted before Footer at index 1.
        if (bands[i].kind > newBand.kind) {
            bands.insert(i, newBand);
            return;
        }
    }
    bands.append(newBand);
}

QStringList Report::referencedSources() const
{
    QStringList names;
    const auto note = [&names](const QString& name) {
        // Empty names are skipped and each name is kept once, at its first use.
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    };
    for (const ReportBand& b : bands) {
        note(b.dataSource);
        for (const ReportObject& o : b.objects)
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::QrCode)
                for (const ExpressionPart& part : parseExpressionText(o.text))
                    if (part.isField)
                        note(part.source);
    }
    return names;
}

QString bandKindName(BandKind kind)
{
    for (const KindNames& k : kKindNames)
        if (k.kind == kind)
            return QString::fromLatin1(k.xmlName);
    return {};
}

bool bandKindFromName(const QString& name, BandKind* kind)
{
    for (const KindNames& k : kKindNames)
        if (name == QLatin1String(k.xmlName)) {
            *kind = k.kind;
            return true;
        }
    return false;
}

QString bandCaption(BandKind kind)
{
    for (const KindNames& k : kKindNames)
        if (k.kind == kind)
            return QString::fromUtf8(k.caption);
    return {};
}

} // namespace report
