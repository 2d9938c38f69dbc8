# fuzz_script: random text through AddCode and Eval (lexer, parser, compiler, and the
# global statements that compile). Must end in a script error or nothing, never a
# crash or a hang. Needs clang and -DPYROLUX_SANITIZE=ON, like the codec targets.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "The fuzz targets need clang: configure with CC=clang CXX=clang++")
endif()
# Coverage feedback from the engine, not only from the target.
target_compile_options(pyrolux_vbscript PRIVATE -fsanitize=fuzzer-no-link)
if(TARGET pyrolux_vbscript_text)
  target_compile_options(pyrolux_vbscript_text PRIVATE -fsanitize=fuzzer-no-link)
endif()
add_executable(fuzz_script ${CMAKE_CURRENT_LIST_DIR}/script_fuzz.cpp)
target_link_libraries(fuzz_script PRIVATE pyrolux_vbscript)
target_compile_options(fuzz_script PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_script PRIVATE -fsanitize=fuzzer)
