#pragma once
// Which decoder a picture file gets. The name decides, not the content: the extension
// of the file's own name (from its last "." on) equal to ".BMP" in any case means a BMP
// file; anything else, a name without "." included, means a JPEG file.

#include <algorithm>
#include <filesystem>
#include <string>

namespace pyrolux {

enum class TPictureKind { Bmp, Jpeg };

inline TPictureKind PictureKindOf(const std::filesystem::path& file) {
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

}  // namespace pyrolux
