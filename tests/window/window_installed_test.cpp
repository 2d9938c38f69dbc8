// The window in a program folder installed for all users: the folder is never
// changed; settings, post-processors and elements of the user live in the home folder.
//
// The program folder is a copy of the build's shipped post-processors with the
// installed marker, made read-only; or, when PYROLUX_INSTALLED_FOLDER names one, that
// folder (the packaging test runs these cases on the program folder of the unpacked
// package).

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include <QUrl>

#include "core/folder_names.h"
#include "core/program_folder.h"
#include "core/user_folders.h"
#include "gcode/postprocessor_file.h"
#include "window/scroll_text.h"
#include "window_gcode_fixture.h"

// fontconfig (libfontconfig.so.1; Debian's library has no symbols to name a function
// by) keeps a 192-byte block of its configuration when Qt's font database starts with
// the XDG folders pointed at a test's own, as these cases point them. LeakSanitizer
// asks the program for these suppressions; other builds never call it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so.1\n"; }

namespace pyrolux {
namespace {

// Sets or clears an environment variable for the fixture's lifetime.
class TScopedEnv {
public:
    TScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~TScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Every file below `folder` with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::path relative = fs::relative(entry.path(), folder);
        files[relative.string()] =
            entry.is_regular_file() ? ReadBytes(entry.path()) : "<" + relative.string() + ">";
    }
    return files;
}

void SetWritable(const fs::path& folder, bool writable) {
    const auto change = writable ? fs::perm_options::add : fs::perm_options::remove;
    const auto bits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_symlink()) fs::permissions(entry.path(), bits, change);
    fs::permissions(folder, bits, change);
}

std::string Caption(const TForm1& f) { return f.vrscrltxt1->Caption().toStdString(); }

void Pick(TForm1& f, const std::string& name) {
    const int index = f.cbb1->findText(QString::fromStdString(name));
    ASSERT_GE(index, 0) << name;
    f.cbb1->setCurrentIndex(index);
    emit f.cbb1->textActivated(f.cbb1->itemText(index));
}

std::vector<std::string> Items(const QComboBox* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(list->itemText(i).toStdString());
    return items;
}

std::string OpenedFile(const std::string& url) {
    return QUrl(QString::fromStdString(url)).toLocalFile().toStdString();
}

class InstalledFolderTest : public GcodeWindowTest {
protected:
    void SetUp() override {
        GcodeWindowTest::SetUp();
        // The user's folders through the XDG variables: a changed HOME would send the
        // font library after a configuration of its own there, which it leaks.
        fs::create_directories(folder_ / "config");
        fs::create_directories(folder_ / "data");
        config_env_.emplace("XDG_CONFIG_HOME", (folder_ / "config").c_str());
        data_env_.emplace("XDG_DATA_HOME", (folder_ / "data").c_str());
        if (const char* given = std::getenv("PYROLUX_INSTALLED_FOLDER"); given && *given) {
            program_ = given;
        } else {
            program_ = folder_ / "program";
            fs::create_directories(program_ / "postprocessor");
            fs::create_directories(program_ / "frames");
            for (const auto& entry :
                 fs::directory_iterator(fs::path(PYROLUX_BIN_DIR) / "postprocessor"))
                if (entry.path().extension() == ".ppc")
                    fs::copy_file(entry.path(),
                                  program_ / "postprocessor" / entry.path().filename());
            WriteBytes(program_ / kInstalledMarkerFile, "installed\n");
            SetWritable(program_, false);
        }
        SetProgramFolder(program_);
        before_ = Snapshot(program_);
    }

    void TearDown() override {
        form_.reset();
        EXPECT_EQ(Snapshot(program_), before_) << "the program folder changed";
        if (program_.parent_path() == folder_) SetWritable(program_, true);
        GcodeWindowTest::TearDown();
    }

    fs::path UserFolder(const char* name) const { return folder_ / "data/Pyrolux" / name; }

    fs::path program_;
    std::map<std::string, std::string> before_;
    std::optional<TScopedEnv> config_env_;
    std::optional<TScopedEnv> data_env_;
};

