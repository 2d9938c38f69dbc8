#include "core/program_folder.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramFolder, IsTheExecutablesFolderUnlessSet) {
    auto own = pyrolux::ProgramFolder();
    EXPECT_TRUE(std::filesystem::exists(own / "core_tests"));
    pyrolux::SetProgramFolder("/nonexistent/folder");
    EXPECT_EQ(pyrolux::ProgramFolder(), std::filesystem::path("/nonexistent/folder"));
    pyrolux::SetProgramFolder({});
    EXPECT_EQ(pyrolux::ProgramFolder(), own);
}

}  // namespace
