// Opening, reverting and saving pictures, the clipboard, the pop-up menu, and the open
// dialog's preview.

#include <fstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QWindow>

#include "image/jpeg.h"
#include "support/picture_names.h"
#include "window/picture_preview.h"
#include "window/status_line.h"
#include "window_fixture.h"

// The route that a key press takes to the window's shortcuts; QtTest's key clicks use
// it too.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* receiver, ulong timestamp, int key,
                                               Qt::KeyboardModifiers modifiers,
                                               const QString& text = QString(),
                                               bool autorepeat = false, ushort count = 1);

namespace pyrolux {
namespace {

const fs::path kJpeg = fs::path(PYROLUX_TEST_DATA) / "image" / "colour_420.jpg";  // 32 x 16
// Stored lying and marked as turned: it opens 16 wide and 32 high, as the tests of the upright
// photo and of the preview expect.
const fs::path kRotatedJpeg = fs::path(PYROLUX_TEST_DATA) / "image" / "exif_orientation6.jpg";

// The commands that the first open enables.
std::vector<bool> WorkingCommandsEnabled(const TForm1& f) {
    // Nine states, compared as a whole with kAllEnabled or kAllDisabled. A command added here
    // needs the length of both constants raised as well, since vectors of different length are
    // unequal.
    return {f.N17->menuAction()->isEnabled(),
            f.N3->menuAction()->isEnabled(),
            f.nc1->isEnabled(),
            f.btn1->isEnabled(),
            f.rb1->isEnabled(),
            f.rb2->isEnabled(),
            f.rb3->isEnabled(),
            f.rb4->isEnabled(),
            f.rb18->isEnabled()};
}
const std::vector<bool> kAllEnabled(9, true);
const std::vector<bool> kAllDisabled(9, false);

// A missing data object and one without formats both count as empty, because what clear() leaves
// behind can differ between platforms.
bool ClipboardEmpty() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return !data || data->formats().isEmpty();
}

class Pictures : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        // The clipboard belongs to the whole process, not to the window, so without this a picture
        // copied by one test would still be there in the next.
        QGuiApplication::clipboard()->clear();
    }

    fs::path Bmp(const std::string& name, const TBitmap& picture) const {
        fs::path file = folder_ / name;
        // Needed for names with a folder in them, such as "old.bmp/photo". For a plain name the
        // folder exists already and the call does nothing.
        fs::create_directories(file.parent_path());
        SaveBmpFile(picture, file);
        return file;
    }

    fs::path Jpeg(const std::string& name, const fs::path& from = kJpeg) const {
        fs::path file = folder_ / name;
        fs::create_directories(file.parent_path());
        // copy_file throws when the target exists, so a test can use each name only once.
        fs::copy_file(from, file);
        return file;
    }

    fs::path Bytes(const std::string& name, const std::string& bytes) const {
        fs::path file = folder_ / name;
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete when the path is returned. Binary mode keeps the bytes exactly as given.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
};

// ---- opening ----

TEST_F(Pictures, CancellingTheOpenDialogStillMakesTheSourcePictureTheWorkingPicture) {
    TForm1& f = Start();
    const TBitmap logo = f.Shared.SourceBitmap;
    f.Shared.WorkBitmap = Distinct(4, 4);  // a filter result not yet applied
    // No file answer is queued, so the dialog counts as cancelled. The command still goes on to
    // the working state with the picture it has, which the checks below go through.
    f.N10->trigger();

    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(dialogs_.Shown()[0].Dialog, "open");
    EXPECT_TRUE(f.CurrentPictureFile.empty());
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, logo));
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, logo)) << "the unapplied result is dropped";
    EXPECT_EQ(f.Shared.ViewOffsetX, 35);
    EXPECT_EQ(f.Shared.ViewOffsetY, 5);
    // The dot size and its reciprocal belong together: 1 / 0.2 = 5 dots per millimetre.
    EXPECT_DOUBLE_EQ(f.Shared.DotSizeMm, 0.2);
    EXPECT_EQ(f.Shared.DotsPerMmRounded, 5);
    EXPECT_TRUE(f.Shared.ZeroBottomLeft);
    // The pixel accessors must point at the window's own two pictures; one bound to a temporary
    // copy would read and write somewhere else.
    EXPECT_EQ(f.Shared.SourcePixels->Bitmap, &f.Shared.SourceBitmap);
    EXPECT_EQ(f.Shared.WorkPixels->Bitmap, &f.Shared.WorkBitmap);
    EXPECT_EQ(WorkingCommandsEnabled(f), kAllEnabled);
    EXPECT_TRUE(f.N35->isEnabled());
    EXPECT_TRUE(f.N26->isEnabled());
    // The view shows the picture at the offsets.
    EXPECT_EQ(f.img1->Frame().pixel(40, 10), qRgb(255, 255, 255));
    // Row 2 lies above the picture, which starts at row 5, so the background shows. The pixel
    // checked before it, (40, 10), is picture (5, 5).
    EXPECT_EQ(f.img1->Frame().pixel(60, 2), qRgb(0xF0, 0xF0, 0xF0));
}

