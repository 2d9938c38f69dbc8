#pragma once
// The zoom of the view: the steps of zooming in and out, fitting the whole picture into
// the picture area, zooming about a point of the view, its text for the status line and
// the settings file, and the zoomed copy of the picture that the view keeps between
// frames.

#include <string>

#include "image/bitmap.h"
#include "image/view.h"

namespace pyrolux {

// The least and the greatest zoom: 1/20 (5 %) and 16 (1600 %).
constexpr TZoom kMinZoom{1, 20};
constexpr TZoom kMaxZoom{16, 1};

// a < b, as fractions.
bool ZoomLess(TZoom a, TZoom b);
// The zoom held between kMinZoom and kMaxZoom.
TZoom ClampZoom(TZoom zoom);

// The next step of the ladder 5 %, 6.25 %, 8.3 %, 10 %, 12.5 %, 16.7 %, 25 %, 33.3 %,
// 50 %, 66.7 %, 100 %, 150 %, 200 %, 300 %, 400 %, 600 %, 800 %, 1200 %, 1600 % above
// (ZoomIn) or below (ZoomOut) the zoom, which need not be one of them (a fitted zoom);
// at the end of the ladder the end.
TZoom ZoomIn(TZoom zoom);
TZoom ZoomOut(TZoom zoom);

// The zoom at which a picture of width x height fits into an area of areaWidth x
// areaHeight with `margin` view pixels left free on each side for the rulers (a small
// picture is enlarged too, up to kMaxZoom), and the offsets that centre it there.
struct TFittedView {
    TZoom Zoom;
    int OffsetX = 0;
    int OffsetY = 0;
};
TFittedView FitView(int width, int height, int areaWidth, int areaHeight, int margin);

// The placement at the new zoom that keeps the picture point under the view position
// `at` under it.
TViewPlacement ZoomAbout(const TViewPlacement& placement, TZoom zoom, TPoint at);

// The zoom for the status line: its percent, whole or with one decimal ("100 %",
// "33.3 %").
std::string ZoomText(TZoom zoom);

// The zoom mode as the settings file keeps it: "fit", or the zoom as "Num/Den".
// ParseZoomMode reads "fit", or a fraction of positive numbers within the limits;
// anything else is one to one.
std::string ZoomModeText(bool fit, TZoom zoom);
struct TZoomMode {
    bool Fit = false;
    TZoom Zoom;
};
TZoomMode ParseZoomMode(const std::string& text);

// The picture as the view shows it below one to one: its half-tone (area-averaging)
// reduction to ZoomedSide(W) x ZoomedSide(H), at 32 bits. It is made again only when
// asked for another zoom, for a picture of another size, format or raster, or after
// Invalidate: whoever changes the picture's pixels in place says so with Invalidate.
class TZoomedPicture {
public:
    const TBitmap& Of(const TBitmap& picture, TZoom zoom);
    void Invalidate() { valid_ = false; }
    // How many times the reduction was made (for tests and the benchmark).
    long long Builds() const { return builds_; }

private:
    TBitmap zoomed_;
    bool valid_ = false;
    const std::uint8_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_ = TPixelFormat::pfDevice;
    TZoom zoom_;
    long long builds_ = 0;
};

// A side of the picture as the view shows it, in view pixels, at least 1: below one to
// one floor(side x zoom), above ceil(side x zoom) (where PictureToView puts the far
// edge).
int ZoomedSide(int side, TZoom zoom);

}  // namespace pyrolux
