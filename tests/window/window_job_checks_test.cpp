// What the window checks and says around a generation: numbers refused before the save
// dialog, the question about a colour picture, Escape and the progress figures; and
// around the post-processors: the prompt that is no choice, a click that leaves the
// list, the power box's Cancel, and a desktop that cannot open a file or a folder.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "gcode/picture_colour.h"
#include "window/form4.h"
#include "window/scroll_text.h"
#include "window_gcode_fixture.h"

namespace pyrolux {
namespace {

// Every dot's value; the frame and the contour cut as their calls.
constexpr std::string_view kValues =
    "FILE_EXTENSION = \"nc\"\r\n"
    "DESCRIPTION = \"Values\"\r\n"
    "LASER_CUT = \"CUT\"\r\n"
    "Function StartNC() : StartNC = \"F\" & Feedrate & \" P\" & CutVal : End Function\r\n"
    "Function GetPixel(x, y, v) : GetPixel = v : End Function\r\n"
    "Function RAPID_MOVE(x, y, f) : RAPID_MOVE = \"R\" : End Function\r\n"
    "Function FEED_MOVE(x, y, f) : FEED_MOVE = \"M\" & f : End Function\r\n"
    "Function EndNC() : EndNC = \"END\" : End Function\r\n";

class JobChecksTest : public GcodeWindowTest {
protected:
    TForm1& StartWithValues(const TBitmap& picture) {
        WriteScript("Values", kValues);
        TForm1& f = Start();
        Choose(f, "Values");
        UsePicture(f, picture);
        return f;
    }
};

TEST_F(JobChecksTest, ABadNumberFailsBeforeTheSaveDialog) {
    // Texts the fields cannot be typed into but the settings file can bring.
    struct {
        QLineEdit* TForm1::*Field;
        const char* Text;
        std::string Message;
    } cases[] = {
        {&TForm1::edt14, "abc", "'abc' is not a valid integer value"},
        {&TForm1::edt14, "0", "Значение 0 поля \"Кол-во проходов\" должно быть от 1 до 100."},
        {&TForm1::edt8, "99999",
         "Значение 99999 поля \"Рабочая подача\" должно быть от 0 до 10000."},
        {&TForm1::edt8, "F=300: Do: Loop", "'F=300: Do: Loop' is not a valid integer value"},
        {&TForm1::edt8, "", "'' is not a valid integer value"},
        {&TForm1::edt7, "0x1F", "'0x1F' is not a valid integer value"},
        {&TForm1::edt1, "0",
         "Значение 0 поля \"Размер точки (мм)\" должно быть больше 0, до 9999."},
        {&TForm1::edt1, "0.2mm", "'0.2mm' is not a valid floating point value"},
    };
    TForm1& f = StartWithValues(Dots(3, 2));
    f.chk2->setChecked(true);
    for (const auto& c : cases) {
        QLineEdit* field = f.*c.Field;
        const QString good = field->text();
        field->setText(QString::fromUtf8(c.Text));
        dialogs_.ClearShown();
        Chosen("job");
        f.btn1->click();
        EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{c.Message}) << c.Text;
        EXPECT_EQ(CountShown("save"), 0u) << c.Text;
        EXPECT_TRUE(OutputNames().empty()) << c.Text;
        dialogs_.FileAnswers.clear();
        field->setText(good);
    }
    // In English once a language pack is loaded.
    f.Shared.LangText[5] = "mm";
    f.edt14->setText("0");
    dialogs_.ClearShown();
    f.btn1->click();
    EXPECT_EQ(
        dialogs_.Messages(),
        std::vector<std::string>{"The value 0 of \"Number of passes\" must be from 1 to 100."});
}

TEST_F(JobChecksTest, AColourPictureAsksOnceWhetherToMakeDotsFirst) {
    const TBitmap colour =
        Picture(4, 2, [](int x, int) { return x < 2 ? RGBColor(200, 30, 30) : clWhite; });
    const std::string question =
        "Изображение цветное, а не черно-белое или в оттенках серого: постпроцессор получит только "
        "синюю "
        "составляющую каждой точки.\n\nСделать из него точки (Floyd-Steinberg) перед созданием "
        "программы?\nДа - сделать точки, Нет - продолжить с изображением как есть, Отмена - не "
        "создавать.";

    // Cancel: nothing is asked further, nothing written.
    TForm1& f = StartWithValues(colour);
    dialogs_.MessageAnswers = {TMessageAnswer::Cancel};
    f.btn1->click();
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(dialogs_.Shown()[0].Text, question);
    EXPECT_EQ(dialogs_.Shown()[0].Buttons, TMessageButtons::YesNoCancel);
    EXPECT_TRUE(OutputNames().empty());

    // No: the picture goes as it is (blue bytes 30 and 255), and that picture is not
    // asked about again.
    dialogs_.ClearShown();
    dialogs_.MessageAnswers = {TMessageAnswer::No};
    Chosen("kept");
    f.btn1->click();
    EXPECT_EQ(CrLfLines(Output() / "kept.nc"),
              (std::vector<std::string>{"F300 P1", "30", "30", "255", "255", "255", "255", "30",
                                        "30", "END"}));
    dialogs_.ClearShown();
    Chosen("again");
    f.btn1->click();
    EXPECT_EQ(CountShown("message"), 1u) << "only the summary";

    // Yes, for another colour picture: dots of it, then the job.
    UsePicture(f,
               Picture(4, 2, [](int x, int) { return x < 2 ? RGBColor(20, 30, 200) : clWhite; }));
    dialogs_.ClearShown();
    dialogs_.MessageAnswers = {TMessageAnswer::Yes};
    Chosen("dots");
    f.btn1->click();
    EXPECT_EQ(dialogs_.Messages().front(), question);
    EXPECT_FALSE(PictureHasColour(f.Shared.WorkBitmap));
    for (const std::string& line : CrLfLines(Output() / "dots.nc"))
        if (line != "F300 P1" && line != "END") {
            EXPECT_TRUE(line == "0" || line == "255") << line;
        }
}

TEST_F(JobChecksTest, ADottedOrGreyPictureIsNotAskedAbout) {
    for (const TBitmap& picture : {Dots(3, 2, {{1, 1}}), Picture(3, 2, [](int x, int) {
                                       const auto grey = static_cast<std::uint8_t>(60 * x);
                                       return RGBColor(grey, grey, grey);
                                   })}) {
        TForm1& f = StartWithValues(picture);
        dialogs_.ClearShown();
        Chosen("job");
        f.btn1->click();
        EXPECT_EQ(CountShown("message"), 1u) << "the summary alone";
        fs::remove(Output() / "job.nc");
    }
}

TEST_F(JobChecksTest, EscapeCancelsTheRunningJob) {
    // As a shortcut of the active window, and as a plain key event where the window
    // system made no window active (an X server without a window manager).
    const std::function<void(TForm1&)> presses[] = {
        [](TForm1& f) { QTest::keyClick(&f, Qt::Key_Escape); },
        [](TForm1& f) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(f.centralWidget(), &escape);
        },
    };
    for (const auto& press : presses) {
        TForm1& f = StartWithValues(Dots(3, 6));
        f.show();
        QApplication::setActiveWindow(&f);
        dialogs_.ClearShown();
        Chosen("job");
        AtNextPump([&] { press(f); });
        f.btn1->click();
        EXPECT_EQ(dialogs_.Messages(),
                  std::vector<std::string>{"Создание программы прервано, файл не записан."});
        EXPECT_TRUE(OutputNames().empty());
        EXPECT_FALSE(f.Form4->isVisible());
        // Escape outside a job does nothing.
        press(f);
        EXPECT_EQ(dialogs_.Messages().size(), 1u);
    }
}