TEST_F(Pictures, ThePopUpItemRunsTheSameOpenCommand) {
    TForm1& f = Start();
    const fs::path file = Jpeg("photo.jpg");
    dialogs_.FileAnswers.push_back(file);
    f.N27->trigger();
    EXPECT_EQ(f.CurrentPictureFile, file);
    EXPECT_EQ(f.Shared.WorkBitmap.Width(), 32);
    EXPECT_EQ(dialogs_.Folders().Folder(kPictureFolder), folder_) << "the next dialog opens here";
}

struct TNameCase {
    const char* Name;
    bool BmpContent;      // the file holds a BMP picture, else a JPEG one
    const char* Failure;  // the start of the error, or nothing when the file opens
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter, so a
// failing case shows its file name instead of raw bytes.
void PrintTo(const TNameCase& c, std::ostream* out) { *out << c.Name; }

class PictureNames : public Pictures, public ::testing::WithParamInterface<TNameCase> {};

// The extension of the file's own name decides: ".BMP" in any case is read as BMP,
// everything else, no extension included, is decoded as JPEG.
TEST_P(PictureNames, TheExtensionDecidesHowTheFileIsRead) {
    const TNameCase& c = GetParam();
    TForm1& f = Start();
    const TBitmap logo = f.Shared.SourceBitmap;
    // Name and content are chosen independently, which allows BMP bytes under a .jpg name and the
    // reverse. Only then can the test tell a choice by name from one by content.
    const fs::path file = c.BmpContent ? Bmp(c.Name, Distinct(3, 2)) : Jpeg(c.Name);
    Open(file);

    // The file name and the status line move on to the new file even when reading it fails, so
    // these two checks stand before the split.
    EXPECT_EQ(f.CurrentPictureFile, file);
    EXPECT_EQ(f.stat1->PanelText(0), file.string());
    if (c.Failure == nullptr) {
        EXPECT_TRUE(dialogs_.Messages().empty());
        EXPECT_EQ(f.Shared.SourceBitmap.Width(), c.BmpContent ? 3 : 32);
        EXPECT_EQ(f.Shared.SourceBitmap.Height(), c.BmpContent ? 2 : 16);
        EXPECT_EQ(f.Shared.SourceBitmap.PixelFormat(), TPixelFormat::pf32bit);
        EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, f.Shared.SourceBitmap));
        if (c.BmpContent) {
            EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, Distinct(3, 2)));
        }
        EXPECT_EQ(WorkingCommandsEnabled(f), kAllEnabled);
    } else {
        // The previous picture stays in both pictures and in the fields, and the
        // command ends before the working state.
        ASSERT_EQ(dialogs_.Messages().size(), 1u);
        // rfind with position 0 can match only at the very start, so this tests for a prefix; the
        // rest of the message is left open.
        EXPECT_EQ(dialogs_.Messages()[0].rfind(c.Failure, 0), 0u) << dialogs_.Messages()[0];
        EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, logo));
        EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, logo));
        // The field still shows its initial value. Had the failed open gone on to fill in the size
        // of the kept picture, a width would stand here.
        EXPECT_EQ(Text(f.edt5), "0");
        EXPECT_EQ(WorkingCommandsEnabled(f), kAllDisabled);
    }
}

