// The main window: start-up and shut-down with the settings file, the lists of
// post-processors and elements, the work-size fields and the dot-size spinner,
// scaling, panning, the status line, the About window and the web links.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QWindowStateChangeEvent>

#include "image/canvas.h"
#include "window/dialogs.h"
#include "window/form1.h"
#include "window/form3.h"
#include "window/picture_area.h"
#include "window/scroll_text.h"
#include "window/spinner.h"
#include "window/status_line.h"
#include "window/web_links.h"
#include "window_fixture.h"

namespace pyrolux {
namespace {

// The window fixture with the settings file at hand.
class Form1Test : public TWindowTest {
protected:
    // Lies in the folder that SetUp made the program folder, so the window reads and writes this
    // very file.
    fs::path Ini() const { return folder_ / "Pyrolux.ini"; }

    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // following Start reads it.
    void WriteIni(const std::string& text) const { std::ofstream(Ini()) << text; }

    // The lines of the settings file, without blank ones.
    std::vector<std::string> IniLines() const {
        // If the file does not exist the stream fails and the result is an empty list, so callers
        // assert on the content before using iterators into it.
        std::ifstream in(Ini());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            // Drops the carriage return of a CR LF line end. The empty check comes first because
            // back() on an empty string is undefined, and the line may be empty afterwards.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) lines.push_back(line);
        }
        return lines;
    }

