# BMP and JPEG files. The JPEG tests make their samples with libjpeg's compressor.
pyrolux_add_test(image_codecs_tests
  SOURCES bmp_test.cpp jpeg_test.cpp
  LIBS pyrolux_image JPEG::JPEG)
