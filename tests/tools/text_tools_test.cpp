// The text tools without a window: the angled text's preview and stamps through the
// dispatcher, its angles and its contour; the text along an ellipse's padded text,
// its shift counters, its preview where the view shows the picture, and its refusal
// of characters that Windows-1251 lacks.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QFontDatabase>
#include <QGuiApplication>

#include "core/error.h"
#include "tool_surface.h"
#include "tools/angled_text_tool.h"
#include "tools/ellipse_text_tool.h"
#include "tools/tool_box.h"

namespace pyrolux {
namespace {

// main puts the family of the loaded font file here before the tests run; if there is none, this
// name stays. TestFont reads it at each call.
QString g_fontFamily = QStringLiteral("DejaVu Sans");

// Neither black nor white, so letters, contour and untouched picture can be told apart by exact
// colour.
constexpr TColor kGrey = RGBColor(128, 128, 128);

using TPixels = std::set<std::pair<int, int>>;

QFont TestFont(int pixels) {
    QFont font(g_fontFamily);
    font.setPixelSize(pixels);
    return font;
}

TPixels PixelsOf(const TBitmap& picture, TColor colour) {
    TPixels pixels;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (PixelOf(picture, x, y) == colour) pixels.insert({x, y});
    return pixels;
}

// The equal ImageSize has to be checked first: std::equal with three iterators reads as many bytes
// from b as a has.
bool SameBits(const TBitmap& a, const TBitmap& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() && a.ImageSize() == b.ImageSize() &&
           std::equal(a.Bits(), a.Bits() + a.ImageSize(), b.Bits());
}

// ---- the angled text ----

class AngledText : public ::testing::Test {
protected:
    TAngledTextSettings settings{"Hi", 0, false, false, TestFont(20)};
    // The tool gets its settings through this callable, so a test changes the fixture's settings
    // and the next event uses them.
    TAngledTextTool tool{[this] { return settings; }};
    TTestSurface surface{120, 100, {10, 20}};
    TToolFlags on{true, false, false, false, false};
    TToolSet tools{&tool, nullptr, nullptr, nullptr};

