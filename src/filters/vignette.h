#pragma once
// The vignette: the picture fades into white towards its border through a soft frame,
// a rounded rectangle or an ellipse.
//
// For a picture of W x H pixels and a band width B, the frame's shape runs from (B, B)
// to (W - B, H - B) (corners normalised). A grey mask, black at first, gets B nested
// copies of the shape: copy n = 1 .. B is the shape inflated by B - n pixels on every
// side, filled and outlined in grey 255 n / B (rounded, halves upward), painted from the
// outermost and darkest to the innermost, pure white one. The mask is then blurred in
// place with a 3 x 3 box (rows 1 .. H - 2 from the top, columns 1 .. W - 2 from the
// left, each byte the sum of its nine neighbours div 9, so the neighbours above and to
// the left are already blurred; the border rows and columns stay). Each picture byte s
// becomes (m s + (255 - m) 255) div 255, m the mask's value there: the picture stays
// where the mask is white and turns white where it is black.
//
// ApplyVignette builds that mask row by row: the nested shapes cover each row in
// spans, which it fills once each, from the same row spans the drawing surface draws.
// ApplyVignettePlain does every step literally through the drawing surface; the two
// give the same bytes.

#include <array>
#include <cstdint>
#include <vector>

#include "filters/vector_shapes.h"
#include "image/bitmap.h"

namespace pyrolux {

struct TVignetteShape {
    bool Rectangular = true;  // a rounded rectangle; an ellipse when false
    int Radius = 50;          // the corner ellipse of the rounded rectangle, in pixels
};

// What the vignette keeps from one recompute to the next: the four scratch pictures
// (24 bits each, sized to the picture and reused while its size stays: 1 the mask after
// the blur, 2 all white, 3 the result, 4 the picture at 24 bits), the list with the
// frame's one shape, and the working memory of the mask.
class TVignetteState {
public:
    // Scratch pictures of its own.
    TVignetteState();
    // The caller's scratch pictures, borrowed for the state's life.
    TVignetteState(TBitmap& scratch1, TBitmap& scratch2, TBitmap& scratch3, TBitmap& scratch4);
    TVignetteState(const TVignetteState&) = delete;
    TVignetteState& operator=(const TVignetteState&) = delete;

    TBitmap& Mask() const { return *scratch_[0]; }
    TBitmap& White() const { return *scratch_[1]; }
    TBitmap& Result() const { return *scratch_[2]; }
    TBitmap& Copy24() const { return *scratch_[3]; }
    TVectorGraphicsList& Shapes() { return shapes_; }
    const TVectorGraphicsList& Shapes() const { return shapes_; }

    // Threads that build the mask and compose: 0 for one per core (one alone for small
    // pictures).
    int Threads = 0;
    // Threads of the blur, whose rows depend on each other and so run as a wavefront
    // (0: as many as the other passes). One by default: measured on a busy machine the
    // wavefront's waits for the row above cost more than the threads bring, while one
    // thread already blurs four rows side by side.
    int BlurThreads = 1;

private:
    friend void ApplyVignette(const TBitmap&, int, TVignetteShape, TVignetteState&, TBitmap&);

    std::array<TBitmap, 4> own_;
    std::array<TBitmap*, 4> scratch_;
    TVectorGraphicsList shapes_;
    std::vector<std::uint8_t> plane_;  // the mask, one byte a pixel, row 0 at the top
};

// Makes `work` the picture with the vignette of band width B, at 32 bits per pixel (the
// fourth byte 0), and leaves the scratch pictures and the shape list in `state` as
// described there. `picture` may be of any format; `work` may be `picture` itself.
// A band of 0 or less paints no shape: the mask stays black and the result is white.
// An empty picture gives an empty work picture.
void ApplyVignette(const TBitmap& picture, int band, TVignetteShape shape, TVignetteState& state,
                   TBitmap& work);

// The same result, each step done literally: the shapes painted one over the other
// through the drawing surface, then the blur and the compose on the 24-bit scratch
// pictures, pixel by pixel in the order described above.
void ApplyVignettePlain(const TBitmap& picture, int band, TVignetteShape shape,
                        TVignetteState& state, TBitmap& work);

// The steps of the plain vignette, for tests and measurement.
// The grey of shape n of B: 255 n / B rounded, halves upward.
std::uint8_t VignetteGrey(int n, int band);
// Paints the B nested shapes of the list onto the mask (24 or 32 bits).
void PaintVignetteShapes(TBitmap& mask, const TVectorGraphicsList& shapes, int band);
// The in-place 3 x 3 blur of a 24-bit mask, each of red, green and blue.
void BlurVignetteMaskPlain(TBitmap& mask);

// The fast steps, on a mask of one byte a pixel (row 0 at the top, `width` bytes a
// row), for tests and measurement.
// Writes every byte of the mask before the blur: the value of the innermost of the B
// nested shapes that covers the pixel, 0 outside them all. `shape` is the frame's shape
// as ApplyVignette makes it (inflation 0).
void BuildVignetteMask(std::uint8_t* mask, int width, int height, const TBoundingRectangle& shape,
                       bool rectangular, int band, int threads);
// The in-place 3 x 3 blur of the mask, with the same result as the one done pixel by
// pixel. Groups of rows run on `threads` threads as a wavefront: a row is blurred a
// chunk of columns at a time, each chunk once the row above has been blurred past it.
void BlurVignetteMask(std::uint8_t* mask, int width, int height, int threads);

}  // namespace pyrolux
