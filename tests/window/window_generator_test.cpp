// The generator in the main window: the job read from the controls, the save dialog and
// the name it really writes, the progress window, the summary, and a job that stops
// half-way (a script error, Cancel, closing the window) leaving no file behind.

#include <sys/stat.h>

#include <QCheckBox>
#include <QImage>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>

#include "gcode/postprocessor_file.h"
#include "gcode/script_host.h"
#include "window/form4.h"
#include "window_gcode_fixture.h"

namespace pyrolux {
namespace {

// StartNC reports the eight parameters and MARKER; a black dot is "X<x> Y<y>", a white
// one nothing; the contour cut's calls show their arguments.
constexpr std::string_view kProbe =
    "FILE_EXTENSION = \"nc\"\r\n"
    "DESCRIPTION = \"Probe\"\r\n"
    "LASER_CUT = \"CUT\"\r\n"
    "Function StartNC()\r\n"
    "  StartNC = Feedrate & \" \" & Burn_time & \" \" & Image_Width & \" \" & Image_Height & \" \" "
    "& _\r\n"
    "    Pixel_Size & \" \" & LaserPower & \" \" & CutContur & \" \" & CutVal & vbCrLf & MARKER\r\n"
    "End Function\r\n"
    "Function GetPixel(x, y, v)\r\n"
    "  If v < 128 Then GetPixel = \"X\" & x & \" Y\" & y\r\n"
    "End Function\r\n"
    "Function RAPID_MOVE(x, y, f)\r\n"
    "  RAPID_MOVE = \"R\" & x & \" \" & y & \" \" & f\r\n"
    "End Function\r\n"
    "Function FEED_MOVE(x, y, f)\r\n"
    "  FEED_MOVE = \"F\" & x & \" \" & y & \" \" & f\r\n"
    "End Function\r\n"
    "Function EndNC()\r\n"
    "  EndNC = \"END\"\r\n"
    "End Function\r\n";

const std::string kRussianCancel = "Создание программы прервано, файл не записан.";

class GeneratorWindowTest : public GcodeWindowTest {
protected:
    // A window with the probe script chosen and a 3 x 2 picture with two black dots:
    // bottom-left and top-right.
    TForm1& StartWithProbe() {
        WriteScript("Probe", kProbe);
        TForm1& f = Start();
        Choose(f, "Probe");
        UsePicture(f, Dots(3, 2, {{0, 1}, {2, 0}}));
        return f;
    }
};

TEST_F(GeneratorWindowTest, TheJobComesFromTheControls) {
    TForm1& f = StartWithProbe();
    f.edt8->setText("450");
    f.edt7->setText("3");
    f.edt1->setText("0.5");
    f.vrsldr1->setValue(1000);
    f.chk2->setChecked(true);
    f.edt14->setText("2");
    f.rb3->setEnabled(true);
    f.rb3->setChecked(true);
    const fs::path chosen = Chosen("job");
    f.btn1->click();

    // Bottom-right zero point, W = 1.5 mm, H = 1 mm: the frame, the two dots from the
    // bottom row, then the contour cut of two passes at the feed rate.
    const std::vector<std::string> expected = {
        "450 3 3 2 0.5 1000 -1 2",
        "M03 S1",
        "G00 X-1.5 Y0",
        "G00 X-1.5 Y1",
        "G00 X0 Y1",
        "G00 X0 Y0",
        "X-1 Y0",
        "X0 Y0.5",
        "R0 0 0",
        "CUT",
        "F-1.5 0 450",
        "F-1.5 1 450",
        "F0 1 450",
        "F0 0 450",
        "F-1.5 0 450",
        "F-1.5 1 450",
        "F0 1 450",
        "F0 0 450",
        "END",
    };
    EXPECT_EQ(CrLfLines(fs::path(chosen.string() + ".nc")), expected);
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"job.nc"});
}