TEST_F(InstalledFolderTest, TheListsShowTheShippedFilesAndTheUsersOwnWhichWin) {
    const std::vector<std::string> shipped = FolderListNames(program_ / "postprocessor");
    ASSERT_NE(std::find(shipped.begin(), shipped.end(), "GRBL Laser"), shipped.end());
    fs::create_directories(UserFolder("postprocessor"));
    fs::create_directories(UserFolder("frames"));
    WriteBytes(UserFolder("postprocessor") / "GRBL Laser.ppc", "DESCRIPTION = \"my own GRBL\"\r\n");
    WriteBytes(UserFolder("postprocessor") / "Mine.ppc", "DESCRIPTION = \"mine\"\r\n");
    WriteBytes(UserFolder("frames") / "heart.bmp", "BM");

    TForm1& f = Start();
    std::vector<std::string> expected =
        FolderListNames({UserFolder("postprocessor"), program_ / "postprocessor"});
    EXPECT_EQ(Items(f.cbb1), expected);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), "GRBL Laser"), 1);
    EXPECT_NE(std::find(expected.begin(), expected.end(), "Mine"), expected.end());
    const std::vector<std::string> elements = Items(f.cbb2);
    EXPECT_NE(std::find(elements.begin(), elements.end(), "heart"), elements.end());
    EXPECT_EQ(ElementFile("heart"), UserFolder("frames") / "heart.bmp");

    // Choosing, and generating through, a name of both folders takes the user's file.
    Pick(f, "GRBL Laser");
    EXPECT_EQ(Caption(f), "my own GRBL");
    EXPECT_EQ(PostprocessorPath("GRBL Laser"), UserFolder("postprocessor") / "GRBL Laser.ppc");
    // The folder command opens the user's folder, where new ones go.
    f.N23->trigger();
    ASSERT_EQ(opener_.Opened.size(), 1u);
    EXPECT_EQ(OpenedFile(opener_.Opened[0]), UserFolder("postprocessor").string());
    EXPECT_TRUE(dialogs_.Shown().empty()) << dialogs_.Shown()[0].Text;
}

TEST_F(InstalledFolderTest, EditingAShippedPostprocessorEditsTheUsersCopy) {
    TForm1& f = Start();
    f.PreferredEditor = "no-such-editor-installed";
    // Choosing a shipped one loads it without rewriting it (which its folder forbids).
    Pick(f, "Mach3 CNC");
    const std::string shippedDescription = Caption(f);
    EXPECT_FALSE(shippedDescription.empty());
    EXPECT_TRUE(dialogs_.Shown().empty()) << dialogs_.Shown()[0].Text;

    f.btn34->click();
    const fs::path copy = UserFolder("postprocessor") / "Mach3 CNC.ppc";
    ASSERT_EQ(opener_.Opened.size(), 1u);
    EXPECT_EQ(OpenedFile(opener_.Opened[0]), copy.string());
    EXPECT_EQ(ReadBytes(copy), ReadBytes(program_ / "postprocessor" / "Mach3 CNC.ppc"));

    // What the editor saves is what the next choice loads; a second edit keeps it.
    WriteBytes(copy, "DESCRIPTION = \"edited\"\r\n");
    Pick(f, "Mach3 CNC");
    EXPECT_EQ(Caption(f), "edited");
    f.btn34->click();
    ASSERT_EQ(opener_.Opened.size(), 2u);
    EXPECT_EQ(OpenedFile(opener_.Opened[1]), copy.string());
    EXPECT_EQ(ReadBytes(copy), "DESCRIPTION = \"edited\"\r\n");
    EXPECT_TRUE(dialogs_.Shown().empty()) << dialogs_.Shown()[0].Text;
}

TEST_F(InstalledFolderTest, SettingsGoToTheUsersConfigurationFolder) {
    TForm1& f = Start();
    f.edt7->setText("7");
    f.Command([&] { f.FormDestroy(); });
    const fs::path settings = folder_ / "config/Pyrolux/Pyrolux.ini";
    ASSERT_TRUE(fs::is_regular_file(settings));
    EXPECT_NE(ReadBytes(settings).find("ms=7"), std::string::npos);
    EXPECT_TRUE(dialogs_.Shown().empty()) << dialogs_.Shown()[0].Text;
}

}  // namespace
}  // namespace pyrolux
