# The main window under Qt's offscreen platform, with scripted dialogs and a program
# folder of its own per test. Has its own main: the window needs a QApplication.
# Built with the window program only.
if(TARGET pyrolux_window)
  pyrolux_add_test(window_test SOURCES window_form1_test.cpp LIBS pyrolux_window)
endif()
