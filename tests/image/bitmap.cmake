# The raster (formats, size, copies, rows) and its drawing surface.
pyrolux_add_test(bitmap_test SOURCES bitmap_test.cpp LIBS pyrolux_image)
# Has its own main: text drawing needs a QGuiApplication.
pyrolux_add_test(canvas_test SOURCES canvas_test.cpp LIBS pyrolux_image)
# Mirroring, rotation and inversion.
pyrolux_add_test(geometry_tests SOURCES geometry_test.cpp LIBS pyrolux_image)
