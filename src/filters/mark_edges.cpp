#include "filters/mark_edges.h"

#include <algorithm>

#include "core/numbers.h"

namespace pyrolux {

std::optional<std::uint8_t> EdgeLevelFromAnswer(std::string_view answer) {
    if (answer.empty()) return 255;
    try {
        return static_cast<std::uint8_t>(StrToInt(answer) & 0xFF);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void MarkEdges(TBitmap& picture, std::uint8_t g) {
    if (picture.PixelFormat() != TPixelFormat::pf24bit || picture.Empty()) return;
    TBitmap indices = picture;
    indices.SetPixelFormat(TPixelFormat::pf8bit);
    const int width = picture.Width();
    auto mark = [&](int x, int y) {
        std::uint8_t* p = picture.ScanLine(y) + 3 * x;
        p[0] = p[1] = p[2] = g;
    };
    bool found = false;
    std::uint8_t first = 0;
    for (int y = 0; y + 1 < picture.Height(); ++y) {
        const std::uint8_t* a = indices.ScanLine(y);
        const std::uint8_t* b = indices.ScanLine(y + 1);
        for (int x = 0; x <= std::max(0, width - 3); ++x) {
            if (x + 1 < width && a[x + 1] != a[x]) {
                if (!found) {
                    first = a[x + 1];
                    found = true;
                    mark(x, y);
                } else if (a[x] == first) {
                    mark(x + 1, y);
                } else {
                    mark(x, y);
                }
            }
            if (b[x] != a[x]) {
                if (!found) {
                    first = b[x];
                    found = true;
                    mark(x, y);
                } else if (a[x] == first) {
                    mark(x, y + 1);
                } else {
                    mark(x, y);
                }
            }
        }
    }
}

}  // namespace pyrolux
