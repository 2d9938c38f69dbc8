# libFuzzer targets for the picture files: fuzz_bmp (ReadBmp) and fuzz_jpeg (DecodeJpeg).
# scripts/fuzz.sh configures, builds and runs them.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "The fuzz targets need clang: configure with CC=clang CXX=clang++")
endif()
if(NOT PYROLUX_SANITIZE)
  message(FATAL_ERROR "The fuzz targets need -DPYROLUX_SANITIZE=ON, so that the code under test is checked")
endif()
# Coverage feedback from the code under test, not only from the targets.
target_compile_options(pyrolux_image PRIVATE -fsanitize=fuzzer-no-link)
foreach(codec bmp jpeg)
  add_executable(fuzz_${codec} ${codec}_fuzz.cpp)
  target_link_libraries(fuzz_${codec} PRIVATE pyrolux_image)
  target_compile_options(fuzz_${codec} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${codec} PRIVATE -fsanitize=fuzzer)
endforeach()
