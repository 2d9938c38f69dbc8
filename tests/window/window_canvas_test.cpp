// Canvas size, crop to a paper size and a new project, through their real handlers:
// the sizes in millimetres and dots, where the picture lands, the presets, and the
// commands that must change nothing (bad fields, sizes below one dot or too large).

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "window_fixture.h"

namespace pyrolux {
namespace {

// Drives the canvas, crop and new-project commands through the window's own actions, fields and
// buttons, then inspects the pictures and fields they leave behind. The fixture supplies the form
// and records dialogs, while the two helpers here open the form at a known dot size and run the
// canvas command. Dot counts follow from millimetres divided by the dot size, and the numbered
// pixels show where the picture landed. Refused commands are checked against a copy taken
// beforehand, in both the source and the work picture.
class Canvas : public TWindowTest {
protected:
    // The form has to be shown because Qt reports a child as visible only when its parents are
    // visible too, and the tests check the visibility of the groups.
    TForm1& StartAt(const TBitmap& picture, const char* dotSize) {
        TForm1& f = StartWith(picture);
        f.show();
        f.edt1->setText(dotSize);
        return f;
    }
    // Runs the canvas command with the new size in millimetres.
    void Apply(TForm1& f, const char* width, const char* height) {
        // The action must come first, because opening the group fills both fields with the current
        // size and would overwrite values typed earlier.
        f.N39->trigger();
        f.edt24->setText(width);
        f.edt25->setText(height);
        f.btn55->click();
    }
};

// A picture whose pixel (x, y) holds x in red and y in green.
TBitmap Numbered(int width, int height) {
    // The casts wrap at 256, so a column or row can be told from its colour only in pictures no
    // larger than that on either side.
    return Picture(width, height, [](int x, int y) {
        return RGBColor(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 1);
    });
}

TEST_F(Canvas, TheGroupShowsTheSizeInWholeMillimetres) {
    TForm1& f = StartAt(Numbered(100, 100), "0.1");
    // 100 dots at 0.1 mm each make the 10 mm expected in both directions.
    f.N39->trigger();
    EXPECT_TRUE(f.grp8->isVisible());
    EXPECT_EQ(f.vrlbl21->text().toStdString(), "Ширина: 10мм");
    EXPECT_EQ(f.vrlbl22->text().toStdString(), "Высота: 10мм");
    EXPECT_EQ(Text(f.edt24), "10");
    EXPECT_EQ(Text(f.edt25), "10");
    f.btn54->click();
    EXPECT_FALSE(f.grp8->isVisible());
}

TEST_F(Canvas, ALargerCanvasCentresThePictureOnWhiteAndKeepsAnUnappliedResult) {
    TForm1& f = StartAt(Numbered(100, 100), "0.1");
    // A result not yet applied: the work picture differs from the source.
    f.Shared.WorkBitmap.Canvas().Pixels(0, 0) = RGBColor(1, 2, 3);
    // 20 and 15 mm at 0.1 mm a dot make 200 by 150 dots. The margins are (200 - 100) / 2 = 50 and
    // (150 - 100) / 2 = 25, so the picture fills columns 50 to 149 and rows 25 to 124. The checks
    // below look at its two corners and at the white dots just outside them.
    Apply(f, "20", "15");
    EXPECT_TRUE(dialogs_.Messages().empty());
    EXPECT_FALSE(f.grp8->isVisible());
    const TBitmap& w = f.Shared.WorkBitmap;
    ASSERT_EQ(w.Width(), 200);
    ASSERT_EQ(w.Height(), 150);
    EXPECT_EQ(w.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(ColourAt(w, 50, 25), RGBColor(1, 2, 3));
    EXPECT_EQ(ColourAt(w, 149, 124), RGBColor(99, 99, 1));
    EXPECT_EQ(ColourAt(w, 49, 25), clWhite);
    EXPECT_EQ(ColourAt(w, 150, 124), clWhite);
    EXPECT_EQ(ColourAt(w, 100, 24), clWhite);
    // The command commits its result, so the source now carries the edited dot at the corner as
    // well.
    EXPECT_TRUE(SameBits(w, f.Shared.SourceBitmap));
    EXPECT_EQ(Text(f.edt2), "20");
    EXPECT_EQ(Text(f.edt3), "15");
    EXPECT_EQ(Text(f.edt5), "200");
    EXPECT_EQ(Text(f.edt6), "150");
    EXPECT_EQ(ShownColour(f, 50, 25), RGBColor(1, 2, 3)) << "the view shows the canvas";
}

TEST_F(Canvas, OddDifferencesTruncateTowardsZero) {
    // With 101 columns, the wider canvas leaves 99 spare dots and a margin of 49. The narrower one
    // gives 50 - 101 = -51, which halves to -25 when truncated, so picture column 25 lands at 0.
    // Rounding down would give -26 and shift the picture by one column.
    struct {
        const char* Width;  // millimetres at 0.1 mm a dot
        int CanvasWidth;
        int FirstColumn;  // the picture column at canvas column 0, or where column 0 lands
        int Landing;
    } cases[] = {{"20", 200, 0, 49}, {"5", 50, 25, 0}};
    for (const auto& c : cases) {
        TForm1& f = StartAt(Numbered(101, 10), "0.1");
        Apply(f, c.Width, "1");
        const TBitmap& w = f.Shared.WorkBitmap;
        ASSERT_EQ(w.Width(), c.CanvasWidth);
        EXPECT_EQ(RedOf(ColourAt(w, c.Landing, 0)), c.FirstColumn) << c.Width;
        if (c.Landing > 0) {
            EXPECT_EQ(ColourAt(w, c.Landing - 1, 0), clWhite);
        } else {
            EXPECT_EQ(RedOf(ColourAt(w, 49, 0)), 74) << "columns 25 to 74";
        }
    }
}

TEST_F(Canvas, TwoCanvasesInARowKeepTheWholePictureCentred) {
    // The picture gets a margin of 10 dots from the 40 by 30 canvas and another 10 from the 60 by
    // 50 one. Its first dot therefore ends at (20, 20) and its last at (39, 29).
    TForm1& f = StartAt(Numbered(20, 10), "0.1");
    Apply(f, "4", "3");
    Apply(f, "6", "5");
    const TBitmap& w = f.Shared.WorkBitmap;
    ASSERT_EQ(w.Width(), 60);
    EXPECT_EQ(ColourAt(w, 20, 20), RGBColor(0, 0, 1));
    EXPECT_EQ(ColourAt(w, 39, 29), RGBColor(19, 9, 1));
    EXPECT_EQ(ColourAt(w, 19, 20), clWhite);
}

TEST_F(Canvas, BadFieldsAndImpossibleSizesChangeNeitherPicture) {
    // The rows fail at different stages: reading a field, dividing by the dot size, and checking
    // the resulting size. For the last, 9999 / 0.01 gives 999900 dots a side.
    struct {
        const char* DotSize;
        const char* Width;
        const char* Height;
        const char* Message;
    } cases[] = {
        {"0.1", "20", "x", "'x' is not a valid integer value"},
        {"0", "20", "20", "Floating point division by zero"},
        {"0.1", "0", "20",
         "Размер 0 × 200 точек слишком мал: нужна хотя бы одна точка в ширину и в высоту"},
        {"0.01", "9999", "9999",
         "Размер 999900 × 999900 точек слишком велик: на такую картинку не хватит памяти"},
    };
    for (const auto& c : cases) {
        TForm1& f = StartAt(Numbered(30, 20), c.DotSize);
        const TBitmap before = f.Shared.WorkBitmap;
        // A refused command must not write its own width into this field either.
        f.edt5->setText("30");
        // Each row expects exactly one message, so those shown earlier are cleared first.
        dialogs_.ClearShown();
        f.N39->trigger();
        f.edt24->setText(c.Width);
        f.edt25->setText(c.Height);
        f.btn55->click();
        EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{c.Message})
            << c.Width << " x " << c.Height;
        EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, before)) << c.Message;
        EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, before)) << c.Message;
        EXPECT_EQ(Text(f.edt5), "30");
    }
}

