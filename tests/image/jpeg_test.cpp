// JPEG decoding: samples made here with libjpeg's compressor (colour, grey, CMYK, EXIF
// orientations, damaged data), the EXIF reader on its own, and the fixture files.
#include "image/jpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/error.h"
#include "image/bmp.h"
#include "image/exif.h"

namespace pyrolux {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------------
// Making samples.

struct Sample {
    // Each member has a default, so a case names only what differs. Designated initializers must
    // follow the order of declaration here. `pixel` has no usable default: an empty std::function
    // throws when Encode calls it.
    int width = 16;
    int height = 16;
    J_COLOR_SPACE input = JCS_RGB;       // JCS_RGB, JCS_GRAYSCALE or JCS_CMYK
    J_COLOR_SPACE stored = JCS_UNKNOWN;  // the file's colour space; UNKNOWN: libjpeg's default
    bool adobeMarker = true;             // libjpeg writes one for CMYK and YCCK
    bool progressive = false;
    bool fullChroma = true;                  // 4:4:4, so that colours stay put at block edges
    Bytes app1 = {};                         // an APP1 segment's payload, if any
    std::vector<jpeg_scan_info> scans = {};  // a scan script of our own, if any
    // The input components of pixel (x, y).
    std::function<void(int x, int y, std::uint8_t* px)> pixel = {};
};

// libjpeg requires that error_exit doesn't return, since its code carries on as if it couldn't. A
// sample that can't be made therefore aborts the whole test program instead of looking like a
// decoder failure.
[[noreturn]] void CompressorFailed(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    std::fprintf(stderr, "libjpeg compressor: %s\n", message);
    std::abort();
}

// Compresses the sample in memory, asking `pixel` for one pixel at a time. The order of the
// libjpeg calls matters, because several of them overwrite what earlier ones have set.
Bytes Encode(const Sample& s) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which can already report
    // errors through it.
    c.err = jpeg_std_error(&errors);
    errors.error_exit = CompressorFailed;
    jpeg_create_compress(&c);
    // A null buffer of size 0 makes jpeg_mem_dest allocate one with malloc and enlarge it as
    // needed. It belongs to this function, not to the compressor, and is freed below.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(s.width);
    c.image_height = static_cast<JDIMENSION>(s.height);
    c.in_color_space = s.input;
    c.input_components = s.input == JCS_GRAYSCALE ? 1 : s.input == JCS_CMYK ? 4 : 3;
    // Reads in_color_space to choose the file's colour space, so the input fields come first. It
    // resets the other parameters, so each override has to follow it.
    jpeg_set_defaults(&c);
    // This call also resets the sampling factors and the Adobe marker flag, so both are adjusted
    // only afterwards.
    if (s.stored != JCS_UNKNOWN) jpeg_set_colorspace(&c, s.stored);
    // Can only switch the marker off: `true` keeps what libjpeg chose for the colour space, so a
    // YCbCr file doesn't gain one.
    c.write_Adobe_marker = s.adobeMarker ? c.write_Adobe_marker : FALSE;
    jpeg_set_quality(&c, 95, TRUE);
    // For YCbCr and YCCK libjpeg halves the chroma resolution by default, which would mix the
    // colours of neighbouring blocks.
    if (s.fullChroma)
        for (int i = 0; i < c.num_components; ++i)
            c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    // The script made here depends on the number of components and the colour space, so both must
    // be final by now.
    if (s.progressive) jpeg_simple_progression(&c);
    if (!s.scans.empty()) {
        // libjpeg keeps this pointer rather than copying the script, so `s` must outlive the
        // compression. A script given here replaces the one from jpeg_simple_progression.
        c.scan_info = s.scans.data();
        c.num_scans = static_cast<int>(s.scans.size());
    }
    jpeg_start_compress(&c, TRUE);
    // Extra markers are accepted only between jpeg_start_compress and the first scan line.
    if (!s.app1.empty())
        jpeg_write_marker(&c, JPEG_APP0 + 1, s.app1.data(), static_cast<unsigned>(s.app1.size()));
    // One row buffer serves the whole picture. Pixel x starts at x * input_components: for CMYK,
    // pixel 3 starts at byte 12.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(s.width * c.input_components));
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x)
            s.pixel(x, y, &row[static_cast<std::size_t>(x * c.input_components)]);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    // Finishing writes out the rest and stores the final address and length in `buffer` and
    // `size`. Before this call neither can be relied on, as the buffer may have been moved while
    // growing.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// The list must have exactly as many values as the sample has input components: 1 for grey, 3 for
