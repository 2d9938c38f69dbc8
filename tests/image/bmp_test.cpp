// BMP files: a golden table of good and damaged files built from header fields,
// run-length samples, round trips at every pixel format, the fixture files, and the
// file errors.
#include "image/bmp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/error.h"

namespace pyrolux {
namespace {

using Bytes = std::vector<std::uint8_t>;
using PF = TPixelFormat;

// Stores the low 16 bits, lowest byte first, as BMP fields are laid out: 0x1234 becomes 0x34,
// 0x12. Higher bits are dropped, which also lets a negative size cast to unsigned go in as its low
// two's-complement half.
void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Goes through Put16 low half first, so 0x00FF0000 is stored as 00 00 FF 00.
void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// The inverse of Put32. The last byte is widened to unsigned before its shift, because a plain int
// shifted by 24 could reach the sign bit. There is no bounds check, so the caller must have at
// least at + 4 bytes.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// The fields of a BMP file as a test states them. The masks go after a 40-byte header
// or into a longer one; the colour table and the pixels are raw bytes.
struct BmpFields {
    // 12 selects the short layout with 16-bit sizes in MakeBmp. Other values write the 40 bytes of
    // common fields, plus the masks when above 40, and then cut or zero-fill to this size, so an
    // unknown size such as 100 can be built too.
    std::uint32_t headerSize = 40;
    std::int32_t width = 2;
    // A negative height states that the rows are stored top-down.
    std::int32_t height = 2;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = BI_RGB;
    std::uint32_t colorsUsed = 0;
    // Written as they stand, whatever the compression says, so a case can give masks that the
    // reader has to ignore, or fewer than three of them. The 12-byte header and other sizes below
    // 40 leave them out.
    std::vector<std::uint32_t> masks = {};
    Bytes table = {};
    Bytes pixels = {};
    // Changes the offset field and, when it is larger than the default, inserts a gap. A smaller
    // value moves no bytes, so the field then points into the header or the table.
    std::optional<std::uint32_t> offBits = {};  // default: just after the table
    // Applied last, after the header fields are computed, so the headers still describe the uncut
    // file.
    std::size_t keep = SIZE_MAX;                // cut the file to this many bytes
    const char* signature = "BM";
};

// Builds the header, then the masks and table, and only then the 14-byte file header, because the
// offset and size fields depend on the length of the first two. Nothing is checked for
// consistency: damaged files come from giving fields that disagree.
Bytes MakeBmp(const BmpFields& f) {
    Bytes header;
    // The core header has 16-bit sizes and no compression, colour count or masks, so those fields
    // of the case have no effect here.
    if (f.headerSize == 12) {
        Put32(header, 12);
        Put16(header, static_cast<std::uint32_t>(f.width));
        Put16(header, static_cast<std::uint32_t>(f.height));
        Put16(header, 1);
        Put16(header, f.bitCount);
    } else {
        Put32(header, f.headerSize);
        Put32(header, static_cast<std::uint32_t>(f.width));
        Put32(header, static_cast<std::uint32_t>(f.height));
        Put16(header, 1);
        Put16(header, f.bitCount);
        Put32(header, f.compression);
        // The image size field follows the pixel bytes given, not the width and height, so a case
        // with too few pixels has a field that agrees with its data and not with its dimensions.
        Put32(header, static_cast<std::uint32_t>(f.pixels.size()));
        Put32(header, 2835);
        Put32(header, 2835);
        Put32(header, f.colorsUsed);
        Put32(header, 0);
        if (f.headerSize > 40)
            for (std::uint32_t m : f.masks) Put32(header, m);
        // For 16 this cuts the header just after the bit count (4 + 4 + 4 + 2 + 2 bytes), so the
        // compression and colour count are not stored. For 64, 108 and 124 it adds zeros after the
        // common fields and any masks.
        header.resize(f.headerSize, 0);
    }
    Bytes afterHeader;
    // After a 40-byte header the masks lie between the header and the table, and they count
    // towards the default pixel offset. Three masks move it from 54 to 66.
    if (f.headerSize == 40)
        for (std::uint32_t m : f.masks) Put32(afterHeader, m);
    afterHeader.insert(afterHeader.end(), f.table.begin(), f.table.end());

    // 14 is the length of the file header. A 24-bit file with no table gets 14 + 40 = 54, and an
    // 8-bit one with 256 entries of 4 bytes gets 54 + 1024 = 1078.
    const std::uint32_t defaultOff =
        static_cast<std::uint32_t>(14 + header.size() + afterHeader.size());
    const std::uint32_t off = f.offBits.value_or(defaultOff);
    Bytes file = {static_cast<std::uint8_t>(f.signature[0]),
                  static_cast<std::uint8_t>(f.signature[1])};
    // The size field describes the default layout and ignores offBits and keep. With offBits = 100
    // and 16 pixel bytes it says 70 while the file has 116 bytes, and the golden table expects
    // that file to load, so a reader that insisted on this field would fail.
    Put32(file, static_cast<std::uint32_t>(defaultOff + f.pixels.size()));
    Put32(file, 0);
    Put32(file, off);
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), afterHeader.begin(), afterHeader.end());
    // An offset of 100 over a default of 54 adds 46 filler bytes. The filler is not zero, so a
    // reader that started too early would show it in the top row.
    if (off > defaultOff) file.resize(off, 0xEE);  // a gap the reader must skip
    file.insert(file.end(), f.pixels.begin(), f.pixels.end());
    // The default SIZE_MAX is above any real size, so the file stays whole; without this test
    // resize would grow it instead.
    if (f.keep < file.size()) file.resize(f.keep);
    return file;
}

// A colour table of n entries (blue, green, red, 0), entry i = (i, 2i, 3i) + base.
Bytes Table(int n, int entrySize = 4, std::uint8_t base = 10) {
    Bytes t;
    for (int i = 0; i < n; ++i) {
        // The sums wrap at 256, so the entries of a full table stay defined: entry 255 with base
        // 10 is (9, 8, 7).
        t.push_back(static_cast<std::uint8_t>(base + i));
        t.push_back(static_cast<std::uint8_t>(base + 2 * i));
        t.push_back(static_cast<std::uint8_t>(base + 3 * i));
        // OS/2 core files use triples, so the fourth byte goes in only for 4-byte entries.
        if (entrySize == 4) t.push_back(0);
    }
    return t;
}

