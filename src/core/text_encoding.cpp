#include "core/text_encoding.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace pyrolux {
namespace {

// The characters of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char16_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

constexpr char32_t kCyrillicA = 0x0410;  // the character of byte 0xC0

char32_t ToUnicode(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte < 0xC0) return kUpperHalf[byte - 0x80];
    return kCyrillicA + (byte - 0xC0);
}

// The byte of a character, or -1 when the code page does not hold it.
int FromUnicode(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    if (c >= kCyrillicA && c < kCyrillicA + 64) return static_cast<int>(0xC0 + (c - kCyrillicA));
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
        if (kUpperHalf[i] == c) return static_cast<int>(0x80 + i);
    }
    return -1;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes the sequence that starts at bytes[pos]. Returns its length and sets `c`,
// or returns 0 when the bytes there are not a well-formed sequence.
std::size_t DecodeOne(std::string_view bytes, std::size_t pos, char32_t& c) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[pos + i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    // The sequence length, the smallest character it may hold (shorter forms are
    // overlong), and the payload bits of the lead byte.
    std::size_t length;
    char32_t min;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        min = 0x80;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        min = 0x800;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        min = 0x10000;
        c = lead & 0x07;
    } else {
        return 0;  // a continuation byte, an overlong lead (C0, C1) or beyond F4
    }
    if (bytes.size() - pos < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((at(i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (at(i) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    char32_t c;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t length = DecodeOne(bytes, pos, c);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

std::string DecodeText(std::string_view bytes) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Cp1251ToUtf8(bytes);
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
    std::string out;
    out.reserve(cp1251.size() * 2);
    for (const char byte : cp1251) AppendUtf8(out, ToUnicode(static_cast<unsigned char>(byte)));
    return out;
}

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    char32_t c;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t length = DecodeOne(utf8, pos, c);
        if (length == 0) {
            out += '?';
            ++pos;
            continue;
        }
        const int byte = FromUnicode(c);
        out += byte < 0 ? '?' : static_cast<char>(byte);
        pos += length;
    }
    return out;
}

std::string VisibleText(std::string_view bytes, TLineBreaks lineBreaks) {
    const std::string text = DecodeText(bytes);
    std::string out;
    out.reserve(text.size());
    char32_t c = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = DecodeOne(text, pos, c);  // always valid: decoded above
        const char* escape = nullptr;
        switch (c) {
            case U'\n': escape = "\\n"; break;
            case U'\r': escape = "\\r"; break;
            case U'\t': escape = "\\t"; break;
            case U'\0': escape = "\\0"; break;
            default: break;
        }
        const bool keep =
            lineBreaks == TLineBreaks::Kept &&
            (c == U'\n' || (c == U'\r' && pos + 1 < text.size() && text[pos + 1] == '\n'));
        if (keep) {
            out += static_cast<char>(c);
        } else if (escape != nullptr) {
            out += escape;
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(c));
            out += hex;
        } else if (c >= 0x80 && c <= 0x9F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
            out += hex;
        } else {
            out.append(text, pos, length);
        }
        pos += length == 0 ? 1 : length;
    }
    return out;
}

}  // namespace pyrolux
