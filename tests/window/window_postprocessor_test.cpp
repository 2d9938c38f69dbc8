// The post-processor commands of the main window: choosing one shows its description
// (also when its code runs for ever and is cancelled), the edit command and the editor
// it starts, the folder command, the laser power box.

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include <QKeyEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QUrl>

#include "gcode/postprocessor_file.h"
#include "window/editor_launcher.h"
#include "window/form4.h"
#include "window/scroll_text.h"
#include "window_gcode_fixture.h"

namespace pyrolux {
namespace {

// toStdString gives UTF-8, so the captions can be compared byte for byte with the Cyrillic
// literals below.
std::string Caption(const TForm1& f) { return f.vrscrltxt1->Caption().toStdString(); }

// Types the text into the list's field key by key, as a user does.
void Type(TForm1& f, const QString& text) {
    // Clearing first matters when the field still holds an earlier name: the new keys would
    // otherwise be added to it.
    QLineEdit* field = f.cbb1->lineEdit();
    field->clear();
    for (QChar c : text) {
        // The key code is 0 because the field inserts the event's text, not its code. sendEvent
        // delivers each key at once, so whatever a key sets off has happened before the next one.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

void PressEnter(TForm1& f) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f.cbb1->lineEdit(), &press);
}

// A click needs both halves. As with a real mouse, the left button counts as held during the press
// and as no longer held at the release.
void ClickPowerDisplay(TForm1& f) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(f.vrnm1, &event);
    }
}

using PostprocessorWindowTest = GcodeWindowTest;

TEST_F(PostprocessorWindowTest, PickingOneInTheListShowsItsDescription) {
    struct {
        const char* Name;
        std::string Script;
        const char* Description;
    } cases[] = {
        // Written on Windows in its Cyrillic code page, and as UTF-8.
        {"Cp1251", "DESCRIPTION = \"\xCB\xE0\xE7\xE5\xF0 CO2\"\r\n", "Лазер CO2"},
        {"Utf8", "DESCRIPTION = \"Лазер CO2\"\r\n", "Лазер CO2"},
        {"Silent", "FILE_EXTENSION = \"nc\"\r\n", ""},
    };
    for (const auto& c : cases) WriteScript(c.Name, c.Script);
    TForm1& f = Start();
    for (const auto& c : cases) {
        // A caption that no script gives. Without it "Silent", whose expected description is
        // empty, could not be told from a choice that left the caption alone.
        f.vrscrltxt1->SetCaption("before");
        const int index = f.cbb1->findText(c.Name);
        ASSERT_GE(index, 0) << c.Name;
        // Setting the index from code does not emit textActivated, which Qt keeps for choices made
        // by the user, so the signal is emitted by hand.
        f.cbb1->setCurrentIndex(index);
        emit f.cbb1->textActivated(f.cbb1->itemText(index));
        EXPECT_EQ(Caption(f), c.Description) << c.Name;
    }
    // A script without a DESCRIPTION counts as a good choice too: it empties the caption and
    // reports nothing.
    EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(PostprocessorWindowTest, ATypedNameIsChosenWhenConfirmedNotAtEveryKey) {
    WriteScript("Mach3 CNC", "DESCRIPTION = \"Mach3 mill\"\r\n");
    TForm1& f = Start();
    // The typed text is already the complete name of a script here, yet the caption must stay
    // empty until Enter.
    Type(f, "Mach3 CNC");
    // "M", "Ma", ... name no script: choosing at every key would report each of them.
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_EQ(Caption(f), "");
    PressEnter(f);
    EXPECT_EQ(Caption(f), "Mach3 mill");
    EXPECT_TRUE(dialogs_.Shown().empty());

    // A name without a script: the message, and the description stays.
    Type(f, "Nothing");
    PressEnter(f);
    EXPECT_EQ(dialogs_.Messages(),
              std::vector<std::string>{"File not found: \"" +
                                       PostprocessorPath("Nothing").string() + "\""});
    EXPECT_EQ(Caption(f), "Mach3 mill");
}

TEST_F(PostprocessorWindowTest, EditOpensTheScriptOrSaysWhatIsMissing) {
    WriteScript("Mach3 CNC", "DESCRIPTION = \"Mach3 mill\"\r\n");
    TForm1& f = Start();
    // A name that no installed program has, so that the edit command must fall back on the desktop
    // opener, which records what it is asked to open.
    f.PreferredEditor = "no-such-editor-installed";

    f.btn34->click();  // the list still shows its prompt
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"Не выбран постпроцессор !"});

    dialogs_.ClearShown();
    Choose(f, "Absent");
    f.btn34->click();
    EXPECT_EQ(dialogs_.Messages(),
              std::vector<std::string>{"File not found: \"" + PostprocessorPath("Absent").string() +
                                       "\""});
    // Checked after both failures: neither the untouched prompt nor the absent script may reach
    // the opener.
    EXPECT_TRUE(opener_.Opened.empty());

    // The preferred editor is not installed: the desktop opens the file.
    dialogs_.ClearShown();
    Choose(f, "Mach3 CNC");
    f.btn34->click();
    EXPECT_TRUE(dialogs_.Shown().empty())
        << (dialogs_.Shown().empty() ? "" : dialogs_.Shown()[0].Text);
    // Fatal, because the next check reads the first element.
    ASSERT_EQ(opener_.Opened.size(), 1u);
    // The opener receives a URL, in which the space of "Mach3 CNC" may be encoded. Turning it back
    // into a local path makes it comparable with the file name on disk.
    EXPECT_EQ(QUrl(QString::fromStdString(opener_.Opened[0])).toLocalFile().toStdString(),
              (folder_ / "postprocessor" / "Mach3 CNC.ppc").string());
}

