// The window tests need a QApplication; they never need a display.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>
#include <QApplication>

namespace {

// Qt's offscreen screen is 800 x 800 pixels, smaller than the window's first-start size
// (1024 x 768), which the program fits onto the screen. The tests get one desktop-sized
// screen, as on a user's machine: 1920 x 1080 pixels at the origin.
std::string OffscreenWithDesktopScreen() {
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() /
        ("pyrolux-window-tests-screen-" + std::to_string(::getpid()) + ".json");
    std::ofstream(config)
        << R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
           R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    return "offscreen:configfile=" + config.string();
}

}  // namespace

int main(int argc, char** argv) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    std::string screenConfig;
    if (platform.isEmpty() || platform == "offscreen") {
        screenConfig = OffscreenWithDesktopScreen();
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(screenConfig));
    }
    QApplication app(argc, argv);
    // The platform has read its configuration.
    if (!screenConfig.empty())
        std::filesystem::remove(screenConfig.substr(screenConfig.find('=') + 1));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
