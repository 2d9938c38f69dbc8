// The post-processor commands of the main window: choosing one shows its description,
// the edit command and the editor it starts, the folder command, the laser power box.

#include <sys/stat.h>

#include <optional>

#include <QKeyEvent>
#include <QLCDNumber>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QUrl>

#include "ui/editor_launcher.h"
#include "ui/scroll_text.h"
#include "window_gcode_fixture.h"

namespace pyrolux {
namespace {

std::string Caption(const TForm1& f) { return f.vrscrltxt1->Caption().toStdString(); }

// Types the text into the list's field key by key, as a user does.
void Type(TForm1& f, const QString& text) {
    QLineEdit* field = f.cbb1->lineEdit();
    field->clear();
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

void PressEnter(TForm1& f) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f.cbb1->lineEdit(), &press);
}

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
        f.vrscrltxt1->SetCaption("before");
        const int index = f.cbb1->findText(c.Name);
        ASSERT_GE(index, 0) << c.Name;
        f.cbb1->setCurrentIndex(index);
        emit f.cbb1->textActivated(f.cbb1->itemText(index));
        EXPECT_EQ(Caption(f), c.Description) << c.Name;
    }
    EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(PostprocessorWindowTest, ATypedNameIsChosenWhenConfirmedNotAtEveryKey) {
    WriteScript("Mach3 CNC", "DESCRIPTION = \"Mach3 mill\"\r\n");
    TForm1& f = Start();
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
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"File not found"});
    EXPECT_EQ(Caption(f), "Mach3 mill");
}

TEST_F(PostprocessorWindowTest, EditOpensTheScriptOrSaysWhatIsMissing) {
    WriteScript("Mach3 CNC", "DESCRIPTION = \"Mach3 mill\"\r\n");
    TForm1& f = Start();
    f.PreferredEditor = "no-such-editor-installed";

    f.btn34->click();  // the list still shows its prompt
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"Не выбран постпроцессор !"});

    dialogs_.ClearShown();
    Choose(f, "Absent");
    f.btn34->click();
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"File not found"});
    EXPECT_TRUE(opener_.Opened.empty());

    // The preferred editor is not installed: the desktop opens the file.
    dialogs_.ClearShown();
    Choose(f, "Mach3 CNC");
    f.btn34->click();
    EXPECT_TRUE(dialogs_.Shown().empty());
    ASSERT_EQ(opener_.Opened.size(), 1u);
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
    struct {
        std::optional<std::string> Answer;
        int Power;
        const char* Message;
    } cases[] = {
        {"", 255, nullptr},
        {std::nullopt, 255, nullptr},  // cancelled
        {"1000", 1000, nullptr},
        {"70000", 65535, nullptr},
        {"-5", 0, nullptr},
        {"12a", 777, "'12a' is not a valid integer value"},
    };
    TForm1& f = Start();
    for (const auto& c : cases) {
        const std::string label = c.Answer.value_or("(cancelled)");
        f.vrsldr1->setValue(777);
        ASSERT_EQ(f.vrnm1->intValue(), 777) << "the slider moves the display";
        dialogs_.ClearShown();
        dialogs_.InputAnswers = {c.Answer};
        ClickPowerDisplay(f);
        ASSERT_FALSE(dialogs_.Shown().empty()) << label;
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

// ---- the editor ----

class EditorTest : public GcodeWindowTest {
protected:
    fs::path Program(const std::string& name, bool executable) const {
        const fs::path path = folder_ / name;
        WriteBytes(path, "#!/bin/sh\n");
        ::chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    }
};

TEST_F(EditorTest, ThePreferredEditorIsFoundAsAPathOrOnThePath) {
    const fs::path editor = Program("my editor", true);
    const fs::path plain = Program("notes.txt", false);
    EXPECT_EQ(InstalledEditor(editor.string()), editor);
    EXPECT_EQ(InstalledEditor(plain.string()), std::nullopt) << "not executable";
    EXPECT_EQ(InstalledEditor((folder_ / "none").string()), std::nullopt);
    EXPECT_EQ(InstalledEditor(folder_.string()), std::nullopt) << "a folder";
    EXPECT_EQ(InstalledEditor(""), std::nullopt);
    EXPECT_EQ(InstalledEditor("no-such-editor-installed"), std::nullopt);
    const std::optional<fs::path> sh = InstalledEditor("sh");
    ASSERT_TRUE(sh.has_value());
    EXPECT_EQ(sh->filename(), "sh");
}

TEST_F(EditorTest, TheEditorGetsThePathAsOneArgumentElseTheDesktopOpensIt) {
    const fs::path editor = Program("editor", true);
    const fs::path script = folder_ / "postprocessor" / "It's a \"test\"; rm -rf x.ppc";
    struct Started {
        fs::path Program;
        std::vector<std::string> Arguments;
    };
    std::vector<Started> started;
    bool starts = true;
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
    EXPECT_EQ(started.size(), 2u);
    ASSERT_EQ(opener_.Opened.size(), 2u);
    for (const std::string& url : opener_.Opened)
        EXPECT_EQ(QUrl(QString::fromStdString(url)).toLocalFile().toStdString(), script.string());
}

}  // namespace
}  // namespace pyrolux
