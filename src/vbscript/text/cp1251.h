#pragma once
// Character rules of script strings. Strings are bytes; where a character
// matters (UCase, LCase, text comparison, ChrW, AscW), a byte is a character
// of the Windows-1251 code page.

#include <string>
#include <string_view>

namespace vbs::text {

// Case mapping of one byte: ASCII letters and the Cyrillic letters of the
// code page (а→А, ё→Ё, і→І, ї→Ї, є→Є, ў→Ў, ґ→Ґ, ђ→Ђ, ...); other bytes are
// returned unchanged.
char UpperCase(char c);
char LowerCase(char c);

// The same for every byte of a string, in place.
void UpperCase(std::string& s);
void LowerCase(std::string& s);

// vbTextCompare (StrComp, InStr, Replace, Filter with text compare):
// case-insensitive, so two texts are equal exactly when their LowerCase forms
// are. Order: byte by byte, Latin letters before Cyrillic ones, the Cyrillic
// letters alphabetically (ё after е, і after и, ...), other bytes by value; a
// text that is a prefix of the other comes first. Returns -1, 0 or 1.
int CompareText(std::string_view a, std::string_view b);

// The Unicode character of a byte (0x98, unassigned in the code page, maps
// to U+0098).
char32_t ToUnicode(unsigned char c);

// The byte of a Unicode character, or -1 when the code page does not hold
// it (the caller writes "?" instead).
int FromUnicode(char32_t c);

}  // namespace vbs::text
