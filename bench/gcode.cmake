# The end-to-end generation: a dotted 4000 x 3000 picture through the shipped GRBL
# post-processor into a file, and in the same run a plain C++ loop writing the same
# lines without a script (the floor).
add_executable(gcode_bench ${CMAKE_CURRENT_SOURCE_DIR}/gcode_bench.cpp)
target_link_libraries(gcode_bench PRIVATE pyrolux_gcode pyrolux_filters benchmark::benchmark)
target_compile_definitions(gcode_bench PRIVATE
  PYROLUX_SHIPPED_POSTPROCESSORS="${CMAKE_SOURCE_DIR}/resources/postprocessor")
set_target_properties(gcode_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin)
