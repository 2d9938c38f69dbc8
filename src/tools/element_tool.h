#pragma once
// The element tool: a small picture (clip-art or a frame) placed onto the work picture.
//
// Two pictures make an element: the work element, as it will be placed (loaded, then
// scaled, fitted or turned), and the base element, from which scaling and fitting
// stretch (set at a load, after each scaling and just before each fit). The mouse
// tool previews the work element with its top-left pixel at the mouse and stamps it
// into the work picture at the picture point under the mouse, both keyed on the key
// colour of the controls (DrawColorKeyed); everything else here is what the element
// group's commands do to the two pictures.
//
// Element files live in the element folders (today the program folder's "frames"); the
// list shows each file's name cut before its first ".", and a listed name is read as
// the BMP file name + ".bmp". So a file of another kind is listed but fails to load,
// and so does one whose name holds a further ".".

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/overlay_tool.h"

namespace pyrolux {

class TElementTool final : public TOverlayTool {
public:
    // `element` is the work element, which lives as long as the tool; `key` gives the
    // key colour as the controls hold it, read at every event.
    TElementTool(const TBitmap& element, std::function<TColor()> key)
        : element_(element), key_(std::move(key)) {}

protected:
    void DrawPreview(TBitmap& view, TPoint viewPosition) override;
    void DrawStamp(TBitmap& work, TPoint picturePosition) override;

private:
    const TBitmap& element_;
    std::function<TColor()> key_;
};

// ---- element files ----

// The folders whose files the element list shows, in the order they are listed.
std::vector<std::filesystem::path> ElementFolders();
// The list names of the files in the folders: each folder's names in its order, a name
// that an earlier folder already gave left out.
std::vector<std::string> ElementListNames(const std::vector<std::filesystem::path>& folders);
// The file of a listed name (UTF-8): name + ".bmp" in the first folder that holds it,
// else in the first folder (where reading it then fails as a missing file).
std::filesystem::path ElementFile(const std::vector<std::filesystem::path>& folders,
                                  const std::string& name);

// A listed element: the file read as BMP, at 24 bits per pixel.
TBitmap LoadListedElement(const std::filesystem::path& file);
// A picture file taken as an element: BMP or JPEG as its name says (picture_file.h),
// at 24 bits per pixel.
TBitmap LoadElementPicture(const std::filesystem::path& file);

// ---- what the element group does to the element ----

struct TElementPictures {
    TBitmap& Work;
    TBitmap& Base;
};

// A freshly loaded element becomes both pictures.
void SetElement(TElementPictures element, const TBitmap& loaded);

// The size of a w x h element scaled to `widthMm` at `dotSize` mm per dot: with
// k = (w x dotSize) / widthMm, round(w / k) x round(h / k), halves to even. The
// divisions fail as numbers do (a width or dot size of 0); a size below one dot or too
// large for a picture raises TPictureSizeError.
TSize ScaledElementSize(TSize element, long double dotSize, long double widthMm);

// "S": the work element gets the scaled size of its own size, the base element is
// stretched into it (half-tone), and the result becomes the base element too. Returns
// the new size. An empty work element is left as it is (and its size returned).
TSize ScaleElement(TElementPictures element, long double dotSize, long double widthMm);

// The fit: the work element becomes the base element, which is then stretched
// (half-tone) into the work element at exactly the picture's size. An empty element
// stays empty.
void FitElement(TElementPictures element, TSize picture);
// The fit undone: the work element becomes the base element again, as it was before
// the fit.
void UnfitElement(TElementPictures element);

// Turns the work element by `angle` degrees clockwise, the corners it uncovers white.
void TurnElement(TBitmap& work, double angle);

}  // namespace pyrolux
