# The script engine's speed: one GetPixel call per pixel through the facade, against
# the same function in Lua 5.4 called the same way.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LUA54 REQUIRED IMPORTED_TARGET lua5.4)
add_executable(script_bench ${CMAKE_CURRENT_LIST_DIR}/script_getpixel.cpp)
target_link_libraries(script_bench PRIVATE pyrolux_vbscript PkgConfig::LUA54 benchmark::benchmark)
set_target_properties(script_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin)
