#pragma once
// Pictures of a new extent: the canvas (the picture centred on a white canvas), the
// cut-out of a crop frame, and the filled picture of a new project. Each checks the
// size it is given and builds the whole result before it returns, so that a size that
// fails changes no picture of the caller's.

#include <cstdint>
#include <string>

#include "core/error.h"
#include "image/bitmap.h"
#include "image/canvas.h"

namespace pyrolux {

// A picture size that no picture can have: below one dot on a side, or too large to
// be held. The message is the user's; Kind and the size let a caller word its own.
class TPictureSizeError : public Error {
public:
    enum TKind { TooSmall, TooLarge };
    TPictureSizeError(TKind kind, std::int64_t width, std::int64_t height);
    TKind Kind;
    std::int64_t Width;
    std::int64_t Height;
};

// A length in millimetres as a number of dots at the dot size: mm / dotSize rounded
// to the nearest integer, halves to even. A dot size of 0 raises the division error.
std::int64_t MillimetresToDots(long double mm, long double dotSize);

// Raises TPictureSizeError unless a picture of width x height dots can be made: at
// least one dot on each side, at most kMaxBitmapPixels in all.
void CheckPictureSize(std::int64_t width, std::int64_t height);

// A 32-bit white canvas of width x height with `picture` copied onto it, its top-left
// pixel at ((width - W) / 2, (height - H) / 2) with each half truncated towards zero
// (negative when the canvas is the smaller); what falls outside is cut off.
TBitmap PlaceOnCanvas(const TBitmap& picture, std::int64_t width, std::int64_t height);

// The width x height rectangle of `picture` whose top-left pixel is `topLeft`, as a
// 32-bit picture; where the rectangle misses the picture it is white.
TBitmap CutOut(const TBitmap& picture, TPoint topLeft, std::int64_t width, std::int64_t height);

// A new project's picture: width x height at 24 bits filled with the colour, turned
// clockwise by a quarter four times (back to its orientation), at 32 bits.
TBitmap NewProjectPicture(std::int64_t width, std::int64_t height, TColor colour);

}  // namespace pyrolux
