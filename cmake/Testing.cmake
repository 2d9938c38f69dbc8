# pyrolux_add_test(NAME SOURCES src... LIBS lib... [MEMORY_CAP_MB n])
# One GoogleTest executable whose cases are registered with CTest one by one.
# Tests run with Qt's offscreen platform and from the program folder's build copy.
# MEMORY_CAP_MB runs the program under a memory cap (tests/support/memory_cap.sh), for
# tests of hostile inputs that would take the machine's memory if the code regressed.
function(pyrolux_add_test name)
  cmake_parse_arguments(T "" "MEMORY_CAP_MB" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Tests include the code under test as "folder/file.h" and the shared fixtures as
  # "support/file.h".
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
  target_compile_definitions(${name} PRIVATE
    PYROLUX_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    PYROLUX_BIN_DIR="${PYROLUX_BIN_DIR}")
  add_dependencies(${name} pyrolux_resources)
  if(PYROLUX_SANITIZE)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/sanitizer_options.cpp)
    set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/support/sanitizer_options.cpp
      PROPERTIES COMPILE_DEFINITIONS
      PYROLUX_LSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/tests/lsan.supp")
  endif()
  if(T_MEMORY_CAP_MB)
    if(PYROLUX_SANITIZE)
      set(cap_kind sanitizer)
    else()
      set(cap_kind ulimit)
    endif()
    # gtest_discover_tests runs the program, to list and to run its cases, through this.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
      "sh;${CMAKE_SOURCE_DIR}/tests/support/memory_cap.sh;${T_MEMORY_CAP_MB};${cap_kind}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()
