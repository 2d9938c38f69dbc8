#pragma once
// The machine, following a G-code program line by line: where the head goes, when the
// tool marks the material and how strongly, and how long it all takes.
//
// The tool marks:
//   - a laser that is on (M3 or M4, with S above 0, or with no S given at all: a tool
//     on a plain switch) during a feed move (G1) or a dwell (G4), with the energy
//     S times seconds; rapid moves (G0) never burn, as a laser controller keeps the
//     beam off on them;
//   - in a program that never switches the tool with M3, M4 or M5, a feed move with S
//     above 0 (controllers whose laser fires on G1 by itself, such as Smoothieware);
//   - a laser on analog output 0 (M67 or M68 E0 with Q above 0, as LinuxCNC drives
//     one), during a feed move or a dwell, with the energy Q times seconds, whatever
//     M3, M4 and M5 say;
//   - a cutter or hot tip below Z 0, on any move or dwell, with the energy depth times
//     seconds.
// The machine starts at rest at X0 Y0 Z0 in millimetres and absolute distances, with
// no motion mode, feed or tool chosen. It stops reading at M2 or M30, as controllers
// end the program there.
//
// Errors are pyrolux::Error with the line's number, for what a controller refuses: a
// move before any G0 or G1, a feed move before any F or at F0.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "gcode/burn_map.h"
#include "gcode/gcode_reader.h"
#include "gcode/run_time.h"

namespace pyrolux {

enum class DwellUnits { Seconds, Milliseconds };

// A typical hobby machine on GRBL, for a post-processor that declares nothing.
inline constexpr double kDefaultRapidRate = 3000;    // mm/min
inline constexpr double kDefaultAcceleration = 500;  // mm/s²

// What the running time depends on. Feed moves never run faster than the rapid rate,
// the machine's top speed.
struct MachineFigures {
    double rapidRate = kDefaultRapidRate;         // mm/min, above 0
    double acceleration = kDefaultAcceleration;   // mm/s², above 0
    DwellUnits dwellUnits = DwellUnits::Seconds;  // what G4 P counts
};

// A rectangle in millimetres; empty until a point is added.
struct Extent {
    bool any = false;
    double left = 0, right = 0, bottom = 0, top = 0;

    void Add(double x, double y);
    double Width() const { return right - left; }
    double Height() const { return top - bottom; }
};

// What a program does on the machine.
struct MachineReport {
    double seconds = 0;            // the running time
    std::int64_t burntPoints = 0;  // dots burnt (cells of the dot grid)
    double travelOff = 0;          // mm moved with the tool not marking
    double travelOn = 0;           // mm moved while marking
    Extent travel;                 // everywhere the head goes, from X0 Y0
    Extent burnt;                  // the burnt dots (their grid points)
    std::int64_t lines = 0;        // lines read
};

class MachineModel {
public:
    // `dotSize` in mm (above 0): the pitch of the burn map.
    MachineModel(const MachineFigures& figures, double dotSize);

    // Carries out one line.
    void Run(const GcodeBlock& block);
    // Whether M2 or M30 ended the program.
    bool Ended() const { return ended_; }

    // The figures so far (the moves under way brought to rest).
    MachineReport Report();
    const BurnMap& Burns() const { return burns_; }

private:
    void MoveTo(const GcodeBlock& block);
    void Dwell(const GcodeBlock& block);
    double LaserPower(bool feedMove) const;
    double DwellPower() const;

    MachineFigures figures_;
    RunTimePlanner planner_;
    BurnMap burns_;
    MachineReport report_;
    double x_ = 0, y_ = 0, z_ = 0;
    double unit_ = 1;  // millimetres per program unit
    bool relative_ = false;
    GcodeBlock::Motion motion_ = GcodeBlock::Motion::None;
    std::optional<double> feed_;  // in program units a minute
    std::optional<double> power_;
    double analogPower_ = 0;                          // analog output 0
    GcodeBlock::Tool tool_ = GcodeBlock::Tool::None;  // None: never switched
    bool ended_ = false;
};

// Reading a whole file.
struct PreviewOptions {
    MachineFigures figures;
    double dotSize = 0.2;
    bool picture = true;  // also draw the burnt picture
    // Called now and then with the bytes read and the file's size; false cancels.
    std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
};

struct GcodePreview {
    MachineReport report;
    BurnPicture picture;  // empty unless asked for, or when nothing is burnt
};

// Reads the program and follows it on the machine. Errors name the file: "job.nc:
// line 12: unknown word "G2"", "job.nc: the file is empty", "photo.jpg: not a G-code
// program: line 1: binary data, not G-code text". nullopt when the progress cancels.
std::optional<GcodePreview> PreviewGcodeFile(const std::filesystem::path& path,
                                             const PreviewOptions& options);

}  // namespace pyrolux
