// TCanvas: text. Qt draws the text, without anti-aliasing, into a temporary image that
// covers the rotated text cell (clipped to the picture); its pixels are then copied
// into the picture row by row through the picture's own row addresses, so the text
// comes out upright whatever the order of the rows in memory. The temporary image
// marks glyph pixels red and background pixels blue, and the copy writes the exact
// font and brush colours for them.
#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTransform>

#include "image/canvas.h"

namespace pyrolux {

namespace {

QFont DrawingFont(const QFont& font) {
    QFont f(font);
    f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::NoAntialias));
    return f;
}

// Metrics as a painter on an image sees them, whatever the screen's resolution.
const QPaintDevice* MetricsDevice() {
    static const QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    return &image;
}

QFontMetrics Metrics(const QFont& font) { return QFontMetrics(DrawingFont(font), MetricsDevice()); }

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr QRgb kGlyphMark = 0xFFFF0000;       // opaque red
constexpr QRgb kBackgroundMark = 0xFF0000FF;  // opaque blue

}  // namespace

void TFont::SetHeight(int height) {
    if (height < 0) {
        Font.setPixelSize(-height);
        return;
    }
    if (height == 0) return;
    // The largest pixel size whose cell is not taller than the height asked for,
    // searched from the estimate that the cell grows in proportion to the size.
    QFont f = Font;
    auto cell = [&](int size) {
        f.setPixelSize(size);
        return Metrics(f).height();
    };
    const int atHeight = std::max(1, cell(height));
    int size =
        std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * height / atHeight)));
    while (size > 1 && cell(size) > height) --size;
    while (cell(size + 1) <= height) ++size;
    Font.setPixelSize(size);
}

int TCanvas::TextWidth(std::string_view text) const {
    return Metrics(Font.Font).horizontalAdvance(FromUtf8(text));
}

int TCanvas::TextHeight(std::string_view text) const { return TextExtent(text).cy; }

TSize TCanvas::TextExtent(std::string_view text) const {
    const QFontMetrics metrics = Metrics(Font.Font);
    return {metrics.horizontalAdvance(FromUtf8(text)), metrics.height()};
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
    DrawingBytes();
    if (text.empty()) return;
    const QString string = FromUtf8(text);
    const QFont font = DrawingFont(Font.Font);
    const QFontMetrics metrics(font, MetricsDevice());
    const QRect cell(0, 0, metrics.horizontalAdvance(string), metrics.height());
    // Glyphs may reach outside their cell (italics, overhangs): take their ink too.
    const QRect ink = metrics.boundingRect(string).translated(0, metrics.ascent());
    QTransform place;
    place.translate(x, y);
    // An escapement counts in whole turns as GDI's does: 3600 draws exactly as 0.
    const int orientation = (Font.Orientation % 3600 + 3600) % 3600;
    place.rotate(-orientation / 10.0);  // Qt turns clockwise on screen, GDI counter-clockwise
    const QRect area =
        place.mapRect(QRectF(cell.united(ink).adjusted(-2, -2, 2, 2))).toAlignedRect() &
        QRect(0, 0, bitmap_.Width(), bitmap_.Height());
    if (area.isEmpty()) return;

    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setTransform(place * QTransform::fromTranslate(-area.x(), -area.y()));
        if (BackgroundMode == TBackgroundMode::bmOpaque && Brush.Style == TBrushStyle::bsSolid)
            painter.fillRect(cell, QColor::fromRgba(kBackgroundMark));
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(kGlyphMark));
        painter.drawText(QPoint(0, metrics.ascent()), string);
    }

    for (int row = 0; row < image.height(); ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        for (int column = 0; column < image.width(); ++column) {
            const QRgb mark = line[column];
            if (qRed(mark) >= 128) Plot(area.x() + column, area.y() + row, Font.Color);
            else if (qBlue(mark) >= 128) Plot(area.x() + column, area.y() + row, Brush.Color);
        }
    }
}

}  // namespace pyrolux
