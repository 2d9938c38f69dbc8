// pyrolux-gcode chooses the decoder by the picture's name exactly as the window does:
// the same BMP bytes under each name of the shared table either open (read as BMP) or
// fail as a JPEG file would.

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "image/bitmap.h"
#include "image/bmp.h"
#include "support/picture_names.h"
#include "support/temp_folder.h"

namespace pyrolux {
namespace {

struct GcodeRun {
    int status;
    std::string output;
};

GcodeRun RunGcode(const std::string& arguments) {
    const std::string command =
        std::string("'") + PYROLUX_BIN_DIR + "/pyrolux-gcode' " + arguments + " 2>&1";
    GcodeRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(PictureNames, TheCommandLineReadsAsBmpExactlyTheNamesTheWindowDoes) {
    testing::TempFolder work;
    TBitmap picture(4, 3, TPixelFormat::pf32bit);
    const std::filesystem::path grbl =
        std::filesystem::path(PYROLUX_SHIPPED_POSTPROCESSORS) / "GRBL Laser.ppc";
    for (const auto& [name, readAsBmp] : testing::kPictureNames) {
        const std::filesystem::path file = work / std::string(name);
        std::filesystem::create_directories(file.parent_path());
        SaveBmpFile(picture, file);
        // The script is a copy: loading one rewrites its file.
        const std::filesystem::path script = work / "grbl.ppc";
        std::filesystem::copy_file(grbl, script, std::filesystem::copy_options::overwrite_existing);
        const GcodeRun run = RunGcode("'" + file.string() + "' -p '" + script.string() + "' -o '" +
                                      (work / "out.nc").string() + "'");
        EXPECT_EQ(readAsBmp ? 0 : 1, run.status) << name << ": " << run.output;
        if (!readAsBmp) {
            EXPECT_NE(std::string::npos, run.output.find("JPEG")) << name << ": " << run.output;
        }
    }
}

}  // namespace
}  // namespace pyrolux