    // Creates the parent folders too, so a path such as "x.y/inside.ppc" also makes a subfolder.
    // The content does not matter to tests that look at names.
    void Touch(const fs::path& file) const {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }
};

// With the defaults left out this is a plain move without a button. It bypasses the real pointer
// and delivers straight to the target, returning after the handlers have run.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton,
               Qt::MouseButtons buttons = Qt::NoButton) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void Wait(int milliseconds) {
    // Waiting inside an event loop lets the window's own timers fire; a plain sleep would hold
    // them back.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---- start-up and shut-down ----

TEST_F(Form1Test, FirstStartShowsTheDefaults) {
    TForm1& f = Start();
    EXPECT_EQ(Text(f.edt1), "0.2");
    // Fits the dot size above: 25.4 mm per inch / 0.2 mm = 127 dots per inch.
    EXPECT_EQ(Text(f.edt4), "127");
    EXPECT_EQ(Text(f.edt7), "1");
    EXPECT_EQ(Text(f.edt8), "300");
    EXPECT_EQ(f.vrnm1->intValue(), 255);
    EXPECT_EQ(f.vrsldr1->value(), 255);
    EXPECT_EQ(f.cbb1->currentText().toStdString(), "<Сделайте выбор>");
    EXPECT_EQ(f.vrscrltxt1->Caption().toStdString(), "");
    EXPECT_FALSE(f.chk2->isChecked());
    EXPECT_EQ(Text(f.edt14), "1");
    EXPECT_EQ(f.pos(), QPoint(0, 0));
    EXPECT_EQ(f.size(), QSize(1024, 768));
    EXPECT_FALSE(f.chk3->isChecked());
    EXPECT_FALSE(f.chk4->isChecked());
    EXPECT_EQ(Text(f.edt15), "TEXT");
    EXPECT_EQ(Text(f.edt16), "45");
    EXPECT_EQ(f.trckbr6->value(), 45);
    EXPECT_EQ(f.trckbr4->value(), 40);
    EXPECT_EQ(f.trckbr5->value(), 50);
    EXPECT_EQ(Text(f.edt19), "50");
    EXPECT_EQ(Text(f.edt20), "50");
    EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(Form1Test, StartUpLeavesTheWindowInItsFirstState) {
    TForm1& f = Start();
    EXPECT_EQ(f.windowTitle().toStdString(), "Pyrolux 2020");
    // The start picture, at 32 bits, in both pictures.
    ASSERT_EQ(f.Shared.SourceBitmap.Width(), 590);
    ASSERT_EQ(f.Shared.SourceBitmap.Height(), 465);
    EXPECT_EQ(f.Shared.SourceBitmap.PixelFormat(), TPixelFormat::pf32bit);
    // The mask removes the top byte, so the comparison looks at red, green and blue alone.
    EXPECT_EQ(f.Shared.SourceBitmap.Canvas().Pixels(0, 0) & 0xFFFFFF, clWhite);
    // The title's exact pixels depend on the font, so the test is content with one grey pixel,
    // equal in red, green and blue, in row 232, the middle of 465.
    bool grey = false;
    for (int x = 0; x < 590 && !grey; ++x) {
        TColor c = f.Shared.SourceBitmap.Canvas().Pixels(x, 232) & 0xFFFFFF;
        grey = c != clWhite && RedOf(c) == GreenOf(c) && GreenOf(c) == BlueOf(c);
    }
    EXPECT_TRUE(grey) << "the title crosses the middle row";
    // An assertion, not an expectation: the byte comparison below reads this many bytes from both
    // pictures and would run past a shorter one.
    ASSERT_EQ(f.Shared.WorkBitmap.ImageSize(), f.Shared.SourceBitmap.ImageSize());
    EXPECT_TRUE(std::equal(f.Shared.WorkBitmap.Bits(),
                           f.Shared.WorkBitmap.Bits() + f.Shared.WorkBitmap.ImageSize(),
                           f.Shared.SourceBitmap.Bits()));
    ASSERT_TRUE(f.Shared.SourcePixels && f.Shared.WorkPixels);
    // The accessors exist from the start, but the source one is bound to no picture until one is
    // worked on.
    EXPECT_EQ(f.Shared.SourcePixels->Bitmap, nullptr);
    // Commands wait for a picture.
    EXPECT_FALSE(f.N3->menuAction()->isEnabled());
    EXPECT_FALSE(f.N17->menuAction()->isEnabled());
    EXPECT_FALSE(f.nc1->isEnabled());
    EXPECT_FALSE(f.btn1->isEnabled());
    EXPECT_TRUE(f.N10->isEnabled());
    for (QRadioButton* corner : {f.rb1, f.rb2, f.rb3, f.rb4, f.rb18})
        EXPECT_FALSE(corner->isEnabled());
    EXPECT_TRUE(f.rb1->isChecked());
    // The window is not shown here, so isVisible would be false for every child. isHidden tells
    // the groups that were hidden on purpose.
    for (QGroupBox* group : {f.grp1, f.grp2, f.grp3, f.grp5, f.grp6, f.grp7, f.grp8, f.grp9})
        EXPECT_TRUE(group->isHidden()) << group->objectName().toStdString();
    EXPECT_TRUE(f.Shared.VignetteRectangular);
    EXPECT_FALSE(f.N35->isEnabled());
    EXPECT_FALSE(f.N26->isEnabled());
    EXPECT_EQ(f.N10->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(f.N12->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(f.N24->shortcut(), QKeySequence("Ctrl+C"));
    EXPECT_EQ(f.N25->shortcut(), QKeySequence("Ctrl+V"));
    EXPECT_EQ(f.pnl1->font().family().toStdString(), "Segoe UI Light");
    EXPECT_EQ(f.stat1->font().family().toStdString(), "Segoe UI Light");
}

TEST_F(Form1Test, TheProgramFontStandsInForTheSegoeFace) {
    // SetUp made an empty program folder, so the font file has to be copied in before the window
    // starts and looks for it.
    fs::create_directories(folder_ / "fonts");
    fs::copy_file(fs::path(PYROLUX_BIN_DIR) / "fonts" / "10397.ttf",
                  folder_ / "fonts" / "10397.ttf");
    TForm1& f = Start();
    EXPECT_EQ(QFont::substitute("Segoe UI Light").toLower().toStdString(), "dejavu sans");
    // Font substitutions belong to the whole process; the shut-down has to take this one back or
    // later tests would see it.
    f.FormDestroy();
    // Qt returns the family itself when no substitute is set, so this means the entry is gone.
    EXPECT_EQ(QFont::substitute("Segoe UI Light").toStdString(), "Segoe UI Light");
}

TEST_F(Form1Test, ExitWritesEveryKeyInTheSpecifiedOrder) {
    TForm1& f = Start();
    // Called directly, without closing the window, because this handler writes the settings file
    // and frees the pictures.
    f.FormDestroy();
    std::vector<std::string> lines = IniLines();
    // The order counts as well as the values. Check boxes are stored as 0 or 1, and the list's
    // prompt text is stored as it stands when nothing was chosen.
    const std::vector<std::string> specified = {"[Point]",
                                                "mm=0.2",
                                                "dpi=127",
                                                "[LaserTime]",
                                                "ms=1",
                                                "[Feedrate]",
                                                "F=300",
                                                "[LaserPower]",
                                                "LS=255",
                                                "[Postp]",
                                                "post=<Сделайте выбор>",
                                                "desc=",
                                                "[Rez]",
                                                "sost=0",
                                                "kolp=1",
                                                "[Window]",
                                                "pos.x=0",
                                                "pos.y=0",
                                                "width=1024",
                                                "height=768",
                                                "[Text]",
                                                "kontur=0",
                                                "inv=0",
                                                "text=TEXT",
                                                "angle=45",
                                                "angle_tr=45",
                                                "[Vtka]",
                                                "svetl=40",
                                                "radius=50",
                                                "[Cut]",
                                                "width=50",
                                                "height=50"};
    // Guards the iterator arithmetic below, which would run past the end of a shorter list.
    ASSERT_GE(lines.size(), specified.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + specified.size()), specified);
    // The program's own settings follow in sections of their own; the language key is
    // written only by the language commands.
    std::vector<std::string> rest(lines.begin() + specified.size(), lines.end());
    EXPECT_NE(std::find(rest.begin(), rest.end(), "[Links]"), rest.end());
    EXPECT_NE(std::find(rest.begin(), rest.end(), "site=" + f.WebLinks.Site), rest.end());
    // rfind at position 0 is a test for the beginning of the line; 0 would mean a key starting
    // with "Lang". A section header starts with a bracket and does not count.
    for (const std::string& line : lines) EXPECT_NE(line.rfind("Lang", 0), 0u) << line;
    EXPECT_TRUE(f.Shared.SourceBitmap.Empty()) << "the pictures are freed";
}

TEST_F(Form1Test, StoredSettingsComeBackIntoTheControls) {
    // Mixes ordinary values with ones that must be limited, trimmed or converted: a power of
    // 70000, an angle of 400, a radius of 0 and a hexadecimal height.
    WriteIni(
        "[Point]\nmm=0.1\ndpi=254\n[LaserTime]\nms=5\n[LaserPower]\nLS=70000\n[Feedrate]\nF=1200\n"
        "[Postp]\npost=Mach3 CNC\ndesc=  Mach3 milling  \n[Rez]\nsost=1\nkolp=3\n"
        "[Window]\npos.x=10\npos.y=20\nwidth=900\nheight=700\n"
        "[Text]\nkontur=1\ninv=1\ntext=Hello\nangle=30\nangle_tr=400\n"
        "[Vtka]\nsvetl=999\nradius=0\n[Cut]\nwidth=12\nheight=0x10\n"
        "[Links]\nsite=https://example.org/pyro\n");
    TForm1& f = Start();
    EXPECT_EQ(Text(f.edt1), "0.1");
    EXPECT_EQ(Text(f.edt4), "254");
    EXPECT_EQ(Text(f.edt7), "5");
    EXPECT_EQ(Text(f.edt8), "1200");
    // Numbers outside a control's range are limited to it.
    EXPECT_EQ(f.vrnm1->intValue(), 65535);
    EXPECT_EQ(f.vrsldr1->value(), 65535);
    EXPECT_EQ(f.trckbr4->value(), 250);
    EXPECT_EQ(f.trckbr5->value(), 1);
    // The two angles differ: both end at the slider's, limited to 0..360.
    EXPECT_EQ(f.trckbr6->value(), 360);
    EXPECT_EQ(Text(f.edt16), "360");
    // There is no post-processor folder in this test, so the stored name is shown although the
    // list has no such entry.
    EXPECT_EQ(f.cbb1->currentText().toStdString(), "Mach3 CNC");
    // The blanks stored around the description are gone.
    EXPECT_EQ(f.vrscrltxt1->Caption().toStdString(), "Mach3 milling");
    EXPECT_TRUE(f.chk2->isChecked());
    EXPECT_EQ(Text(f.edt14), "3");
    EXPECT_EQ(f.pos(), QPoint(10, 20));
    EXPECT_EQ(f.size(), QSize(900, 700));
    EXPECT_TRUE(f.chk3->isChecked());
    EXPECT_TRUE(f.chk4->isChecked());
    EXPECT_EQ(Text(f.edt15), "Hello");
    EXPECT_EQ(Text(f.edt19), "12");
    // The stored "0x10" is read as hexadecimal, 16, and shown in decimal.
    EXPECT_EQ(Text(f.edt20), "16");
    EXPECT_EQ(f.N43->text().toStdString(), "https://example.org/pyro");
    EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(Form1Test, APowerThatIsNoIntegerIsReportedAndStartUpStillFinishes) {
    // The bad key comes first in the file and the good ones after it, to see that one failure does
    // not cost the others.
    WriteIni("[LaserPower]\nLS=25x\n[Feedrate]\nF=450\n[Cut]\nwidth=70\n");
    TForm1& f = Start();
    // Comparing the whole list checks both the wording and that the fault was reported just once.
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"'25x' is not a valid integer value"});
    EXPECT_EQ(f.vrnm1->intValue(), 255);
    EXPECT_EQ(f.vrsldr1->value(), 255);
    // The keys after it and the steps after the settings ran.
    EXPECT_EQ(Text(f.edt8), "450");
    EXPECT_EQ(Text(f.edt19), "70");
    EXPECT_FALSE(f.N3->menuAction()->isEnabled());
    EXPECT_FALSE(f.btn1->isEnabled());
    EXPECT_TRUE(f.grp1->isHidden());
}

TEST_F(Form1Test, CropSizesAreWrittenRoundedHalfToEven) {
    TForm1& f = Start();
    // Both values are halves: 12.5 goes down to 12 and 13.5 up to 14, each to the even neighbour.
    // Rounding halves up would have written 13 for the first.
    f.edt19->setText("12.5");
    f.edt20->setText("13.5");
    f.FormDestroy();
    std::vector<std::string> lines = IniLines();
    // "width=" and "height=" occur under [Window] too, so the lines are found by their distance
    // from the section header.
    auto cut = std::find(lines.begin(), lines.end(), "[Cut]");
    ASSERT_NE(cut, lines.end());
    EXPECT_EQ(*(cut + 1), "width=12");
    EXPECT_EQ(*(cut + 2), "height=14");
}

TEST_F(Form1Test, OwnSettingsAndUnrelatedLinesSurviveARun) {
    // One key that the window puts to use, one handed to the dialogs and one language key; saving
    // must carry them over instead of starting a fresh file.
    WriteIni("[Language]\nLang=eng\n[Editor]\npreferred=kate\n[Folders]\npictures=/srv/photos\n");
    TForm1& f = Start();
    EXPECT_EQ(f.PreferredEditor, "kate");
    EXPECT_EQ(dialogs_.Folders().Folder(kPictureFolder), fs::path("/srv/photos"));
    f.FormDestroy();
    std::vector<std::string> lines = IniLines();
    for (const char* kept : {"Lang=eng", "preferred=kate", "pictures=/srv/photos"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), kept), lines.end()) << kept;
}

TEST_F(Form1Test, ASettingsFileThatCannotBeWrittenIsReportedAndEndsTheShutDown) {
    // A folder at that path defeats writing for every account, unlike permission bits, which the
    // superuser may pass over.
    fs::create_directories(Ini());  // a folder where the file should be
    TForm1& f = Start();
    // Run through Command, the failure ends as a message that dialogs_ has recorded.
    f.Command([&] { f.FormDestroy(); });
    EXPECT_EQ(dialogs_.Messages(),
              std::vector<std::string>{"Unable to write to " + Ini().string()});
    // After a normal shut-down the pictures are empty; here saving failed first, so the step that
    // frees them was not reached.
    EXPECT_FALSE(f.Shared.SourceBitmap.Empty()) << "the steps after the failure are skipped";
}

TEST_F(Form1Test, ADamagedWindowPlacementIsFittedOntoTheScreen) {
    // Sizes beyond any screen made every start fail; a huge pos.x overflowed QRect.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* window;
        QPoint pos;
        QSize size;
    };
    // Covers a size beyond the screen, a position far outside it, a window reaching past the right
    // edge and sizes that are not positive. QRect::right() is the last column inside, hence the +
    // 1: on a screen 1920 wide starting at 0, a 640 wide window moves to 1919 + 1 - 640 = 1280.
    const Case cases[] = {
        {"pos.x=0\npos.y=0\nwidth=2000000000\nheight=2000000000\n", screen.topLeft(),
         screen.size()},
        {"pos.x=2147483647\npos.y=-2147483648\nwidth=640\nheight=480\n", screen.topLeft(),
         QSize(640, 480)},
        {"pos.x=1800\npos.y=10\nwidth=640\nheight=480\n", QPoint(screen.right() + 1 - 640, 10),
         QSize(640, 480)},
        {"pos.x=10\npos.y=10\nwidth=-5\nheight=0\n", QPoint(10, 10), QSize(1024, 768)},
    };
    for (const Case& c : cases) {
        WriteIni(std::string("[Window]\n") + c.window);
        // Start builds the new window before form_ gives up the previous one, so the reference
        // from the round before is dead from here on.
        TForm1& f = Start();
        EXPECT_EQ(f.pos(), c.pos) << c.window;
        EXPECT_EQ(f.size(), c.size) << c.window;
        EXPECT_TRUE(dialogs_.Shown().empty()) << c.window;
        // Writes the file, so the lines read next are the program's own and no longer the damaged
        // input.
        f.FormDestroy();
        const std::vector<std::string> lines = IniLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "width=" + std::to_string(c.size.width())),
                  lines.end())
            << "the fitted size is written back";
        dialogs_.ClearShown();
    }
}

