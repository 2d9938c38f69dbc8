// A typical post-processor's GetPixel (format x and y, choose a power from the value,
// return a line or an empty text) called once per pixel of a 4000 x 3000 picture,
// through the script host's Run; in the same run the same function in Lua 5.4,
// embedded through its C API and called from the same loop, and a plain C++ loop
// that formats the same lines with std::to_chars, as the floor.
//
// Each benchmark reports calls per second ("calls/s"); the bar is the engine at no
// less than 0.7 times Lua's figure.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "vbscript/script_control.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kDot = 0.2;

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
local function round3(n) return floor(n * 1000 + 0.5) / 1000 end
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
    std::size_t bytes = 0;
    for (auto _ : state) {
        vbs::ScriptArg args[3];
        for (int row = 0; row < kHeight; ++row) {
            for (int col = 0; col < kWidth; ++col) {
                args[0] = col * kDot;
                args[1] = row * kDot;
                args[2] = static_cast<std::int32_t>(PixelValue(col, row));
                bytes += control.Run("GetPixel", args).size();
            }
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["calls/s"] = benchmark::Counter(
        static_cast<double>(kWidth) * kHeight * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

void Lua54(benchmark::State& state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_dostring(L, kLua) != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int row = 0; row < kHeight; ++row) {
            for (int col = 0; col < kWidth; ++col) {
                lua_getglobal(L, "GetPixel");
                lua_pushnumber(L, col * kDot);
                lua_pushnumber(L, row * kDot);
                lua_pushinteger(L, PixelValue(col, row));
                if (lua_pcall(L, 3, 1, 0) != LUA_OK) {
                    state.SkipWithError(lua_tostring(L, -1));
                    lua_close(L);
                    return;
                }
                std::size_t len = 0;
                lua_tolstring(L, -1, &len);
                bytes += len;
                lua_pop(L, 1);
            }
        }
    }
    lua_close(L);
    benchmark::DoNotOptimize(bytes);
    state.counters["calls/s"] = benchmark::Counter(
        static_cast<double>(kWidth) * kHeight * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

void AppendNumber(std::string& out, double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    out.append(buf, r.ptr);
}

void PlainCpp(benchmark::State& state) {
    std::string line;
    std::size_t bytes = 0;
    for (auto _ : state) {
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
                bytes += line.size();
            }
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["calls/s"] = benchmark::Counter(
        static_cast<double>(kWidth) * kHeight * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(ScriptEngine)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Lua54)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PlainCpp)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