// Turns the outcome into text so that two ways of reading can be compared with one equality check.
// Only Error is caught; another exception type leaves this function and fails the test that called
// it.
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    // A marker that tests compare against to learn that f ran to its end.
    return "(no error)";
}

// Reads the bytes as a file, which goes a part at a time (the headers, then each row or
// a window of run-length data) instead of through memory.
TBitmap LoadThroughFile(const Bytes& bytes, bool at32Bits = false) {
    // The process id keeps test programs running at the same time apart. Calls within one process
    // share the name, which works because each call removes its file before the next one writes
    // it.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("pyrolux-bmp-file-" + std::to_string(::getpid()) + ".bmp");
    WriteFileBytes(path, bytes);
    // The destructor deletes the file on both ways out: after the returned picture has been
    // loaded, and when the loader throws, which the damaged cases rely on.
    struct Remove {
        std::filesystem::path path;
        ~Remove() { std::filesystem::remove(path); }
    } remove{path};
    return at32Bits ? LoadBmpFileAt32Bits(path) : LoadBmpFile(path);
}

// The size, format and palette are compared first, so the byte ranges are built only for pictures
// that agree on those. The bytes are all those ImageSize counts, and the masks of a custom format
// are not compared here.
bool SamePicture(const TBitmap& a, const TBitmap& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           a.PixelFormat() == b.PixelFormat() && a.Palette() == b.Palette() &&
           Bytes(a.Bits(), a.Bits() + a.ImageSize()) == Bytes(b.Bits(), b.Bits() + b.ImageSize());
}

// Gives the first n bytes of the row that is at the top of the picture, whichever order the file
// stored its rows in. n must not exceed the bytes of one row.
Bytes TopRowStart(const TBitmap& b, std::size_t n) {
    const std::uint8_t* row = b.ScanLine(0);
    return Bytes(row, row + n);
}

// ---------------------------------------------------------------------------------
// The golden table: a file, and the size, format and first bytes of the top row it
// must give, or the error it must raise.

struct GoldenCase {
    // Also becomes the test's name, with the characters that are not letters or digits replaced,
    // so it must stay unique after that replacement.
    const char* name;
    // Fields a case leaves out take the defaults of BmpFields: 2 x 2 pixels, 24 bits, a 40-byte
    // header and no compression.
    BmpFields file;
    int width = 0;
    int height = 0;
    PF format = PF::pfDevice;
    Bytes topRow = {};            // the first bytes of picture row 0
    const char* error = nullptr;  // expected error text (a part of it), or none
};

// Two 24-bit rows of 2 pixels, padded to 8 bytes: stored first (A) and second (B).
const Bytes kRows24 = {1, 2, 3, 4, 5, 6, 0, 0, /**/ 7, 8, 9, 10, 11, 12, 0, 0};
// Two pixels of 4 bytes fill 8 bytes, so these rows need no padding. The numbers rise throughout,
// so the first byte of a row tells which stored row it was.
const Bytes kRows32 = {1, 2, 3, 4, 5, 6, 7, 8, /**/ 9, 10, 11, 12, 13, 14, 15, 16};
// Two pixels of 2 bytes make 4, already a multiple of four, so there is no padding here either.
const Bytes kRows16 = {1, 2, 3, 4, /**/ 5, 6, 7, 8};
// The beginning that each refusal by ReadBmp in the golden table must have; the case's own text
// then has to appear in the same message.
constexpr char kInvalid[] = "Bitmap image is not valid";

// Fills the size, format and row with placeholders, since the tests stop looking at them once an
// error is expected.
GoldenCase Refused(const char* name, BmpFields file, const char* error) {
    return {name, std::move(file), 0, 0, PF::pfDevice, {}, error};
}

