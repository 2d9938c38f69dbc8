// The vector shapes: corners, moving, handles, drawing with inflation, and the list.
#include "filters/vector_shapes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/error.h"

namespace pyrolux {
namespace {

constexpr TColor kPen = 0x0000C0;
constexpr TColor kBrush = 0xC00000;

template <typename Node = TRoundRectangleNode>
std::unique_ptr<Node> Shape(TPoint topLeft, TPoint bottomRight, int radius = 0) {
    auto shape = std::make_unique<Node>(0, false);
    shape->TopLeft = topLeft;
    shape->BottomRight = bottomRight;
    shape->CornerRadius = radius;
    return shape;
}

TBitmap WhitePicture(int width, int height) {
    TBitmap b(width, height, TPixelFormat::pf24bit);
    b.Canvas().Brush = TBrush{clWhite, TBrushStyle::bsSolid};
    b.Canvas().FillRect(Rect(0, 0, width, height));
    return b;
}

std::vector<TColor> Pixels(TBitmap& b) {
    std::vector<TColor> pixels;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) pixels.push_back(b.Canvas().Pixels(x, y));
    return pixels;
}

TEST(VectorShapes, NewShapeKeepsItsConstructionValuesAndStartsUnselectedWithStepOne) {
    TEllipseNode shape(7, true);
    EXPECT_EQ(shape.ConstructionValue, 7);
    EXPECT_TRUE(shape.ConstructionFlag);
    EXPECT_EQ(shape.Step, 1);
    EXPECT_FALSE(shape.Selected);
}

TEST(VectorShapes, NormalizePutsTheSmallerCoordinatesTopLeft) {
    struct Case {
        TPoint topLeft, bottomRight;
    };
    const TPoint small{2, 3}, large{9, 7};
    for (const Case c :
         {Case{{2, 3}, {9, 7}}, Case{{9, 7}, {2, 3}}, Case{{9, 3}, {2, 7}}, Case{{2, 7}, {9, 3}}}) {
        auto shape = Shape(c.topLeft, c.bottomRight);
        shape->Normalize();
        EXPECT_EQ(shape->TopLeft, small) << c.topLeft.X << "," << c.topLeft.Y;
        EXPECT_EQ(shape->BottomRight, large) << c.topLeft.X << "," << c.topLeft.Y;
    }
    auto flat = Shape({5, 4}, {5, 1});  // equal x stays, y reorders
    flat->Normalize();
    EXPECT_EQ(flat->TopLeft, (TPoint{5, 1}));
    EXPECT_EQ(flat->BottomRight, (TPoint{5, 4}));
}

TEST(VectorShapes, MoveByShiftsBothCorners) {
    auto shape = Shape<TEllipseNode>({2, 3}, {9, 7});
    shape->MoveBy({-5, 4});
    EXPECT_EQ(shape->TopLeft, (TPoint{-3, 7}));
    EXPECT_EQ(shape->BottomRight, (TPoint{4, 11}));
}

// The handle squares overlap here, so the picture shows the order they are drawn in:
// where a later square's outline crosses an earlier square's inside, the outline wins.
TEST(VectorShapes, DrawHandlesDrawsTheFourCornerSquaresInOrder) {
    auto shape = Shape({10, 10}, {12, 20});
    const int half = 3;
    const std::vector<TPoint> order = {{10, 10}, {12, 20}, {10, 20}, {12, 10}};
    auto drawnInOrder = [&](const std::vector<TPoint>& centres) {
        TBitmap b = WhitePicture(30, 30);
        b.Canvas().Pen = TPen{kPen, TPenStyle::psSolid, 1};
        b.Canvas().Brush = TBrush{kBrush, TBrushStyle::bsSolid};
        for (const TPoint c : centres)
            b.Canvas().Rectangle(c.X - half, c.Y - half, c.X + half, c.Y + half);
        return Pixels(b);
    };

    TBitmap b = WhitePicture(30, 30);
    b.Canvas().Pen = TPen{clBlack, TPenStyle::psDash, 3};  // replaced by a solid 1-pixel pen
    b.Canvas().Brush = TBrush{clLime, TBrushStyle::bsClear};
    shape->DrawHandles(b.Canvas(), kPen, half, kBrush);
    EXPECT_EQ(Pixels(b), drawnInOrder(order));
    EXPECT_NE(Pixels(b), drawnInOrder({order[3], order[2], order[1], order[0]}));
    // Square 4 over square 1, square 3 over square 2.
    EXPECT_EQ(b.Canvas().Pixels(9, 9), kPen);
    EXPECT_EQ(b.Canvas().Pixels(12, 9), kBrush);
    EXPECT_EQ(b.Canvas().Pixels(12, 19), kPen);
    EXPECT_EQ(b.Canvas().Pixels(9, 19), kBrush);
    EXPECT_EQ(b.Canvas().Pen.Style, TPenStyle::psSolid);
    EXPECT_EQ(b.Canvas().Pen.Width, 1);
}

TEST(VectorShapes, HandleAtGivesTheFirstSquareThatHoldsThePoint) {
    // Handles centred on (10, 10), (30, 20), (10, 20), (30, 10); each covers
    // centre - half <= x, y < centre + half. With half size 6 squares 1 and 3 share
    // rows 14 and 15, where the first one counts.
    auto shape = Shape({10, 10}, {30, 20});
    struct Case {
        int x, y, half, handle;
    };
    for (const Case c : {
             Case{10, 10, 4, 1},
             Case{6, 6, 4, 1},
             Case{13, 13, 4, 1},
             Case{14, 10, 4, 0},
             Case{10, 14, 4, 0},
             Case{30, 20, 4, 2},
             Case{26, 23, 4, 2},
             Case{10, 20, 4, 3},
             Case{30, 10, 4, 4},
             Case{33, 6, 4, 4},
             Case{20, 15, 4, 0},
             Case{-100, 0, 4, 0},
             Case{10, 15, 6, 1},
             Case{10, 14, 6, 1},
             Case{10, 16, 6, 3},
             Case{10, 17, 6, 3},
             Case{10, 10, 0, 0},
         })
        EXPECT_EQ(shape->HandleAt(c.x, c.y, c.half), c.handle)
            << "(" << c.x << ", " << c.y << ") half " << c.half;
}

TEST(VectorShapes, DrawBoundsGrowTowardsTheOutsideAndNotAlongAFlatAxis) {
    struct Case {
        TPoint topLeft, bottomRight;
        int step, inflation;
        TRect bounds;
    };
    for (const Case c : {
             Case{{10, 10}, {30, 20}, 1, 0, Rect(10, 10, 30, 20)},
             Case{{10, 10}, {30, 20}, 1, 3, Rect(7, 7, 33, 23)},
             Case{{10, 10}, {30, 20}, 2, 3, Rect(4, 4, 36, 26)},
             Case{{10, 10}, {30, 20}, 1, -2, Rect(12, 12, 28, 18)},
             Case{{30, 20}, {10, 10}, 1, 3, Rect(33, 23, 7, 7)},    // reversed corners grow too
             Case{{15, 10}, {15, 20}, 1, 4, Rect(15, 6, 15, 24)},   // flat in x
             Case{{15, 10}, {40, 10}, 1, 4, Rect(11, 10, 44, 10)},  // flat in y
         }) {
        auto shape = Shape(c.topLeft, c.bottomRight);
        shape->Step = c.step;
        EXPECT_EQ(shape->DrawBounds(c.inflation), c.bounds) << c.inflation << " x " << c.step;
    }
}

TEST(VectorShapes, DrawPaintsTheRoundedRectangleOrTheEllipseOnTheInflatedBounds) {
    for (const bool ellipse : {false, true}) {
        std::unique_ptr<TBoundingRectangle> shape;
        if (ellipse) shape = Shape<TEllipseNode>({8, 6}, {24, 18}, 6);
        else shape = Shape<TRoundRectangleNode>({8, 6}, {24, 18}, 6);
        TBitmap drawn = WhitePicture(32, 24), expected = WhitePicture(32, 24);
        for (TBitmap* b : {&drawn, &expected}) {
            b->Canvas().Pen = TPen{kPen, TPenStyle::psSolid, 1};
            b->Canvas().Brush = TBrush{kBrush, TBrushStyle::bsSolid};
        }
        shape->Draw(drawn.Canvas(), 3);
        if (ellipse) expected.Canvas().Ellipse(5, 3, 27, 21);
        else expected.Canvas().RoundRect(5, 3, 27, 21, 6, 6);
        EXPECT_EQ(Pixels(drawn), Pixels(expected)) << (ellipse ? "ellipse" : "rectangle");
    }
}

TEST(VectorShapesList, SelectMarksShapesAndCountsThem) {
    TVectorGraphicsList list;
    EXPECT_EQ(list.SelectedIndex, -1);
    EXPECT_EQ(list.SelectedCount(), 0);
    list.Add(Shape({0, 0}, {4, 4}));
    list.Add(Shape<TEllipseNode>({1, 1}, {5, 5}));
    list.Add(Shape({2, 2}, {6, 6}));
    list.Select(1);
    EXPECT_EQ(list.SelectedIndex, 1);
    EXPECT_TRUE(list.Items(1).Selected);
    EXPECT_EQ(list.SelectedCount(), 1);
    list.Select(2);
    EXPECT_EQ(list.SelectedCount(), 2);  // selecting another keeps the first selected
    list.Select(-1);
    EXPECT_EQ(list.SelectedIndex, -1);
    EXPECT_EQ(list.SelectedCount(), 2);
    try {
        list.Select(3);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "List index out of bounds (3)");
    }
    EXPECT_EQ(list.SelectedIndex, 3);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.SelectedCount(), 0);
}

TEST(VectorShapesList, DrawAllDrawsEveryShapeInListOrder) {
    TVectorGraphicsList list;
    list.Add(Shape({2, 2}, {14, 12}, 4));
    list.Add(Shape<TEllipseNode>({8, 6}, {22, 18}));
    TBitmap drawn = WhitePicture(26, 22), expected = WhitePicture(26, 22);
    for (TBitmap* b : {&drawn, &expected}) {
        b->Canvas().Pen = TPen{kPen, TPenStyle::psSolid, 1};
        b->Canvas().Brush = TBrush{kBrush, TBrushStyle::bsSolid};
    }
    list.DrawAll(drawn.Canvas(), 1);
    expected.Canvas().RoundRect(1, 1, 15, 13, 4, 4);
    expected.Canvas().Ellipse(7, 5, 23, 19);
    EXPECT_EQ(Pixels(drawn), Pixels(expected));
}

}  // namespace
}  // namespace pyrolux