// ".bmp" is the case to watch: std::filesystem sees a name without an extension there, yet it has
// to be read as BMP. "old.bmp/photo" checks that a folder's name does not count, "photo.bmp.jpg"
// that the last extension wins. The final three have content that contradicts the name.
INSTANTIATE_TEST_SUITE_P(
    Names, PictureNames,
    ::testing::Values(TNameCase{"photo.BMP", true, nullptr}, TNameCase{"photo.bmp", true, nullptr},
                      TNameCase{"photo.Bmp", true, nullptr}, TNameCase{".bmp", true, nullptr},
                      TNameCase{"photo.jpeg", false, nullptr},
                      TNameCase{"photo.JPG", false, nullptr}, TNameCase{"photo", false, nullptr},
                      TNameCase{"old.bmp/photo", false, nullptr},
                      TNameCase{"photo.bmp.jpg", false, nullptr},
                      TNameCase{"photo.jpg", true, "Not a JPEG file"},
                      TNameCase{"photo", true, "Not a JPEG file"},
                      TNameCase{"photo.bmp", false, "Bitmap image is not valid"}));

// The names of the table the command line is tested with: the same BMP bytes open, or
// fail as JPEG, under the same names.
TEST_F(Pictures, TheWindowReadsAsBmpExactlyTheNamesTheCommandLineDoes) {
    TForm1& f = Start();
    for (const auto& [name, readAsBmp] : testing::kPictureNames) {
        // One window serves all the names, so messages from the previous name must go first. The
        // bytes are BMP each time, hence no message means that the name was read as BMP.
        dialogs_.ClearShown();
        Open(Bmp(std::string(name), Distinct(3, 2)));
        EXPECT_EQ(dialogs_.Messages().empty(), readAsBmp) << name;
        if (readAsBmp) {
            EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, Distinct(3, 2))) << name;
        }
    }
}

// Millimetres are dots times dot size, written as the fields show them: 7 at 0.15 gives "1.05" and
// 20 at 0.15 gives "3", without trailing zeros.
struct TSizeCase {
    int Width, Height;
    const char* DotSize;
    const char* WidthMm;
    const char* HeightMm;
    int RadiusMaximum;      // trckbr5: the height
    int LighteningMaximum;  // trckbr4: height div 2 - 5, at least 1
};

void PrintTo(const TSizeCase& c, std::ostream* out) {
    *out << c.Width << " x " << c.Height << " at " << c.DotSize;
}

class PictureSizes : public Pictures, public ::testing::WithParamInterface<TSizeCase> {};

// Pictures of every height open alike, also those less than 12 pixels high, for which
// the lightening slider keeps the maximum 1.
TEST_P(PictureSizes, FillTheSizeFieldsAndLimitTheVignetteSliders) {
    const TSizeCase& c = GetParam();
    TForm1& f = Start();
    // Set before the file is opened, because opening works out the millimetre fields from the dot
    // size that stands there at that moment.
    f.edt1->setText(c.DotSize);
    const TBitmap picture = Distinct(c.Width, c.Height);
    Open(Bmp("picture.bmp", picture));

    EXPECT_TRUE(dialogs_.Messages().empty());
    EXPECT_EQ(Text(f.edt5), std::to_string(c.Width));
    EXPECT_EQ(Text(f.edt6), std::to_string(c.Height));
    EXPECT_EQ(Text(f.edt2), c.WidthMm);
    EXPECT_EQ(Text(f.edt3), c.HeightMm);
    EXPECT_EQ(f.trckbr5->maximum(), c.RadiusMaximum);
    EXPECT_EQ(f.trckbr4->maximum(), c.LighteningMaximum);
    EXPECT_EQ(f.trckbr4->minimum(), 1);
    EXPECT_EQ(f.trckbr5->minimum(), 1);
    // Positions above the new maximum come down to it.
    EXPECT_EQ(f.trckbr5->value(), std::min(50, c.RadiusMaximum));
    // The slider starts at 40. A picture 200 high allows 200 / 2 - 5 = 95 and the position stays;
    // one 20 high allows 5 and pulls it down to 5. Heights of 10 and 1 would give 0 and -5, which
    // become 1.
    EXPECT_EQ(f.trckbr4->value(), std::min(40, c.LighteningMaximum));
    // The whole program moves on to the new picture.
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, picture));
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, picture));
    EXPECT_EQ(WorkingCommandsEnabled(f), kAllEnabled);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureSizes,
                         ::testing::Values(TSizeCase{300, 200, "0.1", "30", "20", 200, 95},
                                           TSizeCase{7, 20, "0.15", "1.05", "3", 20, 5},
                                           TSizeCase{40, 12, "0.2", "8", "2.4", 12, 1},
                                           TSizeCase{40, 10, "0.2", "8", "2", 10, 1},
                                           TSizeCase{5, 1, "0.5", "2.5", "0.5", 1, 1}));