TEST_F(JobChecksTest, TheProgressShowsThePercentageAndTheTimeLeft) {
    struct {
        int Done, Total;
        std::uint64_t ElapsedMs;
        bool English;
        const char* Text;
    } cases[] = {
        {0, 100, 5000, false, "0 %"},           {10, 100, 500, false, "10 %"},  // too early to tell
        {25, 100, 10000, false, "25 %  ~30 с"}, {50, 200, 40000, false, "25 %  ~2 мин 00 с"},
        {1, 3, 1000, true, "33 %  ~2 s"},       {99, 100, 99000, false, "99 %  ~1 с"},
        {100, 100, 99000, false, "100 %"},      {5, 0, 1000, false, ""},  // a busy bar
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressText(c.Done, c.Total, c.ElapsedMs, c.English).toStdString(), c.Text)
            << c.Done << "/" << c.Total;

    // The window's label follows the job's clock.
    TForm1& f = Start();
    TForm4& p = *f.Form4;
    p.Start(100);
    EXPECT_EQ(p.lbl2->text().toStdString(), "0 %");
    clock_.Advance(20000);
    p.SetPosition(40);
    EXPECT_EQ(p.lbl2->text().toStdString(), "40 %  ~30 с");
    p.Finish();
}

// ---- post-processors ----

