// The text around an ellipse and its geometric toolkit: the toolkit on tables of
// points, the layout of the characters on a hand-made outline, and the drawing of
// turned characters on a picture.

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QFontDatabase>
#include <QGuiApplication>

#include "core/text_encoding.h"
#include "filters/ellipse_text_geometry.h"

namespace pyrolux {
namespace {

QString g_fontFamily = QStringLiteral("DejaVu Sans");

constexpr long double kPi = 3.141592653589793238462643383279502884L;

using TPixels = std::set<std::pair<int, int>>;

TBitmap White(int width, int height) {
    TBitmap picture(width, height, TPixelFormat::pf32bit);
    picture.Canvas().Brush = TBrush{clWhite, TBrushStyle::bsSolid};
    picture.Canvas().FillRect(Rect(0, 0, width, height));
    return picture;
}

TPixels BlackPixels(TBitmap& picture) {
    TPixels pixels;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.Canvas().Pixels(x, y) == clBlack) pixels.insert({x, y});
    return pixels;
}

void UseTestFont(TCanvas& canvas, int pixels) {
    canvas.Font.Font = QFont(g_fontFamily);
    canvas.Font.Font.setPixelSize(pixels);
    canvas.Font.Color = clBlack;
    canvas.BackgroundMode = TBackgroundMode::bmTransparent;
}

// ---- the toolkit ----

TEST(PointDistance, WholeSquaresAndAFloatResult) {
    struct Case {
        TPoint a, b;
        float distance;
    } cases[] = {
        {{0, 0}, {3, 4}, 5.0f},
        {{-2, 5}, {1, 1}, 5.0f},
        {{7, 7}, {7, 7}, 0.0f},
        {{0, 0}, {1, 1}, 1.4142135f},
        // Squares beyond 32 bits: the sum stays exact.
        {{0, 0}, {40000, 30000}, 50000.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointDistance(c.a, c.b), c.distance) << c.b.X << "," << c.b.Y;
        EXPECT_EQ(PointDistance(c.b, c.a), c.distance);
    }
}

TEST(SegmentAngle, OneColumnIsUpOrDownAndNegativeAnglesWrapByAFullTurn) {
    struct Case {
        TPoint a, b;
        float angle;
    } cases[] = {
        {{5, 5}, {5, 1}, 1.5707964f},  // dx = 0, dy < 0: up
        {{5, 5}, {5, 5}, 1.5707964f},  // dx = 0, dy = 0: up too
        {{5, 5}, {5, 9}, 4.712389f},   // dx = 0, dy > 0: down
        {{0, 0}, {4, 0}, 0.0f},
        {{0, 0}, {1, -1}, 0.7853982f},  // up and right: 45 degrees
        {{0, 0}, {-3, 0}, 3.1415927f},
        {{0, 0}, {1, 1}, 5.497787f},     // atan2 gives -π/4: 2π is added
        {{0, 0}, {-1, 1}, 3.926991f},    // -3π/4 + 2π
        {{0, 0}, {1000, 1}, 6.282185f},  // just below a full turn
    };
    for (const Case& c : cases) {
        const float angle = SegmentAngle(c.a, c.b);
        EXPECT_FLOAT_EQ(angle, c.angle) << c.b.X - c.a.X << "," << c.b.Y - c.a.Y;
        EXPECT_GE(angle, 0.0f);
        EXPECT_LT(angle, static_cast<float>(2 * kPi));
    }
}

TEST(LerpPoint, AgreeingCoordinatesStayRoundingIsHalvesToEvenAndTOutsideExtrapolates) {
    struct Case {
        TPoint a, b;
        float t;
        TPoint result;
    } cases[] = {
        {{0, 0}, {10, 20}, 0.5f, {5, 10}},   {{0, 0}, {5, 7}, 0.5f, {2, 4}},  // 2.5 -> 2, 3.5 -> 4
        {{1, 0}, {2, 3}, 0.5f, {1, 2}},                                       // 0.5 -> 0, 1.5 -> 2
        {{3, 7}, {3, 9}, 10.0f, {3, 27}},     // x agrees: stays 3 whatever t
        {{0, 0}, {4, 2}, -1.0f, {-4, -2}},    // before a
        {{0, 0}, {4, 2}, 1.5f, {6, 3}},       // past b
        {{10, 10}, {0, 10}, 0.25f, {8, 10}},  // -2.5 -> -2
    };
    for (const Case& c : cases) EXPECT_EQ(LerpPoint(c.a, c.b, c.t), c.result) << c.t;
}

TEST(PointAtAngle, TheDistanceAlongTheDirectionWithYDownwards) {
    struct Case {
        long double a;
        TPoint result;
    } cases[] = {
        {0, {15, 10}},           {kPi / 2, {10, 5}}, {kPi, {5, 10}},
        {3 * kPi / 2, {10, 15}}, {kPi / 4, {14, 6}},  // 3.54 each way
    };
    for (const Case& c : cases) EXPECT_EQ(PointAtAngle({10, 10}, 5, c.a), c.result);
}

// ---- the layout on a hand-made outline ----

// A square outline of side 100 run clockwise on screen from the top-left corner:
// 400 pixels around; every character 10 pixels wide.
const std::vector<TPoint> kSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};

