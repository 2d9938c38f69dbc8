// The script engine against Lua 5.4 on two workloads, each function called once per
// pixel of a 4000 x 3000 picture, through the script host's Run on our side and
// through Lua's C API from the same loop on the other:
//   - a light GetPixel (format x and y, choose a power from the value, return a line
//     or an empty text), with a plain C++ loop formatting the same lines as the floor;
//   - the shipped GRBL Laser post-processor on a dotted picture, in the generator's
//     scan order with its StartNC and EndNC, against the same logic ported to Lua.
// Every side folds the texts it produced into a checksum; the run ends with the rates
// side by side and says whether the texts were the same, since a comparison of sides
// that wrote different programs means nothing.
//
// Each benchmark reports calls per second ("calls/s"). The bars: the engine at no less
// than 0.7 times Lua's figure on the light workload, 2 times on the post-processor.

#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "core/file_reading.h"
#include "filters/dither.h"
#include "gcode/frame.h"
#include "gcode/scan_order.h"
#include "image/bitmap.h"
#include "vbscript/script_control.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kDot = 0.2;
constexpr double kCalls = kWidth * double{kHeight};

// The texts one side produced, folded in order: equal sums mean (all but certainly)
// equal texts.
class Checksum {
public:
    void Add(std::string_view text) {
        sum_ = sum_ * 1099511628211u ^ std::hash<std::string_view>{}(text);
    }
    std::uint64_t Value() const { return sum_; }

private:
    std::uint64_t sum_ = 14695981039346656037u;
};

// What each benchmark measured: calls per second and the checksum of its texts.
struct Outcome {
    double rate = 0;
    std::uint64_t sum = 0;
};
Outcome g_lightEngine, g_lightLua, g_lightCpp, g_grblEngine, g_grblLua;

// Runs `body` once for every iteration of the benchmark, timing it, and records the
// rate and the checksum.
void Measure(benchmark::State& state, Outcome& outcome,
             const std::function<bool(Checksum&)>& body) {
    Checksum sum;
    double seconds = 0;
    for (auto _ : state) {
        sum = Checksum();
        const auto start = std::chrono::steady_clock::now();
        if (!body(sum)) return;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    outcome = {kCalls * static_cast<double>(state.iterations()) / seconds, sum.Value()};
    state.counters["calls/s"] = benchmark::Counter(kCalls * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

// Dark dots get a power; nearly white ones give no line.
int PixelValue(int col, int row) { return (col * 7 + row * 13) & 255; }

constexpr const char* kVbScript = R"(
Function GetPixel(x, y, v)
  If v > 250 Then
    GetPixel = ""
  Else
    GetPixel = "G1 X" & Round(x, 3) & " Y" & Round(y, 3) & " S" & (LaserPower * (255 - v) \ 255)
  End If
End Function
)";

constexpr const char* kLua = R"(
LaserPower = 1000
local floor = math.floor
-- Round(n, 3), halves to even, as a number that concatenation writes as CStr writes
-- the Double: a whole number without ".0".
local function round3(n)
  local v = n * 1000
  local f = floor(v)
  local d = v - f
  if d > 0.5 or (d == 0.5 and f % 2 ~= 0) then f = f + 1 end
  if f % 1000 == 0 then return f // 1000 end
  return f / 1000
end
function GetPixel(x, y, v)
  if v > 250 then
    return ""
  end
  return "G1 X" .. round3(x) .. " Y" .. round3(y) .. " S" .. (LaserPower * (255 - v) // 255)
end
)";

void ScriptEngine(benchmark::State& state) {
    vbs::ScriptControl control;
    control.SetLanguage("VBScript");
    control.AddCode("LaserPower =1000");
    control.AddCode(kVbScript);
    Measure(state, g_lightEngine, [&](Checksum& sum) {
        vbs::ScriptArg args[3];
        for (int row = 0; row < kHeight; ++row) {
            for (int col = 0; col < kWidth; ++col) {
                args[0] = col * kDot;
                args[1] = row * kDot;
                args[2] = static_cast<std::int32_t>(PixelValue(col, row));
                sum.Add(control.Run("GetPixel", args));
            }
        }
        return true;
    });
}

// A Lua state with the standard libraries and `code` run; nullptr (and the benchmark
// skipped) if the code fails.
lua_State* NewLua(benchmark::State& state, const char* code) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, code) != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return nullptr;
    }
    return L;
}

