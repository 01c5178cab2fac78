/*
 * Makes a text object's font and device metrics on first request and keeps them, keyed by family,
 * size, bold and underline.
 */
#include "core/report/ReportFontCache.h"

#include "core/report/ReportModel.h"
#include "core/report/TextFit.h"

namespace report {

const ReportFontCache::Entry& ReportFontCache::font(const ReportObject& object, double size, double pointSize,
                                                    QPaintDevice* device)
{
    std::tuple<QString, double, bool, bool> key(object.fontFamily, size, object.bold, object.underline);
    auto found = m_fonts.find(key);
    if (found == m_fonts.end()) {
        // At the limit every kept font is dropped before the new one is added: with limit 2, a
        // third style leaves one entry.
        if (m_limit > 0 && m_fonts.size() >= m_limit)
            m_fonts.clear();
        const QFont made = reportFont(object, pointSize);
        found = m_fonts.emplace(std::move(key), Entry{made, QFontMetricsF(made, device)}).first;
    }
    return found->second;
}

} // namespace report