// RGB, 4 for CMYK. A longer one would write past the pixel, and past the row at its last pixel.
auto Solid(std::vector<std::uint8_t> components) {
    return [components](int, int, std::uint8_t* px) {
        std::copy(components.begin(), components.end(), px);
    };
}

// A grid of 8 x 8 blocks, each of one colour; rows of the grid from the top.
using Grid = std::vector<std::vector<TColor>>;
// The blocks coincide with JPEG's own 8 x 8 blocks, so each holds a flat colour and compression
// leaves hardly any ringing. Pixel (17, 9) takes row 1, column 2. The sample must not be larger
// than the grid: 3 x 2 blocks allow 24 x 16 pixels.
auto Blocks(const Grid& grid, bool asAdobeCmyk = false) {
    return [grid, asAdobeCmyk](int x, int y, std::uint8_t* px) {
        const TColor c = grid[static_cast<std::size_t>(y / 8)][static_cast<std::size_t>(x / 8)];
        px[0] = RedOf(c);
        px[1] = GreenOf(c);
        px[2] = BlueOf(c);
        if (asAdobeCmyk) px[3] = 255;  // inverted: cyan = red light left, ..., no black ink
    };
}

// Valid for 32-bit pictures only: it steps 4 bytes per pixel and reads them in the order blue,
// green, red.
TColor At(const TBitmap& b, int x, int y) {
    const std::uint8_t* p = b.ScanLine(y) + 4 * x;
    return RGBColor(p[2], p[1], p[0]);
}

// The decoder writes 32-bit pictures whose fourth bytes are 0, as the rest of the
// program writes them (libjpeg itself fills them with 0xFF).
testing::AssertionResult Is32BitWithFourthBytesZero(const TBitmap& b) {
    if (b.PixelFormat() != TPixelFormat::pf32bit)
        return testing::AssertionFailure() << "not a 32-bit picture";
    // Without padding the whole picture is one run of 4-byte pixels, which lets the loop below
    // ignore row ends.
    if (b.RowBytes() != 4 * static_cast<std::size_t>(b.Width()))
        return testing::AssertionFailure() << "rows padded";
    for (std::size_t i = 3; i < b.ImageSize(); i += 4)
        if (b.Bits()[i] != 0)
            return testing::AssertionFailure()
                   << "fourth byte of pixel " << i / 4 << " is " << int{b.Bits()[i]};
    return testing::AssertionSuccess();
}

// Compares channel by channel, limits included: with a tolerance of 4, 124 is near 128 and 123 is
// not.
testing::AssertionResult Near(TColor actual, TColor expected, int tolerance) {
    const int d[] = {RedOf(actual) - RedOf(expected), GreenOf(actual) - GreenOf(expected),
                     BlueOf(actual) - BlueOf(expected)};
    for (int v : d)
        if (v > tolerance || v < -tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%06X is not near 0x%06X", actual, expected);
            return testing::AssertionFailure() << text;
        }
    return testing::AssertionSuccess();
}

// Only the program's own Error is turned into text. Other exceptions pass through and fail the
// test. If nothing is thrown, the placeholder shows up in the comparison as a readable mismatch.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

// The position of the first marker FF <marker> from `from` on; data.size() when none.
std::size_t FindMarker(const Bytes& data, std::uint8_t marker, std::size_t from = 0) {
    // Writing the bound as i + 1 < size() keeps empty data from wrapping around. Inside a scan's
    // coded data an FF byte is followed by 00, so the picture's own bytes don't match the markers
    // searched for here.
    for (std::size_t i = from; i + 1 < data.size(); ++i)
        if (data[i] == 0xFF && data[i + 1] == marker) return i;
    return data.size();
}

// ---------------------------------------------------------------------------------
// EXIF data: "Exif\0\0", then a TIFF header and IFD0 with the given entries.

struct TiffEntry {
    // An entry takes 12 bytes in the file: 2 + 2 + 4 + 4. The types used here are 2 (ASCII), 3
    // (SHORT) and 4 (LONG).
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::uint32_t value;  // a SHORT sits in the first two bytes
};

