#pragma once
// The burnt picture as a Qt image, and as a PNG file.

#include <filesystem>

#include <QImage>

#include "gcode/burn_map.h"

namespace pyrolux {

// A grey image of the picture, one pixel a dot; a null image when nothing is burnt.
QImage BurnImage(const BurnPicture& picture);

// Writes the picture as a PNG file, replacing an existing one in one step (never a
// half-written file). A picture with nothing burnt is written as one white pixel.
// Failures raise pyrolux::Error with the system's message.
void SaveBurnPng(const BurnPicture& picture, const std::filesystem::path& path);

}  // namespace pyrolux
