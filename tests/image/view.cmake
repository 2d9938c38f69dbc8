# The view composition: frame, picture, rulers, labels and zero mark. Has its own main:
# the labels need a QGuiApplication.
pyrolux_add_test(view_test SOURCES view_test.cpp LIBS pyrolux_image)
