#include "vbscript/search.h"

#include <algorithm>
#include <cstring>

#include "vbscript/text/cp1251.h"

namespace vbs {

std::size_t FindBytes(std::string_view s, std::string_view what, std::size_t from,
                      PollCounter& poll) {
    if (from > s.size() || what.size() > s.size() - from) return Search::npos;
    if (what.empty()) return from;
    // memmem is linear (the two-way algorithm); it is given windows of a megabyte
    // or of the needle's size, whichever is larger, each overlapping the next by the
    // needle's length, so that the search polls between windows and stays linear.
    const std::size_t window = std::max(PollCounter::kPollBytes, what.size());
    std::size_t at = from;
    while (at + what.size() <= s.size()) {
        std::size_t length = std::min(s.size() - at, window + what.size() - 1);
        const void* hit = ::memmem(s.data() + at, length, what.data(), what.size());
        if (hit) return static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
        poll.Step(length);
        if (at + length >= s.size()) break;
        at += window;
    }
    return Search::npos;
}

Search::Search(std::string_view text, std::string_view what, bool textCompare)
    : text_(text), what_(what) {
    if (!textCompare) return;
    held_.Hold(text.size() + what.size());
    foldedText_.assign(text);
    foldedWhat_.assign(what);
    text::LowerCase(foldedText_);
    text::LowerCase(foldedWhat_);
    text_ = foldedText_;
    what_ = foldedWhat_;
}

std::size_t Search::Find(std::size_t from) { return FindBytes(text_, what_, from, poll_); }

std::size_t Search::FindLast(std::size_t endAt) {
    if (what_.size() > endAt || endAt > text_.size()) return npos;
    if (what_.empty()) return endAt;
    if (reversedText_.empty()) {
        // A search back to front is a search forward through the reversed text.
        held_.Hold(foldedText_.size() + foldedWhat_.size() + text_.size() + what_.size());
        reversedText_.assign(text_.rbegin(), text_.rend());
        reversedWhat_.assign(what_.rbegin(), what_.rend());
    }
    // The occurrence ending at endAt begins, reversed, at size - endAt.
    std::size_t at = FindBytes(reversedText_, reversedWhat_, text_.size() - endAt, poll_);
    if (at == npos) return npos;
    return text_.size() - at - what_.size();
}

}  // namespace vbs
