// The element group in the window: opening it on the element list, stamping with Ctrl,
// "Указать положение", "S", the fit and "ОК", the turns, the key colour, "ИЗ ФАЙЛА",
// an unreadable element, an empty element folder and the element folder command.

#include <fstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "window/status_line.h"
#include "window_fixture.h"

namespace pyrolux {
namespace {

// Drives the element tool of the main window with synthetic mouse events and scripted dialogs,
// then reads back pixels, field texts and the flags in Shared. A test first puts element files on
// disk, then starts the window, because the list is filled during construction; N38 opens the tool
// group. Two element pictures matter: ElementBitmap is the base, ElementWorkBitmap is what gets
// previewed and stamped. Stamps land in WorkBitmap and reach SourceBitmap when btn49 commits them.
constexpr TColor kBrown = RGBColor(120, 80, 40);

// 100 x 50, white, with a black 10 x 10 square at its top-left corner.
TBitmap Element() {
    // The square holds 10 x 10 = 100 black pixels, so the black count of the work picture tells
    // how many stamps were made. Being off-centre, it also shows which way the element was turned.
    return Picture(100, 50, [](int x, int y) { return x < 10 && y < 10 ? clBlack : clWhite; });
}

// Send, View and Black dereference form_, so a test must call StartOnElements before them. Frames
// works earlier, since it needs just folder_.
class Elements : public TWindowTest {
protected:
    // A window on a brown 300 x 200 picture, with the element folder holding `Квадрат`
    // (Element()) and whatever the test adds first.
    TForm1& StartOnElements(bool withElement = true) {
        // Runs even without an element, so the empty case is an existing but empty folder. Files
        // must be in place before StartWith builds the window and its list.
        Frames();
        if (withElement) SaveBmpFile(Element(), folder_ / "frames" / "Квадрат.bmp");
        TForm1& f = StartWith(Picture(300, 200, [](int, int) { return kBrown; }));
        f.show();
        return f;
    }
    // create_directories accepts a folder that is already there, so tests may call this before and
    // after StartOnElements.
    fs::path Frames() {
        fs::create_directories(folder_ / "frames");
        return folder_ / "frames";
    }
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Qt wants both positions: the one inside img1 and the same point on the screen. `button`
        // is the one that caused the event, `buttons` those still held after it.
        QMouseEvent event(type, QPointF(at), QPointF(form_->img1->mapToGlobal(at)), button, buttons,
                          modifiers);
        // sendEvent delivers at once, so the handler has finished when it returns, and the event
        // may live on the stack.
        QApplication::sendEvent(form_->img1, &event);
    }
    void Move(QPoint at) { Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    void Click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
        // On a release the button is named as the cause but no longer counts as held, hence
        // NoButton for the held set.
        Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    // The view point of picture point (x, y).
    QPoint View(int x, int y) const {
        // The view shows the picture at one view pixel per picture pixel, shifted by the offset;
        // ShownColour adds the same offset when it reads the frame.
        return {form_->Shared.ViewOffsetX + x, form_->Shared.ViewOffsetY + y};
    }
    // How many pixels of the work picture are black.
    long Black() const {
        long n = 0;
        const TBitmap& work = form_->Shared.WorkBitmap;
        // ColourAt steps four bytes per pixel, which fits the 32-bit work picture made by Picture.
        for (int y = 0; y < work.Height(); ++y)
            for (int x = 0; x < work.Width(); ++x) n += ColourAt(work, x, y) == clBlack;
        return n;
    }
};

TEST_F(Elements, OpeningLoadsTheFirstListedElementAndShowsItsSizeInMillimetres) {
    // This name sorts before the other element's, so it is the first entry and the one that
    // opening must load.
    SaveBmpFile(Picture(20, 20, [](int, int) { return clBlack; }), Frames() / "Звезда.bmp");
    TForm1& f = StartOnElements();
    ASSERT_EQ(f.cbb2->count(), 2);
    EXPECT_EQ(f.cbb2->currentText().toStdString(), "<Сделайте выбор>");
    // Set before the group opens, because the millimetre sizes are worked out from it: 20 pixels x
    // 0.1 mm = 2 mm.
    f.edt1->setText("0.1");
    f.N38->trigger();
    EXPECT_TRUE(f.grp7->isVisible());
    EXPECT_TRUE(f.Shared.ElementToolActive);
    EXPECT_EQ(f.cbb2->currentText().toStdString(), "Звезда");
    EXPECT_EQ(f.Shared.ElementWorkBitmap.Width(), 20);
    // The element was built at 32 bits but its base picture is held at 24. ColourAt, with its
    // four-byte step, would misread pixels beyond column 0 there.
    EXPECT_EQ(f.Shared.ElementBitmap.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(Text(f.edt21), "2");
    EXPECT_EQ(Text(f.edt22), "2");

    // Choosing another one in the list.
    f.cbb2->setCurrentIndex(1);
    // Qt emits textActivated for a user's choice, not for setCurrentIndex, so the test has to emit
    // it itself.
    emit f.cbb2->textActivated(f.cbb2->currentText());
    EXPECT_EQ(f.Shared.ElementWorkBitmap.Width(), 100);
    EXPECT_EQ(Text(f.edt21), "10");
    EXPECT_EQ(Text(f.edt22), "5");
    EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(Elements, OnlyAReleaseWithCtrlStampsAndEachStampsACopyWhereThePreviewShowedIt) {
    TForm1& f = StartOnElements();
    f.N38->trigger();
    // A hover without a click, enough to draw the preview with the element's top-left corner at
    // the mouse.
    Move(View(50, 60));
    EXPECT_EQ(ShownColour(f, 50, 60), clBlack) << "the preview's corner at the mouse";
    // Picture point (60, 60) is element pixel (10, 0), the first white one right of the square,
    // and white is the key colour at the start.
    EXPECT_EQ(ShownColour(f, 60, 60), kBrown) << "white lets the picture show";
    EXPECT_EQ(Black(), 0) << "a preview stamps nothing";

    Click(View(50, 60));
    EXPECT_EQ(Black(), 0) << "no Ctrl, no stamp";
    Click(View(50, 60), Qt::ControlModifier);
    Click(View(200, 100), Qt::ControlModifier);
    // Two stamps of 100 black pixels; a third from the preview or the plain click would make it
    // 300.
    EXPECT_EQ(Black(), 200);
    // The second square starts at (200, 100) and covers columns 200 to 209 and rows 100 to 109, so
    // this is its last pixel and column 210 is already outside.
    EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, 209, 109), clBlack);
    EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, 210, 100), kBrown);
    EXPECT_EQ(ColourAt(f.Shared.SourceBitmap, 50, 60), kBrown) << "stamps stay in the work picture";

