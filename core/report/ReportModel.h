#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

/// A report layout: one page description, its bands and the objects on them.
/// Every length is in millimetres; object positions are relative to their band's top left corner.
namespace report {

inline const QString kDefaultFontFamily = QStringLiteral("WenQuanYi Micro Hei");

enum class ObjectKind
{
    Text,
    Picture,
    Line,
    Rectangle,
    QrCode ///< a QR code of its evaluated text, drawn as squares filling the square of its rect
};
enum class HAlign
{
    Left,
    Center,
    Right
};
enum class VAlign
{
    Top,
    Center,
    Bottom
};

/// How a text that does not fit its box is made to fit.
/// An amount or number (a numeric format, or a text that reads as a number) is never wrapped or
/// cut, whatever the rule: it shrinks until it fits.
enum class FitRule
{
    ShrinkThenWrap, ///< shrink step by step down to kMinFitScale of its size, then wrap within the box
    ShrinkOnly,     ///< one line per paragraph, shrunk as far as needed
    None            ///< printed at its size (wrapped when wrap is on); what does not fit is cut
};

/// The smallest share of its own size a text shrinks to before it wraps.
inline constexpr double kMinFitScale = 0.6;

/// Frame lines drawn around a text object, one flag per side.
enum FrameSide
{
    FrameNone = 0,
    FrameLeft = 1,
    FrameTop = 2,
    FrameRight = 4,
    FrameBottom = 8,
    FrameAll = 15
};

struct ReportObject
{
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF rect; ///< mm within the band; a line runs from topLeft to bottomRight (zero width: vertical)

    // Text
    QString text; ///< plain text mixed with expressions such as [frxDsMain."PayUnit"]; a QR code's content
    QString fontFamily = kDefaultFontFamily;
    double fontSize = 10; ///< points
    bool bold = false;
    bool underline = false;
    QColor color = Qt::black;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Center;
    bool wordWrap = true;
    int frame = FrameNone;
    int rotation = 0; ///< 0, 90 or 270 degrees
    QString format;   ///< "%2.2n" (numbers) or a date format such as "yyyy 年 MM 月 dd 日"
    FitRule fit = FitRule::ShrinkThenWrap;

    // Lines, rectangles and frames
    double lineWidth = 0.2; ///< mm

    // Picture
    QImage image; ///< stretched into rect; kept in the file as PNG
};

enum class BandKind
{
    ReportTitle,
    PageHeader,
    MasterData,
    Child,
    Footer,
    PageFooter
};

struct ReportBand
{
    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 10;
    QList<ReportObject> objects;

    // Master data only
    QString dataSource;         ///< registered name of the rows this band repeats over
    int rowsPerPage = 0;        ///< a new page after every N rows; 0: as many as fit
    bool fillEmptyRows = false; ///< fill the last page's table with the child band up to rowsPerPage
    bool canGrow = false;       ///< a row grows in height until its texts fit

    // Footer only: never starts a page without at least the last row above it.
    bool keepTogether = false;
    // Report title only: printed at the top of every page, not only the first.
    bool repeatOnEveryPage = false;
};

struct ReportPage
{
    double width = 210;
    double height = 297;
    double leftMargin = 10;
    double topMargin = 10;
    double rightMargin = 10;
    double bottomMargin = 10;
    /// A scan of the pre-printed form, stretched over the whole paper. Shown faded behind the
    /// objects in the designer only: it is never prepared, printed or written to a PDF.
    QImage background;

    double printableWidth() const { return width - leftMargin - rightMargin; }
    double printableHeight() const { return height - topMargin - bottomMargin; }
};

/// The whole layout. An empty report (no bands) prepares to no page.
struct Report
{
    ReportPage page;
    QList<ReportBand> bands; ///< kept in the order of BandKind, at most one band of each kind

    bool isEmpty() const { return bands.isEmpty(); }
    const ReportBand* band(BandKind kind) const;
    ReportBand* band(BandKind kind);
    /// The object of that name on any band, or nullptr.
    ReportObject* findObject(const QString& name);
    /// Adds a band in its place in the band order; replaces a band of the same kind.
    void setBand(const ReportBand& band);
    /// Every data-source name the layout refers to (master bands and expressions), in first-use order.
    QStringList referencedSources() const;
};

QString bandKindName(BandKind kind); ///< the XML name: "reportTitle", "masterData" ...
bool bandKindFromName(const QString& name, BandKind* kind);
QString bandCaption(BandKind kind); ///< the designer's caption: "报表标题" ...

} // namespace report
