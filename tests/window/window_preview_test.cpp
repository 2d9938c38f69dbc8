// G-code read back in the main window: the running time in the generator's summary and
// its offer of a preview, the command "Просмотр G-code", and the preview window with
// its picture fitted or 1:1.

#include <cstdlib>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "window/preview_window.h"
#include "window_gcode_fixture.h"

namespace pyrolux {
namespace {

// Stops and fires on every black dot for 2.5 s (its dwells count milliseconds), on a
// machine of 600 mm/min and 100 mm/s².
constexpr std::string_view kDwellScript =
    "FILE_EXTENSION = \"nc\"\r\n"
    "MACHINE_RAPID = 600\r\n"
    "MACHINE_ACCEL = 100\r\n"
    "DWELL_UNITS = \"ms\"\r\n"
    "Function StartNC()\r\n"
    "  StartNC = \"G21 G90\"\r\n"
    "End Function\r\n"
    "Function GetPixel(x, y, v)\r\n"
    "  If v < 128 Then GetPixel = \"G0 X\" & x & \" Y\" & y & vbCrLf & \"M3 S255\" & vbCrLf & \"G4 "
    "P2500\" & vbCrLf & \"M5\"\r\n"
    "End Function\r\n"
    "Function EndNC()\r\n"
    "  EndNC = \"G0 X0 Y0\" & vbCrLf & \"M2\"\r\n"
    "End Function\r\n";

// Runs a program through the main window and looks at the preview it opens. The two-dot picture is
// small enough to check every pixel, and its dwells make up nearly all of the running time, so
// rounding down to whole seconds gives 5.
class PreviewWindowTest : public GcodeWindowTest {
protected:
    // The dwell script chosen and a 3 x 2 picture with two black dots, bottom-left and
    // top-right: with dots of 0.2 mm they lie at X0 Y0 and X0.4 Y0.2.
    TForm1& StartWithDwells(std::string_view script = kDwellScript) {
        WriteScript("Dwell", script);
        TForm1& f = Start();
        Choose(f, "Dwell");
        // Image rows count from the top and machine Y from the bottom, so the dot at column 0, row
        // 1 is burnt at Y0 and the one at column 2, row 0 at X0.4 Y0.2.
        UsePicture(f, Dots(3, 2, {{0, 1}, {2, 0}}));
        return f;
    }

    // Closes the preview window, which deletes itself.
    static void Close(TPreviewWindow* preview) {
        preview->close();
        // Deletion is only posted when the window closes. Delivering it here makes sure that
        // Preview cannot find the old window afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TPreviewWindow* Preview(TForm1& f) const {
        // Looks the window up by object name among the main window's children, and gives null when
        // no preview exists.
        return f.findChild<TPreviewWindow*>("PreviewWindow");
    }

