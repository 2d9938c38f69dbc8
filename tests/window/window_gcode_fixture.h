#pragma once
// The main window with post-processor scripts in its program folder, a picture to
// generate from, and a folder of its own for the programs the tests save.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include "window_fixture.h"

namespace pyrolux {

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a file whose lines all end in CR LF.
inline std::vector<std::string> CrLfLines(const fs::path& path) {
    const std::string text = ReadBytes(path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the last line ends with CR LF too";
    return lines;
}

// A white picture with black dots at the given (column, row), row 0 at the top.
inline TBitmap Dots(int width, int height, std::vector<std::pair<int, int>> black = {}) {
    return Picture(width, height, [&](int x, int y) {
        for (auto dot : black)
            if (dot == std::pair(x, y)) return clBlack;
        return clWhite;
    });
}

// A clock that moves on by 20 ms at every look, so that the window is due to process
// its events whenever the generator or the engine asks, and a script's code runs "long"
// after a few dozen looks, without any real waiting.
class TSteppingClock final : public TClock {
public:
    std::uint64_t TickCount() const override { return now_ += 20; }

private:
    mutable std::uint64_t now_ = 0;
};

class GcodeWindowTest : public TWindowTest {
protected:
    void SetUp() override {
        TWindowTest::SetUp();
        fs::create_directories(folder_ / "postprocessor");
        fs::create_directories(Output());
        // Tests close the window; that must not end the application.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    // The window with another clock than the fixture's.
    TForm1& StartWithClock(TClock& clock) {
        form_ = std::make_unique<TForm1>(TFormEnvironment{dialogs_, clock, opener_});
        return *form_;
    }

    // Writes postprocessor/<name>.ppc.
    void WriteScript(const std::string& name, std::string_view text) const {
        WriteBytes(folder_ / "postprocessor" / (name + ".ppc"), text);
    }

    // The post-processor list shows the name, as after a start with it in the settings.
    static void Choose(TForm1& f, const std::string& name) {
        f.cbb1->setEditText(QString::fromStdString(name));
    }

    // The picture to generate from, with the generation commands enabled, as after a
    // picture is opened.
    static void UsePicture(TForm1& f, const TBitmap& picture) {
        f.Shared.WorkBitmap = picture;
        f.btn1->setEnabled(true);
        f.nc1->setEnabled(true);
    }

    // Runs `step` the next time the window processes its events.
    void AtNextPump(const std::function<void()>& step) const {
        QTimer::singleShot(0, form_.get(), step);
    }

    // Where the tests save their programs: a folder of its own, so that a test can see
    // that nothing at all is left in it.
    fs::path Output() const { return folder_ / "out"; }

    // The save dialog's next answer: the name in the output folder.
    fs::path Chosen(const std::string& name) {
        dialogs_.FileAnswers.push_back(Output() / name);
        return Output() / name;
    }

    std::vector<std::string> OutputNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Output()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // How many dialogs of the kind were shown.
    std::size_t CountShown(const std::string& dialog) const {
        std::size_t n = 0;
        for (const auto& shown : dialogs_.Shown()) n += shown.Dialog == dialog;
        return n;
    }
};

}  // namespace pyrolux