// ---- crop to size ----

TEST_F(Canvas, EveryPaperPresetIsTheASeriesInPortraitAndTheSwapTurnsIt) {
    TForm1& f = StartAt(Numbered(10, 10), "0.1");
    f.N37->trigger();
    EXPECT_TRUE(f.grp6->isVisible());
    EXPECT_TRUE(f.Shared.CropToolActive);
    // Each size follows from the one before it: the old width becomes the height, and half the old
    // height, rounded down, becomes the width. From 841 by 1189 that gives 594 by 841, then 420 by
    // 594.
    struct {
        QRadioButton* Button;
        const char* X;
        const char* Y;
    } papers[] = {{f.rb7, "841", "1189"}, {f.rb8, "594", "841"},  {f.rb9, "420", "594"},
                  {f.rb10, "297", "420"}, {f.rb11, "210", "297"}, {f.rb12, "148", "210"},
                  {f.rb13, "105", "148"}, {f.rb14, "74", "105"},  {f.rb15, "52", "74"},
                  {f.rb16, "37", "52"},   {f.rb17, "26", "37"}};
    for (int i = 0; i < 11; ++i) {
        papers[i].Button->click();
        EXPECT_EQ(papers[i].Button->text().toStdString(), "А" + std::to_string(i));
        EXPECT_EQ(Text(f.edt19), papers[i].X) << i;
        EXPECT_EQ(Text(f.edt20), papers[i].Y) << i;
    }
    // A preset is chosen again because the loop ended on the smallest one; the swap then turns 210
    // by 297 into 297 by 210.
    f.rb11->click();
    f.btn48->click();
    EXPECT_EQ(Text(f.edt19), "297");
    EXPECT_EQ(Text(f.edt20), "210");
}