TEST_F(PostprocessorWindowTest, TheFolderCommandOpensThePostprocessorFolder) {
    TForm1& f = Start();
    f.N23->trigger();
    ASSERT_EQ(opener_.Opened.size(), 1u);
    EXPECT_EQ(QUrl(QString::fromStdString(opener_.Opened[0])).toLocalFile().toStdString(),
              (folder_ / "postprocessor").string());
}

TEST_F(PostprocessorWindowTest, ThePowerBoxSetsTheDisplayAndTheSlider) {
    // Answer is what the input box returns, with nullopt for Cancel; Power is what display and
    // slider must show afterwards; Message is null where no message may appear. An empty answer
    // gives 255, while numbers out of range are clamped: 70000 to 65535 and -5 to 0.
    struct {
        std::optional<std::string> Answer;
        int Power;
        const char* Message;
    } cases[] = {
        {"", 255, nullptr},      {std::nullopt, 777, nullptr},  // cancelled: the power stays
        {"1000", 1000, nullptr}, {"70000", 65535, nullptr},
        {"-5", 0, nullptr},      {"12a", 777, "'12a' is not a valid integer value"},
    };
    TForm1& f = Start();
    for (const auto& c : cases) {
        const std::string label = c.Answer.value_or("(cancelled)");
        // Each case starts from 777, a value that no accepted answer in the table produces, so
        // finding 777 afterwards proves that the power was left alone.
        f.vrsldr1->setValue(777);
        ASSERT_EQ(f.vrnm1->intValue(), 777) << "the slider moves the display";
        dialogs_.ClearShown();
        dialogs_.InputAnswers = {c.Answer};
        ClickPowerDisplay(f);
        ASSERT_FALSE(dialogs_.Shown().empty()) << label;
        // The input box comes first. In the "12a" case the error message follows it, so the last
        // entry would be the wrong one.
        const auto& box = dialogs_.Shown().front();
        EXPECT_EQ(box.Dialog, "input");
        EXPECT_EQ(box.Caption, "Pyrolux");
        EXPECT_EQ(box.Text, "Введите значение мощности");
        EXPECT_EQ(f.vrnm1->intValue(), c.Power) << label;
        EXPECT_EQ(f.vrsldr1->value(), c.Power) << label;
        EXPECT_EQ(dialogs_.Messages(),
                  c.Message ? std::vector<std::string>{c.Message} : std::vector<std::string>{})
            << label;
    }
}

