#include "core/program_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(ProgramFolder, IsTheExecutablesFolderUnlessSet) {
    auto own = pyrolux::ProgramFolder();
    EXPECT_TRUE(std::filesystem::exists(own / "core_tests"));
    pyrolux::SetProgramFolder("/nonexistent/folder");
    EXPECT_EQ(pyrolux::ProgramFolder(), std::filesystem::path("/nonexistent/folder"));
    pyrolux::SetProgramFolder({});
    EXPECT_EQ(pyrolux::ProgramFolder(), own);
}

// Sets an environment variable for the test's lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class SettingsFilePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "program");
        // A folder below a plain file cannot be written, whoever runs the test.
        std::ofstream(root_ / "file") << "x";
    }
    void TearDown() override { pyrolux::SetProgramFolder({}); }
    pyrolux::testing::TempFolder folder_;
    const fs::path& root_ = folder_.Path();
};

TEST_F(SettingsFilePathTest, IsBesideTheProgramWhenThatFolderIsWritable) {
    pyrolux::SetProgramFolder(root_ / "program");
    EXPECT_EQ(pyrolux::SettingsFilePath(), root_ / "program" / "Pyrolux.ini");
    EXPECT_TRUE(fs::is_empty(root_ / "program"));  // the write test leaves nothing behind
}

TEST_F(SettingsFilePathTest, FallsBackToTheUsersConfigurationFolder) {
    pyrolux::SetProgramFolder(root_ / "file" / "program");
    {
        const ScopedEnv config("XDG_CONFIG_HOME", (root_ / "config").string());
        EXPECT_EQ(pyrolux::SettingsFilePath(), root_ / "config" / "Pyrolux" / "Pyrolux.ini");
        EXPECT_TRUE(fs::is_directory(root_ / "config" / "Pyrolux"));
    }
    {
        // A relative configuration folder does not count: ~/.config is used.
        const ScopedEnv config("XDG_CONFIG_HOME", "relative");
        const ScopedEnv home("HOME", (root_ / "home").string());
        EXPECT_EQ(pyrolux::SettingsFilePath(),
                  root_ / "home" / ".config" / "Pyrolux" / "Pyrolux.ini");
        EXPECT_TRUE(fs::is_directory(root_ / "home" / ".config" / "Pyrolux"));
    }
}

}  // namespace
