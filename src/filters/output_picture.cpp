#include "filters/output_picture.h"

namespace pyrolux {

const std::uint8_t* PrepareOutput32(const TBitmap& picture, TBitmap& work) {
    if (&work != &picture && picture.PixelFormat() == TPixelFormat::pf32bit &&
        work.PixelFormat() == TPixelFormat::pf32bit && work.Width() == picture.Width() &&
        work.Height() == picture.Height())
        return picture.Bits();
    if (&work != &picture) work = picture;
    work.SetPixelFormat(TPixelFormat::pf32bit);
    return work.Bits();
}

}  // namespace pyrolux