TEST_F(Form1Test, AWriteProtectedSettingsFileIsLeftAndSaysSoOnStandardError) {
    WriteIni("[Point]\nmm=0.5\n");
    // The superuser can write in spite of these bits, so the program has to look at the bits
    // themselves rather than wait for writing to fail.
    fs::permissions(Ini(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    TForm1& f = Start();
    // A changed value makes a forbidden save visible: the file would then hold mm=0.3.
    f.edt1->setText("0.3");
    ::testing::internal::CaptureStderr();
    f.Command([&] { f.FormDestroy(); });
    // Ends the capture begun above, so later output goes to the real standard error again.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(dialogs_.Messages().empty());
    EXPECT_EQ(err,
              "Pyrolux: " + Ini().string() + " is write-protected; the settings were not saved\n");
    EXPECT_EQ(IniLines(), std::vector<std::string>({"[Point]", "mm=0.5"}))
        << "kept, even for the superuser";
    // Unlike a file that cannot be written, a protected one does not end the shut-down, so the
    // pictures are freed.
    EXPECT_TRUE(f.Shared.SourceBitmap.Empty()) << "the shut-down went on";
}

TEST_F(Form1Test, ASettingsFileThatNeverEndsIsNotRead) {
    // A FIFO would block the start for ever, /dev/zero would fill the memory.
    ASSERT_EQ(::mkfifo(Ini().c_str(), 0644), 0);
    ::alarm(60);
    // Should this start block on the FIFO, the pending alarm ends the process after 60 seconds
    // instead of hanging the run; alarm(0) calls it off once the start is through.
    TForm1& f = Start();
    ::alarm(0);
    EXPECT_EQ(Text(f.edt1), "0.2") << "the defaults";
    f.Command([&] { f.FormDestroy(); });
    EXPECT_TRUE(fs::is_fifo(Ini())) << "not replaced by a file";
    EXPECT_EQ(dialogs_.Messages(),
              std::vector<std::string>{"Unable to write to " + Ini().string()});

    dialogs_.ClearShown();
    // The FIFO must go first, since create_symlink fails when the name is taken.
    fs::remove(Ini());
    fs::create_symlink("/dev/zero", Ini());
    // Replaces the first window, so f must not be used after this.
    TForm1& g = Start();
    EXPECT_EQ(Text(g.edt1), "0.2");
}

TEST_F(Form1Test, AStoredDescriptionShowsItsControlCharactersVisibly) {
    WriteIni("[Postp]\ndesc=red \x1B[31m text\n");
    TForm1& f = Start();
    // The escape character, one byte in the file, appears as the four characters \x1B; the rest of
    // the text is unchanged.
    EXPECT_EQ(f.vrscrltxt1->Caption().toStdString(), "red \\x1B[31m text");
}

TEST_F(Form1Test, ExitAsksFirst) {
    TForm1& f = Start();
    f.show();
    // Used in order: the first exit is refused, the second confirmed.
    dialogs_.MessageAnswers = {TMessageAnswer::No, TMessageAnswer::Yes};
    f.N2->trigger();
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(dialogs_.Shown()[0].Text, "Действительно хотите закрыть программу ?");
    EXPECT_EQ(dialogs_.Shown()[0].Kind, TMessageKind::Confirmation);
    EXPECT_EQ(dialogs_.Shown()[0].Buttons, TMessageButtons::YesNo);
    EXPECT_TRUE(f.isVisible());
    // A refused exit must not save anything, so no settings file exists yet.
    EXPECT_FALSE(fs::exists(Ini()));
    f.N2->trigger();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.N2->shortcut(), QKeySequence("Ctrl+Q"));
}

TEST_F(Form1Test, RestoringTheWindowRedrawsTheViewAfter100msRulersIntact) {
    TForm1& f = StartWith(Picture(200, 100, [](int, int) { return clWhite; }));
    f.show();
    f.resize(1000, 700);
    // Leaves a strip of 35 columns left of the picture for the ruler; the same 35 bounds the
    // comparison loop below.
    f.Shared.ViewOffsetX = 35;
    f.Shared.ViewOffsetY = 5;
    SetDotSize(f.Shared, 0.1);
    f.Shared.ZeroBottomLeft = true;
    f.redraw(f.Shared.WorkBitmap);
    // A copy of the old frame, whereas `after` below refers to the live one.
    const QImage before = f.img1->Frame();
    // The picture is redrawn somewhere else meanwhile: the frame shown after the
    // restore is composed anew, not the old one, and not the bare picture at (0, 0).
    f.Shared.WorkBitmap = Picture(200, 100, [](int x, int) { return x < 100 ? clBlack : clWhite; });
    // The event carries the state being left. An old state of minimised, while the window is no
    // longer minimised, is how a restore looks.
    QWindowStateChangeEvent restored(Qt::WindowMinimized);
    QApplication::sendEvent(&f, &restored);
    EXPECT_TRUE(f.tmr1->isActive());
    EXPECT_EQ(f.tmr1->interval(), 100);
    // Leaves a margin over the 100 ms interval; the timer must then be inactive, having fired once
    // and not repeated.
    Wait(250);
    EXPECT_FALSE(f.tmr1->isActive());
    EXPECT_TRUE(f.img1->Overlay().isNull());
    const QImage& after = f.img1->Frame();
    // Must hold before the pixel loop, which uses the same coordinates in both frames.
    ASSERT_EQ(after.size(), before.size());
    // The ruler left of the picture and its labels are where they were.
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < 35; ++x)
            ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
    EXPECT_EQ(ShownColour(f, 10, 10), clBlack);
    EXPECT_EQ(ShownColour(f, 150, 10), clWhite);
}