// Calls the global function with the arguments pushed by `push`, adds its text to the
// checksum and pops it; false (and the benchmark skipped) on an error.
template <typename Push>
bool CallLua(benchmark::State& state, lua_State* L, const char* function, int arguments, Push push,
             Checksum& sum) {
    lua_getglobal(L, function);
    push();
    if (lua_pcall(L, arguments, 1, 0) != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        return false;
    }
    std::size_t len = 0;
    const char* text = lua_tolstring(L, -1, &len);
    sum.Add(std::string_view(text, len));
    lua_pop(L, 1);
    return true;
}

void Lua54(benchmark::State& state) {
    lua_State* L = NewLua(state, kLua);
    if (!L) return;
    Measure(state, g_lightLua, [&](Checksum& sum) {
        for (int row = 0; row < kHeight; ++row) {
            for (int col = 0; col < kWidth; ++col) {
                const bool ok = CallLua(
                    state, L, "GetPixel", 3,
                    [&] {
                        lua_pushnumber(L, col * kDot);
                        lua_pushnumber(L, row * kDot);
                        lua_pushinteger(L, PixelValue(col, row));
                    },
                    sum);
                if (!ok) return false;
            }
        }
        return true;
    });
    lua_close(L);
}

void AppendNumber(std::string& out, double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    out.append(buf, r.ptr);
}

void PlainCpp(benchmark::State& state) {
    std::string line;
    Measure(state, g_lightCpp, [&](Checksum& sum) {
        for (int row = 0; row < kHeight; ++row) {
            for (int col = 0; col < kWidth; ++col) {
                int v = PixelValue(col, row);
                line.clear();
                if (v <= 250) {
                    line += "G1 X";
                    AppendNumber(line, std::nearbyint(col * kDot * 1000) / 1000);
                    line += " Y";
                    AppendNumber(line, std::nearbyint(row * kDot * 1000) / 1000);
                    line += " S";
                    AppendNumber(line, 1000 * (255 - v) / 255);
                }
                sum.Add(line);
            }
        }
        return true;
    });
}

// ---- the shipped GRBL post-processor ------------------------------------------------

const std::filesystem::path kGrbl =
    std::filesystem::path(PYROLUX_SHIPPED_POSTPROCESSORS) / "GRBL Laser.ppc";

// The dot values (0 black, 255 white) of soft shapes dithered into dots, as the
// generator reads them, indexed [row * kWidth + column] with row 0 at the top.
const std::vector<std::uint8_t>& DotValues() {
    static const std::vector<std::uint8_t> values = [] {
        pyrolux::TBitmap grey(kWidth, kHeight, pyrolux::TPixelFormat::pf32bit);
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* p = grey.ScanLine(y);
            for (int x = 0; x < kWidth; ++x, p += 4) {
                const double shade = 0.5 + 0.4 * std::sin(x / 370.0) * std::cos(y / 260.0);
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(255 * shade);
            }
        }
        pyrolux::TBitmap dots;
        pyrolux::DitherToDots(grey, dots);
        std::vector<std::uint8_t> v(static_cast<std::size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                v[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] =
                    dots.ScanLine(y)[4 * x + 2];
        return v;
    }();
    return values;
}

// Visits the pixels as the generator does for the bottom-left zero point: rows from
// the bottom, back and forth, each pixel at its x and y with its value.
template <typename Visit>
bool ScanPixels(Visit visit) {
    const pyrolux::PictureGeometry g(kWidth, kHeight, kDot);
    const pyrolux::ScanOrder order = pyrolux::ScanOrderFor(pyrolux::ZeroPoint::BottomLeft);
    const std::vector<std::uint8_t>& values = DotValues();
    for (int k = 0; k < g.h; ++k) {
        const int row = pyrolux::PictureRow(order, k, g.h);
        const double y = pyrolux::RowY(pyrolux::ZeroPoint::BottomLeft, g, k);
        const bool leftToRight = pyrolux::RowRunsLeftToRight(order, k);
        for (int i = 0; i < g.w; ++i) {
            const int c = leftToRight ? i : g.w - 1 - i;
            const int value =
                values[static_cast<std::size_t>(row) * kWidth + static_cast<std::size_t>(c)];
            if (!visit(pyrolux::ColumnX(pyrolux::ZeroPoint::BottomLeft, g, c), y, value))
                return false;
        }
    }
    return true;
}