// ---- top-level code that runs long ----

// Counts the events of the given types that reach a widget.
class TEventCounter final : public QObject {
public:
    // Installing the filter makes Qt hand the watched object's events to this one first. The
    // destructor of QObject removes the filter again, so a counter may go out of scope before the
    // widget it watches.
    TEventCounter(QObject* watched, std::vector<QEvent::Type> types) : types_(std::move(types)) {
        watched->installEventFilter(this);
    }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The comparison adds 1 for a listed type and 0 for another.
        Count += std::find(types_.begin(), types_.end(), event->type()) != types_.end();
        // False lets the event go on to the widget, which behaves as if nobody were counting.
        return false;
    }

private:
    std::vector<QEvent::Type> types_;
};

// Holds three scripts: two that end at once, with different descriptions, and one that never ends
// by itself. A test can tell from the caption which choice took effect last.
class LongChoiceTest : public GcodeWindowTest {
protected:
    void SetUp() override {
        GcodeWindowTest::SetUp();
        WriteScript("Mach3 CNC", "DESCRIPTION = \"Mach3 mill\"\r\n");
        WriteScript("Other", "DESCRIPTION = \"Other\"\r\n");
        // The description is set before the endless loop, so it already exists when the code is
        // stopped. A stopped choice that still took it over would show up as the caption
        // "Endless".
        WriteScript("Endless", "DESCRIPTION = \"Endless\"\r\nDo : Loop\r\n");
    }

    // Picks the script in the list, as a user does.
    static void Pick(TForm1& f, const std::string& name) {
        const int index = f.cbb1->findText(QString::fromStdString(name));
        // A fatal failure leaves only this helper; the calling test goes on.
        ASSERT_GE(index, 0) << name;
        f.cbb1->setCurrentIndex(index);
        // The choice runs inside this emit. For a script that does not end, Pick returns only once
        // something has stopped the code, so the stopping must be arranged beforehand.
        emit f.cbb1->textActivated(f.cbb1->itemText(index));
    }

    // After the choice, however it ended: the progress window is closed with its own
    // label back, and the window's commands work again.
    static void ExpectStoppedCleanly(TForm1& f) {
        EXPECT_FALSE(f.Form4->isVisible());
        // While a script loads, this label carries the loading text. It must get its own text
        // back, or the next work that shows the window would be announced as a load.
        EXPECT_EQ(f.Form4->lbl1->text().toStdString(), "Обрабатываю точки.....");
        EXPECT_FALSE(f.Generating());
        EXPECT_TRUE(f.centralWidget()->isEnabled());
        EXPECT_TRUE(f.menuBar()->isEnabled());
    }
};