    // Whether the picture shows the two dots and nothing else.
    static void ExpectTheTwoDots(const QImage& image) {
        // The size comes first and is fatal, because the loop below reads fixed positions that a
        // smaller image would not have.
        ASSERT_EQ(QSize(3, 2), image.size());
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const bool black = (x == 0 && y == 1) || (x == 2 && y == 0);
                EXPECT_EQ(black ? qRgb(0, 0, 0) : qRgb(255, 255, 255), image.pixel(x, y))
                    << x << "," << y;
            }
    }
};

// Two dwells of 2.5 s, and the moves between the dots and back, each from rest to rest
// at 100 mm/s² without reaching 10 mm/s: 2 * 2 * sqrt(0.447 / 100) s, about 0.27 s.
const std::string kRunningTime = "Время работы станка: 0ч. 0мин. 5сек.";

TEST_F(PreviewWindowTest, TheSummaryGivesTheRunningTimeAndOffersThePreview) {
    TForm1& f = StartWithDwells();
    Chosen("job");
    // Answers the question at the end of the summary; the save dialog before it takes its file
    // from Chosen.
    dialogs_.MessageAnswers = {TMessageAnswer::Yes};
    f.btn1->click();
    ASSERT_EQ(dialogs_.Shown().size(), 2u) << "the save dialog and the summary";
    const auto& summary = dialogs_.Shown().back();
    EXPECT_EQ(summary.Text,
              "Программа job.nc успешно создана !\r\nВремя создания программы: 0мин. 0сек.\r\n"
              "Кол-во точек в программе: 1шт.\r\nРазмер изображения:3x2пикс.\r\n" +
                  kRunningTime + "\r\n\r\nПоказать, что выжжет станок ?");
    EXPECT_EQ(summary.Buttons, TMessageButtons::YesNo);

    TPreviewWindow* preview = Preview(f);
    ASSERT_NE(preview, nullptr) << "Yes shows the preview";
    EXPECT_TRUE(preview->isVisible());
    ExpectTheTwoDots(preview->Image());
    const std::string info = preview->lblInfo->text().toStdString();
    // Found at position 0 means that the text begins with these lines, not merely that it contains
    // them.
    EXPECT_EQ(0u, info.find(kRunningTime + "\nВыжигается точек: 2 (точка 0.2 мм)\n")) << info;
    // The far dot is two dots of 0.2 mm to the right and one up, hence 0.4 by 0.2.
    EXPECT_NE(std::string::npos,
              info.find("Размер работы: 0.4 x 0.2 мм (X от 0 до 0.4, Y от 0 до 0.2)"))
        << info;
    EXPECT_EQ(preview->windowTitle().toStdString(), "Просмотр G-code - job.nc");
}

TEST_F(PreviewWindowTest, NoShowsNothingMore) {
    TForm1& f = StartWithDwells();
    f.Shared.LangText[5] = "mm";  // a language pack: the English texts
    Chosen("job");
    dialogs_.MessageAnswers = {TMessageAnswer::No};
    f.btn1->click();
    // The summary is the last message the command shows.
    const std::string summary = dialogs_.Messages().back();
    EXPECT_NE(
        std::string::npos,
        summary.find(
            "\r\nMachine running time: 0h. 0min. 5sec.\r\n\r\nShow what the machine will burn ?"))
        << summary;
    EXPECT_EQ(Preview(f), nullptr);
}

TEST_F(PreviewWindowTest, BadMachineFiguresAreNamedInTheSummary) {
    std::string script(kDwellScript);
    // 19 is the length of "MACHINE_ACCEL = 100", so the whole assignment is replaced and the rest
    // of the script stays the same.
    script.replace(script.find("MACHINE_ACCEL = 100"), 19, "MACHINE_ACCEL = 0");
    TForm1& f = StartWithDwells(script);
    Chosen("job");
    f.btn1->click();
    const auto& summary = dialogs_.Shown().back();
    // Without usable machine figures there is no running time and no question, only an OK button.
    EXPECT_EQ(summary.Buttons, TMessageButtons::Ok) << "nothing to offer";
    const std::string expected =
        "Размер изображения:3x2пикс.\r\nВремя работы станка не вычислено: "
        "MACHINE_ACCEL must be a number above 0 (mm/s²), not \"0\"";
    // Checks that the summary ends with the expected text: from where it was last found to the end
    // there must be exactly its own length, so nothing, such as the preview offer, may follow.
    EXPECT_EQ(summary.Text.size() - summary.Text.rfind(expected), expected.size()) << summary.Text;
    EXPECT_TRUE(fs::exists(Output() / "job.nc")) << "the program is written all the same";
}

TEST_F(PreviewWindowTest, TheFileMenuOpensAProgramToPreview) {
    WriteScript("Dwell", kDwellScript);
    TForm1& f = Start();
    EXPECT_EQ(f.GcodePreview1->text().toStdString(), "Просмотр G-code");
    EXPECT_TRUE(f.File1->actions().contains(f.GcodePreview1));
    // Checked before any picture is loaded.
    EXPECT_TRUE(f.GcodePreview1->isEnabled()) << "no picture needed";

    const fs::path program = Output() / "dots.nc";
    WriteBytes(program,
               "G21\r\nM3 S255\r\nG4 P2500\r\nM5\r\nG0 X0.4 Y0.2\r\nM3\r\nG4 P2500\r\nM5\r\n");
    // Without a post-processor chosen, G4 P counts seconds.
    dialogs_.FileAnswers.push_back(program);
    f.GcodePreview1->trigger();
    ASSERT_EQ(dialogs_.Shown().size(), 1u);
    EXPECT_EQ(dialogs_.Shown()[0].Dialog, "open");
    TPreviewWindow* preview = Preview(f);
    ASSERT_NE(preview, nullptr);
    ExpectTheTwoDots(preview->Image());
    // Read as seconds, the two dwells of 2500 make 5000 s, which is 3600 + 23 * 60 + 20. The short
    // move between the dots does not add a full second.
    EXPECT_EQ(0u,
              preview->lblInfo->text().toStdString().find("Время работы станка: 1ч. 23мин. 20сек."))
        << "5000 s: " << preview->lblInfo->text().toStdString();
    // The second preview is looked up by the same name, so the first one has to be gone by then.
    Close(preview);

    // With the post-processor chosen, its figures: milliseconds.
    Choose(f, "Dwell");
    // The same file again: only the chosen post-processor differs, and its "ms" turns each P2500
    // into 2.5 s.
    dialogs_.FileAnswers.push_back(program);
    f.GcodePreview1->trigger();
    preview = Preview(f);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(0u,
              preview->lblInfo->text().toStdString().find("Время работы станка: 0ч. 0мин. 5сек."));

    // Cancelling the open dialog does nothing.
    Close(preview);
    dialogs_.ClearShown();
    // No file answer is queued this time, which stands for Cancel.
    f.GcodePreview1->trigger();
    EXPECT_EQ(Preview(f), nullptr);
    EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(PreviewWindowTest, AFileThatIsNoProgramGivesItsMessage) {
    TForm1& f = Start();
    const fs::path empty = Output() / "empty.nc";
    WriteBytes(empty, "");
    const fs::path photo = Output() / "photo.nc";
    // The length is given because the bytes contain a zero, at which a string built from the bare
    // literal would end.
    WriteBytes(photo, std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10));
    for (const auto& [file, message] :
         {std::pair{empty, empty.string() + ": the file is empty"},
          std::pair{photo, photo.string() +
                               ": not a G-code program: line 1: bytes that are not G-code text"}}) {
        // Each file must give exactly one message of its own, so those of the round before are
        // dropped.
        dialogs_.ClearShown();
        dialogs_.FileAnswers.push_back(file);
        f.GcodePreview1->trigger();
        EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{message});
        EXPECT_EQ(Preview(f), nullptr);
    }
    EXPECT_FALSE(f.Generating()) << "the window takes commands again";
}

