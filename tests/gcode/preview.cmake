# Reading G-code back: the reader, the machine model and its running time.
pyrolux_add_test(gcode_preview_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/temp_folder.h
    ${CMAKE_CURRENT_LIST_DIR}/gcode_reader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/machine_model_test.cpp
  LIBS pyrolux_gcode)