TEST_F(Pictures, ADamagedFileKeepsThePreviousPictureAndItsUnappliedResult) {
    TForm1& f = Start();
    const TBitmap first = Distinct(30, 40);
    Open(Bmp("first.bmp", first));
    f.N9Click();  // a black-and-white preview, not applied
    const TBitmap preview = f.Shared.WorkBitmap;
    // An arbitrary wrong maximum, so that the check for 40 at the end proves the sliders were set
    // again. Without it the value left by the first open would pass as well.
    f.trckbr5->setMaximum(999);

    std::string bmp(reinterpret_cast<const char*>(::pyrolux::WriteBmp(first).data()),
                    60);  // cut short
    // The two opens fail in different ways, one on damaged content and one on a missing file. Each
    // reports one message, and the second starts from the state that the first left.
    Open(Bytes("damaged.bmp", bmp));
    Open(folder_ / "missing.jpg");

    const std::vector<std::string> messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("Bitmap image is not valid", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1], "File not found: \"" + (folder_ / "missing.jpg").string() + "\"");
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, first));
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, preview));
    EXPECT_EQ(Text(f.edt5), "30");
    EXPECT_EQ(Text(f.edt6), "40");
    EXPECT_EQ(f.trckbr5->maximum(), 40) << "the sliders follow the kept picture";
    // The name is that of the last file tried, while the picture is still the one from first.bmp.
    // Code that uses CurrentPictureFile cannot assume that it matches the picture shown.
    EXPECT_EQ(f.CurrentPictureFile, folder_ / "missing.jpg");
}

TEST_F(Pictures, ADotSizeThatIsNoNumberStopsOpeningBeforeTheDialog) {
    // The two texts fail at different steps: "0.2mm" does not parse as a number, while "0" does
    // and fails only in the division.
    struct {
        const char* DotSize;
        const char* Message;
    } cases[] = {{"0.2mm", "'0.2mm' is not a valid floating point value"},
                 {"0", "Floating point division by zero"}};
    for (const auto& c : cases) {
        dialogs_.ClearShown();
        TForm1& f = Start();
        f.edt1->setText(c.DotSize);
        f.N10->trigger();
        EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{c.Message});
        // The one entry is the error message itself; an open dialog would have been a second.
        EXPECT_EQ(dialogs_.Shown().size(), 1u) << "no open dialog";
        EXPECT_TRUE(f.N35->isEnabled()) << "the pop-up items come first";
        EXPECT_EQ(WorkingCommandsEnabled(f), kAllDisabled);
    }
}

TEST_F(Pictures, ARotatedPhotoOpensUpright) {
    TForm1& f = Start();
    Open(Jpeg("portrait.jpg", kRotatedJpeg));
    // Width and height are exchanged against the plain 32 x 16 photo, so the size fields show the
    // turned picture and not the stored one.
    EXPECT_EQ(Text(f.edt5), "16");
    EXPECT_EQ(Text(f.edt6), "32");
    EXPECT_EQ(f.Shared.SourceBitmap.PixelFormat(), TPixelFormat::pf32bit);
}

// ---- revert ----

TEST_F(Pictures, RevertReadsTheFileAgainAndLeavesTheViewWhereItIs) {
    TForm1& f = Start();
    const TBitmap picture = Distinct(5, 3);
    Open(Bmp("picture.bmp", picture));
    f.N13Click();  // mirrored: the source picture changes too
    // Guards the test itself: if mirroring left the source as it was, the comparison after the
    // revert would pass without anything having been read again.
    ASSERT_FALSE(SameBits(f.Shared.SourceBitmap, picture));
    // Differs from the 35 that opening sets, so a revert that reset the view like an open would be
    // noticed.
    f.Shared.ViewOffsetX = 120;
    f.N4->trigger();
    EXPECT_TRUE(dialogs_.Messages().empty());
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, picture));
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, picture));
    EXPECT_EQ(f.Shared.ViewOffsetX, 120);
    EXPECT_EQ(dialogs_.Shown().size(), 1u) << "no dialog of its own";
}

