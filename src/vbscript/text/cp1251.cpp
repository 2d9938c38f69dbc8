#include "vbscript/text/cp1251.h"

#include <array>
#include <cstdint>

namespace vbs::text {
namespace {

// Unicode characters of the bytes 0x80..0xFF. 0x98 is unassigned in the code
// page and maps to U+0098 so that every byte survives ChrW(AscW(c)).
constexpr char16_t kUpperHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// Lower- and upper-case letters of the code page outside а..я / А..Я.
struct CasePair {
    unsigned char lower, upper;
};
constexpr CasePair kOtherLetters[] = {
    {0x90, 0x80},  // ђ Ђ
    {0x83, 0x81},  // ѓ Ѓ
    {0x9A, 0x8A},  // љ Љ
    {0x9C, 0x8C},  // њ Њ
    {0x9D, 0x8D},  // ќ Ќ
    {0x9E, 0x8E},  // ћ Ћ
    {0x9F, 0x8F},  // џ Џ
    {0xA2, 0xA1},  // ў Ў
    {0xBC, 0xA3},  // ј Ј
    {0xB4, 0xA5},  // ґ Ґ
    {0xB8, 0xA8},  // ё Ё
    {0xBA, 0xAA},  // є Є
    {0xBF, 0xAF},  // ї Ї
    {0xB3, 0xB2},  // і І
    {0xBE, 0xBD},  // ѕ Ѕ
};

struct CaseTables {
    std::array<unsigned char, 256> upper{}, lower{};
};

constexpr CaseTables MakeCaseTables() {
    CaseTables t;
    for (int b = 0; b < 256; ++b) t.upper[b] = t.lower[b] = static_cast<unsigned char>(b);
    auto pair = [&t](int lower, int upper) {
        t.upper[lower] = static_cast<unsigned char>(upper);
        t.lower[upper] = static_cast<unsigned char>(lower);
    };
    for (int b = 'a'; b <= 'z'; ++b) pair(b, b - 'a' + 'A');
    for (int b = 0xE0; b <= 0xFF; ++b) pair(b, b - 0x20);
    for (CasePair p : kOtherLetters) pair(p.lower, p.upper);
    return t;
}
constexpr CaseTables kCase = MakeCaseTables();

// Sort keys of lower-case bytes for text comparison: Latin letters in ASCII
// order, then the Cyrillic letters in alphabetical order, each letter of the
// other Slavic alphabets right after the Russian letter it is sorted with
// (ё and є after е, і and ї after и, ...). Other bytes keep their order.
struct Placement {
    unsigned char letter, after, rank;
};
constexpr Placement kPlacedLetters[] = {
    {0xB4, 0xE3, 1},  // ґ after г
    {0x83, 0xE3, 2},  // ѓ
    {0x90, 0xE4, 1},  // ђ after д
    {0xB8, 0xE5, 1},  // ё after е
    {0xBA, 0xE5, 2},  // є
    {0xBE, 0xE7, 1},  // ѕ after з
    {0xB3, 0xE8, 1},  // і after и
    {0xBF, 0xE8, 2},  // ї
    {0xBC, 0xE9, 1},  // ј after й
    {0x9D, 0xEA, 1},  // ќ after к
    {0x9A, 0xEB, 1},  // љ after л
    {0x9C, 0xED, 1},  // њ after н
    {0x9E, 0xF2, 1},  // ћ after т
    {0xA2, 0xF3, 1},  // ў after у
    {0x9F, 0xF7, 1},  // џ after ч
};

constexpr std::array<std::uint16_t, 256> MakeSortKeys() {
    std::array<std::uint16_t, 256> key{};
    for (int b = 0; b < 256; ++b) key[b] = static_cast<std::uint16_t>(b);
    auto cyrillic = [](int b) { return static_cast<std::uint16_t>(0x200 + (b - 0xE0) * 4); };
    for (int b = 0xE0; b <= 0xFF; ++b) key[b] = cyrillic(b);
    for (Placement p : kPlacedLetters)
        key[p.letter] = static_cast<std::uint16_t>(cyrillic(p.after) + p.rank);
    return key;
}
constexpr std::array<std::uint16_t, 256> kSortKey = MakeSortKeys();

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

}  // namespace

char UpperCase(char c) { return static_cast<char>(kCase.upper[Byte(c)]); }

char LowerCase(char c) { return static_cast<char>(kCase.lower[Byte(c)]); }

void UpperCase(std::string& s) {
    for (char& c : s) c = UpperCase(c);
}

void LowerCase(std::string& s) {
    for (char& c : s) c = LowerCase(c);
}

int CompareText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint16_t ka = kSortKey[kCase.lower[Byte(a[i])]];
        const std::uint16_t kb = kSortKey[kCase.lower[Byte(b[i])]];
        if (ka != kb) return ka < kb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

char32_t ToUnicode(unsigned char c) { return c < 0x80 ? c : kUpperHalf[c - 0x80]; }

int FromUnicode(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    for (int i = 0; i < 128; ++i)
        if (kUpperHalf[i] == c) return 0x80 + i;
    return -1;
}

}  // namespace vbs::text
