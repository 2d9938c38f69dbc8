# Lays out the program folder in bin/: the shipped post-processors, elements and
# language packs, and DejaVu Sans as fonts/10397.ttf. A file is copied only where the
# copy is missing, so a post-processor edited in the program folder survives a rebuild.
set(PYROLUX_FONT_SOURCE /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    CACHE FILEPATH "Font shipped as fonts/10397.ttf")
add_custom_target(pyrolux_resources ALL
  COMMAND ${CMAKE_COMMAND}
          -DSRC=${CMAKE_SOURCE_DIR}/resources
          -DDST=${PYROLUX_BIN_DIR}
          -DFONT=${PYROLUX_FONT_SOURCE}
          -P ${CMAKE_SOURCE_DIR}/cmake/CopyResources.cmake
  COMMENT "Laying out the program folder"
  VERBATIM)