    // Without "Указать положение": no preview, no stamp.
    f.chk7->setChecked(false);
    Move(View(0, 0));
    EXPECT_EQ(ShownColour(f, 0, 0), kBrown);
    Click(View(0, 0), Qt::ControlModifier);
    EXPECT_EQ(Black(), 200);

    // "Х" keeps the stamps in the work picture only; "ОК" commits them.
    f.btn52->click();
    EXPECT_FALSE(f.grp7->isVisible());
    EXPECT_FALSE(f.Shared.ElementToolActive);
    EXPECT_EQ(ColourAt(f.Shared.SourceBitmap, 50, 60), kBrown);
    f.N38->trigger();
    f.btn49->click();
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, f.Shared.WorkBitmap));
    EXPECT_FALSE(f.Shared.ElementToolActive);
}

TEST_F(Elements, TheKeyColourComesFromTheColourDialog) {
    TForm1& f = StartOnElements();
    f.N38->trigger();
    // One answer for two clicks on btn60: the first takes it, the second finds the queue empty,
    // which counts as cancelling.
    dialogs_.ColorAnswers.push_back(QColor(0, 0, 0));
    f.btn60->click();
    Click(View(0, 0), Qt::ControlModifier);
    // With black as the key the square is left out of the stamp, while the white rest, transparent
    // before, is now painted.
    EXPECT_EQ(Black(), 0);
    EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, 10, 0), clWhite) << "black is the key now";
    EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, 0, 0), kBrown);
    f.btn60->click();  // cancelled: the key stays
    EXPECT_EQ(f.ElementKeyColour(), clBlack);
}

TEST_F(Elements, SScalesToTheWidthInMillimetres) {
    TForm1& f = StartOnElements();
    f.edt1->setText("0.1");
    f.N38->trigger();
    // 20 mm at 0.1 mm per dot are 200 pixels, twice the 100 of the element. The height follows in
    // proportion, 50 to 100 pixels or 10 mm, although its field still held the old figure.
    f.edt21->setText("20");
    f.btn50->click();
    EXPECT_EQ(f.Shared.ElementWorkBitmap.Width(), 200);
    EXPECT_EQ(f.Shared.ElementWorkBitmap.Height(), 100);
    EXPECT_EQ(Text(f.edt21), "20");
    EXPECT_EQ(Text(f.edt22), "10");
    // Scaling replaces the base as well, so both pictures must agree in size, format and bytes.
    EXPECT_TRUE(SameBits(f.Shared.ElementBitmap, f.Shared.ElementWorkBitmap));
    // An empty size field: nothing happens.
    f.edt22->setText("");
    // The width alone would be usable and give 50 pixels; the empty height field is enough to stop
    // the command.
    f.edt21->setText("5");
    f.btn50->click();
    EXPECT_EQ(f.Shared.ElementWorkBitmap.Width(), 200);
}

