#include "image/color_keyed.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/error.h"
#include "image/pixel_rows.h"

namespace pyrolux {

void DrawColorKeyed(TBitmap& destination, TPoint at, TColor key, const TBitmap& element) {
    const TPixelFormat format = destination.PixelFormat();
    if (format != TPixelFormat::pf24bit && format != TPixelFormat::pf32bit)
        throw Error("Drawing needs a 24- or 32-bit picture");
    if (element.Empty() || destination.Empty()) return;

    // The part of the element that lands inside the destination, in element columns
    // and rows. Computed in 64 bits: a position far outside cannot overflow.
    const long long firstX = std::max(0LL, -static_cast<long long>(at.X));
    const long long lastX =
        std::min<long long>(element.Width(), static_cast<long long>(destination.Width()) - at.X);
    const long long firstY = std::max(0LL, -static_cast<long long>(at.Y));
    const long long lastY =
        std::min<long long>(element.Height(), static_cast<long long>(destination.Height()) - at.Y);
    if (firstX >= lastX || firstY >= lastY) return;

    const std::uint8_t keyBlue = BlueOf(key), keyGreen = GreenOf(key), keyRed = RedOf(key);
    const TRowCodec codec(element);
    const int count = static_cast<int>(lastX - firstX);
    const int bytes = format == TPixelFormat::pf32bit ? 4 : 3;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(count) * 3);
    for (long long y = firstY; y < lastY; ++y) {
        codec.Decode(element.ScanLine(static_cast<int>(y)), static_cast<int>(firstX), count,
                     row.data(), 3);
        std::uint8_t* out =
            destination.ScanLine(static_cast<int>(y + at.Y)) +
            static_cast<std::size_t>(firstX + at.X) * static_cast<std::size_t>(bytes);
        const std::uint8_t* in = row.data();
        for (int i = 0; i < count; ++i, in += 3, out += bytes) {
            if (in[0] == keyBlue && in[1] == keyGreen && in[2] == keyRed) continue;
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            if (bytes == 4) out[3] = 0;
        }
    }
}

}  // namespace pyrolux