TEST_F(Pictures, RevertBeforeAnyFileWasOpenedFailsAndChangesNothing) {
    TForm1& f = Start();
    // Even a cancelled open switches the working commands on, so revert can be reached with no
    // file name set. It then tries the empty name and reports that.
    f.N10->trigger();  // cancelled
    const TBitmap logo = f.Shared.SourceBitmap;
    f.N4->trigger();
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"File not found: \"\""})
        << "no file name yet";
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, logo));
}

// ---- saving ----

TEST_F(Pictures, SaveAlwaysAppendsTheExtension) {
    TForm1& f = Start();
    f.Shared.WorkBitmap = Distinct(3, 2);
    // The extension is added whatever the chosen name ends in, so "out.bmp" is written as
    // "out.bmp.bmp". Dialog and command therefore speak of different files, and the code has to
    // check the written one.
    struct {
        const char* Chosen;
        const char* Written;
    } cases[] = {{"out", "out.bmp"}, {"out.bmp", "out.bmp.bmp"}};
    for (const auto& c : cases) {
        dialogs_.FileAnswers.push_back(folder_ / c.Chosen);
        f.N12->trigger();
        ASSERT_TRUE(fs::exists(folder_ / c.Written)) << c.Chosen;
        EXPECT_TRUE(SameBits(LoadBmpFile(folder_ / c.Written), f.Shared.WorkBitmap)) << "32 bits";
    }
    // In the second round the chosen out.bmp exists already, left by the first. No question may
    // come up, since the file to be written, out.bmp.bmp, is new.
    EXPECT_TRUE(dialogs_.Messages().empty()) << "out.bmp existed only as the chosen name";
    EXPECT_EQ(dialogs_.Shown()[0].Dialog, "save");
}

TEST_F(Pictures, SaveAsksBeforeReplacingTheFileItWrites) {
    TForm1& f = Start();
    f.Shared.WorkBitmap = Distinct(3, 2);
    const fs::path file = Bytes("out.bmp", "old");
    // Answers are used up in order, one for each save: the first round is refused, the second goes
    // through.
    dialogs_.MessageAnswers = {TMessageAnswer::No, TMessageAnswer::Yes};
    for (int i = 0; i < 2; ++i) {
        dialogs_.FileAnswers.push_back(folder_ / "out");
        f.N12->trigger();
        if (i == 0) {
            // Three bytes is the length of "old", so the file was neither replaced nor truncated
            // before the question was answered.
            EXPECT_EQ(fs::file_size(file), 3u) << "No keeps the file";
        }
    }
    ASSERT_EQ(dialogs_.Messages().size(), 2u);
    EXPECT_EQ(dialogs_.Messages()[0], "Файл out.bmp уже существует. Заменить его?");
    // Entry 0 is the first save dialog and entry 1 the question that followed it.
    EXPECT_EQ(dialogs_.Shown()[1].Kind, TMessageKind::Confirmation);
    EXPECT_EQ(dialogs_.Shown()[1].Buttons, TMessageButtons::YesNo);
    EXPECT_TRUE(SameBits(LoadBmpFile(file), f.Shared.WorkBitmap));
}

TEST_F(Pictures, CancelledOrFailingSaveWritesNothing) {
    TForm1& f = Start();
    f.N12->trigger();  // cancelled
    EXPECT_TRUE(dialogs_.Messages().empty());
    // The folder in this path does not exist. The save has to report the failure and must not
    // create the folder on the way.
    dialogs_.FileAnswers.push_back(folder_ / "no such folder" / "out");
    f.N12->trigger();
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_FALSE(fs::exists(folder_ / "no such folder"));
}

// ---- clipboard ----

TEST_F(Pictures, CopyPutsTheSourcePictureWithoutAnUnappliedResultOnTheClipboard) {
    TForm1& f = Start();
    f.Shared.SourceBitmap = Distinct(3, 2);
    // Turns only the working picture black and white. The copy that follows must still hold the
    // colours of the source, which the loop compares pixel by pixel.
    f.N9Click();
    f.N24Click();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const TColor c = ColourAt(f.Shared.SourceBitmap, x, y);
            EXPECT_EQ(copied.pixel(x, y), qRgb(RedOf(c), GreenOf(c), BlueOf(c))) << x << "," << y;
        }
}