TCharWidths Widths(int width) {
    TCharWidths widths;
    widths.fill(width);
    return widths;
}

TEST(OutlineLayout, TheLengthsRunUpTheOutline) {
    EXPECT_EQ(OutlineLengths(kSquare), (std::vector<float>{0, 100, 200, 300, 400}));
}

TEST(OutlineLayout, TheCharactersSpreadOverTheWholeOutlineByTheGapArithmetic) {
    // gap = (400 - 50) / 4 = 87.5: the middles lie at 5, 102, 199, 296 and 393 along
    // the outline (the gap's fractions of j x gap rounded, halves to even).
    const std::vector<TPlacedChar> placed = LayOutAroundOutline(kSquare, Widths(10), 15, "abcde");
    ASSERT_EQ(placed.size(), 5u);
    const TPoint at[] = {{5, 0}, {100, 2}, {100, 99}, {4, 100}, {0, 7}};
    const float angle[] = {0.0f, 4.712389f, 4.712389f, 3.1415927f, 1.5707964f};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(placed[i].Char, "abcde"[i]);
        EXPECT_EQ(placed[i].At, at[i]) << i;
        EXPECT_FLOAT_EQ(placed[i].Angle, angle[i]) << i;
        EXPECT_EQ(placed[i].Along, -5) << "moved back by half its width";
        EXPECT_EQ(placed[i].Across, -10) << "lifted by two thirds of 15";
    }
}

TEST(OutlineLayout, OneCharacterHasItsMiddleHalfItsWidthFromTheFirstPoint) {
    const std::vector<TPlacedChar> placed = LayOutAroundOutline(kSquare, Widths(10), 15, "W");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].At, (TPoint{5, 0}));
    // Moved back by half its width, its cell starts at the outline's first point.
    EXPECT_EQ(PointAtAngle(placed[0].At, -placed[0].Along, placed[0].Angle + kPi), kSquare[0]);
}

TEST(OutlineLayout, ATextLongerThanTheOutlineOverlapsAndStillSpansIt) {
    // 60 characters of 10 pixels on 400: the gap is negative.
    const std::string text(60, 'x');
    const std::vector<TPlacedChar> placed = LayOutAroundOutline(kSquare, Widths(10), 15, text);
    ASSERT_EQ(placed.size(), 60u);
    EXPECT_EQ(placed.front().At, (TPoint{5, 0}));
    // The last one is on the last side, near the end of the outline.
    EXPECT_EQ(placed.back().At.X, 0);
    EXPECT_LE(placed.back().At.Y, 20);
    EXPECT_FLOAT_EQ(placed.back().Angle, 1.5707964f);
    // Consecutive middles lie closer than a character's width.
    for (std::size_t i = 1; i < placed.size(); ++i)
        EXPECT_LT(PointDistance(placed[i - 1].At, placed[i].At), 10.0f) << i;
}

TEST(OutlineLayout, CodesBelowTheWidthTableMeasureNothingAndEmptyTextsOrOutlinesLayNothing) {
    TCharWidths widths = Widths(10);
    EXPECT_EQ(CharWidth(widths, '\t'), 0);
    EXPECT_EQ(CharWidth(widths, ' '), 10);
    widths[255 - 32] = 7;
    EXPECT_EQ(CharWidth(widths, '\xFF'), 7);
    const std::vector<TPlacedChar> placed = LayOutAroundOutline(kSquare, widths, 15, "\t");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].At, kSquare[0]);
    EXPECT_EQ(placed[0].Along, 0);
    EXPECT_TRUE(LayOutAroundOutline(kSquare, widths, 15, "").empty());
    EXPECT_TRUE(LayOutAroundOutline({{3, 3}}, widths, 15, "abc").empty());
}

// ---- drawing ----

TEST(EllipseOutline, StartsAtTheRightmostPointClosesAndRunsClockwiseOnScreen) {
    const std::vector<TPoint> outline = EllipseOutline({10, 20}, {110, 80});
    ASSERT_GT(outline.size(), 16u);
    EXPECT_EQ(outline.front(), (TPoint{110, 50}));
    EXPECT_EQ(outline.back(), outline.front());
    // From the rightmost point downwards first.
    EXPECT_GT(outline[2].Y, 50);
    for (const TPoint p : outline) {
        EXPECT_GE(p.X, 10);
        EXPECT_LE(p.X, 110);
        EXPECT_GE(p.Y, 20);
        EXPECT_LE(p.Y, 80);
    }
    // No segment of length 0.
    for (std::size_t k = 1; k < outline.size(); ++k) EXPECT_FALSE(outline[k - 1] == outline[k]);
}