// Cases work in pairs around a limit. With kRows24, a bottom-up file shows row B (7, 8, 9...) on
// top and height -2 shows row A. The last row may lack its padding, so 14 pixel bytes (8 + 6) load
// while 13 are refused as truncated. Likewise an RLE8 picture of 2 bytes loads blank at 4096 x
// 4096 and is refused at 16384 x 16384.
const std::vector<GoldenCase>& GoldenCases() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<GoldenCase> cases = {
        // Direct formats; rows stored bottom-up unless the height is negative.
        {"24 bits bottom-up", {.pixels = kRows24}, 2, 2, PF::pf24bit, {7, 8, 9, 10, 11, 12}},
        {"24 bits top-down",
         {.height = -2, .pixels = kRows24},
         2,
         2,
         PF::pf24bit,
         {1, 2, 3, 4, 5, 6}},
        {"last row without padding",
         {.pixels = Bytes(kRows24.begin(), kRows24.end() - 2)},
         2,
         2,
         PF::pf24bit,
         {7, 8, 9, 10, 11, 12}},
        {"32 bits, fourth byte kept",
         {.bitCount = 32, .pixels = kRows32},
         2,
         2,
         PF::pf32bit,
         {9, 10, 11, 12, 13, 14, 15, 16}},
        {"32 bits, 8-8-8 masks",
         {.bitCount = 32,
          .compression = BI_BITFIELDS,
          .masks = {0xFF0000, 0xFF00, 0xFF},
          .pixels = kRows32},
         2,
         2,
         PF::pf32bit,
         {9, 10}},
        {"32 bits, other masks",
         {.bitCount = 32,
          .compression = BI_BITFIELDS,
          .masks = {0xFF, 0xFF00, 0xFF0000},
          .pixels = kRows32},
         2,
         2,
         PF::pfCustom,
         {9, 10}},
        {"16 bits BI_RGB", {.bitCount = 16, .pixels = kRows16}, 2, 2, PF::pf15bit, {5, 6, 7, 8}},
        {"16 bits, 5-5-5 masks",
         {.bitCount = 16,
          .compression = BI_BITFIELDS,
          .masks = {0x7C00, 0x3E0, 0x1F},
          .pixels = kRows16},
         2,
         2,
         PF::pf15bit,
         {5, 6}},
        {"16 bits, 5-6-5 masks",
         {.bitCount = 16,
          .compression = BI_BITFIELDS,
          .masks = {0xF800, 0x7E0, 0x1F},
          .pixels = kRows16},
         2,
         2,
         PF::pf16bit,
         {5, 6}},
        {"16 bits, 4-4-4 masks",
         {.bitCount = 16,
          .compression = BI_BITFIELDS,
          .masks = {0xF00, 0xF0, 0xF},
          .pixels = kRows16},
         2,
         2,
         PF::pfCustom,
         {5, 6}},
        {"V4 header, masks inside",
         {.headerSize = 108,
          .bitCount = 16,
          .compression = BI_BITFIELDS,
          .masks = {0xF800, 0x7E0, 0x1F},
          .pixels = kRows16},
         2,
         2,
         PF::pf16bit,
         {5, 6}},
        {"V5 header, top-down 32 bits",
         {.headerSize = 124, .height = -2, .bitCount = 32, .pixels = kRows32},
         2,
         2,
         PF::pf32bit,
         {1, 2}},
        {"V5 header, BI_RGB ignores the masks",
         {.headerSize = 124, .bitCount = 16, .masks = {1, 1, 1}, .pixels = kRows16},
         2,
         2,
         PF::pf15bit,
         {5, 6}},
        // Palette formats: the picture keeps the indices.
        {"8 bits",
         {.bitCount = 8, .table = Table(256), .pixels = {1, 2, 0, 0, 3, 4, 0, 0}},
         2,
         2,
         PF::pf8bit,
         {3, 4}},
        {"4 bits",
         {.width = 3,
          .bitCount = 4,
          .table = Table(16),
          .pixels = {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0}},
         3,
         2,
         PF::pf4bit,
         {0x45, 0x60}},
        {"1 bit, 9 pixels a row",
         {.width = 9,
          .bitCount = 1,
          .table = Table(2),
          .pixels = {0xAA, 0x80, 0, 0, 0x55, 0x00, 0, 0}},
         9,
         2,
         PF::pf1bit,
         {0x55, 0x00}},
        {"OS/2 core header, 24 bits",
         {.headerSize = 12, .pixels = kRows24},
         2,
         2,
         PF::pf24bit,
         {7, 8, 9}},
        {"OS/2 core header, 1 bit",
         {.headerSize = 12,
          .bitCount = 1,
          .table = Table(2, 3),
          .pixels = {0x80, 0, 0, 0, 0x40, 0, 0, 0}},
         2,
         2,
         PF::pf1bit,
         {0x40}},
        {"OS/2 2.x 16-byte header",
         {.headerSize = 16,
          .bitCount = 4,
          .table = Table(16),
          .pixels = {0x12, 0, 0, 0, 0x34, 0, 0, 0}},
         2,
         2,
         PF::pf4bit,
         {0x34}},
        {"OS/2 2.x 64-byte header",
         {.headerSize = 64, .pixels = kRows24},
         2,
         2,
         PF::pf24bit,
         {7, 8, 9}},
        // Offsets.
        {"pixels after a gap", {.pixels = kRows24, .offBits = 100}, 2, 2, PF::pf24bit, {7, 8, 9}},
        {"offset 0: pixels follow the table",
         {.bitCount = 8,
          .colorsUsed = 2,
          .table = Table(2),
          .pixels = {1, 1, 0, 0, 1, 0, 0, 0},
          .offBits = 0},
         2,
         2,
         PF::pf8bit,
         {1, 0}},

        // Damaged and hostile files.
        Refused("wrong signature", {.pixels = kRows24, .signature = "BA"},
                "does not start with \"BM\""),
        Refused("shorter than a file header", {.pixels = kRows24, .keep = 10},
                "the file is too short"),
        Refused("header cut short", {.pixels = kRows24, .keep = 30}, "the header is truncated"),
        Refused("unknown header size", {.headerSize = 100, .pixels = kRows24},
                "unknown header size 100"),
        Refused("zero width", {.width = 0, .pixels = kRows24}, "the width is 0"),
        Refused("negative width", {.width = -2, .pixels = kRows24}, "the width is -2"),
        Refused("zero height", {.height = 0, .pixels = kRows24}, "the height is 0"),
        Refused("most negative height", {.height = INT_MIN, .pixels = kRows24}, "too large"),
        Refused("more pixels than allowed", {.width = 70000, .height = 70000, .pixels = kRows24},
                "the picture is too large (70000 x 70000 pixels)"),
        // 16000 x 16000 at 24 bits would need 768 MB; the file has 16 bytes.
        Refused("size needing far more data than the file has",
                {.width = 16000, .height = 16000, .pixels = kRows24},
                "the pixel data is truncated"),
        Refused("pixels cut short", {.pixels = kRows24, .keep = 54 + 13},
                "the pixel data is truncated"),
        Refused("2 bits per pixel", {.bitCount = 2, .table = Table(4), .pixels = kRows24},
                "2 bits per pixel"),
        Refused("0 bits per pixel", {.bitCount = 0, .pixels = kRows24}, "0 bits per pixel"),
        // Run-length data may leave most of a picture blank, but a few bytes cannot make
        // a picture of gigabytes (16384 x 16384 at 32 bits is 1 GiB, and the program
        // holds two copies): beyond 4096 x 4096 the data must be able to paint it.
        Refused(
            "RLE8 of 2 bytes declaring 16384 x 16384",
            {.width = 16384,
             .height = 16384,
             .bitCount = 8,
             .compression = BI_RLE8,
             .table = Table(256),
             .pixels = {0, 1}},
            "the picture is too large for its run-length data (16384 x 16384 pixels from 2 bytes)"),
        Refused("RLE4 of a few deltas declaring 16384 x 16000",
                {.width = 16384,
                 .height = 16000,
                 .bitCount = 4,
                 .compression = BI_RLE4,
                 .table = Table(16),
                 .pixels = {0, 2, 255, 255, 0, 2, 255, 255, 0, 1}},
                "the picture is too large for its run-length data (16384 x 16000 pixels from 10 "
                "bytes)"),
        {"RLE8 blank up to 4096 x 4096",
         {.width = 4096,
          .height = 4096,
          .bitCount = 8,
          .compression = BI_RLE8,
          .table = Table(256),
          .pixels = {0, 1}},
         4096,
         4096,
         PF::pf8bit,
         {0, 0, 0, 0}},
        Refused("RLE8 at 4 bits",
                {.bitCount = 4, .compression = BI_RLE8, .table = Table(16), .pixels = {0, 1}},
                "4 bits per pixel with compression 1"),
        Refused("bit fields at 24 bits",
                {.bitCount = 24,
                 .compression = BI_BITFIELDS,
                 .masks = {0xFF0000, 0xFF00, 0xFF},
                 .pixels = kRows24},
                "24 bits per pixel with compression 3"),
        Refused("embedded JPEG", {.compression = 4, .pixels = kRows24},
                "compression 4 is not supported"),
        Refused("OS/2 2.x Huffman",
                {.headerSize = 64,
                 .bitCount = 1,
                 .compression = 3,
                 .table = Table(2),
                 .pixels = kRows24},
                "compression 3 is not supported"),
        Refused("overlapping masks",
                {.bitCount = 16,
                 .compression = BI_BITFIELDS,
                 .masks = {0xF800, 0xFFE0, 0x1F},
                 .pixels = kRows16},
                "the colour masks are not valid"),
        Refused("gapped mask",
                {.bitCount = 16,
                 .compression = BI_BITFIELDS,
                 .masks = {0xF000, 0x0A00, 0x1F},
                 .pixels = kRows16},
                "the colour masks are not valid"),
        Refused("mask wider than the pixel",
                {.bitCount = 16,
                 .compression = BI_BITFIELDS,
                 .masks = {0xF0000, 0x7E0, 0x1F},
                 .pixels = kRows16},
                "the colour masks are not valid"),
        Refused(
            "no mask bits",
            {.bitCount = 32, .compression = BI_BITFIELDS, .masks = {0, 0, 0}, .pixels = kRows32},
            "the colour masks are not valid"),
        Refused("masks cut short",
                {.bitCount = 16,
                 .compression = BI_BITFIELDS,
                 .masks = {0xF800},
                 .offBits = 58,
                 .keep = 58},
                "the colour masks are truncated"),
        Refused("offset beyond the end", {.pixels = kRows24, .offBits = 5000, .keep = 100},
                "beyond the end of the file"),
        Refused("offset inside the header", {.pixels = kRows24, .offBits = 20},
                "inside the header"),
        Refused("offset 0 and a table cut short", {.bitCount = 8, .table = Table(3), .offBits = 0},
                "the colour table is truncated"),
    };
    return cases;
}

