// The commands of the menu "Редактировать" that change the whole picture: mirroring,
// the quarter turns and inversion, with what each does to a filter result not yet
// applied.

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include "filters/threshold.h"
#include "image/geometry.h"
#include "window_fixture.h"

namespace pyrolux {
namespace {

// Runs the commands that mirror, turn and invert the whole picture, by handler or menu action, and
// compares the window's source and work pictures bit for bit with expected ones. Each test starts
// a window on a small generated picture. StartWithPreview also leaves an unapplied black-and-white
// result in the work picture, so the two pictures differ and the outcome shows which one a command
// started from. Mirrored and Turned build the expected pictures without going through the window.
class Geometry : public TWindowTest {
protected:
    // A window working on `picture`, with the black-and-white preview of it in the
    // work picture, not applied.
    TForm1& StartWithPreview(const TBitmap& picture) {
        TForm1& f = StartWith(picture);
        f.N9Click();
        return f;
    }
};

// What each command should leave in both pictures, made from the picture it starts from.
TBitmap Mirrored(TBitmap picture, TMirrorDirection direction) {
    MirrorBitmap(picture, direction);
    // The window's pictures are compared in 32-bit format, so the expected one has to be brought
    // to it as well.
    picture.SetPixelFormat(TPixelFormat::pf32bit);
    return picture;
}

TBitmap Turned(TBitmap picture, double angle) {
    // An angle of 90 stands for the clockwise turn and 270 for the anticlockwise one.
    RotateBitmap(picture, clWhite, angle);
    picture.SetPixelFormat(TPixelFormat::pf32bit);
    return picture;
}

TEST_F(Geometry, TheClockwiseTurnKeepsAnUnappliedResultTheOthersDropIt) {
    // Two white columns on the left and blue running 90, 100, 110 down the rows make the picture
    // uneven both ways, so a mirror or turn in the wrong direction shows.
    const TBitmap picture = Picture(5, 3, [](int x, int y) {
        return x < 2 ? clWhite : RGBColor(90, 90, static_cast<std::uint8_t>(90 + 10 * y));
    });
    TBitmap preview;
    BlackAndWhite(picture, preview);
    struct {
        const char* Command;
        void (TForm1::*Handler)();
        TBitmap Expected;
    } cases[] = {
        {"N901", &TForm1::N901Click, Turned(preview, 90)},
        {"N90CCW1", &TForm1::N90CCW1Click, Turned(picture, 270)},
        {"N13", &TForm1::N13Click, Mirrored(picture, TMirrorDirection::LeftRight)},
        {"N14", &TForm1::N14Click, Mirrored(picture, TMirrorDirection::TopBottom)},
    };
    for (const auto& c : cases) {
        TForm1& f = StartWithPreview(picture);
        // Makes sure the preview is really pending; otherwise the cases could not tell a kept
        // result from a dropped one.
        ASSERT_TRUE(SameBits(f.Shared.WorkBitmap, preview));
        (f.*c.Handler)();
        EXPECT_TRUE(dialogs_.Messages().empty()) << c.Command;
        EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, c.Expected)) << c.Command;
        EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, c.Expected)) << c.Command;
        // After a turn or mirror the source accessor reads the work picture, whereas after an
        // inversion it reads the source picture.
        EXPECT_EQ(f.Shared.SourcePixels->Bitmap, &f.Shared.WorkBitmap) << c.Command;
        EXPECT_EQ(ShownColour(f, 0, 0), ColourAt(c.Expected, 0, 0))
            << c.Command << ": the view shows the result";
    }
}

