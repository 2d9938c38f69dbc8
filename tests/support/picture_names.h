#pragma once
// The picture names whose decoder the window and the command line must choose alike:
// only a file name whose last "." starts ".BMP" (in any case) is read as a BMP file.

#include <array>
#include <string_view>

namespace pyrolux::testing {

struct PictureName {
    std::string_view name;
    bool readAsBmp;
};

inline constexpr std::array<PictureName, 7> kPictureNames = {{
    {"photo.BMP", true},
    {"photo.bmp", true},
    {".bmp", true},
    {"dir/.BMP", true},
    {"a.bmp.", false},
    {"photo", false},
    {"photo.bmp.jpg", false},
}};

}  // namespace pyrolux::testing