TEST_F(GeneratorWindowTest, TheZeroPointButtonDecidesTheFrame) {
    // 3 x 2 dots of 0.2 mm: W = 0.6, H = 0.4. The first corner of MARKER tells them apart.
    struct {
        QRadioButton* TForm1::*Button;
        const char* FirstCorner;
    } cases[] = {
        {&TForm1::rb1, "G00 X0 Y0.4"},     {&TForm1::rb2, "G00 X0.6 Y0"},
        {&TForm1::rb3, "G00 X-0.6 Y0"},    {&TForm1::rb4, "G00 X0 Y-0.4"},
        {&TForm1::rb18, "G00 X-0.3 Y0.2"},
    };
    TForm1& f = StartWithProbe();
    for (const auto& c : cases) {
        QRadioButton* button = f.*c.Button;
        button->setEnabled(true);
        button->setChecked(true);
        const fs::path chosen = Chosen(button->objectName().toStdString());
        f.btn1->click();
        const std::vector<std::string> lines = CrLfLines(fs::path(chosen.string() + ".nc"));
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[2], c.FirstCorner) << button->objectName().toStdString();
    }
}

TEST_F(GeneratorWindowTest, TheSummaryReportsTheTimeOfTheInjectedClock) {
    struct {
        std::uint64_t ElapsedMs;
        bool English;
        std::string Expected;
    } cases[] = {
        {75000, false,
         "Программа job.nc успешно создана !\r\nВремя создания программы: 1мин. 15сек.\r\n"
         "Кол-во точек в программе: 1шт.\r\nРазмер изображения:3x2пикс."},
        {59900, true,
         "Programm job.nc successfully created !\r\nProgram creation time: 0min. 59sec.\r\n"
         "Number of points in the program: 1pcs.\r\nSize of the image:3x2pix."},
    };
    for (const auto& c : cases) {
        TForm1& f = StartWithProbe();
        if (c.English) {
            f.Shared.LangText[5] = "mm";
            f.Shared.LangText[37] = "Reading points";
        }
        dialogs_.ClearShown();
        Chosen("job");
        // The scan takes its time between the tick noted when it starts and the end.
        AtNextPump([&] { clock_.Advance(c.ElapsedMs); });
        f.btn1->click();
        // Two dots written, h = 2: 2 - 2 + 1 points.
        EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{c.Expected});
        EXPECT_EQ(f.Form4->lbl1->text().toStdString(),
                  c.English ? "Reading points" : "Обрабатываю точки.....");
        EXPECT_FALSE(f.Form4->isVisible());
        fs::remove(Output() / "job.nc");
    }
}

TEST_F(GeneratorWindowTest, TheExtensionIsAlwaysAppendedAndOnlyTheRealNameIsAskedAbout) {
    TForm1& f = StartWithProbe();
    // A file of the chosen name is not the one written: no question about it.
    WriteBytes(Output() / "job.nc", "keep");
    Chosen("job.nc");
    f.nc1->trigger();
    ASSERT_EQ(CountShown("save"), 1u);
    EXPECT_EQ(dialogs_.Shown().front().Filter, "G-code|*.nc");
    EXPECT_EQ(ReadBytes(Output() / "job.nc"), "keep");
    ASSERT_TRUE(fs::exists(Output() / "job.nc.nc"));
    EXPECT_EQ(dialogs_.Messages().size(), 1u) << "the summary alone";

    // The file that is really written exists now: No to replacing it shows the dialog
    // again, Yes replaces it.
    WriteBytes(Output() / "job.nc.nc", "old");
    dialogs_.ClearShown();
    Chosen("job.nc");
    Chosen("job.nc");
    dialogs_.MessageAnswers = {TMessageAnswer::No, TMessageAnswer::Yes};
    f.nc1->trigger();
    EXPECT_EQ(CountShown("save"), 2u);
    const std::vector<std::string> messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 3u) << "two questions and the summary";
    const std::string question =
        "Файл " + (Output() / "job.nc.nc").string() + " уже существует. Заменить его ?";
    EXPECT_EQ(messages[0], question);
    EXPECT_EQ(messages[1], question);
    EXPECT_NE(ReadBytes(Output() / "job.nc.nc"), "old");
    EXPECT_EQ(ReadBytes(Output() / "job.nc"), "keep");
}

