// The dot and black-and-white commands and Apply: previews that start from the source
// picture every time, and the commit that makes a preview the new source.

#include <QAction>

#include "filters/dither.h"
#include "filters/threshold.h"
#include "window_fixture.h"

namespace pyrolux {
namespace {

// Smooth tones with a mid-grey band, where the two conversions differ most.
TBitmap Tones() {
    return Picture(24, 9, [](int x, int y) {
        const auto v = static_cast<std::uint8_t>(std::min(255, 60 + 7 * x + 3 * y));
        return RGBColor(v, static_cast<std::uint8_t>(255 - v), 128);
    });
}

using Filters = TWindowTest;

TEST_F(Filters, DotsAndBlackAndWhitePreviewTheSourcePictureAndNeverStack) {
    const TBitmap picture = Tones();
    TBitmap dots;
    TBitmap blackAndWhite;
    DitherToDots(picture, dots);
    BlackAndWhite(picture, blackAndWhite);
    ASSERT_FALSE(SameBits(dots, blackAndWhite));

    TForm1& f = StartWith(picture);
    struct {
        QAction* Item;
        const TBitmap& Expected;
    } steps[] = {
        {f.N5, dots}, {f.N5, dots}, {f.N9, blackAndWhite}, {f.N5, dots}, {f.N9, blackAndWhite}};
    for (const auto& step : steps) {
        step.Item->trigger();
        const std::string name = step.Item->objectName().toStdString();
        EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, step.Expected)) << name;
        EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, picture)) << name;
        EXPECT_EQ(ShownColour(f, 23, 0), ColourAt(step.Expected, 23, 0))
            << name << ": the view shows it";
    }
    EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(Filters, ApplyMakesThePreviewTheSourceAndDotsOfDotsChangeNothing) {
    TForm1& f = StartWith(Tones());
    f.N5Click();
    const TBitmap dots = f.Shared.WorkBitmap;
    f.btn4Click();
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, dots));
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, dots));
    EXPECT_EQ(f.Shared.SourcePixels->Bitmap, &f.Shared.SourceBitmap);
    EXPECT_EQ(ShownColour(f, 0, 0), ColourAt(dots, 0, 0));
    // Independent rasters: the next preview leaves the committed picture alone.
    f.N9Click();
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, dots));

    f.N5Click();
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, dots)) << "every error of a dotted picture is 0";
}

TEST_F(Filters, APreviewIsDroppedByOpeningAgainAndKeptByApply) {
    TForm1& f = StartWith(Tones());
    f.N9Click();
    f.N10->trigger();  // cancelled: the source becomes the working picture again
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, Tones()));
    f.N9Click();
    f.btn4Click();
    f.N10->trigger();
    TBitmap blackAndWhite;
    BlackAndWhite(Tones(), blackAndWhite);
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, blackAndWhite));
}

}  // namespace
}  // namespace pyrolux