TEST_F(PreviewWindowTest, ThePictureFitsTheWindowOrShowsOnePixelADot) {
    TForm1& f = Start();
    const fs::path program = Output() / "line.nc";
    WriteBytes(program, "G21\r\nM4 S255\r\nG1 X2 F600\r\nG0 Y1\r\nG1 X0\r\n");  // 2 rows of 10 dots
    dialogs_.FileAnswers.push_back(program);
    f.GcodePreview1->trigger();
    TPreviewWindow* preview = Preview(f);
    ASSERT_NE(preview, nullptr);
    // At 0.2 mm a dot the 2 mm line is 10 dots wide. The second line lies 1 mm higher, which is 5
    // rows further, so the picture has 6 rows.
    ASSERT_EQ(QSize(10, 6), preview->Image().size())
        << "rows 1 mm apart: four unburnt rows between";
    // Lets the new window finish its layout; the viewport measured below could otherwise still
    // have a provisional size.
    QApplication::processEvents();

    EXPECT_TRUE(preview->FitsWindow());
    EXPECT_TRUE(preview->btnFit->isChecked());
    const QSize room = preview->scrPicture->viewport()->size();
    const QSize fitted = preview->imgPicture->pixmap().size();
    // A 10 x 6 picture seldom has the shape of the viewport, so only one side has to reach the
    // edge. One pixel is allowed for rounding.
    EXPECT_TRUE(std::abs(fitted.width() - room.width()) <= 1 ||
                std::abs(fitted.height() - room.height()) <= 1)
        << "fills the window one way: " << fitted.width() << "x" << fitted.height() << " in "
        << room.width() << "x" << room.height();
    // For example, a width of 500 calls for a height of 300.
    EXPECT_NEAR(fitted.width() * 6.0 / 10, fitted.height(), 1) << "keeps its proportions";

    preview->btnActual->click();
    EXPECT_FALSE(preview->FitsWindow());
    EXPECT_TRUE(preview->btnActual->isChecked());
    EXPECT_FALSE(preview->btnFit->isChecked());
    EXPECT_EQ(QSize(10, 6), preview->imgPicture->pixmap().size());

    preview->btnFit->click();
    // The window was not resized in between, so fitting again has to give the size measured
    // before.
    EXPECT_EQ(fitted, preview->imgPicture->pixmap().size());
}

TEST_F(PreviewWindowTest, EscapeOrCloseEndsThePreviewWindow) {
    TForm1& f = Start();
    const fs::path program = Output() / "line.nc";
    WriteBytes(program, "G21\r\nM4 S255\r\nG1 X2 F600\r\n");
    // Each round opens a window of its own, as the one before has been deleted.
    for (const bool escape : {true, false}) {
        dialogs_.FileAnswers.push_back(program);
        f.GcodePreview1->trigger();
        // A QPointer becomes null when its object is destroyed. A plain pointer would keep the old
        // address and could not show that the window is gone.
        QPointer<TPreviewWindow> preview = Preview(f);
        ASSERT_NE(preview, nullptr);
        preview->show();
        if (escape) QTest::keyClick(preview, Qt::Key_Escape);
        else preview->btnClose->click();
        // The test runs no event loop that would carry out the posted deletion, so it is delivered
        // by hand before the pointer is checked.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(preview.isNull()) << (escape ? "Escape" : "Закрыть");
    }
}

}  // namespace
}  // namespace pyrolux