// Both tests below run once for each golden case, so a new table row is checked in memory, through
// a file and at 32 bits without further code.
class BmpGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(BmpGolden, ReadsOrRefuses) {
    const GoldenCase& c = GetParam();
    const Bytes file = MakeBmp(c.file);
    // A non-null error text decides the branch, and the expected size and format are not read in
    // that case.
    if (c.error) {
        try {
            ReadBmp(file);
            // FAIL records the failure and leaves the test body, so a file that is wrongly
            // accepted is reported with its case name.
            FAIL() << "no error for " << c.name;
        } catch (const Error& e) {
            // rfind from position 0 can match only at the very start, so a result of 0 means the
            // message begins with kInvalid.
            EXPECT_EQ(std::string(e.what()).rfind(kInvalid, 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        return;
    }
    const TBitmap b = ReadBmp(file);
    EXPECT_EQ(b.Width(), c.width);
    EXPECT_EQ(b.Height(), c.height);
    EXPECT_EQ(b.PixelFormat(), c.format);
    // Compares as many bytes as the case lists, so {9, 10} checks the start of a row of 8 bytes.
    EXPECT_EQ(TopRowStart(b, c.topRow.size()), c.topRow);
}

// A file gives what its bytes give in memory, its errors included.
TEST_P(BmpGolden, AFileReadsAsItsBytes) {
    const GoldenCase& c = GetParam();
    const Bytes file = MakeBmp(c.file);
    // For a refused case both sides hold the full message, so the two readers must agree on the
    // exact words and numbers, not just on failing. For a good case both hold "(no error)".
    const std::string fromMemory = MessageOf([&] { ReadBmp(file); });
    const std::string fromFile = MessageOf([&] { LoadThroughFile(file); });
    EXPECT_EQ(fromMemory, fromFile);
    if (!c.error) {
        // Reads again because the lambdas above discard their pictures and keep the message.
        EXPECT_TRUE(SamePicture(ReadBmp(file), LoadThroughFile(file)));
    }
    // Read at 32 bits, row by row, it is the picture converted after reading.
    const std::string converted = MessageOf([&] {
        // An error from either step counts, since the 32-bit load has to end the same way as
        // reading followed by converting.
        TBitmap b = ReadBmp(file);
        b.SetPixelFormat(PF::pf32bit);
    });
    EXPECT_EQ(converted, MessageOf([&] { LoadThroughFile(file, true); }));
    // Asks what the read and the conversion did instead of looking at c.error, which speaks of the
    // read alone.
    if (converted == "(no error)") {
        TBitmap b = ReadBmp(file);
        b.SetPixelFormat(PF::pf32bit);
        EXPECT_TRUE(SamePicture(b, LoadThroughFile(file, true)));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BmpGolden, testing::ValuesIn(GoldenCases()),
                         [](const testing::TestParamInfo<GoldenCase>& param) {
                             // GoogleTest accepts letters, digits and underscores in a parameter
                             // name and requires the names to be unique, so "24 bits bottom-up"
                             // becomes 24_bits_bottom_up. Two case names that differ just in
                             // punctuation would collide.
                             std::string name;
                             for (const char* p = param.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(BmpRead, PaletteComesFromTheFileAndTheRestIsBlack) {
    // Two entries given for an 8-bit picture; OS/2 triples have no fourth byte.
    const TBitmap b = ReadBmp(
        MakeBmp({.bitCount = 8, .colorsUsed = 2, .table = Table(2), .pixels = Bytes(8, 1)}));
    // The palette has the full 256 entries although the file gives 2. This check is fatal on
    // failure, so the indexing below cannot run past a shorter palette.
    ASSERT_EQ(b.Palette().size(), 256u);
    EXPECT_EQ(b.Palette()[0], (TRGBQuad{10, 10, 10, 0}));
    // Entry 1 of Table(2) is 10 + 1, 10 + 2, 10 + 3.
    EXPECT_EQ(b.Palette()[1], (TRGBQuad{11, 12, 13, 0}));
    EXPECT_EQ(b.Palette()[2], TRGBQuad{});

    const TBitmap os2 = ReadBmp(MakeBmp(
        {.headerSize = 12, .bitCount = 4, .table = Table(16, 3, 100), .pixels = Bytes(8, 0)}));
    ASSERT_EQ(os2.Palette().size(), 16u);
    // The last entry shows that the reader stepped by 3 bytes: 100 + 15, 100 + 30, 100 + 45, with
    // the missing fourth byte read as 0. Steps of 4 would have drifted into the pixels.
    EXPECT_EQ(os2.Palette()[15], (TRGBQuad{115, 130, 145, 0}));
}

TEST(BmpRead, OffsetCutsATableThatWouldOverlapThePixels) {
    // 256 entries declared, room for 2 before the pixels: the pixels win.
    const TBitmap b = ReadBmp(MakeBmp({.bitCount = 8,
                                       .table = Table(2),
                                       .pixels = {1, 0, 0, 0, 0, 1, 0, 0},
                                       .offBits = 14 + 40 + 8}));
    // The offset is 62, room for two entries of 4 bytes after the 54 bytes of headers, while a
    // colour count of 0 at 8 bits stands for 256 entries.
    EXPECT_EQ(b.Palette()[1], (TRGBQuad{11, 12, 13, 0}));
    // Were the table read past the offset, entry 2 would take the first pixel bytes and be {1, 0,
    // 0, 0} instead of black.
    EXPECT_EQ(b.Palette()[2], TRGBQuad{});
    // The second stored row is the top one, and it starts with 0, 1.
    EXPECT_EQ(TopRowStart(b, 2), (Bytes{0, 1}));
}

TEST(BmpRead, CallerMayLowerThePixelLimit) {
    const Bytes file = MakeBmp({.pixels = kRows24});
    // The limit counts pixels and is inclusive: 2 x 2 = 4 passes with 4 and is refused with 3.
    EXPECT_EQ(ReadBmp(file, 4).Width(), 2);
    const std::string message = MessageOf([&] { ReadBmp(file, 3); });
    EXPECT_NE(message.find("too large (2 x 2 pixels)"), std::string::npos) << message;
}

TEST(BmpRead, CustomLayoutKeepsTheFileMasks) {
    const TBitmap b = ReadBmp(MakeBmp({.bitCount = 16,
                                       .compression = BI_BITFIELDS,
                                       .masks = {0xF00, 0xF0, 0xF},
                                       .pixels = kRows16}));
    // 4-4-4 masks match neither the 5-5-5 nor the 5-6-5 layout, so the format value alone cannot
    // tell where the colours lie. The header must carry the masks for the pixels to keep their
    // meaning.
    const TSectionHeader& h = b.SectionHeader();
    EXPECT_EQ(h.bitCount, 16);
    EXPECT_EQ(h.compression, BI_BITFIELDS);
    EXPECT_EQ(h.redMask, 0xF00u);
    EXPECT_EQ(h.greenMask, 0xF0u);
    EXPECT_EQ(h.blueMask, 0xFu);
}

// ---------------------------------------------------------------------------------
// Run-length data, decoded into a 4 x 3 picture: the expected indices, top row first.

struct RleCase {
    const char* name;
    std::uint32_t compression;
    // Pairs of a count and a value. A count of 0 makes the next byte a code: 0 ends the line, 1
    // ends the picture, 2 moves by the two bytes that follow, and 3 or more is the length of a
    // literal run padded to an even number of bytes.
    Bytes data;
    // Left empty when an error is expected, as the test returns before comparing it.
    std::vector<std::vector<int>> rows;  // top row first
    const char* error = nullptr;
    // Makes the test declare height -3 instead of 3, so the first decoded row is the top one.
    bool topDown = false;
};

// Unpacks each pixel into one number, so that a test can state a picture without its packing and
// row padding. Meant for the palette formats: a depth other than 8 or 4 falls to the 1-bit branch.
std::vector<std::vector<int>> Indices(const TBitmap& b) {
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < b.Height(); ++y) {
        const std::uint8_t* line = b.ScanLine(y);
        std::vector<int> row;
        // The breaks end the switch and not the loop, so one index is added for each x.
        for (int x = 0; x < b.Width(); ++x) switch (b.BitsPerPixel()) {
                case 8: row.push_back(line[x]); break;
                // The left pixel is in the high half of the byte: 0x12 gives 1 for even x and 2
                // for odd x.
                case 4: row.push_back(x % 2 ? line[x / 2] & 0xF : line[x / 2] >> 4); break;
                // The leftmost pixel is the highest bit. For x = 9 this takes byte 1 and shifts by
                // 6.
                default: row.push_back((line[x / 8] >> (7 - x % 8)) & 1); break;
            }
        rows.push_back(row);
    }
    return rows;
}

// The data paints from the bottom up, so the expected rows read in reverse of it. In the delta
// case, {1, 4} paints x = 0 of the bottom row, {0, 2, 2, 1} moves from x = 1 to x = 3 one row
// higher, and {1, 5} paints there. A run of 6 in a row of 4 loses its last two pixels. A missing
// end code is accepted once all three rows have ended, but not after the first.
const std::vector<RleCase>& RleCases() {
    static const std::vector<RleCase> cases = {
        {"RLE8 runs and line ends",
         BI_RLE8,
         {4, 7, 0, 0, 2, 5, 2, 6, 0, 0, 1, 9, 3, 8, 0, 0, 0, 1},
         {{9, 8, 8, 8}, {5, 5, 6, 6}, {7, 7, 7, 7}}},
        {"RLE8 literal with padding",
         BI_RLE8,
         {0, 3, 1, 2, 3, 0, 0, 0, 0, 1},
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {1, 2, 3, 0}}},
        {"RLE8 delta leaves index 0",
         BI_RLE8,
         {1, 4, 0, 2, 2, 1, 1, 5, 0, 1},
         {{0, 0, 0, 0}, {0, 0, 0, 5}, {4, 0, 0, 0}}},
        {"RLE8 early end", BI_RLE8, {2, 3, 0, 1}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {3, 3, 0, 0}}},
        {"RLE8 run past the right edge is cut",
         BI_RLE8,
         {6, 2, 0, 0, 1, 3, 0, 1},
         {{0, 0, 0, 0}, {3, 0, 0, 0}, {2, 2, 2, 2}}},
        {"RLE8 end code missing after the last row",
         BI_RLE8,
         {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0, 0},
         {{3, 3, 3, 3}, {2, 2, 2, 2}, {1, 1, 1, 1}}},
        {"RLE8 top-down",
         BI_RLE8,
         {4, 1, 0, 0, 4, 2, 0, 1},
         {{1, 1, 1, 1}, {2, 2, 2, 2}, {0, 0, 0, 0}},
         nullptr,
         true},
        {"RLE4 runs alternate the half-bytes",
         BI_RLE4,
         {4, 0x12, 0, 0, 3, 0x34, 0, 1},
         {{0, 0, 0, 0}, {3, 4, 3, 0}, {1, 2, 1, 2}}},
        {"RLE4 literal of 3 and of 5",
         BI_RLE4,
         {0, 3, 0x56, 0x70, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0x00, 0, 1},
         {{0, 0, 0, 0}, {1, 2, 3, 4}, {5, 6, 7, 0}}},
        {"RLE4 odd run padding the row",
         BI_RLE4,
         {5, 0xAB, 0, 1},
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {0xA, 0xB, 0xA, 0xB}}},

        {"RLE8 pixels above the last row",
         BI_RLE8,
         {0, 0, 0, 0, 0, 0, 1, 1, 0, 1},
         {},
         "runs past the end of the picture"},
        {"RLE8 delta above the last row",
         BI_RLE8,
         {0, 2, 0, 9, 1, 1, 0, 1},
         {},
         "runs past the end of the picture"},
        {"RLE8 data stops mid-picture",
         BI_RLE8,
         {4, 1, 0, 0},
         {},
         "the run-length data is truncated"},
        {"RLE8 literal cut short", BI_RLE8, {0, 5, 1, 2}, {}, "the run-length data is truncated"},
        {"RLE8 delta cut short", BI_RLE8, {0, 2, 1}, {}, "the run-length data is truncated"},
        {"RLE4 literal cut short",
         BI_RLE4,
         {0, 5, 0x12, 0x34},
         {},
         "the run-length data is truncated"},
        {"RLE data empty", BI_RLE4, {}, {}, "the run-length data is truncated"},
    };
    return cases;
}

class BmpRle : public testing::TestWithParam<RleCase> {};

TEST_P(BmpRle, Decodes) {
    const RleCase& c = GetParam();
    const bool rle4 = c.compression == BI_RLE4;
    // The table is as long as the bit depth allows, so any index in the data has an entry.
    const Bytes file = MakeBmp({.width = 4,
                                .height = c.topDown ? -3 : 3,
                                .bitCount = static_cast<std::uint16_t>(rle4 ? 4 : 8),
                                .compression = c.compression,
                                .table = Table(rle4 ? 16 : 256),
                                .pixels = c.data});
    if (c.error) {
        try {
            ReadBmp(file);
            FAIL() << "no error for " << c.name;
        } catch (const Error& e) {
            // Looks for the reason anywhere in the message; the beginning of the message is
            // checked by the golden tests.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        return;
    }
    const TBitmap b = ReadBmp(file);
    // Decoding removes the compression but keeps the depth, so RLE4 gives 4-bit indices and RLE8
    // gives 8-bit ones.
    EXPECT_EQ(b.PixelFormat(), rle4 ? PF::pf4bit : PF::pf8bit);
    EXPECT_EQ(Indices(b), c.rows) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Samples, BmpRle, testing::ValuesIn(RleCases()),
                         [](const testing::TestParamInfo<RleCase>& param) {
                             // Numbered by position in RleCases, so inserting a case renames the
                             // later ones. The failure messages print the case's own name.
                             return "case" + std::to_string(param.index);
                         });

// ---------------------------------------------------------------------------------
// Writing, then reading, gives back the same picture at every pixel format.

struct RoundTripCase {
    PF format;
    // Sample uses it for pfCustom alone; the built-in formats pass {}.
    TSectionHeader custom;  // for pfCustom
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of RoundTripCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* out) {
    *out << "format " << static_cast<int>(c.format) << " (" << c.custom.bitCount << " bits)";
}

// Makes a picture whose pixels and palette are noise but the same on each run, because the
// generator is seeded from the size and format.
TBitmap Sample(const RoundTripCase& c, int width, int height) {
    TBitmap b;
    if (c.format == PF::pfCustom) b.SetCustomFormat(c.custom, width, height);
    else b = TBitmap(width, height, c.format);
    // The output of mt19937 for a given seed is fixed by the standard, so a failure can be
    // reproduced on another machine.
    std::mt19937 random(width * 31 + height + static_cast<int>(c.format));
    // Fills every byte of the image, including any that are not visible as colour, so the round
    // trip also shows whether such bytes survive.
    for (std::size_t i = 0; i < b.ImageSize(); ++i)
        b.Bits()[i] = static_cast<std::uint8_t>(random());
    // Formats without a palette skip this loop. A braced list is evaluated left to right, so the
    // three draws have a fixed order. The fourth byte stays 0, as in Table.
    for (TRGBQuad& e : b.Palette())
        e = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
             static_cast<std::uint8_t>(random()), 0};
    return b;
}

class BmpRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(BmpRoundTrip, KeepsFormatPaletteAndBytes) {
    // The widths exercise row padding. At 24 bits, 5 pixels take 15 bytes and need 1 more; at 1
    // bit, 33 pixels take 5 bytes and need 3 more. 1 x 1 is the smallest picture.
    for (const auto& [width, height] : {std::pair{5, 3}, std::pair{1, 1}, std::pair{33, 2}}) {
        const TBitmap original = Sample(GetParam(), width, height);
        const Bytes file = WriteBmp(original);
        const TBitmap copy = ReadBmp(file);
        // Adds the size to any failure reported below, since one test covers three sizes.
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        EXPECT_EQ(copy.Width(), width);
        EXPECT_EQ(copy.Height(), height);
        EXPECT_EQ(copy.PixelFormat(), original.PixelFormat());
        EXPECT_EQ(copy.SectionHeader().bitCount, original.SectionHeader().bitCount);
        // The masks are compared one by one because equal format values do not settle them for
        // pfCustom.
        EXPECT_EQ(copy.SectionHeader().redMask, original.SectionHeader().redMask);
        EXPECT_EQ(copy.SectionHeader().greenMask, original.SectionHeader().greenMask);
        EXPECT_EQ(copy.SectionHeader().blueMask, original.SectionHeader().blueMask);
        EXPECT_EQ(copy.Palette(), original.Palette());
        EXPECT_EQ(Bytes(copy.Bits(), copy.Bits() + copy.ImageSize()),
                  Bytes(original.Bits(), original.Bits() + original.ImageSize()));
        // The file says so too: its size, its bit count, its offset to the pixels.
        EXPECT_EQ(file.size(), Get32(file, 10) + original.ImageSize());
        // Offset 2 is the file size field, so the writer has to count its headers and table as
        // well as the pixels.
        EXPECT_EQ(Get32(file, 2), file.size());
        // The bit count is at 14 + 14 = 28. It is a 16-bit field, but the depths used here are at
        // most 32, so its low byte is enough.
        EXPECT_EQ(file[28], original.SectionHeader().bitCount);
    }
}

// The two custom layouts are ones that no built-in format describes: 4-4-4 at 16 bits, and 32 bits
// with red in the low byte and blue in the third.
INSTANTIATE_TEST_SUITE_P(
    EveryFormat, BmpRoundTrip,
    testing::Values(RoundTripCase{PF::pf1bit, {}}, RoundTripCase{PF::pf4bit, {}},
                    RoundTripCase{PF::pf8bit, {}}, RoundTripCase{PF::pf15bit, {}},
                    RoundTripCase{PF::pf16bit, {}}, RoundTripCase{PF::pf24bit, {}},
                    RoundTripCase{PF::pf32bit, {}},
                    RoundTripCase{PF::pfCustom, {16, BI_BITFIELDS, 0xF00, 0xF0, 0xF}},
                    RoundTripCase{PF::pfCustom, {32, BI_BITFIELDS, 0xFF, 0xFF00, 0xFF0000}}));

// Pins the exact header bytes, which a round trip cannot do: a writer and a reader that shared a
// mistake would still agree with each other. The info header begins at 14, after the file header.
TEST(BmpWrite, WorkingPictureIsAnUncompressed32BitFile) {
    const Bytes file = WriteBmp(TBitmap(3, 2, PF::pf32bit));
    EXPECT_EQ(Get32(file, 14), 40u);     // BITMAPINFOHEADER
    EXPECT_EQ(Get32(file, 18), 3u);      // width
    EXPECT_EQ(Get32(file, 22), 2u);      // height, positive: bottom-up
    EXPECT_EQ(file[28], 32);             // bits per pixel
    EXPECT_EQ(Get32(file, 30), BI_RGB);  // compression
    EXPECT_EQ(Get32(file, 10), 54u);     // no table
    // Three pixels of 4 bytes over two rows make 24, so the file has 78 bytes.
    EXPECT_EQ(file.size(), 54u + 3 * 4 * 2);
}

// ReadBmp refuses a width or height of 0, so a file written from such a picture could not be read
// back.
TEST(BmpWrite, RefusesAnEmptyPicture) { EXPECT_THROW(WriteBmp(TBitmap(0, 0, PF::pf32bit)), Error); }

// ---------------------------------------------------------------------------------
// The fixture files.

struct FixtureCase {
    // A name in the image folder of the test data. The part before the first dot becomes the
    // test's name and must be unique.
    const char* file;
    int width;
    int height;
    PF format;
    // Suits the palette formats. When this is empty the test compares topRow instead, which suits
    // the direct colour formats.
    std::vector<std::vector<int>> topRows;  // palette indices of the first rows, or none
    Bytes topRow;                           // else the first bytes of the top row
};

// Shows the file name in GoogleTest's output instead of the raw bytes of the struct.
void PrintTo(const FixtureCase& c, std::ostream* out) { *out << c.file; }

class BmpFixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(BmpFixture, Loads) {
    const FixtureCase& c = GetParam();
    // PYROLUX_TEST_DATA has to be defined by the build as the path of the test data folder.
    const TBitmap b = LoadBmpFile(std::filesystem::path(PYROLUX_TEST_DATA) / "image" / c.file);
    EXPECT_EQ(b.Width(), c.width);
    EXPECT_EQ(b.Height(), c.height);
    EXPECT_EQ(b.PixelFormat(), c.format);
    if (!c.topRows.empty()) {
        std::vector<std::vector<int>> rows = Indices(b);
        // Drops the rows that the case does not list. If a case listed more rows than the picture
        // has, this would add empty ones and the comparison would fail.
        rows.resize(c.topRows.size());
        EXPECT_EQ(rows, c.topRows);
    } else {
        EXPECT_EQ(TopRowStart(b, c.topRow.size()), c.topRow);
    }
}

// The direct colour rows are red, green and blue pixels in stored byte order. In the 5-6-5 file,
// 00 F8 is 0xF800 (red), E0 07 is 0x07E0 (green) and 1F 00 is 0x001F (blue). At 24 bits red is 0,
// 0, 0xFF, as blue is stored first.
INSTANTIATE_TEST_SUITE_P(
    Data, BmpFixture,
    testing::Values(
        FixtureCase{
            "rle8.bmp", 8, 4, PF::pf8bit, {{1, 1, 1, 1, 2, 2, 2, 2}, {0, 0, 3, 4, 5, 0, 0, 0}}, {}},
        FixtureCase{
            "rle4.bmp", 8, 4, PF::pf4bit, {{1, 2, 1, 2, 1, 2, 1, 2}, {0, 0, 0, 0, 0, 0, 0, 0}}, {}},
        FixtureCase{"os2_core_8bit.bmp", 4, 2, PF::pf8bit, {{3, 2, 1, 0}}, {}},
        FixtureCase{
            "v5_565_topdown.bmp", 3, 2, PF::pf16bit, {}, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}},
        FixtureCase{"pal1_odd.bmp", 11, 3, PF::pf1bit, {{1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}}, {}},
        FixtureCase{"rgb24_odd.bmp", 3, 2, PF::pf24bit, {}, {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0}},
        FixtureCase{
            "rgb32.bmp", 2, 2, PF::pf32bit, {}, {0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00}}),
    [](const testing::TestParamInfo<FixtureCase>& param) {
        // Cuts at the first dot because a dot is not allowed in a parameter name: "rle8.bmp"
        // becomes rle8.
        std::string name = param.param.file;
        return name.substr(0, name.find('.'));
    });

// ---------------------------------------------------------------------------------
// Files.

class BmpFiles : public testing::Test {
protected:
    // The process id and the test's name give each test its own folder, so tests run in parallel
    // do not see each other's files.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("pyrolux-bmp-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    // Runs after a failed or skipped test body too, and deletes whatever the test left in the
    // folder.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(BmpFiles, SaveThenLoad) {
    const TBitmap original = Sample({PF::pf32bit, {}}, 7, 5);
    const auto path = dir_ / "out.bmp";
    SaveBmpFile(original, path);
    // If the second save appended to the file or left old bytes behind, the size check at the end
    // would fail.
    SaveBmpFile(original, path);  // an existing file is replaced
    const TBitmap copy = LoadBmpFile(path);
    EXPECT_EQ(copy.PixelFormat(), PF::pf32bit);
    EXPECT_EQ(Bytes(copy.Bits(), copy.Bits() + copy.ImageSize()),
              Bytes(original.Bits(), original.Bits() + original.ImageSize()));
    // 54 bytes of headers and 7 x 4 x 5 = 140 of pixels, 194 in all.
    EXPECT_EQ(std::filesystem::file_size(path), 54u + 7 * 4 * 5);
}

// Large files, whose rows and run-length data take many reads.
TEST_F(BmpFiles, LargeFilesReadInPartsGiveTheWholePicture) {
    // A fixed seed makes the noise the same in each run.
    std::mt19937 random(11);
    auto noise = [&](std::size_t n) {
        Bytes b(n);
        for (std::uint8_t& v : b) v = static_cast<std::uint8_t>(random());
        return b;
    };
    // 24 bits, rows of 3 x 1001 bytes padded to 3004, both row orders.
    for (std::int32_t height : {301, -301}) {
        // Each of the 301 rows takes 1001 x 3 = 3003 bytes and 1 of padding, so the pixels come to
        // 904,204 bytes. Width is the same for both heights; the sign alone changes the row order.
        const Bytes file = MakeBmp({.width = 1001, .height = height, .pixels = noise(3004 * 301)});
        TBitmap picture = ReadBmp(file);
        EXPECT_TRUE(SamePicture(picture, LoadThroughFile(file))) << height;
        // Must come after the first comparison, because it converts the picture in place.
        picture.SetPixelFormat(PF::pf32bit);
        EXPECT_TRUE(SamePicture(picture, LoadThroughFile(file, true))) << height;
    }
    // RLE8 with literal runs of 201 pixels, far more data than one read window, so that
    // runs are cut by the window's edge; the picture says what the runs painted.
    constexpr int kWidth = 603, kHeight = 400;
    // Any byte is a valid index here, since the table below has 256 entries. One flat array holds
    // the rows in file order, first stored row first.
    const Bytes indices = noise(static_cast<std::size_t>(kWidth) * kHeight);
    Bytes data;
    for (int row = 0; row < kHeight; ++row) {
        for (int run = 0; run < 3; ++run) {
            data.push_back(0);
            // A literal's length has to fit in one byte and be at least 3, as smaller values are
            // codes. 201 is odd, so each run also exercises the padding byte.
            data.push_back(201);
            const auto from = indices.begin() + row * kWidth + run * 201;
            data.insert(data.end(), from, from + 201);
            data.push_back(0);  // padding to an even count
        }
        // Each row ends with a line end, the last one included, and the end-of-picture code
        // follows it.
        data.insert(data.end(), {0, 0});
    }
    data.insert(data.end(), {0, 1});
    // Guards the purpose of the test: a run takes 204 bytes, a row 3 x 204 + 2 = 614, and 400 rows
    // with the end code 245,602, which is above 196,608. Smaller dimensions could leave the data
    // too short to be read in many parts.
    ASSERT_GT(data.size(), 3u * 65536);
    const Bytes file = MakeBmp({.width = kWidth,
                                .height = kHeight,
                                .bitCount = 8,
                                .compression = BI_RLE8,
                                .table = Table(256),
                                .pixels = data});
    const TBitmap b = LoadThroughFile(file);
    // Stops the test before ScanLine is asked for rows that a wrong height would not have.
    ASSERT_EQ(b.Height(), kHeight);
    // One flag for all rows gives a single failure instead of up to 400.
    bool same = true;
    for (int row = 0; row < kHeight; ++row) {
        // The first stored row is the bottom one, so row 0 of the array is compared with picture
        // row 399.
        const std::uint8_t* line = b.ScanLine(kHeight - 1 - row);  // the file's rows go up
        // Compares the 603 pixels and leaves out any padding at the end of the row.
        same = same && std::equal(line, line + kWidth, indices.begin() + row * kWidth);
    }
    EXPECT_TRUE(same);
    // The loop above checks the file reader against the source data; this checks that the memory
    // reader gives the same picture.
    EXPECT_TRUE(SamePicture(ReadBmp(file), b));
}

TEST_F(BmpFiles, Errors) {
    EXPECT_EQ(MessageOf([&] { LoadBmpFile(dir_ / "missing.bmp"); }),
              "File not found: \"" + (dir_ / "missing.bmp").string() + "\"");
    // A missing folder on the way gives the same message as a missing file.
    EXPECT_EQ(MessageOf([&] { LoadBmpFile(dir_ / "no" / "such" / "folder.bmp"); }),
              "File not found: \"" + (dir_ / "no" / "such" / "folder.bmp").string() + "\"");
    // Opening a folder must raise an error too, but the test asks only that the text name the
    // path, not for exact words.
    const std::string folder = MessageOf([&] { LoadBmpFile(dir_); });
    EXPECT_NE(folder.find(dir_.string()), std::string::npos) << folder;
    // The folder "no" does not exist and saving is not expected to create it, so the error has to
    // name the file that could not be written.
    const std::string save =
        MessageOf([&] { SaveBmpFile(TBitmap(1, 1, PF::pf32bit), dir_ / "no" / "x.bmp"); });
    EXPECT_NE(save.find((dir_ / "no" / "x.bmp").string()), std::string::npos) << save;
    // An empty file is a damaged bitmap, not a file error.
    WriteFileBytes(dir_ / "empty.bmp", {});
    // The message must begin with the bitmap text, which sets it apart from the "File not found"
    // messages above.
    EXPECT_EQ(MessageOf([&] { LoadBmpFile(dir_ / "empty.bmp"); }).rfind(kInvalid, 0), 0u);
}

TEST_F(BmpFiles, UnreadableFileIsAccessDenied) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const auto path = dir_ / "locked.bmp";
    SaveBmpFile(TBitmap(1, 1, PF::pf32bit), path);
    // Removes the read permission after the file has been written. TearDown can still delete it,
    // because deleting depends on the permissions of the folder and not on those of the file.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    // The file exists but cannot be opened, so the message must differ from the one for a missing
    // file.
    EXPECT_EQ(MessageOf([&] { LoadBmpFile(path); }),
              "File access denied: \"" + path.string() + "\"");
}

}  // namespace
}  // namespace pyrolux