// The defaults describe a well-formed header, so a test case spoils just the field it is about.
struct Tiff {
    bool bigEndian = false;
    std::vector<TiffEntry> entries = {};
    std::uint16_t magic = 42;
    // Counted from the byte order letters, not from "Exif". 8 is right behind the TIFF header.
    // Another value changes only this field; the directory itself is still written at 8.
    std::uint32_t ifdOffset = 8;
    int declaredEntries = -1;  // -1: the real number
    // The total length to keep, including the 6 bytes of "Exif\0\0". It can shorten the data but
    // never lengthens it.
    std::size_t keep = SIZE_MAX;
    const char* order = nullptr;  // overrides "II"/"MM"
};

Bytes MakeExif(const Tiff& t) {
    Bytes b = {'E', 'x', 'i', 'f', 0, 0};
    // Takes 32 bits so that put32 can hand over its halves, and writes the low 16. 0x0112 becomes
    // 12 01 in little-endian order and 01 12 in big-endian.
    auto put16 = [&](std::uint32_t v) {
        const std::uint8_t lo = static_cast<std::uint8_t>(v),
                           hi = static_cast<std::uint8_t>(v >> 8);
        b.insert(b.end(), t.bigEndian ? std::initializer_list<std::uint8_t>{hi, lo}
                                      : std::initializer_list<std::uint8_t>{lo, hi});
    };
    // The order of the halves must follow the byte order too. 0x41424344 is written as 41 42 43 44
    // in big-endian order and as 44 43 42 41 in little-endian.
    auto put32 = [&](std::uint32_t v) {
        put16(t.bigEndian ? v >> 16 : v & 0xFFFF);
        put16(t.bigEndian ? v & 0xFFFF : v >> 16);
    };
    // An override changes the two letters alone; the numbers are still written as bigEndian says.
    const char* order = t.order ? t.order : t.bigEndian ? "MM" : "II";
    b.push_back(static_cast<std::uint8_t>(order[0]));
    b.push_back(static_cast<std::uint8_t>(order[1]));
    put16(t.magic);
    put32(t.ifdOffset);
    put16(t.declaredEntries >= 0 ? static_cast<std::uint32_t>(t.declaredEntries)
                                 : static_cast<std::uint32_t>(t.entries.size()));
    for (const TiffEntry& e : t.entries) {
        put16(e.tag);
        put16(e.type);
        put32(e.count);
        // A SHORT is left-aligned in its 4-byte field. Written as 32 bits, a big-endian 6 would be
        // 00 00 00 06, and a reader taking the first two bytes would get 0.
        if (e.type == 3) {
            put16(e.value);
            put16(0);
        } else {
            put32(e.value);
        }
    }
    put32(0);  // no next IFD
    if (t.keep < b.size()) b.resize(t.keep);
    return b;
}

// 0x0112 is the orientation tag, stored in the usual way as a single SHORT. The number isn't
// checked, so that the tests can also store 0 and 9.
Bytes OrientationExif(int orientation, bool bigEndian = false) {
    return MakeExif({.bigEndian = bigEndian,
                     .entries = {{0x0112, 3, 1, static_cast<std::uint32_t>(orientation)}}});
}

struct ExifCase {
    const char* name;
    Bytes app1;
    int orientation;
};

// Two kinds of failure are told apart: 0 means the segment isn't EXIF at all, while 1, the upright
// orientation, stands for EXIF data without a usable orientation.
TEST(ExifOrientation, ReadsOnlyWhatLiesInsideTheSegment) {
    const Bytes xmp = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.'};
    // Four characters fit into the value field itself, so this entry needs no data elsewhere. Its
    // tag is lower than 0x0112 and so comes first, as TIFF wants entries in ascending order.
    const TiffEntry other = {0x010F, 2, 4, 0x41424344};
    // The `keep` values count from the start of the payload. 6 + 11 with the directory at offset 9
    // leaves two bytes there, enough for an entry count and nothing more. 6 + 10 + 12 + 8 covers
    // the prefix, the header with the count, the first entry, and the second entry up to its
    // value, which is cut off.
    const std::vector<ExifCase> cases = {
        {"little endian", OrientationExif(6), 6},
        {"big endian", OrientationExif(8, true), 8},
        {"after another tag", MakeExif({.entries = {other, {0x0112, 3, 1, 3}}}), 3},
        {"as a LONG", MakeExif({.bigEndian = true, .entries = {{0x0112, 4, 1, 5}}}), 5},
        {"not EXIF", xmp, 0},
        {"empty", {}, 0},
        {"EXIF header alone", {'E', 'x', 'i', 'f', 0, 0}, 1},
        {"no orientation tag", MakeExif({.entries = {other}}), 1},
        {"byte order unknown", MakeExif({.entries = {{0x0112, 3, 1, 6}}, .order = "IM"}), 1},
        {"wrong magic number", MakeExif({.entries = {{0x0112, 3, 1, 6}}, .magic = 43}), 1},
        {"IFD beyond the segment",
         MakeExif({.entries = {{0x0112, 3, 1, 6}}, .ifdOffset = 0xFFFFFFF0}), 1},
        {"IFD with no room for an entry", MakeExif({.ifdOffset = 9, .keep = 6 + 11}), 1},
        {"entry count larger than the segment",
         MakeExif({.entries = {{0x0112, 3, 1, 6}}, .declaredEntries = 0xFFFF}), 6},
        {"entry cut short",
         MakeExif({.entries = {other, {0x0112, 3, 1, 6}}, .keep = 6 + 10 + 12 + 8}), 1},
        {"value 0", OrientationExif(0), 1},
        {"value 9", OrientationExif(9), 1},
        {"count 0", MakeExif({.entries = {{0x0112, 3, 0, 6}}}), 1},
        {"wrong type", MakeExif({.entries = {{0x0112, 2, 1, 6}}}), 1},
    };
    for (const ExifCase& c : cases) EXPECT_EQ(ExifOrientation(c.app1), c.orientation) << c.name;
}

