#pragma once

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace report {

/// A QR code symbol at medium error correction: a square of dark and light modules.
class QrSymbol
{
public:
    /// Encodes the text as UTF-8 in the smallest symbol that holds it. An empty text, or one too
    /// long for any symbol, gives an invalid symbol with the reason in `error`.
    static QrSymbol encode(const QString& text, QString* error = nullptr);

    bool isValid() const { return m_size > 0; }
    int size() const { return m_size; } ///< modules per side, without the quiet zone
    bool isDark(int x, int y) const { return m_dark.at(y * m_size + x); }

    /// The dark modules as one path of squares filling `box` (the symbol without its quiet zone,
    /// which the page's white around it provides). A run of dark modules in a row is one rectangle,
    /// so printers and PDF files get a few sharp vector shapes, never a scaled bitmap.
    QPainterPath path(const QRectF& box) const;

private:
    int m_size = 0;
    QList<bool> m_dark;
};

} // namespace report