    void SetUp() override {
        Fill(surface.Work, kGrey);
        surface.Source = surface.Work;
    }
    // The work picture after one stamp at the picture point (x, y).
    TBitmap StampedAt(int x, int y) {
        // Wiped on every call, so that the result holds one stamp only; the copy returned keeps
        // its pixels when the next call wipes the work picture.
        Fill(surface.Work, kGrey);
        DispatchLeftRelease(on, tools, surface, {PictureToView(surface.At, {x, y}), false, false});
        return surface.Work;
    }
};

TEST_F(AngledText, AnEmptyTextDrawsNothingButTheViewIsStillDrawnAgain) {
    settings.Text.clear();
    DispatchMove(on, tools, surface, {{50, 50}, false, false});
    EXPECT_EQ(surface.Log, (std::vector<std::string>{"redraw", "show"}));
    const TBitmap shown = surface.Shown;
    surface.RedrawView();
    EXPECT_TRUE(SameBits(shown, surface.View));
    // Starts the log afresh, so that the entry below is the release's own: a release redraws the
    // view but logs no "show".
    surface.Log.clear();
    DispatchLeftRelease(on, tools, surface, {{50, 50}, false, false});
    EXPECT_EQ(surface.Log, (std::vector<std::string>{"redraw"}));
    EXPECT_EQ(PixelsOf(surface.Work, kGrey).size(), 120u * 100u);
}

TEST_F(AngledText, ThePressNeverStampsAndEachLeftReleaseStampsOnceMoreWhereThePreviewShowedIt) {
    DispatchMove(on, tools, surface, {{40, 50}, false, false});
    const TBitmap preview = surface.Shown;
    DispatchPress(on, tools, surface, {{40, 50}, false, false});
    EXPECT_EQ(PixelsOf(surface.Work, kGrey).size(), 120u * 100u) << "nothing on the press";

    DispatchLeftRelease(on, tools, surface, {{40, 50}, false, false});
    const TPixels once = PixelsOf(surface.Work, clBlack);
    ASSERT_FALSE(once.empty());
    // The view of the stamped picture is the preview that was shown.
    EXPECT_TRUE(SameBits(surface.View, preview));
    for (const auto& [x, y] : once) {
        EXPECT_GE(x, 30);  // the picture point under (40, 50) is (30, 30)
        EXPECT_GE(y, 30);
    }

    DispatchLeftRelease(on, tools, surface, {{40, 80}, false, false});
    const TPixels twice = PixelsOf(surface.Work, clBlack);
    // View y 80 is picture y 60, 30 below the first stamp. Exactly twice the count, with each
    // shifted pixel found below, means that the copies do not overlap and that the first is still
    // whole.
    EXPECT_EQ(twice.size(), 2 * once.size()) << "a second copy 30 pixels lower";
    for (const auto& [x, y] : once) EXPECT_TRUE(twice.count({x, y + 30}));
}

TEST_F(AngledText, Angle360DrawsAs0And90WritesUpwardsFromThePoint) {
    settings.Text = "Text";
    settings.Angle = 0;
    // The point is the top-left corner of the level text: nothing lies left of it or above it, and
    // the 20-pixel font stays within 25 rows.
    const TPixels level = PixelsOf(StampedAt(20, 60), clBlack);
    settings.Angle = 360;
    EXPECT_EQ(PixelsOf(StampedAt(20, 60), clBlack), level);
    for (const auto& [x, y] : level) {
        EXPECT_GE(x, 20);
        EXPECT_GE(y, 60);
        EXPECT_LT(y, 60 + 25);
    }

    settings.Angle = 90;
    const TPixels up = PixelsOf(StampedAt(20, 60), clBlack);
    ASSERT_FALSE(up.empty());
    // The cell turns about the point: the line runs up from it, the letters' feet to
    // its right.
    int top = 60;
    for (const auto& [x, y] : up) {
        EXPECT_GE(x, 20);
        EXPECT_LT(x, 20 + 25);
        EXPECT_LE(y, 60);
        top = std::min(top, y);
    }
    EXPECT_LT(top, 60 - 30) << "the text is longer than it is high";
}

TEST_F(AngledText, TheContourComesFromTheFourDiagonalCopiesOnly) {
    // A small font: strokes one pixel wide, whose ends stick out.
    settings.Text = "i.:";
    settings.Font = TestFont(8);
    const TPixels glyphs = PixelsOf(StampedAt(40, 30), clBlack);
    ASSERT_FALSE(glyphs.empty());
    // The expected contour: the letters shifted by one pixel along each of the four diagonals,
    // less the pixels that the letters themselves cover, since those keep the letters' colour.
    TPixels diagonals;
    for (const auto& [x, y] : glyphs)
        for (const auto& [dx, dy] : {std::pair{1, 1}, {-1, -1}, {-1, 1}, {1, -1}})
            if (!glyphs.count({x + dx, y + dy})) diagonals.insert({x + dx, y + dy});

    for (const bool inverted : {false, true}) {
        settings.Contour = true;
        settings.Inverted = inverted;
        const TBitmap stamped = StampedAt(40, 30);
        const TColor letters = inverted ? clWhite : clBlack;
        const TColor contour = inverted ? clBlack : clWhite;
        EXPECT_EQ(PixelsOf(stamped, letters), glyphs);
        EXPECT_EQ(PixelsOf(stamped, contour), diagonals);
    }
    // Some glyph pixel has an orthogonal neighbour that no diagonal copy covers: it
    // keeps the picture's grey.
    int untouched = 0;
    // Above the end of an upright stroke one pixel wide, (x, y - 1) has no diagonal neighbour in
    // the stroke, so the four copies leave it alone; a copy shifted straight up would have covered
    // it.
    for (const auto& [x, y] : glyphs)
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            if (!glyphs.count({x + dx, y + dy}) && !diagonals.count({x + dx, y + dy})) ++untouched;
    EXPECT_GT(untouched, 0);
}

TEST(SetCanvasFontAngle, SetsTheEscapementAndKeepsTheRestOfTheFont) {
    TBitmap picture(4, 4, TPixelFormat::pf32bit);
    TCanvas& canvas = picture.Canvas();
    canvas.Font.Font = TestFont(17);
    canvas.Font.Font.setBold(true);
    canvas.Font.Color = clRed;
    // Degrees go in and tenths of a degree are stored: 45 becomes 450.
    SetCanvasFontAngle(canvas, 45);
    EXPECT_EQ(canvas.Font.Orientation, 450);
    EXPECT_EQ(canvas.Font.Font.pixelSize(), 17);
    EXPECT_TRUE(canvas.Font.Font.bold());
    EXPECT_EQ(canvas.Font.Color, clRed);
}

// ---- the text along an ellipse ----

TEST(EllipseTextShift, FiveDownThenFiveUpMoveTheSpacesFromFrontToBack) {
    TEllipseTextShift shift;
    for (int i = 0; i < 5; ++i) EllipseTextDown(shift);
    EXPECT_EQ(shift.A, 5);
    EXPECT_EQ(shift.B, 0);
    // Five ups take A from 5 to 0 and B from 0 to 5, so the total is 5 before and after; only the
    // sixth up, with A already at 0, makes it grow to 6.
    for (int i = 0; i < 5; ++i) EllipseTextUp(shift);
    EXPECT_EQ(shift.A, 0);
    EXPECT_EQ(shift.B, 5);
    // With no space left in front, up only adds spaces behind.
    EllipseTextUp(shift);
    EXPECT_EQ(shift.A, 0);
    EXPECT_EQ(shift.B, 6);
}

TEST(PaddedEllipseText, SpacesAroundTheTextInWindows1251AndOtherCharactersRefused) {
    // {2, 1} gives two spaces in front and one behind. The UTF-8 text comes back with one byte per
    // character: Ё is A8, ж is E6 and the euro sign is 88.
    EXPECT_EQ(PaddedEllipseText("Ёж €?", {2, 1}), "  \xA8\xE6 \x88? ");
    EXPECT_EQ(PaddedEllipseText("", {0, 0}), "");
    // In the last text only the character after "a" is missing from Windows-1251, and yet the
    // whole text is refused: nothing is dropped or replaced in silence.
    for (const char* text : {"日本", "Ωmega", "a\xF0\x9F\x98\x80"}) {
        try {
            PaddedEllipseText(text, {});
            ADD_FAILURE() << text;
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find("Windows-1251"), std::string::npos);
        }
    }
}

class EllipseText : public ::testing::Test {
protected:
    TEllipseTextSettings settings{"Вокруг", 10, false, false, TestFont(14)};
    TTestSurface surface{160, 120, {25, 15}, 220, 160};
    void SetUp() override { Fill(surface.Work, kGrey); }
};

TEST_F(EllipseText, ThePreviewShowsWhatApplyDrawsWhereTheViewShowsThePicture) {
    for (const bool contour : {false, true}) {
        settings.Contour = contour;
        // Removes the stamp of the round before, which would otherwise lie under the second
        // preview and its stamp.
        Fill(surface.Work, kGrey);
        // The order matters: the preview is drawn over a view just redrawn and copied before the
        // work picture is stamped; the view of the stamped picture must then match that copy byte
        // for byte.
        PreviewEllipseText(surface.RedrawView(), surface.At, {160, 120}, settings, {3, 1});
        const TBitmap preview = surface.View;
        StampEllipseText(surface.Work, settings, {3, 1});
        EXPECT_FALSE(PixelsOf(surface.Work, clBlack).empty());
        EXPECT_EQ(PixelsOf(surface.Work, clWhite).empty(), !contour);
        surface.RedrawView();
        EXPECT_TRUE(SameBits(surface.View, preview)) << contour;
        // The margin: nothing lies on the picture's border rows beyond the text's lift.
        for (const auto& [x, y] : PixelsOf(surface.Work, clBlack)) EXPECT_GT(y, 0);
    }
}

TEST_F(EllipseText, AnEmptyTextDrawsNothingAndInvertedIsWhite) {
    settings.Text.clear();
    StampEllipseText(surface.Work, settings, {});
    EXPECT_EQ(PixelsOf(surface.Work, kGrey).size(), 160u * 120u);
    settings.Text = "ab";
    settings.Inverted = true;
    StampEllipseText(surface.Work, settings, {});
    // With no contour asked for, inverted text leaves no black at all.
    EXPECT_TRUE(PixelsOf(surface.Work, clBlack).empty());
    EXPECT_FALSE(PixelsOf(surface.Work, clWhite).empty());
}

}  // namespace
}  // namespace pyrolux

int main(int argc, char** argv) {
    // Qt picks its platform when QGuiApplication is built, so the variable has to be set before
    // that. "offscreen" lets the tests run without a display, and a value already in the
    // environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Fonts can be added only once the application object exists. The call returns -1 when the
    // file cannot be loaded; the default family then stays and the tests still run.
    const int id = QFontDatabase::addApplicationFont(PYROLUX_BIN_DIR "/fonts/10397.ttf");
    if (id >= 0) {
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) pyrolux::g_fontFamily = families.front();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