TEST_F(LongChoiceTest, CancelStopsEndlessCodeAndKeepsTheDescription) {
    struct {
        bool English;
        const char* Label;
        const char* Cancel;
        const char* Message;
    } cases[] = {
        {false, "Загружаю постпроцессор...", "Отмена", "Загрузка постпроцессора прервана."},
        {true, "Loading the post-processor...", "Cancel",
         "Loading the post-processor was cancelled."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.English ? "English" : "Russian");
        TSteppingClock clock;
        TForm1& f = StartWithClock(clock);
        // This one entry is enough to turn the window's messages to English. It is set before the
        // endless choice, whose label, button and message are read below.
        if (c.English) f.Shared.LangText[5] = "mm";
        // Puts a known description in place, so that there is something for the cancelled choice
        // to keep.
        Pick(f, "Mach3 CNC");
        ASSERT_EQ(Caption(f), "Mach3 mill");
        dialogs_.ClearShown();

        // At every time the window processes its events: how it looks. Once the progress
        // window shows, Cancel is clicked.
        struct TLook {
            bool ProgressShown, PanelEnabled, MenusEnabled;
            std::string Label, Cancel;
        };
        std::vector<TLook> looks;
        // A std::function and not a plain auto lambda, because the body passes itself on to
        // AtNextPump by name. It captures by reference, so looks and look must live until the last
        // pump has run, which is before Pick returns.
        std::function<void()> look = [&] {
            looks.push_back({f.Form4->isVisible(), f.centralWidget()->isEnabled(),
                             f.menuBar()->isEnabled(), f.Form4->lbl1->text().toStdString(),
                             f.Form4->btn1->text().toStdString()});
            // Another choice meanwhile must not reach the engine that runs this one.
            if (looks.size() == 1) Pick(f, "Other");
            // Each look arms the next one until the progress window is visible; then Cancel is
            // clicked and the chain ends. The last look is therefore the moment of the click, and
            // the ones before it saw no progress window.
            if (f.Form4->isVisible()) f.Form4->btn1->click();
            else AtNextPump(look);
        };
        // Armed before the choice, since the next line does not return while the script is
        // running.
        AtNextPump(look);
        Pick(f, "Endless");

        // At least one look before the progress window and one with it; with fewer, front and back
        // would be the same moment.
        ASSERT_GE(looks.size(), 2u);
        // Before half a second the window stays as it was, but alive.
        EXPECT_FALSE(looks.front().ProgressShown);
        EXPECT_TRUE(looks.front().PanelEnabled);
        const TLook& shown = looks.back();
        EXPECT_TRUE(shown.ProgressShown);
        EXPECT_FALSE(shown.PanelEnabled);
        EXPECT_FALSE(shown.MenusEnabled);
        EXPECT_EQ(shown.Label, c.Label);
        EXPECT_EQ(shown.Cancel, c.Cancel);
        // With its minimum also at 0, a QProgressBar whose maximum is 0 shows movement without a
        // percentage, which suits code of unknown length.
        EXPECT_EQ(f.Form4->pb1->maximum(), 0) << "a busy bar";

        EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{c.Message});
        // Neither "Endless", which had already set its description, nor "Other", picked during the
        // run, may replace the earlier caption.
        EXPECT_EQ(Caption(f), "Mach3 mill");
        ExpectStoppedCleanly(f);

        // The window goes on: the next choice runs afresh.
        Pick(f, "Other");
        EXPECT_EQ(Caption(f), "Other");
        // Still the message of the cancelled run, as the list was not cleared: the new choice
        // added none.
        EXPECT_EQ(dialogs_.Messages().size(), 1u);
    }
}

TEST_F(LongChoiceTest, ClosingTheWindowStopsTheCodeAndCloses) {
    TSteppingClock clock;
    TForm1& f = StartWithClock(clock);
    // Shown first, so that being invisible at the end means the window was closed, not that it was
    // never open.
    f.show();
    Pick(f, "Mach3 CNC");
    // The close request arrives from within the running choice, at a moment when the window
    // processes its events. It has to end the script and still close the window.
    AtNextPump([&] { f.close(); });
    Pick(f, "Endless");
    QApplication::processEvents();
    // Nothing is lost by stopping the choice: no question, no message.
    EXPECT_TRUE(dialogs_.Shown().empty());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(Caption(f), "Mach3 mill");
    ExpectStoppedCleanly(f);
}

TEST_F(LongChoiceTest, CodeThatEndsSoonLeavesTheWindowAsItWas) {
    // Many times the engine's hook interval, all within the same millisecond.
    WriteScript("Busy", "DESCRIPTION = \"Busy\"\r\nDim i\r\nFor i = 1 To 200000 : Next\r\n");
    TForm1& f = Start();
    // The counters are installed after the window has started, so its own start-up is not counted.
    // They also catch a progress window or a disabled panel that appears and is gone again before
    // Pick returns, which the state at the end cannot show.
    const TEventCounter progress(f.Form4, {QEvent::Show});
    const TEventCounter panel(f.centralWidget(), {QEvent::EnabledChange});
    const TEventCounter menus(f.menuBar(), {QEvent::EnabledChange});
    for (const char* name : {"Busy", "Mach3 CNC"}) {
        Pick(f, name);
        // Comparing with a std::string compares the characters; two plain char pointers would be
        // compared as addresses.
        EXPECT_EQ(Caption(f), name == std::string("Busy") ? "Busy" : "Mach3 mill");
    }
    EXPECT_EQ(progress.Count, 0);
    EXPECT_EQ(panel.Count, 0);
    EXPECT_EQ(menus.Count, 0);
    EXPECT_TRUE(dialogs_.Shown().empty());
    ExpectStoppedCleanly(f);
}