TEST_F(Geometry, QuarterTurnsSwapTheSizeFieldsMirrorsLeaveThem) {
    TForm1& f = StartWith(Distinct(400, 300));
    // With 0.1 per dot, 400 x 300 dots measure 40 x 30, so a quarter turn has to give 30 x 40.
    f.edt1->setText("0.1");
    f.N901->trigger();
    EXPECT_EQ(Text(f.edt5), "300");
    EXPECT_EQ(Text(f.edt6), "400");
    EXPECT_EQ(Text(f.edt2), "30");
    EXPECT_EQ(Text(f.edt3), "40");
    f.N90CCW1->trigger();
    EXPECT_EQ(Text(f.edt5), "400");
    EXPECT_EQ(Text(f.edt2), "40");
    f.N13->trigger();
    f.N14->trigger();
    EXPECT_EQ(Text(f.edt5), "400");
    EXPECT_EQ(f.Shared.WorkBitmap.Width(), 400);
}

TEST_F(Geometry, QuarterTurnsOfTheCommandsRestoreThePicture) {
    const TBitmap picture = Distinct(3, 2);
    TForm1& f = StartWith(picture);
    f.N901Click();
    // The source's left column, read from the bottom up, is the top row.
    ASSERT_EQ(f.Shared.WorkBitmap.Width(), 2);
    ASSERT_EQ(f.Shared.WorkBitmap.Height(), 3);
    EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, 0, 0), ColourAt(picture, 0, 1));
    EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, 1, 0), ColourAt(picture, 0, 0));
    f.N90CCW1Click();
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, picture)) << "anticlockwise undoes clockwise";
    for (int i = 0; i < 4; ++i) f.N901Click();
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, picture)) << "four clockwise turns";
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, picture));
}

TEST_F(Geometry, ATurnWithADotSizeThatIsNoNumberTurnsThenReports) {
    TForm1& f = StartWith(Distinct(3, 2));
    f.edt1->setText("x");
    // The picture is turned before the dot size is converted: the 3 x 2 picture is already 2 wide
    // when the message appears.
    f.N901->trigger();
    EXPECT_EQ(dialogs_.Messages(),
              std::vector<std::string>{"'x' is not a valid floating point value"});
    EXPECT_EQ(f.Shared.SourceBitmap.Width(), 2);
    EXPECT_EQ(Text(f.edt5), "0");
}

TEST_F(Geometry, InvertChangesOnlyTheWorkPictureTwiceRestores) {
    const TBitmap picture =
        Picture(2, 2, [](int x, int) { return x == 0 ? RGBColor(30, 20, 10) : clBlack; });
    TForm1& f = StartWith(picture);
    f.N8->trigger();
    // Each channel becomes 255 minus itself: 30, 20, 10 give 225, 235, 245.
    EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, 0, 0), RGBColor(225, 235, 245));
    EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, 1, 1), clWhite);
    EXPECT_EQ(f.Shared.WorkBitmap.ScanLine(0)[3], 255) << "all four bytes";
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, picture))
        << "the source keeps the picture uninverted";
    EXPECT_EQ(f.Shared.SourcePixels->Bitmap, &f.Shared.SourceBitmap);
    EXPECT_EQ(ShownColour(f, 0, 0), RGBColor(225, 235, 245));
    const TBitmap inverted = f.Shared.WorkBitmap;
    f.N8->trigger();
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, picture));
    // Each inversion first stores the work picture as the source, so after two of them the source
    // holds the inverted picture.
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, inverted))
        << "the picture the second inversion started from";
}

TEST_F(Geometry, InvertCommitsAnUnappliedResultAndAMirrorAfterItDropsTheInversion) {
    const TBitmap picture = Picture(
        4, 2, [](int x, int) { return x < 2 ? RGBColor(100, 100, 100) : RGBColor(200, 200, 200); });
    TForm1& f = StartWithPreview(picture);
    const TBitmap preview = f.Shared.WorkBitmap;
    f.N8Click();
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, preview)) << "the result becomes the source";
    f.N13Click();
    // The mirror starts from the source, which holds the preview as it was before the inversion.
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, Mirrored(preview, TMirrorDirection::LeftRight)));
}

}  // namespace
}  // namespace pyrolux
