# pyrolux-script: runs post-processor code through the script host, for script authors.
add_executable(pyrolux-script ${CMAKE_CURRENT_LIST_DIR}/pyrolux_script.cpp)
target_link_libraries(pyrolux-script PRIVATE pyrolux_vbscript)