// ---- the editor ----

class EditorTest : public GcodeWindowTest {
protected:
    // Creates a small file and sets its mode explicitly either way, so the result does not depend
    // on the umask: 0755 may be run, 0644 may not.
    fs::path Program(const std::string& name, bool executable) const {
        const fs::path path = folder_ / name;
        WriteBytes(path, "#!/bin/sh\n");
        ::chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    }
};

TEST_F(EditorTest, ThePreferredEditorIsFoundAsAPathOrOnThePath) {
    // The space in the name checks that the setting is taken as one path and not split into a
    // program and its arguments.
    const fs::path editor = Program("my editor", true);
    const fs::path plain = Program("notes.txt", false);
    EXPECT_EQ(InstalledEditor(editor.string()), editor);
    EXPECT_EQ(InstalledEditor(plain.string()), std::nullopt) << "not executable";
    EXPECT_EQ(InstalledEditor((folder_ / "none").string()), std::nullopt);
    // Folders usually carry execute bits as well, so looking at the permissions alone would accept
    // this one.
    EXPECT_EQ(InstalledEditor(folder_.string()), std::nullopt) << "a folder";
    EXPECT_EQ(InstalledEditor(""), std::nullopt);
    EXPECT_EQ(InstalledEditor("no-such-editor-installed"), std::nullopt);
    const std::optional<fs::path> sh = InstalledEditor("sh");
    ASSERT_TRUE(sh.has_value());
    // Only the file name is compared, because the directory that holds sh differs between systems.
    EXPECT_EQ(sh->filename(), "sh");
}

TEST_F(EditorTest, TheEditorGetsThePathAsOneArgumentElseTheDesktopOpensIt) {
    const fs::path editor = Program("editor", true);
    // Spaces, both kinds of quotes and a semicolon: passed through a shell command line, this name
    // would fall apart into several words and commands. As a single argument it has to arrive
    // unchanged.
    const fs::path script = folder_ / "postprocessor" / "It's a \"test\"; rm -rf x.ppc";
    struct Started {
        fs::path Program;
        std::vector<std::string> Arguments;
    };
    std::vector<Started> started;
    bool starts = true;
    // Stands in for starting a process: it notes the call and runs nothing. It sees starts by
    // reference, so changing the flag later turns the same function into one that fails.
    auto start = [&](const fs::path& program, const std::vector<std::string>& arguments) {
        started.push_back({program, arguments});
        return starts;
    };

    OpenInEditor(script, editor.string(), opener_, start);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].Program, editor);
    EXPECT_EQ(started[0].Arguments, std::vector<std::string>{script.string()});
    EXPECT_TRUE(opener_.Opened.empty());

    // An editor that fails to start, or none set: the desktop's default.
    starts = false;
    OpenInEditor(script, editor.string(), opener_, start);
    OpenInEditor(script, "", opener_, start);
    // One call more than before, though two were made: the failing editor was tried, while the
    // empty setting never got as far as starting anything. Both ended at the desktop opener.
    EXPECT_EQ(started.size(), 2u);
    ASSERT_EQ(opener_.Opened.size(), 2u);
    for (const std::string& url : opener_.Opened)
        EXPECT_EQ(QUrl(QString::fromStdString(url)).toLocalFile().toStdString(), script.string());
}

}  // namespace
}  // namespace pyrolux