TEST_F(Form1Test, ActivationRedrawsTheViewWithTheWorkPicture) {
    TForm1& f = Start();
    f.show();
    // The picture is changed without a redraw, so red can appear in the view only if activation
    // composes it anew.
    f.Shared.WorkBitmap = Picture(20, 10, [](int, int) { return clRed; });
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(f.isActiveWindow());
    EXPECT_EQ(ShownColour(f, 5, 5), clRed);
    // The application coming back to the front redraws too.
    f.Shared.WorkBitmap = Picture(20, 10, [](int, int) { return clBlue; });
    // The signal is emitted by hand because the application does not really leave and regain the
    // front in a test.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(ShownColour(f, 5, 5), clBlue);
}

// ---- the lists of post-processors and elements ----

TEST_F(Form1Test, ListsShowFileNamesCutAtTheFirstDotSortedWithoutFolders) {
    // Each name probes one rule: two dots, another extension, mixed case, a hidden file, and a
    // subfolder whose name and content must both stay out.
    for (const char* file :
         {"postprocessor/Mach3 CNC.ppc", "postprocessor/a.b.ppc", "postprocessor/zeta.txt",
          "postprocessor/Alpha.ppc", "postprocessor/.hidden.ppc", "postprocessor/x.y/inside.ppc",
          "frames/Рамка 1.bmp", "frames/heart.bmp"})
        Touch(folder_ / file);
    TForm1& f = Start();
    auto items = [](QComboBox* list) {
        std::vector<std::string> names;
        for (int i = 0; i < list->count(); ++i) names.push_back(list->itemText(i).toStdString());
        return names;
    };
    // Sorted without regard to case: by character codes "a" would come after "Mach3 CNC".
    // "a.b.ppc" is cut to "a", and "zeta.txt" shows that the extension is no condition.
    EXPECT_EQ(items(f.cbb1), (std::vector<std::string>{"a", "Alpha", "Mach3 CNC", "zeta"}));
    EXPECT_EQ(items(f.cbb2), (std::vector<std::string>{"heart", "Рамка 1"}));
    // The prompt is shown in the box but is not among the items counted above.
    EXPECT_EQ(f.cbb1->currentText().toStdString(), "<Сделайте выбор>");
    EXPECT_EQ(f.cbb2->currentText().toStdString(), "<Сделайте выбор>");
}

