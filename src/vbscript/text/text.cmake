# Conversions of the VBScript engine: numbers and dates to and from text, the
# Format functions and the Windows-1251 character rules. No Qt.
add_library(pyrolux_vbscript_text STATIC
  ${CMAKE_CURRENT_LIST_DIR}/decimal_digits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_parse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calendar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/date_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/date_parse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/date_arith.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cp1251.cpp)
target_include_directories(pyrolux_vbscript_text PUBLIC ${CMAKE_SOURCE_DIR}/src)
