// Pixel-format conversions of TBitmap (placeholder: only a conversion to the same format).
#include "core/error.h"
#include "image/bitmap.h"

namespace pyrolux {

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == format_) return;
    if (Empty() && format != TPixelFormat::pfDevice && format != TPixelFormat::pfCustom) {
        format_ = format;
        header_ = HeaderForFormat(format);
        rowBytes_ = RowBytesFor(width_, header_.bitCount);
        palette_.clear();
        if (header_.bitCount <= 8) palette_.resize(std::size_t{1} << header_.bitCount);
        return;
    }
    throw Error("Unsupported pixel format conversion");
}

}  // namespace pyrolux
