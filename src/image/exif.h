#pragma once
// The orientation of a photo as its EXIF data (a JPEG APP1 segment) records it.
//
// The APP1 payload is "Exif\0\0" followed by a TIFF structure: byte order "II" (little
// endian) or "MM" (big endian), the number 42, the offset of the first image file
// directory (IFD0), and in it 12-byte entries (tag, type, count, value). Orientation
// is tag 0x0112 of IFD0, a SHORT from 1 to 8:
//   1 upright              2 mirrored left-right    3 turned 180 degrees
//   4 mirrored top-bottom  5 mirrored along the top-left to bottom-right diagonal
//   6 needs a quarter turn clockwise               7 mirrored along the other diagonal
//   8 needs a quarter turn anticlockwise
// The data comes from the file, so every offset and count is checked against the
// segment's size; nothing outside it is ever read.

#include <cstdint>
#include <span>

namespace pyrolux {

// 0 when the segment is not EXIF data; for EXIF data the orientation 1..8, or 1 when
// the tag is missing, malformed or out of range.
int ExifOrientation(std::span<const std::uint8_t> app1);

}  // namespace pyrolux
