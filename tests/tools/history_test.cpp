// The undo history without a window: steps remembered, undone and redone exactly, the
// memory budget that drops the oldest, and the steps that changed nothing.

#include "tools/history.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tool_surface.h"

namespace pyrolux {
namespace {

TBitmap Filled(int width, int height, TColor colour) {
    TBitmap picture(width, height, TPixelFormat::pf32bit);
    Fill(picture, colour);
    return picture;
}

// A state as the window would hold it: the pictures, one field, the accessors.
TPictureState State(TColor source, TColor work, const std::string& field, int width = 8,
                    int height = 6) {
    TPictureState state =
        CapturePictures(Filled(width, height, source), Filled(width, height, work));
    state.Fields = {field};
    state.SourcePixels = TAttachedTo::Source;
    state.WorkPixels = TAttachedTo::Work;
    return state;
}

TEST(History, UndoBringsBackTheStateBeforeAndRedoTheStateAfterExactly) {
    THistory history;
    TPictureState now = State(clRed, clBlue, "a");
    history.Remember("first", State(clRed, clBlue, "a"));
    now = State(clGreen, clGreen, "b");  // the step's change
    history.Remember("second", State(clGreen, clGreen, "b"));
    now = State(clWhite, clBlack, "c", 5);

    ASSERT_TRUE(history.Undo(now));
    EXPECT_TRUE(SameState(now, State(clGreen, clGreen, "b")));
    EXPECT_TRUE(now.WorkIsSource) << "a work picture like the source is kept once";
    EXPECT_EQ(history.RedoName(), "second");
    ASSERT_TRUE(history.Undo(now));
    EXPECT_TRUE(SameState(now, State(clRed, clBlue, "a")));
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.Undo(now));

    ASSERT_TRUE(history.Redo(now));
    EXPECT_TRUE(SameState(now, State(clGreen, clGreen, "b")));
    ASSERT_TRUE(history.Redo(now));
    EXPECT_TRUE(SameState(now, State(clWhite, clBlack, "c", 5)));
    EXPECT_FALSE(history.Redo(now));
    EXPECT_EQ(history.UndoCount(), 2u);

    // A new step forgets what could be redone.
    history.Undo(now);
    history.Remember("third", State(clGreen, clGreen, "b"));
    EXPECT_FALSE(history.CanRedo());
}

TEST(History, TheBudgetDropsTheOldestStepsButKeepsTwo) {
    // Each state holds one 100 x 100 picture at 32 bits: about 40 000 bytes.
    THistory history(100000);
    const TColor colours[] = {clRed, clGreen, clBlue, clWhite, clBlack};
    int dropped = 0;
    for (TColor colour : colours)
        dropped += history.Remember("step", State(colour, colour, "", 100, 100));
    EXPECT_EQ(history.UndoCount(), 2u);
    EXPECT_EQ(dropped, 3);
    EXPECT_LE(history.Bytes(), 100000u);
    // The newest two are kept: undoing twice reaches white, then nothing.
    TPictureState now = State(clLime, clLime, "", 100, 100);
    history.Undo(now);
    EXPECT_TRUE(SameState(now, State(clBlack, clBlack, "", 100, 100)));
    history.Undo(now);
    EXPECT_TRUE(SameState(now, State(clWhite, clWhite, "", 100, 100)));
    EXPECT_FALSE(history.CanUndo());

    // Whatever the size, two steps stay.
    THistory tiny(0);
    for (TColor colour : colours) tiny.Remember("step", State(colour, colour, "", 100, 100));
    EXPECT_EQ(tiny.UndoCount(), 2u);
}

TEST(History, StepsThatChangedNothingAreNotKeptTwiceAndArePassedOver) {
    THistory history;
    history.Remember("open", State(clRed, clRed, "a"));
    EXPECT_EQ(history.Remember("again", State(clRed, clRed, "a")), 0);
    EXPECT_EQ(history.UndoCount(), 1u);
    // A command that failed after remembering left the state as it was: undo passes
    // that step over and takes back the one before it.
    history.Remember("changed", State(clBlue, clRed, "b"));
    history.Remember("failed", State(clGreen, clGreen, "c"));
    TPictureState now = State(clGreen, clGreen, "c");
    ASSERT_TRUE(history.Undo(now));
    EXPECT_TRUE(SameState(now, State(clBlue, clRed, "b")));
    EXPECT_EQ(history.RedoName(), "changed");
}

TEST(History, SameStateComparesPicturesFieldsAndAccessors) {
    const TPictureState a = State(clRed, clBlue, "a");
    EXPECT_TRUE(SameState(a, State(clRed, clBlue, "a")));
    EXPECT_FALSE(SameState(a, State(clRed, clRed, "a")));
    EXPECT_FALSE(SameState(a, State(clRed, clBlue, "b")));
    EXPECT_FALSE(SameState(a, State(clRed, clBlue, "a", 9)));
    TPictureState unattached = State(clRed, clBlue, "a");
    unattached.WorkPixels = TAttachedTo::None;
    EXPECT_FALSE(SameState(a, unattached));
    TBitmap grey = Filled(8, 6, clRed);
    grey.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_FALSE(SamePicture(grey, Filled(8, 6, clRed))) << "another format";
}

}  // namespace
}  // namespace pyrolux
