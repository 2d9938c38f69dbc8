#pragma once
// The settings that Pyrolux.ini keeps for the main window: what start-up reads into the
// controls and shut-down writes back, with their sections, keys and defaults.
//
// Reading takes the keys in the order of the settings table; writing takes the same
// order except that Feedrate/F comes before LaserPower/LS, so that a new file has its
// sections in the order Point, LaserTime, Feedrate, LaserPower, Postp, Rez, Window,
// Text, Vtka, Cut. The language key is the language loader's. The program's own keys
// (web addresses, preferred editor, last folders) have sections of their own, which
// the window writes after these.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pyrolux {

class TIniFile;

// The prompt that stands in the post-processor list until a choice is made.
inline constexpr const char* kNoPostProcessor = "<Сделайте выбор>";

struct TStoredSettings {
    std::string DotSize = "0.2";                   // Point/mm      -> edt1
    std::string Dpi = "127";                       // Point/dpi     -> edt4
    std::string BurnTime = "1";                    // LaserTime/ms  -> edt7
    std::int32_t LaserPower = 255;                 // LaserPower/LS -> vrnm1, vrsldr1
    std::string Feedrate = "300";                  // Feedrate/F    -> edt8
    std::string PostProcessor = kNoPostProcessor;  // Postp/post -> cbb1
    std::string Description;                       // Postp/desc    -> vrscrltxt1 (" " reads as "")
    bool ContourCut = false;                       // Rez/sost      -> chk2
    std::string Passes = "1";                      // Rez/kolp      -> edt14
    int WindowLeft = 0;                            // Window/pos.x
    int WindowTop = 0;                             // Window/pos.y
    int WindowWidth = 1024;                        // Window/width
    int WindowHeight = 768;                        // Window/height
    bool TextOutline = false;                      // Text/kontur   -> chk3
    bool TextInverted = false;                     // Text/inv      -> chk4
    std::string Text = "TEXT";                     // Text/text     -> edt15
    std::string TextAngle = "45";                  // Text/angle    -> edt16
    int TextAngleSlider = 45;                      // Text/angle_tr -> trckbr6
    int VignetteLightening = 40;                   // Vtka/svetl    -> trckbr4
    int VignetteRadius = 50;                       // Vtka/radius   -> trckbr5
    int CropWidth = 50;                            // Cut/width     -> edt19
    int CropHeight = 50;                           // Cut/height    -> edt20

    // Set by ReadStoredSettings when LaserPower/LS is not an integer: the message
    // "'%s' is not a valid integer value"; LaserPower then holds the default 255.
    std::optional<std::string> LaserPowerError;
};

// Reads every key of the table, giving the default for a missing key.
TStoredSettings ReadStoredSettings(const TIniFile& ini);

// Writes every key of the table in the shut-down order.
void WriteStoredSettings(TIniFile& ini, const TStoredSettings& settings);

// The program's own preference beside the specified keys: the editor to start for a
// post-processor before the desktop's default text editor (section "Editor", key
// "preferred"; empty for none). By default Geany, a programmer's editor that keeps a
// script's CR LF line ends and 8-bit text as they are, when it is installed.
inline constexpr const char* kDefaultPreferredEditor = "geany";
std::string ReadPreferredEditor(const TIniFile& ini);
void WritePreferredEditor(TIniFile& ini, const std::string& editor);

// The memory a post-processor's script may take, in MiB (section "Script", key
// "memory_mb"): its strings, arrays and objects together; beyond it the script ends in
// "Out of memory". Read with the default for a missing key and for a value outside
// 1 to kMaxScriptMemoryMiB. The command-line tools take it as --memory-limit MB.
inline constexpr std::int32_t kDefaultScriptMemoryMiB = 1024;
inline constexpr std::int32_t kMaxScriptMemoryMiB = 1 << 20;
std::int32_t ReadScriptMemoryLimit(const TIniFile& ini);
// The threads a generation may share its rows among (section "Script", key "jobs"):
// 1 to kMaxGenerationJobs; nothing for a missing key, 0 or a value outside the range,
// where the generation takes one per core.
inline constexpr int kMaxGenerationJobs = 256;
std::optional<int> ReadGenerationJobs(const TIniFile& ini);
// The value of --memory-limit: a whole number of MiB in that range, or nothing.
std::optional<std::int32_t> ParseScriptMemoryLimit(const std::string& text);
// MiB in bytes.
inline std::size_t MemoryLimitBytes(std::int32_t mib) {
    return static_cast<std::size_t>(mib) << 20;
}

// A rectangle on the desktop: the window's stored place and size, or a screen's area
// that windows may use.
struct TScreenRect {
    std::int64_t Left = 0;
    std::int64_t Top = 0;
    std::int64_t Width = 0;
    std::int64_t Height = 0;

    bool operator==(const TScreenRect&) const = default;
};

// Where the main window opens for the stored Window/pos.x, pos.y, width, height and the
// available areas of the screens (the primary one first). The stored values may be
// anything a damaged or hand-edited file holds; the result always fits in an int
// rectangle and on a screen:
// - the size is at least `minimum` (and the default 1024 x 768 for a non-positive one)
//   and at most the area of the screen the window opens on;
// - the place is kept when the window's top-left 100 x 50 pixels lie on a screen (that
//   screen is then the window's), otherwise the window opens at the primary screen's
//   top-left corner; either way it is moved, as little as needed, so that the whole
//   window is on that screen.
// Without screens the values are only limited to a sane range.
TScreenRect FitWindowPlacement(TScreenRect stored, const std::vector<TScreenRect>& screens,
                               TScreenRect minimum = {0, 0, 200, 150});

}  // namespace pyrolux
