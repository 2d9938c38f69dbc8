/*
 * Changes the picture in place; contrast precedes sharpening, and the passage through 24 bits
 * drops the fourth bytes.
 */
#include "filters/dot_picture.h"

#include "filters/adjust_contrast.h"
#include "filters/sharpen.h"

namespace pyrolux {

void PrepareDotPicture(TBitmap& picture) {
    constexpr int kAmount = 255;
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    AdjustContrast(picture, kAmount, true);
    Sharpen(picture, kAmount);
    picture.SetPixelFormat(TPixelFormat::pf32bit);
}

}  // namespace pyrolux