TEST_F(GeneratorWindowTest, DecliningToReplaceAndCancellingWritesNothing) {
    TForm1& f = StartWithProbe();
    WriteBytes(Output() / "job.nc", "old");
    Chosen("job");
    dialogs_.MessageAnswers = {TMessageAnswer::No};
    f.btn1->click();  // the second save dialog is cancelled
    EXPECT_EQ(CountShown("save"), 2u);
    EXPECT_EQ(ReadBytes(Output() / "job.nc"), "old");
    EXPECT_EQ(dialogs_.Messages().size(), 1u) << "the question, no summary";
}

TEST_F(GeneratorWindowTest, AFolderOrAPipeOfTheNameIsRefusedBeforeTheQuestion) {
    TForm1& f = StartWithProbe();
    fs::create_directories(Output() / "folder.nc");
    ASSERT_EQ(::mkfifo((Output() / "pipe.nc").c_str(), 0644), 0);
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"folder", "Is a directory"},
        {"pipe", "Not a regular file (a device, a pipe or a socket)"},
    };
    for (const auto& c : cases) {
        dialogs_.ClearShown();
        const fs::path target = Chosen(c.name).string() + ".nc";
        f.btn1->click();
        EXPECT_EQ(dialogs_.Messages(),
                  std::vector<std::string>{"Cannot create file \"" + target.string() + "\". " +
                                           c.reason});
    }
    EXPECT_TRUE(fs::is_directory(Output() / "folder.nc"));
    EXPECT_TRUE(fs::is_fifo(Output() / "pipe.nc"));
}

TEST_F(GeneratorWindowTest, NoPostprocessorChosenOrAMissingScriptStopsBeforeTheSaveDialog) {
    TForm1& f = StartWithProbe();
    struct {
        const char* Choice;
        std::string Message;
    } cases[] = {
        {"<Сделайте выбор>", "Не выбран постпроцессор !"},
        {"Absent", "File not found: \"" + PostprocessorPath("Absent").string() + "\""},
    };
    for (const auto& c : cases) {
        dialogs_.ClearShown();
        Choose(f, c.Choice);
        Chosen("job");
        f.btn1->click();
        EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{c.Message}) << c.Choice;
        EXPECT_EQ(CountShown("save"), 0u) << c.Choice;
        dialogs_.FileAnswers.clear();
    }
    EXPECT_TRUE(OutputNames().empty());
}

// After a job, however it ended: the progress window is closed and the window's
// commands work again.
void ExpectStoppedCleanly(TForm1& f) {
    EXPECT_FALSE(f.Form4->isVisible());
    EXPECT_FALSE(f.Generating());
    EXPECT_TRUE(f.centralWidget()->isEnabled());
    EXPECT_TRUE(f.menuBar()->isEnabled());
}

TEST_F(GeneratorWindowTest, AScriptErrorHalfWayIsShownAndLeavesNoFile) {
    WriteScript("Faulty",
                "FILE_EXTENSION = \"nc\"\r\n"
                "Function StartNC() : StartNC = \"START\" : End Function\r\n"
                "Function GetPixel(x, y, v)\r\n"
                "  If y > 0 Then GetPixel = 1 / 0 Else GetPixel = \"X\" & x\r\n"
                "End Function\r\n");
    TForm1& f = Start();
    Choose(f, "Faulty");
    UsePicture(f, Dots(3, 4));
    Chosen("job");
    f.btn1->click();
    const std::vector<std::string> messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Division by zero"), std::string::npos) << messages[0];
    EXPECT_TRUE(OutputNames().empty());
    ExpectStoppedCleanly(f);
}

