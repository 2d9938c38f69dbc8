#include "tools/picture_size.h"

#include <new>

#include "core/numbers.h"
#include "image/geometry.h"

namespace pyrolux {
namespace {

std::string SizeText(std::int64_t width, std::int64_t height) {
    return IntToStr(width) + " × " + IntToStr(height);
}

std::string SizeMessage(TPictureSizeError::TKind kind, std::int64_t width, std::int64_t height) {
    if (kind == TPictureSizeError::TooSmall)
        return "Размер " + SizeText(width, height) +
               " точек слишком мал: нужна хотя бы одна точка в ширину и в высоту";
    return "Размер " + SizeText(width, height) +
           " точек слишком велик: на такую картинку не хватит памяти";
}

// Runs `build`, which makes a picture of width x height; a failure to allocate it
// becomes the size error, like a size refused beforehand.
template <typename F>
TBitmap Built(std::int64_t width, std::int64_t height, F build) {
    CheckPictureSize(width, height);
    try {
        return build(static_cast<int>(width), static_cast<int>(height));
    } catch (const std::bad_alloc&) {
        throw TPictureSizeError(TPictureSizeError::TooLarge, width, height);
    }
}

TBitmap WhitePicture(int width, int height) {
    TBitmap picture(width, height, TPixelFormat::pf32bit);
    TCanvas& canvas = picture.Canvas();
    canvas.Brush = TBrush{clWhite, TBrushStyle::bsSolid};
    canvas.FillRect(Rect(0, 0, width, height));
    return picture;
}

}  // namespace

TPictureSizeError::TPictureSizeError(TKind kind, std::int64_t width, std::int64_t height)
    : Error(SizeMessage(kind, width, height)), Kind(kind), Width(width), Height(height) {}

std::int64_t MillimetresToDots(long double mm, long double dotSize) {
    return RoundHalfEven(Divide(mm, dotSize));
}

void CheckPictureSize(std::int64_t width, std::int64_t height) {
    if (width < 1 || height < 1)
        throw TPictureSizeError(TPictureSizeError::TooSmall, width, height);
    // Each side below the limit first, so that the product cannot overflow.
    if (width > kMaxBitmapPixels || height > kMaxBitmapPixels || width * height > kMaxBitmapPixels)
        throw TPictureSizeError(TPictureSizeError::TooLarge, width, height);
}

TBitmap PlaceOnCanvas(const TBitmap& picture, std::int64_t width, std::int64_t height) {
    return Built(width, height, [&](int w, int h) {
        TBitmap canvas = WhitePicture(w, h);
        // Integer division truncates towards zero, as the offsets must.
        const int x = (w - picture.Width()) / 2;
        const int y = (h - picture.Height()) / 2;
        canvas.Canvas().Draw(x, y, picture);
        return canvas;
    });
}

TBitmap CutOut(const TBitmap& picture, TPoint topLeft, std::int64_t width, std::int64_t height) {
    return Built(width, height, [&](int w, int h) {
        TBitmap piece = WhitePicture(w, h);
        piece.Canvas().CopyRect(Rect(0, 0, w, h), picture, Bounds(topLeft.X, topLeft.Y, w, h));
        return piece;
    });
}

TBitmap NewProjectPicture(std::int64_t width, std::int64_t height, TColor colour) {
    return Built(width, height, [&](int w, int h) {
        TBitmap picture(w, h, TPixelFormat::pf24bit);
        TCanvas& canvas = picture.Canvas();
        canvas.Brush = TBrush{colour, TBrushStyle::bsSolid};
        canvas.FillRect(Rect(0, 0, w, h));
        for (int turn = 0; turn < 4; ++turn) RotateBitmap(picture, clWhite, 90);
        picture.SetPixelFormat(TPixelFormat::pf32bit);
        return picture;
    });
}

}  // namespace pyrolux
