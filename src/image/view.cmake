# The view composition: the frame of the picture area with the rulers and the zero mark.
target_sources(pyrolux_image PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/view.h
  ${CMAKE_CURRENT_SOURCE_DIR}/view.cpp
)