TEST_F(JobChecksTest, ThePromptInTheListChoosesNothing) {
    WriteScript("Values", kValues);
    TForm1& f = Start();
    f.vrscrltxt1->SetCaption("Values");
    f.cbb1->setEditText(QString::fromUtf8(kNoPostProcessor));
    emit f.cbb1->textActivated(f.cbb1->currentText());
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(f.vrscrltxt1->Caption().toStdString(), "Values");
}

TEST_F(JobChecksTest, LeavingTheListByClickingEditKeepsTheClick) {
    WriteScript("Values", kValues);
    TForm1& f = Start();
    f.show();
    QApplication::setActiveWindow(&f);
    // A typed name without a script: its choice reports it, and the click on
    // "Редакт.." still edits (and reports the same).
    QLineEdit* field = f.cbb1->lineEdit();
    field->setFocus();
    QTest::keyClicks(field, "Absent");
    ASSERT_TRUE(field->hasFocus());
    QTest::mouseClick(f.btn34, Qt::LeftButton);
    QApplication::processEvents();
    // Both messages name the missing script.
    ASSERT_EQ(dialogs_.Messages().size(), 2u);
    for (const std::string& message : dialogs_.Messages()) {
        EXPECT_EQ(message.rfind("File not found: ", 0), 0u) << message;
        EXPECT_NE(message.find("Absent.ppc"), std::string::npos) << message;
    }

    // A name with a script: chosen, and its file opened.
    dialogs_.ClearShown();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "Values");
    QTest::mouseClick(f.btn34, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(f.vrscrltxt1->Caption().toStdString(), "Values");
    EXPECT_EQ(opener_.Opened.size(), 1u);
}

TEST_F(JobChecksTest, CancellingThePowerBoxKeepsThePower) {
    TForm1& f = Start();
    f.vrsldr1->setValue(1200);
    dialogs_.InputAnswers = {std::nullopt, std::string()};
    f.vrnm1Click();
    EXPECT_EQ(f.vrnm1->intValue(), 1200);
    EXPECT_EQ(f.vrsldr1->value(), 1200);
    f.vrnm1Click();  // an empty answer still means 255
    EXPECT_EQ(f.vrnm1->intValue(), 255);
}

TEST_F(JobChecksTest, ADesktopThatCannotOpenSaysSoWithThePath) {
    WriteScript("Values", kValues);
    TForm1& f = Start();
    f.PreferredEditor = "no-such-editor-installed";
    opener_.Succeeds = false;
    const std::string script = (folder_ / "postprocessor" / "Values.ppc").string();
    const std::string scripts = (folder_ / "postprocessor").string();
    Choose(f, "Values");
    f.btn34->click();
    f.N23->trigger();
    f.OpenFolder(folder_ / "frames");
    // The web links stay silent.
    f.N43->trigger();
    f.N29->trigger();
    const std::vector<std::string> messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0],
              "Не удалось открыть файл\n" + script +
                  "\nне найден ни редактор, ни программа рабочего стола для открытия файлов. "
                  "Откройте его в любом текстовом редакторе.");
    EXPECT_EQ(messages[1], "Не удалось открыть папку\n" + scripts +
                               "\nна рабочем столе не найдена программа для просмотра папок.");
    EXPECT_NE(messages[2].find((folder_ / "frames").string()), std::string::npos);
    EXPECT_EQ(opener_.Opened.size(), 5u);
}

}  // namespace
}  // namespace pyrolux
