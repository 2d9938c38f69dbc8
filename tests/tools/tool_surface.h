#pragma once
// A view for the mouse tools without a window: the work picture composed onto a grey
// frame at the placement's offset (and zoom), with a log of what the tools asked of it.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "image/bitmap.h"
#include "image/canvas.h"
#include "image/view.h"
#include "tools/mouse_tool.h"

namespace pyrolux {

constexpr TColor kFrameGrey = RGBColor(200, 200, 200);

class TTestSurface final : public TToolSurface {
public:
    TTestSurface(int width, int height, TViewPlacement placement, int viewWidth = 300,
                 int viewHeight = 240)
        : Source(width, height, TPixelFormat::pf32bit),
          Work(width, height, TPixelFormat::pf32bit),
          At(placement),
          viewWidth_(viewWidth),
          viewHeight_(viewHeight) {}

    TBitmap& SourcePicture() override { return Source; }
    TBitmap& WorkPicture() override { return Work; }
    TBitmap& RedrawView() override {
        Log.push_back("redraw");
        View = TBitmap(viewWidth_, viewHeight_, TPixelFormat::pf32bit);
        TCanvas& canvas = View.Canvas();
        canvas.Brush = TBrush{kFrameGrey, TBrushStyle::bsSolid};
        canvas.FillRect(Rect(0, 0, viewWidth_, viewHeight_));
        if (!At.Zoom.OneToOne()) {
            // Zoomed: each view pixel shows the picture pixel that the mapping puts under it.
            for (int y = 0; y < viewHeight_; ++y)
                for (int x = 0; x < viewWidth_; ++x) {
                    const TPoint p = ViewToPicture(At, {x, y});
                    if (p.X < 0 || p.Y < 0 || p.X >= Work.Width() || p.Y >= Work.Height()) continue;
                    std::copy_n(Work.ScanLine(p.Y) + 4 * p.X, 4, View.ScanLine(y) + 4 * x);
                }
            return View;
        }
        const TPoint origin = PictureToView(At, {0, 0});
        canvas.Draw(origin.X, origin.Y, Work);
        return View;
    }
    void ShowView() override {
        Log.push_back("show");
        Shown = View;
    }
    TViewPlacement Placement() const override { return At; }

    TBitmap Source;
    TBitmap Work;
    TBitmap View;
    TBitmap Shown;  // the view as last shown
    TViewPlacement At;
    std::vector<std::string> Log;

private:
    int viewWidth_;
    int viewHeight_;
};

inline TColor PixelOf(const TBitmap& picture, int x, int y) {
    const std::uint8_t* p = picture.ScanLine(y) + 4 * x;
    return RGBColor(p[2], p[1], p[0]);
}

inline void Fill(TBitmap& picture, TColor colour) {
    picture.Canvas().Brush = TBrush{colour, TBrushStyle::bsSolid};
    picture.Canvas().FillRect(Rect(0, 0, picture.Width(), picture.Height()));
}

}  // namespace pyrolux
