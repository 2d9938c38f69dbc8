# Tests of the engine's conversions of numbers, dates and characters.
pyrolux_add_test(pyrolux_vbscript_text_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/text_number_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_format_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_date_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_cp1251_test.cpp
  LIBS pyrolux_vbscript_text)
