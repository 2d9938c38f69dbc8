// Writes the small JPEG fixtures of this folder with libjpeg's compressor. Build and
// run it in this folder:
//     g++ -std=c++20 make_jpeg_fixtures.cpp -ljpeg -o /tmp/make_jpeg_fixtures &&
//     /tmp/make_jpeg_fixtures
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

namespace {

struct Fixture {
    const char* name;
    int width;
    int height;
    J_COLOR_SPACE input;
    int components;
    bool progressive;
    int restartInterval;  // in MCUs, 0 for none
    std::vector<unsigned char> app1;
    std::function<void(int x, int y, unsigned char* px)> pixel;
};

void Write(const Fixture& f) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    FILE* out = std::fopen(f.name, "wb");
    if (!out) std::exit(1);
    jpeg_stdio_dest(&c, out);
    c.image_width = static_cast<JDIMENSION>(f.width);
    c.image_height = static_cast<JDIMENSION>(f.height);
    c.in_color_space = f.input;
    c.input_components = f.components;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    if (f.progressive) jpeg_simple_progression(&c);
    c.restart_interval = static_cast<unsigned>(f.restartInterval);
    jpeg_start_compress(&c, TRUE);
    if (!f.app1.empty())
        jpeg_write_marker(&c, JPEG_APP0 + 1, f.app1.data(), static_cast<unsigned>(f.app1.size()));
    std::vector<unsigned char> row(static_cast<std::size_t>(f.width * f.components));
    for (int y = 0; y < f.height; ++y) {
        for (int x = 0; x < f.width; ++x)
            f.pixel(x, y, &row[static_cast<std::size_t>(x * f.components)]);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(out);
}

// Left half red, right half blue.
void RedBlue(int x, int, unsigned char* px) {
    px[0] = x < 16 ? 255 : 0;
    px[1] = 0;
    px[2] = x < 16 ? 0 : 255;
}

// "Exif\0\0", little-endian TIFF, IFD0 with one entry: orientation (0x0112) SHORT 6.
const std::vector<unsigned char> kOrientation6 = {'E', 'x', 'i', 'f', 0, 0,    'I',  'I', 42, 0, 8,
                                                  0,   0,   0,   1,   0, 0x12, 0x01, 3,   0,  1, 0,
                                                  0,   0,   6,   0,   0, 0,    0,    0,   0,  0};

}  // namespace

int main() {
    Write({"colour_420.jpg", 32, 16, JCS_RGB, 3, false, 0, {}, RedBlue});
    Write({"progressive.jpg", 32, 16, JCS_RGB, 3, true, 0, {}, RedBlue});
    Write({"restart.jpg", 32, 16, JCS_RGB, 3, false, 1, {}, RedBlue});
    Write({"exif_orientation6.jpg", 32, 16, JCS_RGB, 3, false, 0, kOrientation6, RedBlue});
    Write({"grey.jpg", 16, 16, JCS_GRAYSCALE, 1, false, 0, {}, [](int, int, unsigned char* px) {
               *px = 128;
           }});
    // Adobe CMYK is stored inverted (255 = no ink): full cyan and yellow make green.
    Write({"cmyk_adobe.jpg", 16, 16, JCS_CMYK, 4, false, 0, {}, [](int, int, unsigned char* px) {
               px[0] = 0;
               px[1] = 255;
               px[2] = 0;
               px[3] = 255;
           }});
    return 0;
}
