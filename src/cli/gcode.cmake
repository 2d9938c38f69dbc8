# pyrolux-gcode: the G-code generator on the command line.
add_executable(pyrolux-gcode ${CMAKE_CURRENT_LIST_DIR}/pyrolux_gcode.cpp)
target_link_libraries(pyrolux-gcode PRIVATE pyrolux_gcode pyrolux_filters)
# It finds the shipped post-processors in postprocessor/ beside it.
add_dependencies(pyrolux-gcode pyrolux_resources)