TEST_F(Canvas, TheCropGroupsButtonsCloseItWithoutCutting) {
    // Both buttons must end the crop tool and leave the pictures alone, so the same checks run for
    // each.
    for (bool ok : {true, false}) {
        TForm1& f = StartAt(Numbered(10, 10), "0.1");
        const TBitmap before = f.Shared.WorkBitmap;
        f.N37->trigger();
        (ok ? f.btn47 : f.btn46)->click();
        EXPECT_FALSE(f.grp6->isVisible());
        EXPECT_FALSE(f.Shared.CropToolActive);
        EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, before));
        EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, before));
    }
    EXPECT_EQ(form_->btn47->text().toStdString(), "ОК");
}

// ---- new project ----

TEST_F(Canvas, ANewProjectIsAFilledPictureAt32BitsWithTheCommandsOn) {
    TForm1& f = Start();
    f.show();
    f.edt1->setText("0.1");
    // The file name and the view offsets get recognisable values because a new project must leave
    // them as they are, which the end of the test checks.
    f.CurrentPictureFile = "photo.jpg";
    f.Shared.ViewOffsetX = 12;
    f.Shared.ViewOffsetY = 34;
    ASSERT_FALSE(f.btn1->isEnabled());
    f.N42->trigger();
    EXPECT_TRUE(f.grp9->isVisible());
    // The answer is queued before btn57 is clicked, since the click asks for the colour straight
    // away.
    dialogs_.ColorAnswers.push_back(QColor(255, 0, 0));
    f.btn57->click();
    // These fields count dots, unlike the canvas fields. At 0.1 mm a dot, 300 by 200 is shown as
    // 30 by 20 mm.
    f.edt26->setText("300");
    f.edt27->setText("200");
    f.btn56->click();
    EXPECT_TRUE(dialogs_.Messages().empty());
    EXPECT_FALSE(f.grp9->isVisible());
    for (const TBitmap* picture : {&f.Shared.SourceBitmap, &f.Shared.WorkBitmap}) {
        ASSERT_EQ(picture->Width(), 300);
        ASSERT_EQ(picture->Height(), 200);
        EXPECT_EQ(picture->PixelFormat(), TPixelFormat::pf32bit);
        EXPECT_EQ(ColourAt(*picture, 0, 0), RGBColor(255, 0, 0));
        EXPECT_EQ(ColourAt(*picture, 299, 199), RGBColor(255, 0, 0));
    }
    // The pixel access must refer to the work picture after this command.
    EXPECT_EQ(f.Shared.SourcePixels->Bitmap, &f.Shared.WorkBitmap);
    EXPECT_EQ(Text(f.edt5), "300");
    EXPECT_EQ(Text(f.edt6), "200");
    EXPECT_EQ(Text(f.edt2), "30");
    EXPECT_EQ(Text(f.edt3), "20");
    EXPECT_TRUE(f.N17->menuAction()->isEnabled());
    EXPECT_TRUE(f.N3->menuAction()->isEnabled());
    EXPECT_TRUE(f.nc1->isEnabled());
    EXPECT_TRUE(f.btn1->isEnabled());
    EXPECT_TRUE(f.rb18->isEnabled());
    EXPECT_EQ(f.CurrentPictureFile, fs::path("photo.jpg"));
    EXPECT_EQ(f.Shared.ViewOffsetX, 12);
    EXPECT_EQ(f.Shared.ViewOffsetY, 34);
    EXPECT_EQ(ShownColour(f, 0, 0), RGBColor(255, 0, 0));
}

TEST_F(Canvas, ANewProjectWithABadOrImpossibleSizeChangesNothing) {
    struct {
        const char* Width;
        const char* Height;
        const char* Message;
    } cases[] = {
        // The height is read before the width is used: no picture of the new width
        // and the old height.
        {"300", "y", "'y' is not a valid integer value"},
        {"0", "300",
         "Размер 0 × 300 точек слишком мал: нужна хотя бы одна точка в ширину и в высоту"},
        {"100000", "100000",
         "Размер 100000 × 100000 точек слишком велик: на такую картинку не хватит памяти"},
    };
    for (const auto& c : cases) {
        TForm1& f = StartWith(Numbered(30, 20));
        f.show();
        // One copy serves for both comparisons because the work picture and the source are equal
        // at the start.
        const TBitmap before = f.Shared.WorkBitmap;
        dialogs_.ClearShown();
        f.N42->trigger();
        f.edt26->setText(c.Width);
        f.edt27->setText(c.Height);
        f.btn56->click();
        EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{c.Message});
        EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, before)) << c.Message;
        EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, before)) << c.Message;
        EXPECT_FALSE(f.grp9->isVisible()) << "the group is hidden first";
    }
}

}  // namespace
}  // namespace pyrolux
