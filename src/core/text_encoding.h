#pragma once
// Text encodings of the files that the program reads for display: UTF-8, and the
// Windows-1251 code page of files written by older Windows tools.
//
// Inside the program, text is UTF-8.

#include <string>
#include <string_view>

namespace pyrolux {

// Text of a file as UTF-8: valid UTF-8 stays as it is, with a leading byte-order mark
// dropped; anything that is not valid UTF-8 is taken as Windows-1251 and converted.
std::string DecodeText(std::string_view bytes);

// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Windows-1251 to UTF-8. The one unassigned byte, 0x98, becomes U+0098.
std::string Cp1251ToUtf8(std::string_view cp1251);

// UTF-8 to Windows-1251. A character outside the code page, and each byte of a
// malformed sequence, becomes "?".
std::string Utf8ToCp1251(std::string_view utf8);

// How VisibleText treats line breaks.
enum class TLineBreaks {
    Escaped,  // shown as \r and \n like every other control character: one line
    Kept,     // LF and CR LF stay line breaks (a lone CR is escaped)
};

// Text from a script or a file name made safe to show on a terminal or in a message
// box: decoded as DecodeText does, with every control character (C0, DEL, C1) shown as
// a visible escape, so that no escape sequence reaches the terminal and a NUL cuts
// nothing short: "\n", "\r", "\t", "\0", others "\x1B" (C0 and DEL) or "\u009B" (C1).
// Everything else, a backslash included, stays as it is.
std::string VisibleText(std::string_view bytes, TLineBreaks lineBreaks = TLineBreaks::Escaped);

}  // namespace pyrolux
