# The window program: the main window TForm1 and its handlers, the About and progress
# windows, the status line and the other small widgets, the start picture, and the
# seams (dialogs, clock, web links) through which the window tests run offscreen.
# The window code builds into pyrolux_window, which the program and its tests link.
qt_add_resources(PYROLUX_WINDOW_RESOURCES ${CMAKE_SOURCE_DIR}/src/core/resources/window.qrc)
add_library(pyrolux_window STATIC
  src/core/clock.h
  src/core/dialogs.h src/core/dialogs.cpp
  src/core/settings.h src/core/settings.cpp
  src/core/shared_state.h src/core/shared_state.cpp
  src/core/form1.h
  src/core/form1_layout.cpp
  src/core/form1_startup.cpp
  src/core/form1_view.cpp
  src/core/form1_status.cpp
  src/core/form1_links.cpp
  src/core/form1_pictures.cpp
  src/core/form1_geometry.cpp
  src/core/form1_filters.cpp
  src/core/form1_postprocessor.cpp
  src/core/form1_generator.cpp
  src/core/form1_script_guard.cpp
  src/gcode/form4.h src/gcode/form4.cpp
  src/ui/editor_launcher.h src/ui/editor_launcher.cpp
  src/ui/folder_names.h src/ui/folder_names.cpp
  src/ui/picture_kind.h
  src/ui/picture_preview.h src/ui/picture_preview.cpp
  src/ui/form3.h src/ui/form3.cpp
  src/ui/picture_area.h src/ui/picture_area.cpp
  src/ui/scroll_text.h src/ui/scroll_text.cpp
  src/ui/spinner.h src/ui/spinner.cpp
  src/ui/status_line.h src/ui/status_line.cpp
  src/ui/web_links.h src/ui/web_links.cpp
  ${PYROLUX_WINDOW_RESOURCES}
)
target_include_directories(pyrolux_window PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(pyrolux_window PUBLIC pyrolux_core pyrolux_image Qt6::Widgets)
# The filter commands.
target_link_libraries(pyrolux_window PUBLIC pyrolux_filters)
# The post-processor commands and the generator.
target_link_libraries(pyrolux_window PUBLIC pyrolux_gcode)

add_executable(pyrolux src/core/main.cpp)
target_link_libraries(pyrolux PRIVATE pyrolux_window)
add_dependencies(pyrolux pyrolux_resources)