std::string GrblMarker() {
    return pyrolux::MarkerStatement(pyrolux::ZeroPoint::BottomLeft,
                                    pyrolux::PictureGeometry(kWidth, kHeight, kDot));
}

void GrblEngine(benchmark::State& state) {
    vbs::ScriptControl control;
    control.SetLanguage("VBScript");
    for (const char* statement :
         {"Feedrate =300", "Burn_time =1", "Image_Width =4000", "Image_Height =3000",
          "Pixel_Size =0.2", "LaserPower =255", "CutContur =0", "CutVal =1"})
        control.AddCode(statement);
    control.AddCode(pyrolux::ReadWholeFile(kGrbl, pyrolux::FileKind::Script));
    control.AddCode(GrblMarker());
    Measure(state, g_grblEngine, [&](Checksum& sum) {
        sum.Add(control.Eval("StartNC"));
        vbs::ScriptArg args[3];
        ScanPixels([&](double x, double y, int value) {
            args[0] = x;
            args[1] = y;
            args[2] = static_cast<std::int32_t>(value);
            const std::string_view text = control.Run("GetPixel", args);
            if (!text.empty()) sum.Add(text);
            return true;
        });
        sum.Add(control.Eval("EndNC"));
        return true;
    });
}

// The GRBL post-processor's logic in Lua, statement for statement, with VBScript's
// texts: Round halves to even, and a number becomes text as CStr writes it (no
// trailing zeros, a whole number without a point; Lua's 14 significant digits are
// CStr's 15 for every coordinate of the workload, as the checksums show).
constexpr const char* kGrblLua = R"(
Feedrate = 300
Image_Width = 4000
Image_Height = 3000
Pixel_Size = 0.2
LaserPower = 255
local OVERSCAN = 0
local floor, abs, find, sub, mtype = math.floor, math.abs, string.find, string.sub, math.type

local LastX, LastY, RowDir
local CellX, CellY
local RunS, RunFrom, RunTo, RunY = 0
local OnRow, HeadX = false
local ModalG, ModalY, ModalS, FeedSent = -1, "", 0, false

local function RoundEven(v)
  local f = floor(v)
  local d = v - f
  if d > 0.5 or (d == 0.5 and f % 2 ~= 0) then return f + 1 end
  return f
end

local function CStr(v)
  if mtype(v) == "float" then
    local whole = floor(v)
    if whole == v then return tostring(whole) end
  end
  return tostring(v)
end

local function FindCells()
  CellX = 0
  CellY = Pixel_Size / 2
  local p = find(MARKER, "G00 X", 1, true)
  if p then p = find(MARKER, "G00 X", p + 1, true) end
  if p then
    if sub(MARKER, p + 5, p + 5) == "-" then CellX = -Pixel_Size end
    local q = find(MARKER, " Y", p, true)
    if q and sub(MARKER, q + 2, q + 2) == "-" then CellY = -Pixel_Size / 2 end
  end
end

local function Num(v)
  local r = RoundEven(v * 1000) / 1000
  if abs(r) < 0.0005 then r = 0 end
  return CStr(r)
end

local function AddLine(text, line)
  if line == "" then return text
  elseif text == "" then return line
  else return text .. "\r\n" .. line end
end

local function Move(g, x, y, s)
  local t = ""
  if g ~= ModalG then
    t = t .. "G" .. g .. " "
    ModalG = g
  end
  t = t .. "X" .. Num(x)
  if Num(y) ~= ModalY then
    ModalY = Num(y)
    t = t .. " Y" .. ModalY
  end
  if g == 1 then
    if s ~= ModalS then
      t = t .. " S" .. CStr(s)
      ModalS = s
    end
    if not FeedSent then
      t = t .. " F" .. Feedrate
      FeedSent = true
    end
  end
  return t
end

