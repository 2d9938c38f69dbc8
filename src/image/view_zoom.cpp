#include "image/view_zoom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/numbers.h"

namespace pyrolux {
namespace {

// The ladder of zoom steps, from the least to the greatest.
constexpr TZoom kLadder[] = {{1, 20}, {1, 16}, {1, 12}, {1, 10}, {1, 8}, {1, 6}, {1, 4},
                             {1, 3},  {1, 2},  {2, 3},  {1, 1},  {3, 2}, {2, 1}, {3, 1},
                             {4, 1},  {6, 1},  {8, 1},  {12, 1}, {16, 1}};

// The denominator of a fitted zoom: fine enough that the fitted picture misses the
// area's size by less than a pixel.
constexpr long long kFitDen = 10000;

}  // namespace

bool ZoomLess(TZoom a, TZoom b) {
    return static_cast<long long>(a.Num) * b.Den < static_cast<long long>(b.Num) * a.Den;
}

TZoom ClampZoom(TZoom zoom) {
    if (zoom.Num <= 0 || zoom.Den <= 0) return {1, 1};
    if (ZoomLess(zoom, kMinZoom)) return kMinZoom;
    if (ZoomLess(kMaxZoom, zoom)) return kMaxZoom;
    return zoom;
}

TZoom ZoomIn(TZoom zoom) {
    for (TZoom step : kLadder)
        if (ZoomLess(zoom, step)) return step;
    return kMaxZoom;
}

TZoom ZoomOut(TZoom zoom) {
    for (auto it = std::rbegin(kLadder); it != std::rend(kLadder); ++it)
        if (ZoomLess(*it, zoom)) return *it;
    return kMinZoom;
}

int ZoomedSide(int side, TZoom zoom) {
    const long long n = static_cast<long long>(side) * zoom.Num;
    return std::max(1, ClampToInt(zoom.Below1() ? FloorDiv(n, zoom.Den) : -FloorDiv(-n, zoom.Den)));
}

TFittedView FitView(int width, int height, int areaWidth, int areaHeight, int margin) {
    TFittedView fitted;
    if (width <= 0 || height <= 0) return fitted;
    const long long freeWidth = std::max(1, areaWidth - 2 * margin);
    const long long freeHeight = std::max(1, areaHeight - 2 * margin);
    const long long num = std::min(freeWidth * kFitDen / width, freeHeight * kFitDen / height);
    fitted.Zoom = ClampZoom({ClampToInt(std::max(1LL, num)), static_cast<int>(kFitDen)});
    fitted.OffsetX = (areaWidth - ZoomedSide(width, fitted.Zoom)) / 2;
    fitted.OffsetY = (areaHeight - ZoomedSide(height, fitted.Zoom)) / 2;
    return fitted;
}

TViewPlacement ZoomAbout(const TViewPlacement& placement, TZoom zoom, TPoint at) {
    // The picture point under the middle of the view pixel `at` stays there: the new
    // offset is at + 1/2 - (at + 1/2 - offset) x new / old, rounded.
    const TZoom old = placement.Zoom;
    const long double ratio = static_cast<long double>(zoom.Num) * old.Den /
                              (static_cast<long double>(zoom.Den) * old.Num);
    auto offset = [&](int point, int current) {
        const long double middle = point + 0.5L;
        return ClampToInt(
            static_cast<long long>(std::floor(middle - (middle - current) * ratio + 0.5L)));
    };
    TViewPlacement zoomed{offset(at.X, placement.OffsetX), offset(at.Y, placement.OffsetY), zoom};
    if (ZoomLess(zoom, {1, 1})) return zoomed;
    // Where each picture pixel has view pixels of its own, the very pixel stays under
    // the mouse, whatever the rounding did.
    const TPoint under = ViewToPicture(placement, at);
    for (int i = 0; i < 4 && ViewToPicture(zoomed, at).X < under.X; ++i) --zoomed.OffsetX;
    for (int i = 0; i < 4 && ViewToPicture(zoomed, at).X > under.X; ++i) ++zoomed.OffsetX;
    for (int i = 0; i < 4 && ViewToPicture(zoomed, at).Y < under.Y; ++i) --zoomed.OffsetY;
    for (int i = 0; i < 4 && ViewToPicture(zoomed, at).Y > under.Y; ++i) ++zoomed.OffsetY;
    return zoomed;
}

std::string ZoomText(TZoom zoom) {
    const long long tenths =
        (static_cast<long long>(zoom.Num) * 1000 + zoom.Den / 2) / zoom.Den;  // percent x 10
    char text[32];
    if (tenths % 10 == 0) std::snprintf(text, sizeof text, "%lld %%", tenths / 10);
    else std::snprintf(text, sizeof text, "%lld.%lld %%", tenths / 10, tenths % 10);
    return text;
}

std::string ZoomModeText(bool fit, TZoom zoom) {
    if (fit) return "fit";
    return IntToStr(zoom.Num) + "/" + IntToStr(zoom.Den);
}

TZoomMode ParseZoomMode(const std::string& text) {
    if (text == "fit") return {true, {1, 1}};
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) return {};
    auto number = [](const std::string& digits) -> long long {
        if (digits.empty() || digits.size() > 9) return -1;
        long long value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return -1;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const long long num = number(text.substr(0, slash));
    const long long den = number(text.substr(slash + 1));
    if (num <= 0 || den <= 0) return {};
    const TZoom zoom{static_cast<int>(num), static_cast<int>(den)};
    if (ZoomLess(zoom, kMinZoom) || ZoomLess(kMaxZoom, zoom)) return {};
    return {false, zoom};
}

const TBitmap& TZoomedPicture::Of(const TBitmap& picture, TZoom zoom) {
    if (valid_ && bits_ == picture.Bits() && width_ == picture.Width() &&
        height_ == picture.Height() && format_ == picture.PixelFormat() && zoom_.Num == zoom.Num &&
        zoom_.Den == zoom.Den)
        return zoomed_;
    valid_ = false;
    const int width = ZoomedSide(picture.Width(), zoom);
    const int height = ZoomedSide(picture.Height(), zoom);
    if (zoomed_.PixelFormat() != TPixelFormat::pf32bit)
        zoomed_.SetPixelFormat(TPixelFormat::pf32bit);
    zoomed_.SetSize(width, height);
    zoomed_.Canvas().StretchDrawHalftone(Bounds(0, 0, width, height), picture);
    bits_ = picture.Bits();
    width_ = picture.Width();
    height_ = picture.Height();
    format_ = picture.PixelFormat();
    zoom_ = zoom;
    valid_ = true;
    ++builds_;
    return zoomed_;
}

}  // namespace pyrolux
