#pragma once
// The undo history of the pictures: each command that changes the source or the work
// picture remembers the state before it as one step; undoing brings that state back
// and keeps the state it replaces for redoing. The history holds as many steps as fit
// in its memory budget, and never fewer than two, whatever their size.
//
// A state holds both pictures, the texts of the window's size fields and which picture
// each pixel accessor was attached to, so that bringing it back restores all of them
// exactly. The window makes states and applies them; this class only keeps them.

#include <cstdint>
#include <string>
#include <vector>

#include "image/bitmap.h"

namespace pyrolux {

// Which picture a pixel accessor was attached to.
enum class TAttachedTo : std::uint8_t { None, Source, Work };

struct TPictureState {
    TBitmap Source;
    // Empty when WorkIsSource: the work picture was the same as the source picture,
    // and is kept once.
    TBitmap Work;
    bool WorkIsSource = false;
    std::vector<std::string> Fields;
    TAttachedTo SourcePixels = TAttachedTo::None;
    TAttachedTo WorkPixels = TAttachedTo::None;

    // The memory the state takes, near enough for the budget.
    std::uint64_t Bytes() const;
};

// A state of copies of the two pictures; the work picture is kept once when it is the
// same as the source picture.
TPictureState CapturePictures(const TBitmap& source, const TBitmap& work);

// Whether two pictures are the same: size, format, palette and every byte of the raster.
bool SamePicture(const TBitmap& a, const TBitmap& b);
// Whether two states would bring back the same pictures, fields and accessors.
bool SameState(const TPictureState& a, const TPictureState& b);

class THistory {
public:
    static constexpr std::uint64_t kDefaultBudget = 1024ull * 1024 * 1024;  // 1 GB

    explicit THistory(std::uint64_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}

    std::uint64_t Budget() const { return budget_; }
    void SetBudget(std::uint64_t budgetBytes) { budget_ = budgetBytes; }

    // Remembers `before`, the state before the step `name`, and forgets the steps that
    // could be redone. A state the same as the last one remembered is not kept twice.
    // Returns how many of the oldest steps were dropped to stay within the budget.
    int Remember(std::string name, TPictureState before);

    // Undo: `state` comes in as the state now and leaves as the state before the last
    // step; the state now is kept for Redo. Steps that changed nothing (their state is
    // the state now) are passed over and forgotten. False, `state` untouched, when there
    // is nothing to undo.
    bool Undo(TPictureState& state);
    // Redo: the reverse of the last Undo.
    bool Redo(TPictureState& state);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    // The name of the step that Undo or Redo would take back or do again.
    std::string UndoName() const { return undo_.empty() ? std::string() : undo_.back().Name; }
    std::string RedoName() const { return redo_.empty() ? std::string() : redo_.back().Name; }
    std::size_t UndoCount() const { return undo_.size(); }
    std::size_t RedoCount() const { return redo_.size(); }
    // The memory all kept states take.
    std::uint64_t Bytes() const;

    void Clear();

private:
    struct TStep {
        std::string Name;
        TPictureState State;
    };
    std::vector<TStep> undo_;  // oldest first
    std::vector<TStep> redo_;  // the next to redo last
    std::uint64_t budget_;
};

}  // namespace pyrolux