TEST_F(Elements, TheFitCoversThePictureAndOkStampsItAtTheCornerEvenWithoutPlacing) {
    TForm1& f = StartOnElements();
    f.N38->trigger();
    f.btn51->click();  // a quarter turn first: the fit stretches the turned element
    // Copied by value, because the fit replaces the element and the copy is needed to check that
    // unchecking restores it.
    const TBitmap turned = f.Shared.ElementWorkBitmap;
    ASSERT_EQ(turned.Width(), 50);
    f.chk8->click();
    EXPECT_FALSE(f.Shared.ElementToolActive) << "no placing while fitted";
    EXPECT_EQ(f.Shared.ElementWorkBitmap.Width(), 300);
    EXPECT_EQ(f.Shared.ElementWorkBitmap.Height(), 200);
    // The turn moved the square to columns 40 to 49 of a picture 50 wide. Stretched by 300 / 50 =
    // 6 it covers columns 240 to 299, so the black now ends at the right edge.
    EXPECT_EQ(ShownColour(f, 299, 0), clBlack) << "the fitted element is previewed";
    EXPECT_EQ(ShownColour(f, 0, 0), kBrown);
    // Unchecked: the element as it was before the fit, and placing again.
    f.chk8->click();
    EXPECT_TRUE(f.Shared.ElementToolActive);
    EXPECT_TRUE(SameBits(f.Shared.ElementWorkBitmap, turned));

    f.chk8->click();
    // With placing off, btn49 must still stamp the fitted element at the picture's corner.
    f.chk7->setChecked(false);
    f.btn49->click();
    // The turned square's corner, stretched 6 x 4: the top-right 60 x 40 of the picture.
    EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, 299, 0), clBlack);
    // Column 239 is the last one left of the stretched square, which begins at 40 x 6 = 240.
    EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, 239, 39), kBrown);
    EXPECT_EQ(ColourAt(f.Shared.WorkBitmap, 0, 0), kBrown);
    EXPECT_TRUE(SameBits(f.Shared.SourceBitmap, f.Shared.WorkBitmap));
    EXPECT_FALSE(f.grp7->isVisible());
}

TEST_F(Elements, TheTurnByAnAngleStartsAgainFromTheListedElement) {
    TForm1& f = StartOnElements();
    f.N38->trigger();
    f.edt21->setText("20");
    f.btn50->click();
    f.btn51->click();
    f.edt23->setText("90.4");  // rounded: a quarter turn of the element as listed
    f.btn53->click();
    // Proves the restart: turning the already turned 50 x 100 element by another 90 degrees would
    // give 100 x 50 again.
    EXPECT_EQ(f.Shared.ElementWorkBitmap.Width(), 50);
    EXPECT_EQ(f.Shared.ElementWorkBitmap.Height(), 100);
    EXPECT_EQ(f.Shared.ElementBitmap.Width(), 100) << "the base is the listed element";
    f.edt23->setText("45");
    f.btn53->click();
    // At 45 degrees the box around a 100 x 50 element is about (100 + 50) x 0.707 = 106 pixels
    // wide, so the picture has to grow.
    EXPECT_GT(f.Shared.ElementWorkBitmap.Width(), 100);
    // The corner lies outside the turned rectangle and is filled with white, the key colour at the
    // start, so it stays transparent.
    EXPECT_EQ(ColourAt(f.Shared.ElementWorkBitmap, 0, 0), clWhite);
}

