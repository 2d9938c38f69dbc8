/*
 * Keeps picture states on an undo and a redo stack and compares them so that steps without a
 * change are not kept or replayed by Undo. Remember is given the state before a command. Undo and
 * Redo exchange the caller's current state with a stored one and move that step to the other
 * stack.
 */
#include "tools/history.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pyrolux {
namespace {

std::uint64_t PictureBytes(const TBitmap& picture) {
    return picture.ImageSize() + picture.Palette().size() * sizeof(TRGBQuad) + sizeof(TBitmap);
}

}  // namespace

std::uint64_t TPictureState::Bytes() const {
    std::uint64_t bytes = PictureBytes(Source) + PictureBytes(Work);
    for (const std::string& field : Fields) bytes += field.size() + sizeof(std::string);
    return bytes;
}

bool SamePicture(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat() ||
        a.ImageSize() != b.ImageSize() || a.Palette().size() != b.Palette().size())
        return false;
    // The size check above must come first: it guarantees that both palettes are as long as the
    // compared range.
    if (!a.Palette().empty() && std::memcmp(a.Palette().data(), b.Palette().data(),
                                            a.Palette().size() * sizeof(TRGBQuad)) != 0)
        return false;
    return a.ImageSize() == 0 || std::memcmp(a.Bits(), b.Bits(), a.ImageSize()) == 0;
}

TPictureState CapturePictures(const TBitmap& source, const TBitmap& work) {
    TPictureState state;
    state.Source = source;
    if (SamePicture(source, work)) state.WorkIsSource = true;
    else state.Work = work;
    return state;
}

bool SameState(const TPictureState& a, const TPictureState& b) {
    if (a.Fields != b.Fields || a.SourcePixels != b.SourcePixels || a.WorkPixels != b.WorkPixels)
        return false;
    if (!SamePicture(a.Source, b.Source)) return false;
    // Resolving the flag first lets a state that keeps the picture once equal one that keeps it
    // twice.
    const TBitmap& workA = a.WorkIsSource ? a.Source : a.Work;
    const TBitmap& workB = b.WorkIsSource ? b.Source : b.Work;
    return SamePicture(workA, workB);
}

int THistory::Remember(std::string name, TPictureState before) {
    // Redo steps go even when the state turns out to be a repeat and is not stored.
    redo_.clear();
    if (!undo_.empty() && SameState(undo_.back().State, before)) return 0;
    undo_.push_back({std::move(name), std::move(before)});
    int dropped = 0;
    std::uint64_t bytes = Bytes();
    // With a budget of 1000 bytes, three steps of 400 total 1200, so one is dropped and 800
    // remain. Two steps of 800 both stay. A budget lowered by SetBudget takes effect here, at the
    // next Remember.
    while (undo_.size() > 2 && bytes > budget_) {
        bytes -= undo_.front().State.Bytes();
        undo_.erase(undo_.begin());
        ++dropped;
    }
    return dropped;
}

bool THistory::Undo(TPictureState& state) {
    while (!undo_.empty() && SameState(undo_.back().State, state)) undo_.pop_back();
    if (undo_.empty()) return false;
    TStep step = std::move(undo_.back());
    undo_.pop_back();
    // The step keeps its name and now holds the state being replaced, which is what Redo needs to
    // bring back.
    std::swap(step.State, state);
    redo_.push_back(std::move(step));
    return true;
}

// Unlike Undo, this does not pass over equal states. Neither of them applies the budget.
bool THistory::Redo(TPictureState& state) {
    if (redo_.empty()) return false;
    TStep step = std::move(redo_.back());
    redo_.pop_back();
    std::swap(step.State, state);
    undo_.push_back(std::move(step));
    return true;
}

std::uint64_t THistory::Bytes() const {
    std::uint64_t bytes = 0;
    for (const TStep& step : undo_) bytes += step.State.Bytes();
    for (const TStep& step : redo_) bytes += step.State.Bytes();
    return bytes;
}

void THistory::Clear() {
    undo_.clear();
    redo_.clear();
}

}  // namespace pyrolux