TEST_F(Pictures, PasteTakesTheClipboardPictureAndEmptiesTheClipboard) {
    TForm1& f = Start();
    f.edt1->setText("0.1");
    QImage image(300, 200, QImage::Format_RGB888);
    image.fill(QColor(10, 20, 30));
    // One corner differs from the rest, with three unequal channels. That reveals a picture pasted
    // upside down or mirrored, and red and blue exchanged.
    image.setPixel(0, 0, qRgb(200, 100, 50));
    QGuiApplication::clipboard()->setImage(image);
    f.N25Click();

    EXPECT_TRUE(dialogs_.Messages().empty());
    ASSERT_EQ(f.Shared.SourceBitmap.Width(), 300);
    EXPECT_EQ(f.Shared.SourceBitmap.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(ColourAt(f.Shared.SourceBitmap, 0, 0), RGBColor(200, 100, 50));
    EXPECT_EQ(ColourAt(f.Shared.SourceBitmap, 299, 199), RGBColor(10, 20, 30));
    // The clipboard image has no alpha channel. A fourth byte of 255 would look the same but make
    // SameBits fail against pictures that were opened from a file.
    EXPECT_EQ(f.Shared.SourceBitmap.ScanLine(0)[3], 0) << "the fourth byte as the other pictures";
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, f.Shared.SourceBitmap));
    EXPECT_EQ(Text(f.edt5), "300");
    EXPECT_EQ(Text(f.edt2), "30");
    EXPECT_EQ(Text(f.edt6), "200");
    EXPECT_EQ(Text(f.edt3), "20");
    EXPECT_TRUE(ClipboardEmpty());
    // Paste leaves the commands, the offsets and the sliders alone.
    EXPECT_EQ(WorkingCommandsEnabled(f), kAllDisabled);
    EXPECT_EQ(f.Shared.ViewOffsetX, 0);
    // Still the initial maximum; opening a picture 200 high would have set it to 200.
    EXPECT_EQ(f.trckbr5->maximum(), 1000);

    // A second paste finds nothing, and the pop-up offers no paste any more.
    const TBitmap pasted = f.Shared.SourceBitmap;
    // Makes the working picture differ from the source, so a second paste that went on without a
    // clipboard picture and copied the source over it would be caught.
    f.Shared.WorkBitmap = Distinct(2, 2);
    f.N25Click();
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, Distinct(2, 2)));
    // Switched on by hand first, so that the check after the signal shows the menu's handler
    // switching it off. Emitting aboutToShow runs that handler without opening the menu.
    f.N26->setEnabled(true);
    emit f.pm1->aboutToShow();
    EXPECT_FALSE(f.N26->isEnabled());
}

TEST_F(Pictures, PasteOfTransparentPartsGivesWhite) {
    TForm1& f = Start();
    QImage image(2, 1, QImage::Format_ARGB32);
    // Both pixels have black colour values and differ only in alpha. Dropping the alpha would make
    // both black; laid over white, the transparent one turns white and the opaque one stays black.
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    image.setPixel(1, 0, qRgba(0, 0, 0, 255));
    QGuiApplication::clipboard()->setImage(image);
    f.N25Click();
    EXPECT_EQ(ColourAt(f.Shared.SourceBitmap, 0, 0), clWhite);
    EXPECT_EQ(ColourAt(f.Shared.SourceBitmap, 1, 0), clBlack);
}

TEST_F(Pictures, PasteOfDataWithoutAPictureIsRefusedAndKeepsTheClipboard) {
    TForm1& f = Start();
    const TBitmap logo = f.Shared.SourceBitmap;
    QGuiApplication::clipboard()->setText("text");
    // The opposite starting state to the paste test above: off by hand, and the signal has to
    // switch it on although the clipboard holds only text.
    f.N26->setEnabled(false);
    emit f.pm1->aboutToShow();
    EXPECT_TRUE(f.N26->isEnabled()) << "data of any kind offers the paste";
    f.N26->trigger();
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"Unsupported clipboard format"});
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, logo));
    // A refused paste leaves the clipboard as it was; only a successful one empties it.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "text");
}

TEST_F(Pictures, CopyThenPasteBringsThePictureBack) {
    TForm1& f = Start();
    f.N10->trigger();  // cancelled: the pop-up items are enabled from now on
    f.Shared.SourceBitmap = Distinct(4, 3);
    f.N35->trigger();
    // Replaces the source with a single pixel, so the comparison can succeed only if the paste
    // really brought the 4 x 3 picture back.
    f.Shared.SourceBitmap = TBitmap(1, 1, TPixelFormat::pf32bit);
    f.N26->trigger();
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, Distinct(4, 3)));
}

