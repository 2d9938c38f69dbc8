#pragma once
// Opening a picture file, the same way for the window and the command line. The name
// decides the decoder, not the content: the extension of the file's own name (from its
// last "." on) equal to ".BMP" in any case means a BMP file; anything else, a name
// without "." included, means a JPEG file. So "photo.BMP", ".bmp" and "dir/.BMP" are BMP
// files, and "a.bmp." and "photo" are JPEG files.

#include <filesystem>

#include "image/bitmap.h"

namespace pyrolux {

enum class TPictureKind { Bmp, Jpeg };

TPictureKind PictureKindOf(const std::filesystem::path& file);

// The picture of a file at 32 bits per pixel, read by the decoder its name chooses.
// Errors are the decoders' own (file not found, not a valid picture, ...).
TBitmap LoadPictureFile(const std::filesystem::path& file);

}  // namespace pyrolux