TEST_F(Form1Test, MissingFoldersLeaveTheListsEmpty) {
    TForm1& f = Start();
    // Folders that do not exist are no error: the window starts and the lists simply have no
    // entries.
    EXPECT_EQ(f.cbb1->count(), 0);
    EXPECT_EQ(f.cbb2->count(), 0);
}

// ---- work-size fields, spinner and zero point ----

struct TSpinCase {
    const char* Start;
    bool Up;
    const char* Expected;
};

// GoogleTest finds this by the argument's namespace and uses it to print the parameter; without it
// the report would show raw bytes.
void PrintTo(const TSpinCase& c, std::ostream* out) { *out << c.Start << (c.Up ? " up" : " down"); }

class DotSizeSpinner : public Form1Test, public ::testing::WithParamInterface<TSpinCase> {};

TEST_P(DotSizeSpinner, StepsInWholeHundredths) {
    TForm1& f = Start();
    // Kept as text in the case, because the spinner reads the field's text and the result is
    // compared as text too.
    f.edt1->setText(GetParam().Start);
    (GetParam().Up ? f.vrspnr1->UpButton() : f.vrspnr1->DownButton())->click();
    EXPECT_EQ(Text(f.edt1), GetParam().Expected);
    EXPECT_TRUE(dialogs_.Shown().empty());
}

// The step is 0.01 and the result stays between 0.01 and 1. A step that would leave that range is
// dropped whole: 0.015 down would be 0.005, so 0.015 stays, while 0.025 may still go to 0.015.
INSTANTIATE_TEST_SUITE_P(
    Steps, DotSizeSpinner,
    ::testing::Values(TSpinCase{"0.99", true, "1"}, TSpinCase{"1", true, "1"},
                      TSpinCase{"0.5", true, "0.51"}, TSpinCase{"0.03", false, "0.02"},
                      TSpinCase{"0.02", false, "0.01"}, TSpinCase{"0.01", false, "0.01"},
                      TSpinCase{"0.025", false, "0.015"}, TSpinCase{"0.015", false, "0.015"}));

TEST_F(Form1Test, SpinnerStepUpdatesDpiSizesAndTheRulerStep) {
    TForm1& f = Start();
    f.edt1->setText("0.09");
    f.edt5->setText("400");
    f.edt6->setText("300");
    f.vrspnr1UpClick();
    // One step from 0.09 gives 0.1, and the rest follows from it: 25.4 / 0.1 = 254 dpi, 400 x 0.1
    // = 40 mm, 300 x 0.1 = 30 mm and 1 / 0.1 = 10 dots per mm.
    EXPECT_EQ(Text(f.edt1), "0.1");
    EXPECT_EQ(Text(f.edt4), "254");
    EXPECT_EQ(Text(f.edt2), "40");
    EXPECT_EQ(Text(f.edt3), "30");
    EXPECT_DOUBLE_EQ(f.Shared.DotSizeMm, 0.1);
    EXPECT_EQ(f.Shared.DotsPerMmRounded, 10);
    // The step also rebuilds the view picture, which has to match the size of the widget that
    // shows it.
    EXPECT_EQ(f.Shared.ViewBitmap.Width(), f.img1->width());
    EXPECT_EQ(f.Shared.ViewBitmap.Height(), f.img1->height());
}