TEST(DrawRotatedChar, ADirectionThatRoundsToZeroDegreesIsDrawnAtOne) {
    auto drawn = [](float a) {
        TBitmap picture = White(120, 120);
        UseTestFont(picture.Canvas(), 60);
        DrawRotatedChar(picture.Canvas(), {40, 20}, 'l', a, 0, 0);
        return BlackPixels(picture);
    };
    auto turned = [](int tenths) {
        TBitmap picture = White(120, 120);
        TCanvas& canvas = picture.Canvas();
        UseTestFont(canvas, 60);
        canvas.Font.Orientation = tenths;
        canvas.Font.Font.setStyleStrategy(QFont::ForceOutline);
        canvas.TextOut(40, 20, "l");
        return BlackPixels(picture);
    };
    const TPixels oneDegree = turned(10);
    ASSERT_FALSE(oneDegree.empty());
    ASSERT_NE(oneDegree, turned(0));
    EXPECT_EQ(drawn(0.0f), oneDegree);
    EXPECT_EQ(drawn(0.008f), oneDegree) << "0.46 degrees";
    EXPECT_EQ(drawn(6.2800f), oneDegree) << "359.8 degrees";
    EXPECT_EQ(drawn(static_cast<float>(kPi / 4)), turned(450));
}

TEST(DrawRotatedChar, ShiftsAlongAndAcrossTheDirectionAndKeepsTheCanvasFont) {
    TBitmap shifted = White(120, 120);
    UseTestFont(shifted.Canvas(), 30);
    const QFont font = shifted.Canvas().Font.Font;
    // Straight up: along moves up, a positive across to the right of the direction.
    DrawRotatedChar(shifted.Canvas(), {40, 80}, 'F', static_cast<float>(kPi / 2), 10, 5);
    EXPECT_EQ(shifted.Canvas().Font.Orientation, 0);
    EXPECT_EQ(shifted.Canvas().Font.Font, font);

    TBitmap expected = White(120, 120);
    TCanvas& canvas = expected.Canvas();
    UseTestFont(canvas, 30);
    canvas.Font.Orientation = 900;
    canvas.Font.Font.setStyleStrategy(QFont::ForceOutline);
    canvas.TextOut(45, 70, "F");
    EXPECT_EQ(BlackPixels(shifted), BlackPixels(expected));
    EXPECT_FALSE(BlackPixels(expected).empty());
}

TEST(DrawTextAroundEllipse, AnEmptyTextDrawsNothingAndOneCharacterSitsAtTheFirstPoint) {
    TBitmap picture = White(200, 160);
    UseTestFont(picture.Canvas(), 20);
    DrawTextAroundEllipse(picture.Canvas(), {20, 20}, {180, 140}, "");
    EXPECT_TRUE(BlackPixels(picture).empty());

    DrawTextAroundEllipse(picture.Canvas(), {20, 20}, {180, 140}, "I");
    const TPixels ink = BlackPixels(picture);
    ASSERT_FALSE(ink.empty());
    // The outline starts at (180, 80) and runs downwards there: the letter stands
    // across the outline near that point, lifted to the outside.
    for (const auto& [x, y] : ink) {
        EXPECT_NEAR(x, 180, 20) << x << "," << y;
        EXPECT_NEAR(y, 80, 20) << x << "," << y;
    }
}

TEST(DrawTextAroundEllipse, TheTextRunsAllAroundTheOutlineInCyrillic) {
    TBitmap picture = White(300, 200);
    UseTestFont(picture.Canvas(), 14);
    const std::string text = Utf8ToCp1251("С Днем Рождения !");
    DrawTextAroundEllipse(picture.Canvas(), {30, 30}, {270, 170}, text);
    // Ink in each quarter of the picture, none in the middle of the ellipse.
    int quarters[2][2] = {};
    for (const auto& [x, y] : BlackPixels(picture)) {
        ++quarters[x < 150][y < 100];
        EXPECT_FALSE(std::abs(x - 150) < 60 && std::abs(y - 100) < 30) << x << "," << y;
    }
    for (auto& row : quarters)
        for (int count : row) EXPECT_GT(count, 10);
}

}  // namespace
}  // namespace pyrolux

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int id = QFontDatabase::addApplicationFont(PYROLUX_BIN_DIR "/fonts/10397.ttf");
    if (id >= 0) {
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) pyrolux::g_fontFamily = families.front();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
