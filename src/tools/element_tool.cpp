/*
 * Finds and loads small pictures, resizes or turns them, and draws them colour-keyed onto the view
 * or the work picture. Loading brings a file to 24 bits and SetElement puts it into both pictures
 * of the pair. Scaling and fitting then stretch from the base picture into the work picture, which
 * is the one the mouse tool draws.
 */
#include "tools/element_tool.h"

#include <algorithm>

#include "core/folder_names.h"
#include "core/numbers.h"
#include "core/program_folder.h"
#include "image/bmp.h"
#include "image/color_keyed.h"
#include "image/geometry.h"
#include "image/picture_file.h"
#include "tools/picture_size.h"

namespace pyrolux {
namespace {

TBitmap At24Bits(TBitmap picture) {
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    return picture;
}

// The base element stretched into a new 24-bit picture of the size.
TBitmap Stretched(const TBitmap& base, TSize size) {
    TBitmap result(size.cx, size.cy, TPixelFormat::pf24bit);
    result.Canvas().StretchDrawHalftone(Rect(0, 0, size.cx, size.cy), base);
    return result;
}

// Call this only after CheckPictureSize has accepted the value, since the cast itself checks
// nothing.
int Side(std::int64_t dots) { return static_cast<int>(dots); }

}  // namespace

void TElementTool::DrawPreview(TBitmap& view, TPoint viewPosition) {
    DrawColorKeyed(view, viewPosition, key_(), element_);
}

void TElementTool::DrawStamp(TBitmap& work, TPoint picturePosition) {
    DrawColorKeyed(work, picturePosition, key_(), element_);
}

std::vector<std::filesystem::path> ElementFolders() { return {ProgramFolder() / "frames"}; }

// The search covers names from the same folder too, so a.bmp and a.jpg give the single entry "a".
std::vector<std::string> ElementListNames(const std::vector<std::filesystem::path>& folders) {
    std::vector<std::string> names;
    for (const std::filesystem::path& folder : folders)
        for (std::string& name : FolderListNames(folder))
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
    return names;
}

std::filesystem::path ElementFile(const std::vector<std::filesystem::path>& folders,
                                  const std::string& name) {
    const std::filesystem::path file = std::filesystem::path(name + ".bmp");
    for (const std::filesystem::path& folder : folders) {
        std::error_code error;
        // With the error code, a folder that cannot be examined counts as not holding the file,
        // and the search goes on instead of throwing.
        if (std::filesystem::exists(folder / file, error)) return folder / file;
    }
    // front() needs at least one folder, so an empty list gives back the bare file name.
    return folders.empty() ? file : folders.front() / file;
}

TBitmap LoadListedElement(const std::filesystem::path& file) { return At24Bits(LoadBmpFile(file)); }

TBitmap LoadElementPicture(const std::filesystem::path& file) {
    return At24Bits(LoadPictureFile(file));
}

void SetElement(TElementPictures element, const TBitmap& loaded) {
    // Both copies are made before either picture changes.
    TBitmap work = loaded;
    TBitmap base = loaded;
    element.Work.Swap(work);
    element.Base.Swap(base);
}

TSize ScaledElementSize(TSize element, long double dotSize, long double widthMm) {
    // For 400 x 200 dots at 0.125 mm and a width of 25 mm, k = 50 / 25 = 2 and the result is 200 x
    // 100 dots, again 25 mm wide.
    const long double k = Divide(element.cx * dotSize, widthMm);
    const std::int64_t width = RoundHalfEven(Divide(element.cx, k));
    const std::int64_t height = RoundHalfEven(Divide(element.cy, k));
    CheckPictureSize(width, height);
    return {Side(width), Side(height)};
}

TSize ScaleElement(TElementPictures element, long double dotSize, long double widthMm) {
    if (element.Work.Empty()) return {element.Work.Width(), element.Work.Height()};
    const TSize size =
        ScaledElementSize({element.Work.Width(), element.Work.Height()}, dotSize, widthMm);
    // The size comes from the work element but the pixels from the base. A 100 x 100 base fitted
    // to 400 x 200 and then scaled with k = 2 is stretched straight to 200 x 100.
    TBitmap scaled = Stretched(element.Base, size);
    TBitmap copy = scaled;
    element.Work.Swap(scaled);
    element.Base.Swap(copy);
    return size;
}

void FitElement(TElementPictures element, TSize picture) {
    // This comes before the empty check, so an empty work element empties the base too, and before
    // the stretch, which reads the base.
    element.Base = element.Work;
    if (element.Work.Empty()) return;
    // The size as w x (W / w) by h x (H / h) in double precision: exactly the picture's.
    const double w = element.Work.Width(), h = element.Work.Height();
    const std::int64_t width = RoundHalfEven(w * (picture.cx / w));
    const std::int64_t height = RoundHalfEven(h * (picture.cy / h));
    CheckPictureSize(width, height);
    TBitmap fitted = Stretched(element.Base, {Side(width), Side(height)});
    element.Work.Swap(fitted);
}

// After two fits in a row the base holds the first fit's result, so this goes back only that far.
void UnfitElement(TElementPictures element) { element.Work = element.Base; }

void TurnElement(TBitmap& work, double angle) { RotateBitmap(work, clWhite, angle); }

}  // namespace pyrolux