TEST_F(GeneratorWindowTest, CancelStopsTheJobAndLeavesNoFile) {
    TForm1& f = StartWithProbe();
    UsePicture(f, Dots(3, 6, {{0, 0}}));
    Chosen("job");
    // Cancel is clicked when the window first processes its events: after two rows.
    AtNextPump([&] { f.Form4->btn1->click(); });
    f.btn1->click();
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{kRussianCancel});
    EXPECT_TRUE(OutputNames().empty());
    ExpectStoppedCleanly(f);

    // The next job starts afresh: Cancel is offered again and the job runs to its end.
    bool cancelOffered = false;
    AtNextPump([&] { cancelOffered = f.Form4->btn1->isEnabled(); });
    Chosen("job");
    f.btn1->click();
    EXPECT_TRUE(cancelOffered);
    EXPECT_EQ(OutputNames(), std::vector<std::string>{"job.nc"});
}

TEST_F(GeneratorWindowTest, CancelReachesIntoOneLongScriptCall) {
    // The first dot takes a very long time; Cancel must stop it inside that one call.
    WriteScript("Slow",
                "FILE_EXTENSION = \"nc\"\r\n"
                "Dim Calls, n\r\n"
                "Calls = 0\r\n"
                "Function GetPixel(x, y, v)\r\n"
                "  Calls = Calls + 1\r\n"
                "  If Calls = 1 Then\r\n"
                "    n = 0\r\n"
                "    Do While n < 100000000\r\n"
                "      n = n + 1\r\n"
                "    Loop\r\n"
                "  End If\r\n"
                "End Function\r\n");
    TSteppingClock clock;
    TForm1& f = StartWithClock(clock);
    Choose(f, "Slow");
    UsePicture(f, Dots(3, 4));
    Chosen("job");
    AtNextPump([&] { f.Form4->btn1->click(); });
    f.btn1->click();
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{kRussianCancel});
    EXPECT_EQ(f.PostprocessorHost().Eval("Calls"), "1") << "stopped inside the first call";
    EXPECT_TRUE(OutputNames().empty());
    ExpectStoppedCleanly(f);
}

TEST_F(GeneratorWindowTest, EndlessTopLevelCodeGetsTheProgressWindowWithCancel) {
    // The script's own code runs when a generation adds it, before the save dialog: it
    // runs under the same guard as a pixel call, and its progress window offers Cancel.
    const std::string endless = "FILE_EXTENSION = \"nc\"\nDo : Loop\n";
    WriteScript("Endless", endless);
    TSteppingClock clock;
    TForm1& f = StartWithClock(clock);
    Choose(f, "Endless");
    UsePicture(f, Dots(3, 4));
    Chosen("job");
    std::string label;
    QTimer poll;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Without a progress window the loop would never end: the test stops it.
        if (++polls > 20000) f.PostprocessorHost().Control().RequestInterrupt();
        if (!f.Form4->isVisible() || !f.Form4->btn1->isEnabled()) return;
        label = f.Form4->lbl1->text().toStdString();
        f.Form4->btn1->click();
    });
    poll.start(0);
    f.btn1->click();
    poll.stop();
    EXPECT_EQ(label, "Загружаю постпроцессор...");
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{kRussianCancel});
    EXPECT_EQ(CountShown("save"), 0u);
    EXPECT_TRUE(OutputNames().empty());
    EXPECT_EQ(ReadBytes(folder_ / "postprocessor" / "Endless.ppc"), endless)
        << "not rewritten: it did not load";
    ExpectStoppedCleanly(f);
    EXPECT_EQ(f.Form4->lbl1->text().toStdString(), "Обрабатываю точки.....") << "the label is back";
}