TEST_F(Elements, AnUnreadableElementIsReportedAndLeavesBothElementPictures) {
    // Begins with the two signature letters of a BMP file, so neither the name nor those letters
    // give it away; reading the rest has to fail.
    std::ofstream(Frames() / "Битый.bmp") << "BM not really";
    std::ofstream(folder_ / "frames" / "Заметка.txt") << "text";
    // Listed as "Лента", cut at the first dot, so the listed name no longer leads back to this
    // file and choosing it must fail.
    SaveBmpFile(Element(), folder_ / "frames" / "Лента.для.bmp");
    TForm1& f = StartOnElements();
    // Selecting another entry beforehand shows that opening goes by the first entry of the list,
    // not by the current one.
    f.cbb2->setCurrentText("Квадрат");
    f.N38->trigger();  // the first entry, "Битый", fails
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_TRUE(f.grp7->isVisible());
    EXPECT_TRUE(f.Shared.ElementWorkBitmap.Empty());

    f.cbb2->setCurrentIndex(f.cbb2->findText("Квадрат"));
    emit f.cbb2->textActivated(f.cbb2->currentText());
    // Turned, so that a stray reload of the listed element could be told from the picture that
    // should have been kept.
    f.btn51->click();
    const TBitmap work = f.Shared.ElementWorkBitmap, base = f.Shared.ElementBitmap;
    const std::string size = Text(f.edt21);
    for (const char* name : {"Битый", "Заметка", "Лента"}) {
        // Cleared in each round, so the count of one message belongs to this name alone.
        dialogs_.ClearShown();
        f.cbb2->setCurrentIndex(f.cbb2->findText(name));
        emit f.cbb2->textActivated(f.cbb2->currentText());
        EXPECT_EQ(dialogs_.Messages().size(), 1u) << name;
        EXPECT_TRUE(SameBits(f.Shared.ElementWorkBitmap, work)) << name;
        EXPECT_TRUE(SameBits(f.Shared.ElementBitmap, base)) << name;
        EXPECT_EQ(Text(f.edt21), size) << name;
        f.btn53->click();  // the turn by an angle reloads it: fails the same way
        EXPECT_TRUE(SameBits(f.Shared.ElementWorkBitmap, work)) << name;
    }
}

TEST_F(Elements, AnEmptyElementFolderOpensTheGroupAndSaysWhereElementsBelong) {
    TForm1& f = StartOnElements(false);
    ASSERT_EQ(f.cbb2->count(), 0);
    f.N38->trigger();
    EXPECT_TRUE(f.grp7->isVisible());
    EXPECT_TRUE(dialogs_.Messages().empty());
    EXPECT_TRUE(f.Shared.ElementWorkBitmap.Empty());
    // The hint goes to the status line instead of a message box, which is why the dialogs stay
    // empty while the folder is named here.
    const std::string status = f.stat1->PanelText(0);
    EXPECT_NE(status.find("нет ни одного элемента"), std::string::npos) << status;
    EXPECT_NE(status.find((folder_ / "frames").string()), std::string::npos) << status;
    // Nothing to place, fit or scale: nothing fails.
    Click(View(5, 5), Qt::ControlModifier);
    f.btn50->click();
    f.chk8->click();
    f.chk8->click();
    f.btn51->click();
    f.btn49->click();
    EXPECT_TRUE(dialogs_.Messages().empty());
    EXPECT_EQ(Black(), 0);
}

TEST_F(Elements, FromFileReadsBmpByTheExtensionAndAnythingElseAsJpeg) {
    TForm1& f = StartOnElements();
    // The upper-case extension checks that the choice of reader disregards case.
    SaveBmpFile(Element(), folder_ / "own.BMP");
    SaveBmpFile(Element(), folder_ / "own.jpg");
    f.N38->trigger();
    f.btn51->click();
    dialogs_.FileAnswers.push_back(folder_ / "own.BMP");
    f.btn59->click();
    // The element was turned to a width of 50 just before, so 100 can come only from the new file.
    EXPECT_EQ(f.Shared.ElementWorkBitmap.Width(), 100) << "loaded afresh, unturned";
    EXPECT_EQ(f.cbb2->currentText().toStdString(), "Квадрат") << "the list is left alone";
    const TBitmap before = f.Shared.ElementWorkBitmap;
    f.btn51->click();
    const TBitmap turned = f.Shared.ElementWorkBitmap;
    dialogs_.FileAnswers.push_back(folder_ / "own.jpg");
    f.btn59->click();
    // Messages have been counted since the start of the test, so this also shows that reading
    // own.BMP reported nothing.
    EXPECT_EQ(dialogs_.Messages().size(), 1u) << "a BMP file named .jpg is no JPEG file";
    EXPECT_TRUE(SameBits(f.Shared.ElementWorkBitmap, turned));
    f.btn59->click();  // cancelled
    EXPECT_TRUE(SameBits(f.Shared.ElementWorkBitmap, turned));
}

TEST_F(Elements, TheElementFolderCommandOpensTheFolderThroughTheDesktop) {
    TForm1& f = StartOnElements();
    f.N40->trigger();
    // opener_ records the request instead of starting a desktop program. The size is asserted
    // first because the next line indexes the list.
    ASSERT_EQ(opener_.Opened.size(), 1u);
    EXPECT_NE(opener_.Opened[0].find("frames"), std::string::npos) << opener_.Opened[0];
}

}  // namespace
}  // namespace pyrolux
