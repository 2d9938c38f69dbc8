# The main window under Qt's offscreen platform, with scripted dialogs and a program
# folder of its own per test. Has its own main: the window needs a QApplication.
# Built with the window program only.
if(TARGET pyrolux_window)
  pyrolux_add_test(window_test SOURCES window_test_main.cpp window_form1_test.cpp LIBS pyrolux_window)
  # The commands for pictures in and out, geometry, black and white, dots and Apply.
  pyrolux_add_test(window_commands_test
    SOURCES window_test_main.cpp window_pictures_test.cpp window_geometry_test.cpp
            window_filters_test.cpp
    LIBS pyrolux_window)
  # The post-processor commands and the generator, with the real script engine.
  pyrolux_add_test(window_gcode_test
    SOURCES window_test_main.cpp window_gcode_fixture.h window_postprocessor_test.cpp
            window_generator_test.cpp
    LIBS pyrolux_window)
endif()