TEST_F(Form1Test, ANumberFieldWithoutANumberIsReportedAndTheProgramGoesOn) {
    TForm1& f = Start();
    // Typing cannot put such a text in; the settings file can.
    f.edt1->setText("0.2mm");
    f.vrspnr1->UpButton()->click();
    EXPECT_EQ(dialogs_.Messages(),
              std::vector<std::string>{"'0.2mm' is not a valid floating point value"});
    EXPECT_EQ(dialogs_.Shown()[0].Kind, TMessageKind::Error);
    f.edt1->setText("0.2");
    // After the reported failure the same button must work again: 0.2 plus one step.
    f.vrspnr1->UpButton()->click();
    EXPECT_EQ(Text(f.edt1), "0.21");
}

TEST_F(Form1Test, EnterConvertsBetweenMillimetresAndDpi) {
    TForm1& f = Start();
    f.edt4->setText("254");
    emit f.edt4->returnPressed();
    EXPECT_EQ(Text(f.edt1), "0.1");
    // A deliberately wrong dpi figure, so that Enter in the dot size field has something to
    // correct: 25.4 / 0.1 = 254.
    f.edt4->setText("1");
    emit f.edt1->returnPressed();
    EXPECT_EQ(Text(f.edt4), "254");
    // Other keys do nothing, and Enter leaves the dot size of the view alone.
    f.edt1->setText("0.5");
    // A digit arrives while the field says 0.5; a conversion would have put 50.8 into the dpi
    // field.
    f.edt1KeyPress('5');
    EXPECT_EQ(Text(f.edt4), "254");
    EXPECT_EQ(f.Shared.DotSizeMm, 0);
    f.edt4->setText("0");
    emit f.edt4->returnPressed();
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"Floating point division by zero"});
    EXPECT_EQ(Text(f.edt1), "0.5");
}

TEST_F(Form1Test, ConversionsFailAsTheFloatingPointUnitDoes) {
    TForm1& f = Start();
    struct {
        QLineEdit* Field;
        const char* Typed;
        const char* Message;
    } cases[] = {{f.edt4, "0", "Floating point division by zero"},
                 {f.edt1, "0", "Floating point division by zero"},
                 // The smallest dot sizes give more dots per inch than a number holds.
                 {f.edt1, "1E-4940", "Floating point overflow"}};
    for (const auto& c : cases) {
        // Both fields are reset in each round, so the last check can tell that the failed
        // conversion left the opposite field alone.
        f.edt1->setText("0.2");
        f.edt4->setText("127");
        c.Field->setText(c.Typed);
        emit c.Field->returnPressed();
        ASSERT_FALSE(dialogs_.Messages().empty()) << c.Typed;
        // Messages pile up over the rounds, so the newest is taken here and the total of three is
        // checked after the loop.
        EXPECT_EQ(dialogs_.Messages().back(), c.Message) << c.Typed;
        EXPECT_EQ(Text(c.Field == f.edt1 ? f.edt4 : f.edt1), c.Field == f.edt1 ? "127" : "0.2");
    }
    EXPECT_EQ(dialogs_.Messages().size(), 3u);
}

class ScaleButtons : public Form1Test {
protected:
    TForm1& StartWith400x300() {
        TForm1& f = Start();
        f.Shared.SourceBitmap = TBitmap(400, 300, TPixelFormat::pf32bit);
        f.Shared.WorkBitmap = TBitmap(400, 300, TPixelFormat::pf32bit);
        // Just the work picture is painted red. The source keeps its own content, so the colour
        // after scaling tells which of the two was scaled.
        f.Shared.WorkBitmap.Canvas().Brush.Color = clRed;
        f.Shared.WorkBitmap.Canvas().FillRect(Rect(0, 0, 400, 300));
        f.edt1->setText("0.1");
        return f;
    }
};

TEST_F(ScaleButtons, WidthButtonScalesTheWorkPictureToTheMillimetres) {
    TForm1& f = StartWith400x300();
    // 20 mm / 0.1 mm = 200 pixels, half of 400, so the height goes from 300 to 150 pixels, which
    // is 15 mm.
    f.edt2->setText("20");
    f.btn5->click();
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(f.Shared.SourceBitmap.Width(), 200);
    EXPECT_EQ(f.Shared.SourceBitmap.Height(), 150);
    EXPECT_EQ(f.Shared.WorkBitmap.Width(), 200);
    EXPECT_EQ(f.Shared.WorkBitmap.Height(), 150);
    // The source of the scaling is the work picture.
    EXPECT_EQ(f.Shared.SourceBitmap.Canvas().Pixels(100, 75) & 0xFFFFFF, clRed);
    EXPECT_EQ(Text(f.edt2), "20");
    EXPECT_EQ(Text(f.edt5), "200");
    EXPECT_EQ(Text(f.edt3), "15");
    EXPECT_EQ(Text(f.edt6), "150");
    // Scaling replaces the source picture, so its accessor must be bound to the picture that is
    // there now.
    EXPECT_EQ(f.Shared.SourcePixels->Bitmap, &f.Shared.SourceBitmap);
}

