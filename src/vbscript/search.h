#pragma once
// Searching texts for the string functions (InStr, InStrRev, Replace, Split, Filter):
// linear in the length of the text whatever it holds, and interruptible. The binary
// mode compares bytes; the text mode (vbTextCompare) compares the LowerCase forms,
// which are made once for a search, not at every position.

#include <cstddef>
#include <string>
#include <string_view>

#include "vbscript/memory.h"

namespace vbs {

class Search {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    // Searches `text` (which must outlive the search) for `what`.
    Search(std::string_view text, std::string_view what, bool textCompare);

    // Where `what` first begins at or after `from`, or npos.
    std::size_t Find(std::size_t from);
    // Where `what` last begins, ending at or before `endAt`, or npos.
    std::size_t FindLast(std::size_t endAt);

private:
    std::string_view text_;
    std::string_view what_;
    std::string foldedText_;
    std::string foldedWhat_;
    std::string reversedText_;  // for FindLast: the text and `what` back to front
    std::string reversedWhat_;
    Reservation held_;
    PollCounter poll_;
};

// The bytes of `s` from `from` on, as the search passes them: polls every so many
// bytes, so that a long search answers an interrupt.
std::size_t FindBytes(std::string_view s, std::string_view what, std::size_t from,
                      PollCounter& poll);

}  // namespace vbs
