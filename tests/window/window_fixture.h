#pragma once
// The main window under test: built offscreen with scripted dialogs, in a program
// folder of its own that lives as long as the test. Small pictures for the commands
// are made here too.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QMenu>

#include "core/clock.h"
#include "core/program_folder.h"
#include "image/bitmap.h"
#include "image/bmp.h"
#include "window/dialogs.h"
#include "window/form1.h"
#include "window/picture_area.h"
#include "window/web_links.h"

namespace pyrolux {

namespace fs = std::filesystem;

class TWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "-" + test->name();
        std::replace(name.begin(), name.end(), '/', '-');
        folder_ =
            fs::temp_directory_path() / ("pyrolux-w-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        SetProgramFolder(folder_);
    }

    void TearDown() override {
        form_.reset();
        SetProgramFolder({});
        fs::remove_all(folder_);
    }

    TForm1& Start() {
        form_ = std::make_unique<TForm1>(TFormEnvironment{dialogs_, clock_, opener_});
        return *form_;
    }

    // A window working on `picture` as if it had been opened: both pictures hold it and
    // the menus "Редактировать" and "Инструменты" are on.
    TForm1& StartWith(const TBitmap& picture) {
        TForm1& f = Start();
        f.Shared.SourceBitmap = picture;
        f.Shared.WorkBitmap = picture;
        f.N17->menuAction()->setEnabled(true);
        f.N3->menuAction()->setEnabled(true);
        return f;
    }

    // Opens the file through the open dialog, as the user would.
    void Open(const fs::path& file) {
        dialogs_.FileAnswers.push_back(file);
        form_->N10->trigger();
    }

    fs::path folder_;
    TScriptedDialogs dialogs_;
    TManualClock clock_;
    TRecordingUrlOpener opener_;
    std::unique_ptr<TForm1> form_;
};

inline std::string Text(const QLineEdit* field) { return field->text().toStdString(); }

// A 32-bit picture whose pixel (x, y) has the colour colour(x, y).
template <typename F>
TBitmap Picture(int width, int height, F colour) {
    TBitmap picture(width, height, TPixelFormat::pf32bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TColor c = colour(x, y);
            std::uint8_t* p = picture.ScanLine(y) + 4 * x;
            p[0] = BlueOf(c);
            p[1] = GreenOf(c);
            p[2] = RedOf(c);
        }
    return picture;
}

// A picture in which every pixel differs from the others and from its mirror images.
inline TBitmap Distinct(int width, int height) {
    return Picture(width, height, [](int x, int y) {
        return RGBColor(static_cast<std::uint8_t>(10 + 20 * x),
                        static_cast<std::uint8_t>(5 + 40 * y), 99);
    });
}

// Same size, format and bytes.
inline bool SameBits(const TBitmap& a, const TBitmap& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           a.PixelFormat() == b.PixelFormat() && a.ImageSize() == b.ImageSize() &&
           std::equal(a.Bits(), a.Bits() + a.ImageSize(), b.Bits());
}

inline TColor ColourAt(const TBitmap& picture, int x, int y) {
    const std::uint8_t* p = picture.ScanLine(y) + 4 * x;
    return RGBColor(p[2], p[1], p[0]);
}

// The colour of picture pixel (x, y) as the view shows it now.
inline TColor ShownColour(const TForm1& f, int x, int y) {
    const QRgb shown = f.img1->Frame().pixel(f.Shared.ViewOffsetX + x, f.Shared.ViewOffsetY + y);
    return RGBColor(static_cast<std::uint8_t>(qRed(shown)),
                    static_cast<std::uint8_t>(qGreen(shown)),
                    static_cast<std::uint8_t>(qBlue(shown)));
}

}  // namespace pyrolux