TEST_F(ScaleButtons, HeightButtonKeepsTheProportions) {
    TForm1& f = StartWith400x300();
    // 15 mm / 0.1 mm = 150 pixels, half of 300; the width follows to 200 pixels or 20 mm.
    f.edt3->setText("15");
    f.btn6->click();
    EXPECT_EQ(f.Shared.SourceBitmap.Width(), 200);
    EXPECT_EQ(f.Shared.SourceBitmap.Height(), 150);
    EXPECT_EQ(Text(f.edt2), "20");
}

TEST_F(ScaleButtons, EmptyFieldsDoNothingAndZeroStopsBeforeThePictureChanges) {
    TForm1& f = StartWith400x300();
    // First the size field is empty, then the dot size while the height is filled in; either is
    // enough to make the button do nothing.
    f.edt2->setText("");
    f.btn5->click();
    f.edt1->setText("");
    f.edt3->setText("15");
    f.btn6->click();
    EXPECT_TRUE(dialogs_.Shown().empty());
    for (const char* dotSize : {"0.1", "0"}) {
        f.edt1->setText(dotSize);
        // Each round has one zero: a width of 0 at 0.1 mm, then a width of 20 at a dot size of 0.
        // The std::string makes == compare the characters rather than two pointers.
        f.edt2->setText(dotSize == std::string("0") ? "20" : "0");
        f.btn5->click();
    }
    EXPECT_EQ(dialogs_.Messages(), (std::vector<std::string>{"Floating point division by zero",
                                                             "Floating point division by zero"}));
    EXPECT_EQ(f.Shared.SourceBitmap.Width(), 400);
    EXPECT_EQ(f.Shared.SourceBitmap.Height(), 300);
}

TEST_F(ScaleButtons, ScalingAveragesTheAreaEachNewPixelCovers) {
    TForm1& f = StartWith400x300();
    // Columns one pixel wide alternate, so taking single pixels while halving the width would
    // yield pure black or pure white.
    f.Shared.WorkBitmap = Picture(400, 300, [](int x, int) { return x % 2 ? clWhite : clBlack; });
    f.edt2->setText("20");
    f.btn5->click();
    // Each new pixel covers one black and one white column: grey, not either of them.
    const TColor c = ColourAt(f.Shared.SourceBitmap, 100, 75);
    // The mean of 0 and 255 is 127.5; the tolerance of 2 leaves room for rounding.
    EXPECT_NEAR(RedOf(c), 128, 2);
    EXPECT_EQ(RedOf(c), GreenOf(c));
    EXPECT_EQ(GreenOf(c), BlueOf(c));
}

TEST_F(ScaleButtons, AOneRowResultLeavesBothPicturesAlike) {
    // 300 rows down to one: the accessor cannot measure a row step in it, yet the work
    // picture and the view follow the scaled picture as always.
    TForm1& f = StartWith400x300();
    // 0.1 mm at 0.1 mm per dot is one row; the width comes to 400 / 300 = 1.33, which ends as one
    // pixel.
    f.edt3->setText("0.1");
    f.btn6->click();
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(f.Shared.SourceBitmap.Width(), 1);
    EXPECT_EQ(f.Shared.SourceBitmap.Height(), 1);
    EXPECT_TRUE(SameBits(f.Shared.WorkBitmap, f.Shared.SourceBitmap));
    EXPECT_EQ(Text(f.edt6), "1");
}

TEST_F(Form1Test, ZeroPointButtonsSetTheFlagsTheCentreNone) {
    TForm1& f = Start();
    // They are disabled until a picture is opened, and click() on a disabled button has no effect.
    for (QRadioButton* corner : {f.rb1, f.rb2, f.rb3, f.rb4, f.rb18}) corner->setEnabled(true);
    struct {
        QRadioButton* Button;
        bool BottomLeft, TopLeft, BottomRight, TopRight;
    } cases[] = {{f.rb3, false, false, true, false},
                 {f.rb2, false, true, false, false},
                 {f.rb4, false, false, false, true},
                 {f.rb18, false, false, false, false},
                 {f.rb1, true, false, false, false}};
    // rb1 is checked from the start, so its case comes last, when the click really changes
    // something. All four flags are checked each time, because the previous corner must be cleared
    // as well.
    for (const auto& c : cases) {
        c.Button->click();
        EXPECT_EQ(f.Shared.ZeroBottomLeft, c.BottomLeft) << c.Button->objectName().toStdString();
        EXPECT_EQ(f.Shared.ZeroTopLeft, c.TopLeft) << c.Button->objectName().toStdString();
        EXPECT_EQ(f.Shared.ZeroBottomRight, c.BottomRight) << c.Button->objectName().toStdString();
        EXPECT_EQ(f.Shared.ZeroTopRight, c.TopRight) << c.Button->objectName().toStdString();
    }
}

TEST_F(Form1Test, ResizingSetsTheStatusPanelWidths) {
    TForm1& f = Start();
    f.resize(1000, 700);
    f.FormCanResize();
    // The two right panels have 120 pixels each and the first takes the rest: 1000 - 240 = 760.
    EXPECT_EQ(f.stat1->PanelWidth(0), 760);
    EXPECT_EQ(f.stat1->PanelWidth(1), 120);
    EXPECT_EQ(f.stat1->PanelWidth(2), 120);
    EXPECT_EQ(f.Shared.ViewBitmap.Width(), f.img1->width());
}

// ---- panning ----

