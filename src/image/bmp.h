#pragma once
// BMP files: reading every common variant into a TBitmap and writing a TBitmap as an
// uncompressed BMP file at its own pixel format.
//
// Reading accepts
//   headers   the 12-byte OS/2 core header (RGB-triple palette), the 16- and 64-byte
//             OS/2 2.x headers, BITMAPINFOHEADER (40) and its 52-, 56-, 108- (V4) and
//             124-byte (V5) extensions
//   bits      1, 4, 8 (palette), 16, 24, 32
//   layouts   BI_RGB, BI_RLE8 (8 bits), BI_RLE4 (4 bits), BI_BITFIELDS (16 and 32 bits)
//   rows      bottom-up, or top-down when the height is negative
// and keeps the file's layout:
//   1, 4, 8 bits, RLE4, RLE8      pf1bit, pf4bit, pf8bit with a 2/16/256-entry palette
//                                 (entries the file does not give are black; pixels
//                                 that the run-length data skips are index 0)
//   16 bits BI_RGB                pf15bit
//   16 bits, masks 5-5-5 / 5-6-5  pf15bit / pf16bit
//   24 bits                       pf24bit
//   32 bits BI_RGB                pf32bit
//   32 bits, masks 8-8-8          pf32bit
//   other 16- and 32-bit masks    pfCustom with the file's masks
//
// A damaged or hostile file raises pyrolux::Error "Bitmap image is not valid: <why>".
// The declared size is checked against maxPixels (at most kMaxBitmapPixels) and
// against the bytes the file really holds before anything is allocated: uncompressed
// data must hold its rows, and run-length data beyond 4096 x 4096 pixels must be able
// to paint them. Files are opened as core/file_reading.h opens pictures (regular files
// only, with its size limit and messages) and read a part at a time: the headers, then
// each row straight into the picture, or the run-length data a window at a time, so
// that loading a file costs no more memory than its picture.
//
// Writing uses BITMAPINFOHEADER, bottom-up rows, the palette in full (2, 16 or 256
// entries) and, for the bit-field layouts (pf16bit, pfCustom), BI_BITFIELDS with the
// picture's masks.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "image/bitmap.h"

namespace pyrolux {

TBitmap ReadBmp(std::span<const std::uint8_t> data, std::int64_t maxPixels = kMaxBitmapPixels);
TBitmap LoadBmpFile(const std::filesystem::path& path);
// The file's picture at 32 bits per pixel, as LoadBmpFile followed by
// SetPixelFormat(pf32bit) gives it, but each row is converted as it is read, so that
// the picture is never held at the file's format as well.
TBitmap LoadBmpFileAt32Bits(const std::filesystem::path& path);

std::vector<std::uint8_t> WriteBmp(const TBitmap& bitmap);
// Writes the file, replacing one that exists.
void SaveBmpFile(const TBitmap& bitmap, const std::filesystem::path& path);

// Creates or replaces the file with the bytes; a failure names the path and the reason.
void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace pyrolux
