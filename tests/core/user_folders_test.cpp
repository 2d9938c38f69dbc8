// Where the post-processors, elements and settings of a user live: all in a portable
// program folder, in the home folder beside an installed one.

#include "core/user_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/folder_names.h"
#include "core/program_folder.h"
#include "support/temp_folder.h"

namespace pyrolux {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

class TScopedEnv {
public:
    TScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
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

// A program folder with postprocessor/ and frames/, and a home folder of its own.
class UserFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(program_ / "postprocessor");
        fs::create_directories(program_ / "frames");
        fs::create_directories(root_ / "home");
        SetProgramFolder(program_);
    }
    void TearDown() override { SetProgramFolder({}); }

    void Install() const { WriteFile(program_ / kInstalledMarkerFile, ""); }
    fs::path Data(const char* name) const { return root_ / "home/.local/share/Pyrolux" / name; }

    TempFolder root_;
    fs::path program_ = root_ / "program";
    TScopedEnv home_{"HOME", (root_ / "home").string()};
    TScopedEnv data_{"XDG_DATA_HOME", std::nullopt};
    TScopedEnv config_{"XDG_CONFIG_HOME", std::nullopt};
};

TEST_F(UserFoldersTest, AFolderIsSharedWhenMarkedOrNotWritable) {
    EXPECT_FALSE(ProgramFolderIsShared());
    EXPECT_EQ(SettingsFilePath(), program_ / "Pyrolux.ini");
    Install();
    EXPECT_TRUE(ProgramFolderIsShared());
    EXPECT_EQ(SettingsFilePath(), root_ / "home/.config/Pyrolux/Pyrolux.ini");
    // A folder below a plain file cannot be written, whoever runs the test.
    WriteFile(root_ / "file", "x");
    SetProgramFolder(root_ / "file" / "program");
    EXPECT_TRUE(ProgramFolderIsShared());
}

TEST_F(UserFoldersTest, TheUsersDataFolderFollowsTheXdgRules) {
    EXPECT_EQ(UserDataFolder(), root_ / "home/.local/share/Pyrolux");
    {
        const TScopedEnv data("XDG_DATA_HOME", (root_ / "data").string());
        EXPECT_EQ(UserDataFolder(), root_ / "data/Pyrolux");
    }
    {
        const TScopedEnv data("XDG_DATA_HOME", "relative");  // ignored, as the rules say
        EXPECT_EQ(UserDataFolder(), root_ / "home/.local/share/Pyrolux");
    }
    EXPECT_FALSE(fs::exists(root_ / "home/.local")) << "nothing is made by asking";
}

TEST_F(UserFoldersTest, APortableFolderUsesOnlyItsOwnFiles) {
    fs::create_directories(Data("postprocessor"));
    WriteFile(Data("postprocessor") / "Mine.ppc", "");
    WriteFile(program_ / "postprocessor" / "GRBL Laser.ppc", "");
    const TResourceFolders folders = PostprocessorFolders();
    EXPECT_TRUE(folders.User.empty());
    EXPECT_EQ(ResourceListNames(folders), std::vector<std::string>{"GRBL Laser"});
    EXPECT_EQ(ResourceFile(folders, "Mine.ppc"), program_ / "postprocessor/Mine.ppc");
    EXPECT_FALSE(IsShippedFile(folders, program_ / "postprocessor/GRBL Laser.ppc"));
    EXPECT_EQ(EditableFile(folders, program_ / "postprocessor/GRBL Laser.ppc"),
              program_ / "postprocessor/GRBL Laser.ppc");
    EXPECT_EQ(UserFilesFolder(ElementFolders()), program_ / "frames");
}

TEST_F(UserFoldersTest, AnInstalledFolderListsBothAndTheUsersFileWins) {
    Install();
    for (const char* name : {"GRBL Laser.ppc", "Mach3 CNC.ppc", "a.b.ppc"})
        WriteFile(program_ / "postprocessor" / name, "shipped");
    fs::create_directories(Data("postprocessor"));
    for (const char* name : {"GRBL Laser.ppc", "alpha.ppc", ".hidden.ppc"})
        WriteFile(Data("postprocessor") / name, "own");
    const TResourceFolders folders = PostprocessorFolders();
    EXPECT_EQ(folders.User, Data("postprocessor"));
    EXPECT_EQ(ResourceListNames(folders),
              (std::vector<std::string>{"a", "alpha", "GRBL Laser", "Mach3 CNC"}));
    EXPECT_EQ(ResourceFile(folders, "GRBL Laser.ppc"), Data("postprocessor") / "GRBL Laser.ppc");
    EXPECT_EQ(ResourceFile(folders, "Mach3 CNC.ppc"), program_ / "postprocessor/Mach3 CNC.ppc");
    EXPECT_EQ(ResourceFile(folders, "Absent.ppc"), program_ / "postprocessor/Absent.ppc");

    fs::create_directories(Data("frames"));
    WriteFile(Data("frames") / "heart.bmp", "");
    WriteFile(program_ / "frames" / "star.bmp", "");
    EXPECT_EQ(ResourceListNames(ElementFolders()), (std::vector<std::string>{"heart", "star"}));
    EXPECT_EQ(ElementFile("heart"), Data("frames") / "heart.bmp");
    EXPECT_EQ(ElementFile("star"), program_ / "frames/star.bmp");
}

TEST_F(UserFoldersTest, EditingAShippedFileCopiesItIntoTheUsersFolder) {
    Install();
    const fs::path shipped = program_ / "postprocessor" / "Mach3 CNC.ppc";
    WriteFile(shipped, "DESCRIPTION = \"x\"\n\xEF\xBB\xBF");
    ::chmod(shipped.c_str(), 0444);
    const TResourceFolders folders = PostprocessorFolders();
    EXPECT_TRUE(IsShippedFile(folders, shipped));
    EXPECT_TRUE(IsShippedFile(folders, program_ / "postprocessor" / "." / "Mach3 CNC.ppc"));
    EXPECT_FALSE(IsShippedFile(folders, Data("postprocessor") / "Mach3 CNC.ppc"));

    const fs::path copy = EditableFile(folders, shipped);
    EXPECT_EQ(copy, Data("postprocessor") / "Mach3 CNC.ppc");
    EXPECT_EQ(ReadFile(copy), ReadFile(shipped)) << "byte for byte";
    struct stat status {};
    ASSERT_EQ(0, ::stat(copy.c_str(), &status));
    EXPECT_NE(status.st_mode & S_IWUSR, 0u) << "the copy can be edited";
    // The copy is the user's file now: editing again edits it, and it is no shipped one.
    WriteFile(copy, "edited");
    EXPECT_EQ(EditableFile(folders, ResourceFile(folders, "Mach3 CNC.ppc")), copy);
    EXPECT_EQ(ReadFile(copy), "edited");
    EXPECT_EQ(UserFilesFolder(folders), Data("postprocessor"));
}

TEST_F(UserFoldersTest, ACopyThatCannotBeMadeIsReported) {
    Install();
    const fs::path shipped = program_ / "postprocessor" / "Mach3 CNC.ppc";
    WriteFile(shipped, "x");
    // The user's data folder is a plain file: no folder can be made below it.
    fs::create_directories(root_ / "home/.local/share");
    WriteFile(root_ / "home/.local/share/Pyrolux", "");
    try {
        EditableFile(PostprocessorFolders(), shipped);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" +
                                             (Data("postprocessor") / "Mach3 CNC.ppc").string() +
                                             "\": Not a directory");
    }
    EXPECT_EQ(ReadFile(shipped), "x");
}

}  // namespace
}  // namespace pyrolux