TEST_F(Form1Test, DraggingThePicturePansTheView) {
    TForm1& f = Start();
    f.show();
    f.Shared.ViewOffsetX = 35;
    f.Shared.ViewOffsetY = 5;
    auto drag = [&](QPoint from, QPoint to, Qt::MouseButton button) {
        SendMouse(f.img1, QEvent::MouseButtonPress, from, button, button);
        // The move halfway catches double counting. Offsets must follow the distance from the
        // press: adding both moves, 50 and 100, to the running offset would end at 185 instead of
        // 135.
        SendMouse(f.img1, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button);
        SendMouse(f.img1, QEvent::MouseMove, to, Qt::NoButton, button);
        SendMouse(f.img1, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    };
    drag({100, 100}, {200, 100}, Qt::LeftButton);
    EXPECT_EQ(f.Shared.ViewOffsetX, 135);
    EXPECT_EQ(f.Shared.ViewOffsetY, 5);
    // The right button pans as well, and this drag goes on from the first: 135 - 20 = 115 and 5 +
    // 40 = 45.
    drag({50, 50}, {30, 90}, Qt::RightButton);
    EXPECT_EQ(f.Shared.ViewOffsetX, 115);
    EXPECT_EQ(f.Shared.ViewOffsetY, 45);
    EXPECT_FALSE(f.Shared.ViewDragging);
    // Shared now holds the 0.2 of the dot size field and the checked bottom-left corner, although
    // the dot size there is 0 right after a start.
    EXPECT_DOUBLE_EQ(f.Shared.DotSizeMm, 0.2);
    EXPECT_TRUE(f.Shared.ZeroBottomLeft);
    // With a tool on, dragging does not pan.
    f.Shared.EraserActive = true;
    drag({100, 100}, {300, 300}, Qt::LeftButton);
    EXPECT_EQ(f.Shared.ViewOffsetX, 115);
}

// ---- status line, About and web links ----

TEST_F(Form1Test, StatusLineClearsOverTheBarePanelAndTheStatusBarOnly) {
    TForm1& f = Start();
    f.show();
    const std::string path = "/home/user/photo.jpg";
    auto moveOver = [&](QWidget* target, QPoint at) {
        // Refilled before each move, so an empty result is the work of that move and not of an
        // earlier one.
        f.stat1->SetPanelText(0, path);
        SendMouse(target, QEvent::MouseMove, at);
        return f.stat1->PanelText(0);
    };
    EXPECT_EQ(moveOver(f.img1, {20, 20}), path);
    // A move over a label of the panel reaches the panel, but over a control.
    EXPECT_EQ(moveOver(f.pnl1, f.vrlbl6->geometry().center()), path);
    EXPECT_EQ(moveOver(f.pnl1, {2, 2}), "");
    EXPECT_EQ(moveOver(f.stat1, {5, 5}), "");
    // One pixel right of the view, where the point belongs to the central widget itself.
    EXPECT_EQ(moveOver(f.centralWidget(), {f.img1->width() + 1, 10}), "");
    EXPECT_EQ(f.stat1->PanelText(1), "");
    EXPECT_EQ(f.stat1->PanelText(2), "");
}

TEST_F(Form1Test, AboutShowsOneWindowAndClosesWithItsButton) {
    TForm1& f = Start();
    f.show();
    f.N20->trigger();
    // A second command must reuse the window already open; the search among the children below
    // would otherwise find two.
    f.N20->trigger();
    EXPECT_EQ(f.findChildren<TForm3*>().size(), 1);
    TForm3* about = f.Form3;
    ASSERT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle().toStdString(), "О Программе");
    EXPECT_EQ(about->size(), QSize(359, 226));
    EXPECT_EQ(about->lbl7->text().toStdString(), "Pyrolux 2020");
    EXPECT_EQ(about->btn2->size(), QSize(75, 31));
    EXPECT_FALSE(about->isModal());
    about->btn2->click();
    // Reading the pointer after the button means that closing hides the window and does not delete
    // it.
    EXPECT_FALSE(about->isVisible());
}

TEST_F(Form1Test, WebCommandsHandTheirAddressesToTheDesktop) {
    WriteIni(
        "[Links]\nsite=https://example.org/\nupdates=https://example.org/new\n"
        "donation=https://example.org/give\n");
    TForm1& f = Start();
    EXPECT_EQ(f.N43->text().toStdString(), "https://example.org/");
    f.N43->trigger();
    f.N29->trigger();
    // A release on the label is enough to follow the link. The About window was not opened here,
    // so Form3 and its label have to exist without the command.
    SendMouse(f.Form3->lbl8, QEvent::MouseButtonRelease, f.Form3->lbl8->rect().center(),
              Qt::LeftButton);
    // One list for all three, in the order of the actions, so a swapped address shows up as well.
    EXPECT_EQ(opener_.Opened,
              (std::vector<std::string>{"https://example.org/", "https://example.org/new",
                                        "https://example.org/give"}));
    EXPECT_TRUE(dialogs_.Shown().empty());
}

// ---- the dialog seam ----

TEST(QtFileFilter, TurnsDescriptionPatternPairsIntoQtFilters) {
    // A pattern is added in brackets where the description lacks one, and not repeated where it
    // has one. Semicolons between patterns become blanks, pairs are joined with two semicolons,
    // and an empty filter stays empty.
    struct {
        const char* Filter;
        const char* Expected;
    } cases[] = {
        {"JPEG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp",
         "JPEG Image File (*.jpg);;Bitmaps (*.bmp)"},
        {"G-code|*.nc", "G-code (*.nc)"},
        {"Pictures|*.jpg;*.bmp", "Pictures (*.jpg *.bmp)"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(QtFileFilter(c.Filter), c.Expected) << c.Filter;
}

TEST(RecentFolders, RememberTheFolderOfTheChosenFilePerKind) {
    TRecentFolders folders;
    // Remembers the parent folder of the file for this kind alone. The path need not exist, since
    // just its text is used.
    folders.RememberFileOf(kPictureFolder, "/srv/photos/cat.jpg");
    folders.RememberFileOf(kGcodeFolder, "job.nc");  // no folder: nothing to remember
    EXPECT_EQ(folders.Folder(kPictureFolder), fs::path("/srv/photos"));
    EXPECT_TRUE(folders.Folder(kGcodeFolder).empty());
}

}  // namespace
}  // namespace pyrolux
