#include "image/picture_file.h"

#include <algorithm>
#include <string>

#include "image/bmp.h"
#include "image/jpeg.h"

namespace pyrolux {

TPictureKind PictureKindOf(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return TPictureKind::Jpeg;
    std::string extension = name.substr(dot);
    // ASCII upper case, whatever the locale.
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return extension == ".BMP" ? TPictureKind::Bmp : TPictureKind::Jpeg;
}

TBitmap LoadPictureFile(const std::filesystem::path& file) {
    if (PictureKindOf(file) == TPictureKind::Bmp) return LoadBmpFileAt32Bits(file);
    TBitmap picture = LoadJpegFile(file);
    picture.SetPixelFormat(TPixelFormat::pf32bit);
    return picture;
}

}  // namespace pyrolux
