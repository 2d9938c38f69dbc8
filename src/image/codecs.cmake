# Picture files: BMP reading and writing, JPEG decoding with libjpeg (its error jump in
# jpeg_guard.cpp), the EXIF orientation.
target_sources(pyrolux_image PRIVATE
  bmp.h bmp.cpp
  jpeg.h jpeg.cpp
  jpeg_guard.h jpeg_guard.cpp
  exif.h exif.cpp
)
