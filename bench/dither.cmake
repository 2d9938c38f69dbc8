# DitherToDots on a photo-sized picture, and in the same run Pillow's Floyd-Steinberg
# conversion (Image.convert("1")) of the same picture, run by the system Python.
set(PYROLUX_PYTHON /usr/bin/python3 CACHE FILEPATH "Python 3 with Pillow, the reference ditherer")
add_executable(dither_bench ${CMAKE_CURRENT_SOURCE_DIR}/dither_bench.cpp)
target_link_libraries(dither_bench PRIVATE pyrolux_filters benchmark::benchmark)
target_compile_definitions(dither_bench PRIVATE
  PYROLUX_PYTHON="${PYROLUX_PYTHON}"
  PYROLUX_DITHER_PILLOW="${CMAKE_CURRENT_SOURCE_DIR}/dither_pillow.py")
set_target_properties(dither_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin)
