/*
 * Draws palette-indexed icon rows into ARGB images and picks or scales one for a wanted size.
 */
#include "framework/ui/qt_icon.h"

namespace fw::ui {

QImage ToImage(const IconImage& image)
{
    QImage out(image.size, image.size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    for (int y = 0; y < image.size; ++y) {
        for (int x = 0; x < image.size; ++x) {
            const char c = image.rows[size_t(y)][size_t(x)];
            if (c == '.') continue;
            // Letters count on from 10 in either case: clearing bit 0x20 turns 'b' (0x62) into 'B'
            // (0x42), giving 1 + 10 = 11.
            const int index = (c >= '0' && c <= '9') ? c - '0' : (c & ~0x20) - 'A' + 10;
            const COLORREF color = IconPaletteColor(index);
            out.setPixel(x, y, qRgb(GetRValue(color), GetGValue(color), GetBValue(color)));
        }
    }
    return out;
}

QImage IconImageOfSize(HICON icon, int size)
{
    const IconImage* image = icon ? icon->Image(size) : nullptr;
    if (!image) return {};
    QImage out = ToImage(*image);
    return image->size == size ? out : out.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace fw::ui
