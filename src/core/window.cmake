# The window program.
add_executable(pyrolux src/core/main.cpp)
target_link_libraries(pyrolux PRIVATE pyrolux_core pyrolux_image Qt6::Widgets)
add_dependencies(pyrolux pyrolux_resources)
