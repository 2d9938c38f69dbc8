// The Windows-1251 character rules of script strings.
#include <gtest/gtest.h>

#include <string>

#include "vbscript/text/cp1251.h"

namespace {

using namespace vbs::text;

char B(int byte) { return static_cast<char>(byte); }

// Every letter pair of the code page: lower-case byte, upper-case byte.
const struct {
    int lower, upper;
} kPairs[] = {
    {'a', 'A'},   {'z', 'Z'}, {0xE0, 0xC0},  // а А
    {0xFF, 0xDF},                            // я Я
    {0xB8, 0xA8},                            // ё Ё
    {0xB3, 0xB2},                            // і І
    {0xBF, 0xAF},                            // ї Ї
    {0xBA, 0xAA},                            // є Є
    {0xB4, 0xA5},                            // ґ Ґ
    {0xA2, 0xA1},                            // ў Ў
    {0x90, 0x80},                            // ђ Ђ
    {0x83, 0x81},                            // ѓ Ѓ
    {0x9A, 0x8A},                            // љ Љ
    {0x9C, 0x8C},                            // њ Њ
    {0x9D, 0x8D},                            // ќ Ќ
    {0x9E, 0x8E},                            // ћ Ћ
    {0x9F, 0x8F},                            // џ Џ
    {0xBC, 0xA3},                            // ј Ј
    {0xBE, 0xBD},                            // ѕ Ѕ
};

TEST(TextCp1251, CaseOfLetters) {
    for (const auto& p : kPairs) {
        EXPECT_EQ(UpperCase(B(p.lower)), B(p.upper)) << std::hex << p.lower;
        EXPECT_EQ(LowerCase(B(p.upper)), B(p.lower)) << std::hex << p.upper;
        EXPECT_EQ(UpperCase(B(p.upper)), B(p.upper)) << std::hex << p.upper;
        EXPECT_EQ(LowerCase(B(p.lower)), B(p.lower)) << std::hex << p.lower;
    }
}

TEST(TextCp1251, OtherBytesKeepTheirCase) {
    // Digits, punctuation, µ (no capital in the code page), №, «, NBSP, the
    // unassigned 0x98 and the control bytes.
    for (int b : {int{'0'}, int{'9'}, int{'@'}, int{'['}, int{'`'}, int{'{'}, 0x00, 0x7F, 0x98,
                  0xA0, 0xAB, 0xB5, 0xB9}) {
        EXPECT_EQ(UpperCase(B(b)), B(b)) << std::hex << b;
        EXPECT_EQ(LowerCase(B(b)), B(b)) << std::hex << b;
    }
    // Case mapping is its own inverse on every byte.
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(UpperCase(LowerCase(UpperCase(B(b)))), UpperCase(B(b))) << b;
        EXPECT_EQ(LowerCase(UpperCase(LowerCase(B(b)))), LowerCase(B(b))) << b;
    }
}

TEST(TextCp1251, StringsInPlace) {
    // "Привет, Ёж!" in Windows-1251 bytes.
    std::string s = "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6! abc";
    UpperCase(s);
    EXPECT_EQ(s, "\xCF\xD0\xC8\xC2\xC5\xD2, \xA8\xC6! ABC");
    LowerCase(s);
    EXPECT_EQ(s, "\xEF\xF0\xE8\xE2\xE5\xF2, \xB8\xE6! abc");
}

TEST(TextCp1251, CompareTextIgnoresCaseAndOrdersAlphabetically) {
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"ABC", "abc", 0},
        {"", "", 0},
        {"abc", "abd", -1},
        {"ABCD", "abc", 1},
        {"abc", "ABCD", -1},
        {"", "a", -1},
        {"Z", "a", 1},
        {"_", "a", -1},                               // as in lower case, "_" sorts before letters
        {"z", "\xE0", -1},                            // Latin before Cyrillic
        {"\xA8\xEB\xEA\xE0", "\xB8\xcb\xca\xc0", 0},  // Ёлка = ЁЛКА
        {"\xE5\xEB\xFC", "\xB8\xEB\xEA\xE0", -1},     // ель < ёлка
        {"\xB8\xEB\xEA\xE0", "\xE6\xF3\xEA", -1},     // ёлка < жук
        {"\xB3", "\xE9", -1},                         // і < й
        {"\xE8", "\xB3", -1},                         // и < і
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareText(c.a, c.b), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(CompareText(c.b, c.a), -c.expected) << c.b << " / " << c.a;
    }
    EXPECT_EQ(CompareText(std::string_view("a\0b", 3), std::string_view("A\0B", 3)), 0);
}

TEST(TextCp1251, UnicodeOfBytes) {
    const struct {
        int byte;
        char32_t unicode;
    } cases[] = {
        {0x41, U'A'},   {0x00, 0},      {0x7F, 0x7F},   {0xC0, 0x0410},
        {0xFF, 0x044F}, {0xA8, 0x0401}, {0xB8, 0x0451}, {0x88, 0x20AC},
        {0xB9, 0x2116}, {0x96, 0x2013}, {0xA0, 0x00A0}, {0x98, 0x0098},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToUnicode(static_cast<unsigned char>(c.byte)), c.unicode) << std::hex << c.byte;
        EXPECT_EQ(FromUnicode(c.unicode), c.byte) << std::hex << c.byte;
    }
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(FromUnicode(ToUnicode(static_cast<unsigned char>(b))), b) << b;
    for (char32_t outside :
         {char32_t{0x00E9}, char32_t{0x4E2D}, char32_t{0x0080}, char32_t{0x1F600}})
        EXPECT_EQ(FromUnicode(outside), -1) << std::hex << static_cast<unsigned>(outside);
}

}  // namespace