TEST_F(Pictures, CtrlCAndCtrlVReachThePictureOnceTheEditMenuIsOn) {
    TForm1& f = Start();
    f.show();
    // Window shortcuts work only in the active window, and activation arrives as an event, so the
    // queue has to be processed before the focus is checked.
    f.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), f.img1) << "the picture has the focus at start";
    // The result tells whether a shortcut took the key. That makes the refusal with the menu off
    // visible directly and not only through the empty clipboard.
    auto press = [&](Qt::Key key) {
        return qt_sendShortcutOverrideEvent(QApplication::focusWidget(), 0, key,
                                            Qt::ControlModifier);
    };
    EXPECT_FALSE(press(Qt::Key_C)) << "the menu is still off";
    EXPECT_TRUE(ClipboardEmpty());

    f.N10->trigger();  // cancelled: the working state
    f.Shared.SourceBitmap = Distinct(3, 2);
    EXPECT_TRUE(press(Qt::Key_C));
    f.Shared.SourceBitmap = TBitmap(1, 1, TPixelFormat::pf32bit);
    EXPECT_TRUE(press(Qt::Key_V));
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, Distinct(3, 2)));
    EXPECT_TRUE(ClipboardEmpty());

    // A click on the picture takes the focus back from a text field.
    f.edt1->setFocus();
    // The click goes to the native window and not to img1, so Qt itself finds the widget under the
    // point and hands out the focus as for a real click. The position must therefore be in the
    // window's coordinates.
    const QPointF at = f.img1->mapTo(&f, QPointF(5, 5));
    QMouseEvent click(QEvent::MouseButtonPress, at, f.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.windowHandle(), &click);
    EXPECT_EQ(QApplication::focusWidget(), f.img1);
}

// ---- the open dialog's preview ----

TEST_F(Pictures, PreviewShowsWhatOpeningWouldRead) {
    TPicturePreview preview;
    // Pictures are shrunk to fit but not enlarged: 400 x 100 becomes 200 x 50 while 3 x 2 stays.
    // The caption gives the picture's full size. The unreadable entries come after readable ones
    // in the same preview, so they also check that the earlier picture and caption are cleared.
    struct {
        fs::path File;
        QSize Shown;  // 0 x 0: no picture
        const char* Caption;
    } cases[] = {
        {Bmp("small.BMP", Distinct(3, 2)), QSize(3, 2), "3 × 2 пикс."},
        {Bmp("wide.bmp", Distinct(400, 100)), QSize(200, 50), "400 × 100 пикс."},
        {Jpeg("photo"), QSize(32, 16), "32 × 16 пикс."},
        {Jpeg("portrait.jpeg", kRotatedJpeg), QSize(16, 32), "16 × 32 пикс."},
        {Bmp("bitmap.jpg", Distinct(3, 2)), QSize(0, 0), ""},
        {Jpeg("photo.bmp"), QSize(0, 0), ""},
        {folder_, QSize(0, 0), ""},
        {folder_ / "missing.bmp", QSize(0, 0), ""},
    };
    for (const auto& c : cases) {
        preview.ShowFile(QString::fromStdString(c.File.string()));
        EXPECT_EQ(preview.Picture().size(), c.Shown) << c.File;
        EXPECT_EQ(preview.Caption().toStdString(), c.Caption) << c.File;
    }
}

TEST_F(Pictures, PreviewFollowsTheFileUnderTheCursor) {
    QFileDialog dialog;
    AddPicturePreview(dialog);
    auto* preview = dynamic_cast<TPicturePreview*>(dialog.findChild<QWidget*>("PicturePreview"));
    ASSERT_NE(preview, nullptr);
    // A platform's native dialog has no room for an added widget, so the preview depends on Qt's
    // own dialog being used.
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
    // Emitting the signal stands for moving the cursor in the file list; the dialog does not have
    // to be opened for it.
    emit dialog.currentChanged(QString::fromStdString(Bmp("a.bmp", Distinct(3, 2)).string()));
    EXPECT_EQ(preview->Caption().toStdString(), "3 × 2 пикс.");
}

}  // namespace
}  // namespace pyrolux