// ---------------------------------------------------------------------------------
// Colour spaces: every pixel of an odd-sized sample comes out as the expected colour.

struct ColourCase {
    const char* name;
    Sample sample;
    TColor expected;
    int tolerance;
};

// GoogleTest finds this overload through the type's namespace. Without it, the parameter would be
// printed as raw bytes in test listings and failures.
void PrintTo(const ColourCase& c, std::ostream* out) { *out << c.name; }

class JpegColours : public testing::TestWithParam<ColourCase> {};

TEST_P(JpegColours, DecodeTo32BitBgr) {
    const ColourCase& c = GetParam();
    const TBitmap b = DecodeJpeg(Encode(c.sample));
    // These three checks are assertions because At relies on 4-byte pixels and on coordinates
    // inside the picture.
    ASSERT_TRUE(Is32BitWithFourthBytesZero(b));
    ASSERT_EQ(b.Width(), c.sample.width);
    ASSERT_EQ(b.Height(), c.sample.height);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            ASSERT_TRUE(Near(At(b, x, y), c.expected, c.tolerance)) << "at " << x << ", " << y;
}

// 13 x 7 leaves partly filled blocks at the right and bottom edges, whose padding must not reach
// the picture. Grey can demand an exact result: 100 is 28 below the middle value 128, giving a
// block a DC of -28 * 8 = -224, a multiple of the quantizer step 2 at quality 95. Plain CMYK,
// without the marker, counts the other way from Adobe's: 0 means no ink, so full magenta and
// yellow give red.
INSTANTIATE_TEST_SUITE_P(
    Spaces, JpegColours,
    testing::Values(
        ColourCase{"YCbCr",
                   {.width = 13, .height = 7, .pixel = Solid({255, 128, 0})},
                   RGBColor(255, 128, 0),
                   4},
        ColourCase{"RGB",
                   {.width = 13, .height = 7, .stored = JCS_RGB, .pixel = Solid({20, 200, 90})},
                   RGBColor(20, 200, 90),
                   4},
        ColourCase{"grey",
                   {.width = 13, .height = 7, .input = JCS_GRAYSCALE, .pixel = Solid({100})},
                   RGBColor(100, 100, 100),
                   0},
        ColourCase{"progressive",
                   {.width = 13, .height = 7, .progressive = true, .pixel = Solid({0, 0, 255})},
                   RGBColor(0, 0, 255),
                   4},
        // Adobe files hold CMYK inverted: 255 means no ink. Cyan and black "absent",
        // magenta and yellow full: red.
        ColourCase{"Adobe CMYK",
                   {.width = 13, .height = 7, .input = JCS_CMYK, .pixel = Solid({255, 0, 0, 255})},
                   RGBColor(255, 0, 0),
                   4},
        ColourCase{
            "Adobe CMYK with black",
            {.width = 13, .height = 7, .input = JCS_CMYK, .pixel = Solid({255, 255, 255, 128})},
            RGBColor(128, 128, 128),
            4},
        ColourCase{"Adobe YCCK",
                   {.width = 13,
                    .height = 7,
                    .input = JCS_CMYK,
                    .stored = JCS_YCCK,
                    .pixel = Solid({255, 0, 255, 255})},
                   RGBColor(255, 0, 255),
                   4},
        ColourCase{"plain CMYK",
                   {.width = 13,
                    .height = 7,
                    .input = JCS_CMYK,
                    .adobeMarker = false,
                    .pixel = Solid({0, 255, 255, 0})},
                   RGBColor(255, 0, 0),
                   4}),
    [](const testing::TestParamInfo<ColourCase>& param) {
        // GoogleTest allows only letters, digits and underscores in these names, so "Adobe CMYK"
        // becomes "Adobe_CMYK".
        std::string name = param.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// The ramp tops out at 23 * 10 + 8 = 238, so it never wraps within a byte. The ninth row begins a
// second row of blocks. The three channels must agree exactly, while the level itself may be off
// by 6 from compression.
TEST(JpegDecode, GreyStaysGreyPixelForPixel) {
    const TBitmap b = DecodeJpeg(Encode({.width = 24,
                                         .height = 9,
                                         .input = JCS_GRAYSCALE,
                                         .pixel = [](int x, int y, std::uint8_t* px) {
                                             *px = static_cast<std::uint8_t>(x * 10 + y);
                                         }}));
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const TColor c = At(b, x, y);
            ASSERT_TRUE(RedOf(c) == GreenOf(c) && GreenOf(c) == BlueOf(c)) << x << ", " << y;
            const auto g = static_cast<std::uint8_t>(x * 10 + y);
            ASSERT_TRUE(Near(c, RGBColor(g, g, g), 6)) << x << ", " << y;
        }
}

// ---------------------------------------------------------------------------------
// EXIF orientation: a 3 x 2 grid of blocks, stored as
//     red   green  blue
//     white black  yellow
// comes out upright as the table says (grid rows from the top).

constexpr TColor R = 0x0000FF, G = 0x00FF00, B = 0xFF0000, W = 0xFFFFFF, K = 0x000000, Y = 0x00FFFF;
// TColor keeps red in its lowest byte. The six colours all differ, so the eight orientations give
// eight different grids and none can pass for another.
const Grid kStored = {{R, G, B}, {W, K, Y}};

struct OrientationCase {
    int orientation;
    bool bigEndian;
    bool cmyk;
    // The expected picture size is derived from this grid. Orientations 5 to 8 swap the sides, so
    // theirs have three rows of two blocks.
    Grid upright;
};

void PrintTo(const OrientationCase& c, std::ostream* out) {
    *out << "orientation " << c.orientation << (c.bigEndian ? ", big-endian" : "")
         << (c.cmyk ? ", CMYK" : "");
}

class JpegOrientation : public testing::TestWithParam<OrientationCase> {};

TEST_P(JpegOrientation, TurnsThePictureUpright) {
    const OrientationCase& c = GetParam();
    const Sample sample = {.width = 24,
                           .height = 16,
                           .input = c.cmyk ? JCS_CMYK : JCS_RGB,
                           .app1 = OrientationExif(c.orientation, c.bigEndian),
                           .pixel = Blocks(kStored, c.cmyk)};
    const TBitmap b = DecodeJpeg(Encode(sample));
    EXPECT_TRUE(Is32BitWithFourthBytesZero(b));
    // 8 pixels per block: for orientation 6 the 24 x 16 sample has to come out 16 wide and 24
    // high. A wrong size stops the test here, before At could read outside the picture.
    ASSERT_EQ(b.Height(), static_cast<int>(c.upright.size()) * 8);
    ASSERT_EQ(b.Width(), static_cast<int>(c.upright[0].size()) * 8);
    // The four points lie one pixel inside the corners of each block, so a shift of two pixels
    // already lands in a neighbour or outside. The tolerance of 40 is harmless, as two different
    // colours of the grid differ by 255 in at least one channel.
    for (std::size_t row = 0; row < c.upright.size(); ++row)
        for (std::size_t col = 0; col < c.upright[row].size(); ++col)
            for (const auto& [dx, dy] :
                 {std::pair{1, 1}, std::pair{6, 6}, std::pair{1, 6}, std::pair{6, 1}})
                EXPECT_TRUE(
                    Near(At(b, static_cast<int>(col) * 8 + dx, static_cast<int>(row) * 8 + dy),
                         c.upright[row][col], 40))
                    << "block " << col << ", " << row;
}

// Orientation 6 needs a quarter turn clockwise: the left column, red above white, becomes the top
// row, white then red. 8 turns the other way, 3 by half, 2 and 4 mirror, and 5 and 7 mirror across
// a diagonal. The last five cases repeat some turns with big-endian EXIF data or CMYK input.
INSTANTIATE_TEST_SUITE_P(Tags, JpegOrientation,
                         testing::Values(OrientationCase{1, false, false, {{R, G, B}, {W, K, Y}}},
                                         OrientationCase{2, false, false, {{B, G, R}, {Y, K, W}}},
                                         OrientationCase{3, false, false, {{Y, K, W}, {B, G, R}}},
                                         OrientationCase{4, false, false, {{W, K, Y}, {R, G, B}}},
                                         OrientationCase{5, false, false, {{R, W}, {G, K}, {B, Y}}},
                                         OrientationCase{6, false, false, {{W, R}, {K, G}, {Y, B}}},
                                         OrientationCase{7, false, false, {{Y, B}, {K, G}, {W, R}}},
                                         OrientationCase{8, false, false, {{B, Y}, {G, K}, {R, W}}},
                                         OrientationCase{6, true, false, {{W, R}, {K, G}, {Y, B}}},
                                         OrientationCase{8, true, false, {{B, Y}, {G, K}, {R, W}}},
                                         OrientationCase{3, false, true, {{Y, K, W}, {B, G, R}}},
                                         OrientationCase{6, false, true, {{W, R}, {K, G}, {Y, B}}}),
                         [](const testing::TestParamInfo<OrientationCase>& param) {
                             // The suffixes keep the names unique, as GoogleTest requires:
                             // orientation 6 appears as 6, 6_big_endian and 6_cmyk.
                             return std::to_string(param.param.orientation) +
                                    (param.param.bigEndian ? "_big_endian" : "") +
                                    (param.param.cmyk ? "_cmyk" : "");
                         });

// ---------------------------------------------------------------------------------
// Damaged files.

const Grid kColourGrid = {{R, G, B, W, K, Y, R, G}, {G, B, W, K, Y, R, G, B},
                          {B, W, K, Y, R, G, B, W}, {W, K, Y, R, G, B, W, K},
                          {K, Y, R, G, B, W, K, Y}, {Y, R, G, B, W, K, Y, R}};

// The grid's 8 x 6 blocks fill the 64 x 48 pixels exactly. The file is baseline, so its frame
// header is marker C0 and it has a single scan, which the tests below count on when they patch or
// cut it.
Bytes Colour() { return Encode({.width = 64, .height = 48, .pixel = Blocks(kColourGrid)}); }

// Works on its own copy, so the caller's file stays whole. `keep` must not exceed the size, or
// resize would append zeros.
Bytes Cut(Bytes data, std::size_t keep) {
    data.resize(keep);
    return data;
}

// A progressive grey file with one scan for the DC and ten for each AC coefficient
// (a first scan and nine refinements): 631 scans.
std::vector<jpeg_scan_info> ManyScans() {
    // The fields are the number of components, their indices, the first and last coefficient, and
    // the previous and current bit position. This scan sends the DC whole, which must happen
    // before the AC scans.
    std::vector<jpeg_scan_info> scans = {{1, {0, 0, 0, 0}, 0, 0, 0, 0}};
    for (int k = 1; k < 64; ++k) {
        // The first scan of coefficient k leaves out its 9 lowest bits. Each refinement then adds
        // one bit, from position 8 down to 0. libjpeg rejects a script that skips a position.
        scans.push_back({1, {0, 0, 0, 0}, k, k, 0, 9});
        for (int al = 8; al >= 0; --al) scans.push_back({1, {0, 0, 0, 0}, k, k, al + 1, al});
    }
    return scans;
}

TEST(JpegDecode, DamagedFilesRaiseTheDecoderMessage) {
    const Bytes colour = Colour();
    const std::size_t sos = FindMarker(colour, 0xDA);
    // Cut a progressive file in the middle of its longest scan.
    const Bytes progressive =
        Encode({.width = 64, .height = 48, .progressive = true, .pixel = Blocks(kColourGrid)});
    // Measures from each SOS marker to the next, or to the end of the file for the last one, and
    // cuts halfway through the longest stretch. A cut between two scans would test something else.
    // Searching from at + 1 steps past the current marker, and FindMarker's data.size() ends the
    // loop.
    std::size_t cutScan = 0, longest = 0;
    for (std::size_t at = FindMarker(progressive, 0xDA); at < progressive.size();) {
        const std::size_t next = FindMarker(progressive, 0xDA, at + 1);
        if (next - at > longest) {
            longest = next - at;
            cutScan = at + longest / 2;
        }
        at = next;
    }
    Bytes huge = colour;
    // After the marker come two bytes of length and one of precision, so the height is at +5 and
    // the width at +7, high byte first. 0xFDE8 is 65000, just under libjpeg's own limit of 65500
    // per side, so the refusal has to come from the pixel limit.
    const std::size_t sof = FindMarker(huge, 0xC0);
    huge[sof + 5] = 0xFD;  // height 65000
    huge[sof + 6] = 0xE8;
    huge[sof + 7] = 0xFD;  // width 65000
    huge[sof + 8] = 0xE8;
    const Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};

    // Cutting at `sos` keeps the tables but no scan, while the cut inside the picture keeps the
    // first half of what follows `sos`. The script with 631 scans is a valid file, refused only
    // for their number.
    const struct {
        const char* name;
        Bytes data;
        std::string message;
    } cases[] = {
        {"empty", {}, "Empty input file"},
        {"text", text, "Not a JPEG file: starts with 0x68 0x65"},
        {"a BMP file", WriteBmp(TBitmap(2, 2, TPixelFormat::pf24bit)),
         "Not a JPEG file: starts with 0x42 0x4d"},
        {"header only", Cut(colour, sos), "Invalid JPEG file structure: missing SOS marker"},
        {"cut inside the tables", Cut(colour, sos / 2),
         "Invalid JPEG file structure: missing SOS marker"},
        {"cut inside the picture", Cut(colour, sos + (colour.size() - sos) / 2),
         "Premature end of JPEG file"},
        {"progressive, cut inside a scan", Cut(progressive, cutScan), "Premature end of JPEG file"},
        {"larger than a picture may be", huge, "JPEG image is too large (65000 x 65000 pixels)"},
        {"too many scans",
         Encode({.width = 8,
                 .height = 8,
                 .input = JCS_GRAYSCALE,
                 .scans = ManyScans(),
                 .pixel = Solid({7})}),
         "JPEG file has too many scans (more than 500)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf([&] { DecodeJpeg(c.data); }), c.message) << c.name;
}

// The limit counts pixels and is inclusive: 64 * 48 = 3072 lets the picture through, 3071 doesn't.
TEST(JpegDecode, CallerMayLowerThePixelLimit) {
    const Bytes colour = Colour();
    EXPECT_EQ(DecodeJpeg(colour, 64 * 48).Width(), 64);
    EXPECT_EQ(MessageOf([&] { DecodeJpeg(colour, 64 * 48 - 1); }),
              "JPEG image is too large (64 x 48 pixels)");
}

TEST(JpegPreview, DecodesAtAReducedScaleAndRefusesWhatOpeningRefuses) {
    // 1/8 of 1600 x 1200 is 200 x 150, which covers the 200-pixel box; a 160-pixel
    // picture is decoded at full size. A turned photo reports its upright size.
    struct Case {
        const char* name;
        Bytes data;
        // The longer side decides whether a scale covers the box: 200 x 150 is enough for 200. For
        // 300 an eighth is too small, so a quarter is used, giving 400 x 300.
        int box;
        int pictureWidth, pictureHeight;  // what was decoded
        int width, height;                // the full upright size
    };
    const auto grey = [](int w, int h, Bytes app1 = {}) {
        return Encode({.width = w,
                       .height = h,
                       .input = JCS_GRAYSCALE,
                       .app1 = std::move(app1),
                       .pixel = Solid({90})});
    };
    // In the turned case an eighth of 1600 x 800 is 200 x 100, which becomes 100 x 200 once
    // upright. The reported full size is swapped in the same way.
    const Case cases[] = {
        {"an eighth", grey(1600, 1200), 200, 200, 150, 1600, 1200},
        {"a quarter", grey(1600, 1200), 300, 400, 300, 1600, 1200},
        {"small: full size", grey(160, 120), 200, 160, 120, 160, 120},
        {"turned by EXIF", grey(1600, 800, OrientationExif(6)), 200, 100, 200, 800, 1600},
    };
    for (const Case& c : cases) {
        const TJpegPreview p = DecodeJpegPreview(c.data, c.box);
        EXPECT_EQ(p.picture.Width(), c.pictureWidth) << c.name;
        EXPECT_EQ(p.picture.Height(), c.pictureHeight) << c.name;
        EXPECT_EQ(p.width, c.width) << c.name;
        EXPECT_EQ(p.height, c.height) << c.name;
        EXPECT_TRUE(Near(At(p.picture, 0, 0), RGBColor(90, 90, 90), 2)) << c.name;
    }
    Bytes huge = Colour();
    const std::size_t sof = FindMarker(huge, 0xC0);
    huge[sof + 5] = 0xFD;  // 65000 x 65000: no decoding, reduced or not
    huge[sof + 6] = 0xE8;
    huge[sof + 7] = 0xFD;
    huge[sof + 8] = 0xE8;
    // The message names the full stored size, not the 8125 x 8125 that an eighth would give, so a
    // small box doesn't get round the limit.
    EXPECT_EQ(MessageOf([&] { DecodeJpegPreview(huge, 200); }),
              "JPEG image is too large (65000 x 65000 pixels)");
}

TEST(JpegDecode, RepairableDamageStillGivesThePicture) {
    const Bytes colour = Colour();
    const TBitmap whole = DecodeJpeg(colour);
    // Compared byte for byte rather than with Near, since the same coded data must decode to the
    // same pixels.
    const Bytes wholeBytes(whole.Bits(), whole.Bits() + whole.ImageSize());

    // Only the end marker missing: nothing of the picture is lost.
    const TBitmap noEnd = DecodeJpeg(Cut(colour, colour.size() - 2));
    // The end marker is the last two bytes, FF D9. Losing it must not raise the error that a cut
    // inside the picture does.
    EXPECT_EQ(Bytes(noEnd.Bits(), noEnd.Bits() + noEnd.ImageSize()), wholeBytes);

    // Bytes after the end marker don't belong to the picture and must neither change it nor raise
    // an error.
    Bytes trailing = colour;
    trailing.insert(trailing.end(), {1, 2, 3, 4});
    const TBitmap withTrailing = DecodeJpeg(trailing);
    EXPECT_EQ(Bytes(withTrailing.Bits(), withTrailing.Bits() + withTrailing.ImageSize()),
              wholeBytes);

    // Corrupt entropy data is repaired as well as the decoder can.
    Bytes corrupt = colour;
    const std::size_t sos = FindMarker(colour, 0xDA);
    // The scan header of a three-component file takes 14 bytes, so offset 40 is well inside the
    // coded data. Zeros can't form a marker, so the damage stays within the scan.
    for (std::size_t i = sos + 40; i < sos + 60; ++i) corrupt[i] = 0x00;
    const TBitmap repaired = DecodeJpeg(corrupt);
    // Only the size is checked, because the colours after the damaged stretch depend on how the
    // decoder recovers.
    EXPECT_EQ(repaired.Width(), 64);
    EXPECT_EQ(repaired.Height(), 48);
}

// ---------------------------------------------------------------------------------
// Files.

TEST(JpegFiles, FixturesLoad) {
    const struct {
        const char* file;
        int width;
        int height;
        std::vector<std::tuple<int, int, TColor>> colours;  // x, y, colour
    } cases[] = {
        {"colour_420.jpg", 32, 16, {{4, 8, R}, {28, 8, B}}},
        {"grey.jpg", 16, 16, {{8, 8, RGBColor(128, 128, 128)}}},
        {"progressive.jpg", 32, 16, {{4, 8, R}, {28, 8, B}}},
        {"restart.jpg", 32, 16, {{4, 8, R}, {28, 8, B}}},
        {"cmyk_adobe.jpg", 16, 16, {{8, 8, G}}},
        // Stored red left of blue; the camera was turned clockwise: red on top.
        {"exif_orientation6.jpg", 16, 32, {{8, 4, R}, {8, 28, B}}},
    };
    // The tolerance of 24 is wider than for the samples made above, as these files weren't written
    // with Encode's settings.
    for (const auto& c : cases) {
        const TBitmap b = LoadJpegFile(std::filesystem::path(PYROLUX_TEST_DATA) / "image" / c.file);
        EXPECT_EQ(b.Width(), c.width) << c.file;
        EXPECT_EQ(b.Height(), c.height) << c.file;
        for (const auto& [x, y, colour] : c.colours)
            EXPECT_TRUE(Near(At(b, x, y), colour, 24)) << c.file;
    }
}

TEST(JpegFiles, MissingFile) {
    const auto missing = std::filesystem::path(PYROLUX_TEST_DATA) / "image" / "missing.jpg";
    // The message must contain the path exactly as path::string() gives it, between double quotes.
    EXPECT_EQ(MessageOf([&] { LoadJpegFile(missing); }),
              "File not found: \"" + missing.string() + "\"");
}

}  // namespace
}  // namespace pyrolux