local function EndRun()
  local t = ""
  if RunS > 0 then
    if not OnRow then
      t = Move(0, RunFrom - RowDir * OVERSCAN, RunY, 0)
      if OVERSCAN > 0 then t = AddLine(t, Move(1, RunFrom, RunY, 0)) end
      OnRow = true
    elseif Num(HeadX) ~= Num(RunFrom) then
      t = Move(1, RunFrom, RunY, 0)
    end
    t = AddLine(t, Move(1, RunTo, RunY, RunS))
    HeadX = RunTo
    RunS = 0
  end
  return t
end

local function EndRow()
  local t = EndRun()
  if OnRow and OVERSCAN > 0 then t = AddLine(t, Move(1, HeadX + RowDir * OVERSCAN, RunY, 0)) end
  OnRow = false
  return t
end

function StartNC()
  return "(GRBL laser, " .. Image_Width .. " x " .. Image_Height .. " dots of " .. Num(Pixel_Size) .. " mm)\r\n" ..
         "G21\r\n" ..
         "G90\r\n" ..
         "M4 S0"
end

function EndNC()
  return AddLine(EndRow(), "M5\r\nG0 X0 Y0\r\nM2")
end

function GetPixel(x, y, v)
  local text = ""
  if LastY == nil then
    FindCells()
    if CellX < 0 then RowDir = -1 else RowDir = 1 end
  elseif y ~= LastY then
    text = EndRow()
    RowDir = -RowDir
  elseif x > LastX then
    RowDir = 1
  elseif x < LastX then
    RowDir = -1
  end
  LastX = x
  LastY = y

  local x0, x1
  if RowDir > 0 then
    x0 = x + CellX
    x1 = x0 + Pixel_Size
  else
    x1 = x + CellX
    x0 = x1 + Pixel_Size
  end
  local s = RoundEven(LaserPower * (255 - v) / 255)
  if s > 0 and s == RunS then
    RunTo = x1
  else
    text = AddLine(text, EndRun())
    if s > 0 then
      RunS = s
      RunFrom = x0
      RunTo = x1
      RunY = y + CellY
    end
  end
  return text
end
)";

void GrblLua(benchmark::State& state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // MARKER as the generator's statement gives it: the VBScript expression's text.
    vbs::ScriptControl marker;
    marker.SetLanguage("VBScript");
    marker.AddCode(GrblMarker());
    lua_pushstring(L, std::string(marker.Eval("MARKER")).c_str());
    lua_setglobal(L, "MARKER");
    if (luaL_dostring(L, kGrblLua) != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    Measure(state, g_grblLua, [&](Checksum& sum) {
        if (!CallLua(
                state, L, "StartNC", 0, [] {}, sum))
            return false;
        const bool ok = ScanPixels([&](double x, double y, int value) {
            lua_getglobal(L, "GetPixel");
            lua_pushnumber(L, x);
            lua_pushnumber(L, y);
            lua_pushinteger(L, value);
            if (lua_pcall(L, 3, 1, 0) != LUA_OK) {
                state.SkipWithError(lua_tostring(L, -1));
                return false;
            }
            std::size_t len = 0;
            const char* text = lua_tolstring(L, -1, &len);
            if (len > 0) sum.Add(std::string_view(text, len));
            lua_pop(L, 1);
            return true;
        });
        return ok && CallLua(
                         state, L, "EndNC", 0, [] {}, sum);
    });
    lua_close(L);
}

// One line for a pair of sides: their rates, the ratio and whether the texts agreed.
void Compare(const char* what, const char* ours, const Outcome& a, const char* theirs,
             const Outcome& b) {
    if (a.rate <= 0 || b.rate <= 0) return;
    std::printf("%s: %s %.3g calls/s, %s %.3g calls/s: %.2f times; the texts are %s\n", what, ours,
                a.rate, theirs, b.rate, a.rate / b.rate,
                a.sum == b.sum ? "the same" : "DIFFERENT: the figures are not comparable");
}

}  // namespace

BENCHMARK(ScriptEngine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Lua54)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PlainCpp)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GrblEngine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(GrblLua)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n");
    Compare("light GetPixel", "engine", g_lightEngine, "Lua 5.4", g_lightLua);
    Compare("light GetPixel", "engine", g_lightEngine, "plain C++", g_lightCpp);
    Compare("GRBL Laser", "engine", g_grblEngine, "Lua 5.4", g_grblLua);
    return 0;
}
