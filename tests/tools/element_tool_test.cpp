// The element tool without a window: the preview and the stamp under the mouse, the
// element files and the list, "S", the fit and its undoing, the turns, and the shipped
// elements.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/error.h"
#include "image/bmp.h"
#include "image/color_keyed.h"
#include "support/temp_folder.h"
#include "tool_surface.h"
#include "tools/element_tool.h"
#include "tools/picture_size.h"

namespace pyrolux {
namespace {

namespace fs = std::filesystem;

TColor At(const TBitmap& picture, int x, int y) {
    return const_cast<TBitmap&>(picture).Canvas().Pixels(x, y);
}

TBitmap Filled(int w, int h, TColor colour, TPixelFormat format = TPixelFormat::pf24bit) {
    TBitmap picture(w, h, format);
    picture.Canvas().Brush = TBrush{colour, TBrushStyle::bsSolid};
    picture.Canvas().FillRect(Rect(0, 0, w, h));
    return picture;
}

// w x h, white, with its left half black: which way it was stretched or turned shows.
TBitmap LeftHalfBlack(int w, int h) {
    TBitmap picture = Filled(w, h, clWhite);
    picture.Canvas().Brush = TBrush{clBlack, TBrushStyle::bsSolid};
    picture.Canvas().FillRect(Rect(0, 0, w / 2, h));
    return picture;
}

bool SameBits(const TBitmap& a, const TBitmap& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           a.PixelFormat() == b.PixelFormat() &&
           std::equal(a.Bits(), a.Bits() + a.ImageSize(), b.Bits(), b.Bits() + b.ImageSize());
}

// ---- preview and stamp ----

TEST(ElementTool, ThePreviewHasTheElementsCornerAtTheMouseAndTheStampLandsThere) {
    // The picture's corner stands at (10, 5) in the view, so the view point (20, 15) is the
    // picture point (10, 10). Shown is read in view coordinates, Work in picture coordinates.
    TTestSurface surface(40, 30, {10, 5});
    Fill(surface.Work, clRed);
    TBitmap element = Filled(3, 2, clWhite);
    element.Canvas().Pixels(0, 0) = clBlack;
    element.Canvas().Pixels(2, 1) = clBlue;
    TColor key = clWhite;
    // The key is handed over as a callable that reads the local variable, which lets the test
    // change it later without building a new tool.
    TElementTool tool(element, [&] { return key; });

    tool.Hover(surface, {{20, 15}, false, false});
    EXPECT_EQ(surface.Log, (std::vector<std::string>{"redraw", "show"}));
    EXPECT_EQ(PixelOf(surface.Shown, 20, 15), clBlack);
    EXPECT_EQ(PixelOf(surface.Shown, 22, 16), clBlue);
    EXPECT_EQ(PixelOf(surface.Shown, 21, 15), clRed) << "white is the key";
    EXPECT_EQ(PixelOf(surface.Work, 10, 10), clRed) << "a preview stamps nothing";

    // Each release stamps a copy at the picture point under the mouse.
    tool.Release(surface, {{20, 15}, false, true});
    // View (30, 25) minus (10, 5) is picture (20, 20). The first copy at (10, 10) must still be
    // there afterwards: stamps add up in the work picture.
    tool.Release(surface, {{30, 25}, false, true});
    EXPECT_EQ(PixelOf(surface.Work, 10, 10), clBlack);
    EXPECT_EQ(PixelOf(surface.Work, 20, 20), clBlack);
    EXPECT_EQ(PixelOf(surface.Work, 12, 11), clBlue);
    EXPECT_EQ(PixelOf(surface.Work, 11, 10), clRed);

    // The key is read at every event.
    key = clBlack;
    // View (12, 7) is picture (2, 2). With black as the key the element's black corner leaves red
    // at (2, 2), while the white pixel next to it, see-through until now, is drawn at (3, 2).
    tool.Release(surface, {{12, 7}, false, true});
    EXPECT_EQ(PixelOf(surface.Work, 2, 2), clRed);
    EXPECT_EQ(PixelOf(surface.Work, 3, 2), clWhite);
}

// ---- element files ----

TEST(ElementFiles, TheListNamesEveryFileAndANameIsReadAsItsBmp) {
    testing::TempFolder own, user;
    SaveBmpFile(LeftHalfBlack(4, 2), own / "Сердце.bmp");
    // The list cuts a name at its first ".", so this file is listed as "Лента"; asking for that
    // name gives "Лента.bmp", which does not exist, and loading it fails.
    SaveBmpFile(LeftHalfBlack(4, 2), own / "Лента.для.bmp");
    std::ofstream(own / "Заметка.txt") << "not a picture";
    std::ofstream(own / "Звезда.bmp") << "not a picture either";
    SaveBmpFile(Filled(2, 2, clBlack), user / "Сердце.bmp");
    SaveBmpFile(Filled(2, 2, clBlack), user / "Своё.bmp");
    const std::vector<fs::path> folders{own.Path(), user.Path()};

    // "Сердце" lies in both folders but is listed once. "Своё" comes last although "Св" sorts
    // before "Се": the names follow the order of the folders and are not sorted across them.
    EXPECT_EQ(ElementListNames(folders),
              (std::vector<std::string>{"Заметка", "Звезда", "Лента", "Сердце", "Своё"}));
    EXPECT_EQ(ElementFile(folders, "Сердце"), own / "Сердце.bmp") << "the first folder wins";
    EXPECT_EQ(ElementFile(folders, "Своё"), user / "Своё.bmp");

    // The own folder's heart is 4 x 2 with a white right half, the user's is 2 x 2 and all black,
    // so the white pixel at (3, 1) proves which one was loaded.
    const TBitmap heart = LoadListedElement(ElementFile(folders, "Сердце"));
    EXPECT_EQ(heart.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(At(heart, 0, 0), clBlack);
    EXPECT_EQ(At(heart, 3, 1), clWhite);
    // Listed, but not loadable: another kind of file, a name with a further ".", a
    // file that is not a BMP file.
    for (const char* name : {"Заметка", "Лента", "Звезда", "Нет такого"})
        EXPECT_THROW(LoadListedElement(ElementFile(folders, name)), Error) << name;
    // A name found in no folder still gives a path, in the first folder; the error comes only when
    // that path is loaded.
    EXPECT_EQ(ElementFile(folders, "Нет такого"), own / "Нет такого.bmp");
}

TEST(ElementFiles, APictureFileIsReadByTheKindItsNameSays) {
    testing::TempFolder folder;
    SaveBmpFile(LeftHalfBlack(4, 2), folder / "a.BMP");
    SaveBmpFile(LeftHalfBlack(4, 2), folder / "a.jpg");
    const TBitmap picture = LoadElementPicture(folder / "a.BMP");
    EXPECT_EQ(picture.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(picture.Width(), 4);
    EXPECT_THROW(LoadElementPicture(folder / "a.jpg"), Error)
        << "a BMP file named .jpg is read as JPEG";
}

// ---- S, the fit and the turns ----

TEST(ElementScale, TheWidthInMillimetresGivesTheSizeRoundedHalvesToEven) {
    // The factor is k = element width x dot / wanted width, and both sides are divided by it. In
    // the first row 100 x 0.1 / 20 = 0.5, which gives 100 / 0.5 = 200 and 50 / 0.5 = 100.
    struct {
        TSize element;
        long double dot, width;
        TSize expected;
    } cases[] = {
        {{100, 50}, 0.1L, 20, {200, 100}},
        {{100, 50}, 0.1L, 5, {50, 25}},
        {{100, 50}, 0.2L, 5, {25, 12}},  // k = 4: 12.5 rounds to 12
        {{100, 30}, 0.1L, 5, {50, 15}},
        {{10, 5}, 1, 30, {30, 15}},
        {{4, 3}, 1, 2, {2, 2}},  // k = 2: 1.5 rounds to 2
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScaledElementSize(c.element, c.dot, c.width), c.expected)
            << c.element.cx << " " << c.width;
    }
    // A side below one dot, a width or a dot size of 0: refused.
    EXPECT_THROW(ScaledElementSize({100, 1}, 0.1L, 4), TPictureSizeError) << "0.4 rounds to 0";
    EXPECT_THROW(ScaledElementSize({100, 50}, 0.1L, 0), Error);
    EXPECT_THROW(ScaledElementSize({100, 50}, 0, 20), Error);
}

TEST(ElementScale, SStretchesTheBaseElementAndMakesTheResultTheBase) {
    TBitmap work = LeftHalfBlack(100, 50), base = work;
    // 100 dots of 0.1 mm are 10 mm wide, so asking for 20 mm doubles both sides. The black half
    // then ends between columns 99 and 100.
    EXPECT_EQ(ScaleElement({work, base}, 0.1L, 20), (TSize{200, 100}));
    EXPECT_EQ(work.Width(), 200);
    EXPECT_EQ(work.Height(), 100);
    EXPECT_EQ(At(work, 99, 50), clBlack);
    EXPECT_EQ(At(work, 100, 50), clWhite);
    // The base is now the stretched element, so a second S would start from 200 x 100 and not from
    // the first 100 x 50.
    EXPECT_TRUE(SameBits(work, base));
}

TEST(ElementScale, AfterATurnSStretchesTheBaseElementWithoutTheTurn) {
    TBitmap work = LeftHalfBlack(100, 50), base = work;
    TurnElement(work, 90);
    ASSERT_EQ(work.Width(), 50);
    ASSERT_EQ(At(work, 10, 10), clBlack) << "turned: the black half is on top";
    ASSERT_EQ(At(work, 10, 60), clWhite);
    // k from the turned size: 5 mm / 20 mm; the unturned base fills 200 x 400.
    EXPECT_EQ(ScaleElement({work, base}, 0.1L, 20), (TSize{200, 400}));
    // Row 300 of 400 would be white if the turned element had been stretched, and (190, 10) would
    // be black, so these two points tell the base from the turned element.
    EXPECT_EQ(At(work, 10, 300), clBlack) << "the left half is black again";
    EXPECT_EQ(At(work, 190, 10), clWhite);
}

TEST(ElementFit, TheFitIsExactlyThePictureSizeAndUndoingItRestoresTheElement) {
    // The blue 7 x 7 base has nothing in common with the work element, so the checks below pass
    // only if the fit overwrites it.
    TBitmap work = LeftHalfBlack(100, 50), base = Filled(7, 7, clBlue);
    TurnElement(work, 90);  // the fit starts from the work element, turn included
    const TBitmap before = work;
    for (const TSize picture : {TSize{333, 211}, TSize{49, 7}, TSize{1, 1}}) {
        work = before;
        FitElement({work, base}, picture);
        EXPECT_EQ(work.Width(), picture.cx);
        EXPECT_EQ(work.Height(), picture.cy);
        EXPECT_TRUE(SameBits(base, before)) << "the base is the element before the fit";
        // From 1 x 1 no stretching back could recover the drawing, so the work element has to come
        // back from the base, bit for bit.
        UnfitElement({work, base});
        EXPECT_TRUE(SameBits(work, before));
    }
    TBitmap emptyWork, emptyBase;
    FitElement({emptyWork, emptyBase}, {30, 20});
    EXPECT_TRUE(emptyWork.Empty());
}

TEST(ElementTurn, AnAngleEnlargesTheElementWithWhiteCornersThatTheKeyLetsThrough) {
    TBitmap work = Filled(40, 20, clBlack);
    // Turned by 45 degrees, 40 x 20 needs a box of about (40 + 20) x 0.707 = 42 each way, so both
    // sides grow and the corners lie outside the black shape.
    TurnElement(work, 45);
    EXPECT_GT(work.Width(), 40);
    EXPECT_GT(work.Height(), 20);
    EXPECT_EQ(At(work, 0, 0), clWhite);
    EXPECT_EQ(At(work, work.Width() - 1, work.Height() - 1), clWhite);
    EXPECT_EQ(At(work, work.Width() / 2, work.Height() / 2), clBlack);
    TBitmap picture = Filled(work.Width(), work.Height(), clRed, TPixelFormat::pf32bit);
    DrawColorKeyed(picture, {0, 0}, clWhite, work);
    EXPECT_EQ(At(picture, 0, 0), clRed);
    EXPECT_EQ(At(picture, work.Width() / 2, work.Height() / 2), clBlack);
}

// ---- the shipped elements ----

TEST(ShippedElements, EveryOneLoadsInBlackOnWhiteAndKeepsItsDrawingWhenHalved) {
    const fs::path folder = PYROLUX_SHIPPED_ELEMENTS;
    std::vector<std::string> names = ElementListNames({folder});
    // The list names files of every kind, so a README beside the elements shows up as a name and
    // has to be taken out.
    names.erase(std::remove(names.begin(), names.end(), "README"), names.end());
    EXPECT_GE(names.size(), 16u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(name.find('.'), std::string::npos);
        const TBitmap element = LoadListedElement(ElementFile({folder}, name));
        long long black = 0;
        bool blackAndWhite = true, whiteCorner = At(element, 0, 0) == clWhite;
        for (int y = 0; y < element.Height(); ++y)
            for (int x = 0; x < element.Width(); ++x) {
                const TColor c = At(element, x, y);
                black += c == clBlack;
                blackAndWhite = blackAndWhite && (c == clBlack || c == clWhite);
            }
        EXPECT_TRUE(blackAndWhite);
        EXPECT_TRUE(whiteCorner || name.find("Уголок") != std::string::npos);
        EXPECT_GT(black, 0);
        // Stretched to half its size by area averaging, the drawing keeps at least
        // half of its ink as pixels darker than the dots' threshold: no line thins out.
        TBitmap half(element.Width() / 2, element.Height() / 2, TPixelFormat::pf24bit);
        half.Canvas().StretchDrawHalftone(Rect(0, 0, half.Width(), half.Height()), element);
        // Averages of black and white are greys, so the red channel alone tells how dark a pixel
        // is.
        long long dark = 0;
        for (int y = 0; y < half.Height(); ++y)
            for (int x = 0; x < half.Width(); ++x) dark += RedOf(At(half, x, y)) < 128;
        // One pixel of the halved picture stands for four of the element, so dark x 4 is the ink
        // left, and x 2 allows half of it to go: 800 black pixels ask for at least 100 dark ones,
        // where 200 would mean no loss.
        EXPECT_GE(dark * 4 * 2, black) << dark << " dark of " << black << " black";
    }
}

}  // namespace
}  // namespace pyrolux
