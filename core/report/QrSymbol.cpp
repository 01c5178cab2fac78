/*
 * Turns text into a QR module grid with libqrencode and draws its dark modules as a vector path.
 * encode fills a row-major list of size×size dark flags, and isDark and path read that list back.
 */
#include "core/report/QrSymbol.h"

#include <qrencode.h>

namespace report {

QrSymbol QrSymbol::encode(const QString& text, QString* error)
{
    QrSymbol symbol;
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty()) {
        if (error)
            *error = QStringLiteral("二维码没有内容");
        return symbol;
    }
    // Eight-bit data as it is: a text is never changed to fit a mode.
    QRcode* code = QRcode_encodeData(
        int(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.constData()), 0, QR_ECLEVEL_M);
    // libqrencode returns null when it gives no symbol; that case is reported as content too long
    // for any symbol.
    if (code == nullptr) {
        if (error)
            *error = QStringLiteral("二维码内容太长（%1 字节），无法编码").arg(utf8.size());
        return symbol;
    }
    symbol.m_size = code->width;
    symbol.m_dark.resize(qsizetype(code->width) * code->width);
    for (qsizetype i = 0; i < symbol.m_dark.size(); ++i)
        symbol.m_dark[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
    return symbol;
}

QPainterPath QrSymbol::path(const QRectF& box) const
{
    QPainterPath path;
    if (!isValid())
        return path;
    path.setFillRule(Qt::WindingFill);
    // Modules stay square, so the shorter side decides: a 30×40 box with a 21-module symbol gives
    // 30/21 ≈ 1.43 per module, and the symbol fills the top 30×30.
    const double module = qMin(box.width(), box.height()) / m_size;
    for (int y = 0; y < m_size; ++y) {
        int x = 0;
        while (x < m_size) {
            if (!isDark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < m_size && isDark(x, y))
                ++x;
            path.addRect(
                QRectF(box.left() + start * module, box.top() + y * module, (x - start) * module, module));
        }
    }
    return path;
}

} // namespace report