TEST_F(GeneratorWindowTest, WhileTheJobRunsOnlyTheProgressWindowWorks) {
    TForm1& f = StartWithProbe();
    UsePicture(f, Dots(3, 4));
    Chosen("job");
    struct TLook {
        bool ProgressShown, PanelEnabled, MenusEnabled;
        int Position, Maximum;
    };
    std::vector<TLook> looks;
    std::function<void()> look = [&] {
        if (!f.Generating()) return;
        looks.push_back({f.Form4->isVisible(), f.centralWidget()->isEnabled(),
                         f.menuBar()->isEnabled(), f.Form4->pb1->value(), f.Form4->pb1->maximum()});
        if (looks.size() == 1) {
            // Other commands: the power box and the post-processor folder.
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(f.vrnm1, &release);
            f.N23->trigger();
        }
        AtNextPump(look);
    };
    AtNextPump(look);
    f.btn1->click();

    // Four rows: the bar moves after rows 2 and 4, and stops at its maximum h - 1.
    ASSERT_EQ(looks.size(), 2u);
    for (const TLook& l : looks) {
        EXPECT_TRUE(l.ProgressShown);
        EXPECT_FALSE(l.PanelEnabled);
        EXPECT_FALSE(l.MenusEnabled);
        EXPECT_EQ(l.Maximum, 3);
    }
    EXPECT_EQ(looks[0].Position, 2);
    EXPECT_EQ(looks[1].Position, 3);
    EXPECT_EQ(CountShown("input"), 0u);
    EXPECT_TRUE(opener_.Opened.empty());
    ASSERT_TRUE(fs::exists(Output() / "job.nc"));
    ExpectStoppedCleanly(f);
    // And afterwards they run again.
    f.N23->trigger();
    EXPECT_EQ(opener_.Opened.size(), 1u);
}

TEST_F(GeneratorWindowTest, TheProgressWindowLooksAsDesigned) {
    TForm1& f = Start();
    TForm4& p = *f.Form4;
    EXPECT_EQ(p.size(), QSize(473, 52));
    EXPECT_TRUE(p.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(p.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(p.pb1->isTextVisible());
    EXPECT_EQ(p.lbl1->text().toStdString(), "Обрабатываю точки.....");
    // The black outline runs from (0, 0) to (width - 5, height - 5), that corner
    // excluded; the label, the bar and Cancel lie inside it.
    const QRect outline(0, 0, 473 - 5, 52 - 5);
    for (QWidget* part : {static_cast<QWidget*>(p.lbl1), static_cast<QWidget*>(p.pb1),
                          static_cast<QWidget*>(p.btn1)})
        EXPECT_TRUE(outline.adjusted(1, 1, -1, -1).contains(part->geometry()))
            << part->objectName().toStdString();
    const QImage look = p.grab().toImage();
    EXPECT_EQ(look.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(look.pixelColor(473 - 6, 52 - 6), QColor(Qt::black));
    EXPECT_EQ(look.pixelColor(0, 52 - 6), QColor(Qt::black));
    EXPECT_NE(look.pixelColor(473 - 5, 10), QColor(Qt::black));
    EXPECT_NE(look.pixelColor(10, 52 - 5), QColor(Qt::black));
}

TEST_F(GeneratorWindowTest, ClosingTheWindowDuringTheJobAsksWhetherToStopIt) {
    const std::string question = "Программа ещё создаётся. Прервать создание и закрыть окно ?";
    struct {
        TMessageAnswer Answer;
        bool Written;
        bool WindowOpen;
    } cases[] = {
        {TMessageAnswer::No, true, true},
        {TMessageAnswer::Yes, false, false},
    };
    for (const auto& c : cases) {
        TForm1& f = StartWithProbe();
        f.show();
        dialogs_.ClearShown();
        Chosen("job");
        dialogs_.MessageAnswers = {c.Answer};
        AtNextPump([&] { f.close(); });
        f.btn1->click();
        QApplication::processEvents();
        const std::vector<std::string> messages = dialogs_.Messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages[0], question);
        // Stopping to close says nothing more; going on ends with the summary.
        EXPECT_EQ(messages.size(), c.Written ? 2u : 1u);
        EXPECT_EQ(fs::exists(Output() / "job.nc"), c.Written);
        EXPECT_EQ(f.isVisible(), c.WindowOpen);
        ExpectStoppedCleanly(f);
        std::error_code ec;
        fs::remove(Output() / "job.nc", ec);
    }
}

}  // namespace
}  // namespace pyrolux
