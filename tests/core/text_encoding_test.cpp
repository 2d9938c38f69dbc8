#include "core/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "Сделайте выбор" in both encodings.
const std::string kUtf8 =
    "\xD0\xA1\xD0\xB4\xD0\xB5\xD0\xBB\xD0\xB0\xD0\xB9\xD1\x82\xD0\xB5 "
    "\xD0\xB2\xD1\x8B\xD0\xB1\xD0\xBE\xD1\x80";
const std::string kCp1251 = "\xD1\xE4\xE5\xEB\xE0\xE9\xF2\xE5 \xE2\xFB\xE1\xEE\xF0";

TEST(TextEncoding, DecodesUtf8AndWindows1251) {
    ASSERT_EQ(kUtf8, "Сделайте выбор");
    const struct {
        std::string bytes;
        std::string expected;
    } cases[] = {
        {kUtf8, kUtf8},
        {std::string("\xEF\xBB\xBF").append(kUtf8), kUtf8},  // the byte-order mark goes
        {kCp1251, kUtf8},
        {"\xEF\xBB\xBF", ""},
        {"", ""},
        {"plain ASCII\r\n", "plain ASCII\r\n"},
        // One byte that cannot be UTF-8 makes the whole text Windows-1251.
        {"\xC0\xD0\xA1",
         "А"
         "Р"
         "Ў"},  // 0xC0, then the UTF-8 of "С"
        {"\xA8\xB8\xB9\x88\x96", "Ёё№€–"},
    };
    for (const auto& c : cases) EXPECT_EQ(pyrolux::DecodeText(c.bytes), c.expected) << c.bytes;
}

TEST(TextEncoding, ValidatesUtf8Strictly) {
    const struct {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"abc", true},
        {"\xD0\x81", true},          // Ё
        {"\xE2\x82\xAC", true},      // €
        {"\xF0\x9F\x98\x80", true},  // U+1F600
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {"\xD0", false},             // cut short
        {"\xE2\x82", false},
        {"\x80", false},      // a continuation byte alone
        {"\xC0\xAF", false},  // overlong "/"
        {"\xE0\x80\xAF", false},
        {"\xF0\x80\x80\xAF", false},
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},
        {"\xD0\x41", false},  // the second byte is no continuation
    };
    for (const auto& c : cases) EXPECT_EQ(pyrolux::IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(TextEncoding, ConvertsToWindows1251) {
    const struct {
        std::string utf8;
        std::string expected;
    } cases[] = {
        {kUtf8, kCp1251},
        {"abc", "abc"},
        {"Ёё№€", "\xA8\xB8\xB9\x88"},
        {"日本", "??"},   // outside the code page
        {"a\xD0", "a?"},  // malformed: one "?" a byte
        {"\xC0\xAF", "??"},
        {"\xC2\x98", "\x98"},  // U+0098 stands for the unassigned byte
        {"\xF0\x9F\x98\x80!", "?!"},
    };
    for (const auto& c : cases) EXPECT_EQ(pyrolux::Utf8ToCp1251(c.utf8), c.expected) << c.utf8;
}

TEST(TextEncoding, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    const std::string utf8 = pyrolux::Cp1251ToUtf8(all);
    EXPECT_TRUE(pyrolux::IsValidUtf8(utf8));
    EXPECT_EQ(pyrolux::Utf8ToCp1251(utf8), all);
    EXPECT_EQ(pyrolux::Cp1251ToUtf8(kCp1251), kUtf8);
}

TEST(VisibleText, ShowsControlCharactersAsEscapes) {
    using pyrolux::TLineBreaks;
    using pyrolux::VisibleText;
    struct Case {
        std::string in;
        TLineBreaks breaks;
        std::string out;
    };
    const Case cases[] = {
        {"plain \\ text", TLineBreaks::Escaped, "plain \\ text"},
        {"\x1B[31mred", TLineBreaks::Escaped, "\\x1B[31mred"},
        {std::string("a\0b", 3), TLineBreaks::Escaped, "a\\0b"},
        {"a\r\nb\tc\x7F", TLineBreaks::Escaped, "a\\r\\nb\\tc\\x7F"},
        {"a\r\nb\nc\rd", TLineBreaks::Kept, "a\r\nb\nc\\rd"},
        {"\xC2\x9B"
         "2J",
         TLineBreaks::Escaped, "\\u009B2J"},            // the one-character CSI
        {"\xF0\xE5\xE7", TLineBreaks::Escaped, "рез"},  // Windows-1251
        {"Готово \xE2\x9C\x93", TLineBreaks::Escaped, "Готово \xE2\x9C\x93"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.out, VisibleText(c.in, c.breaks)) << c.in;
}

}  // namespace
