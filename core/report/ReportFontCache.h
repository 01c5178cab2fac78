#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <map>
#include <tuple>

class QPaintDevice;

namespace report {

struct ReportObject;

/// The fonts of report texts with their metrics on one paint device. Looking a font up and
/// loading its metrics costs more than measuring or drawing a line, and a report uses a few
/// fonts at a few sizes, so both are kept, known by family, size, bold and underline. Fonts
/// belong to the thread that made them: a cache serves one thread.
class ReportFontCache
{
public:
    struct Entry
    {
        QFont font;
        QFontMetricsF metrics;
    };

    /// `limit`: past this many fonts the cache starts over rather than grow (0: no limit).
    explicit ReportFontCache(std::size_t limit = 0) : m_limit(limit) {}

    /// The font of `object` known by `size`, made at `pointSize` on `device` the first time.
    const Entry& font(const ReportObject& object, double size, double pointSize, QPaintDevice* device);

private:
    std::size_t m_limit;
    std::map<std::tuple<QString, double, bool, bool>, Entry> m_fonts;
};

} // namespace report
