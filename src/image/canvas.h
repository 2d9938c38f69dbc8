#pragma once
// The drawing surface of a TBitmap (placeholder until the drawing operations arrive).

namespace pyrolux {

class TBitmap;

class TCanvas {
public:
    explicit TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}

private:
    TBitmap& bitmap_;
};

}  // namespace pyrolux
