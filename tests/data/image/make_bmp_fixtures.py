#!/usr/bin/env python3
"""Writes the small BMP fixtures of this folder, byte by byte from their definitions
(run: python3 make_bmp_fixtures.py in this folder). Each file covers one variant of
the format; the tests state what each must decode to, and the fuzz targets start
from them."""
import struct


def bmp(info, table, pixels):
    offset = 14 + len(info) + len(table)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + table + pixels


def info_header(width, height, bits, compression=0, size=40, masks=(), colors_used=0, image_size=0):
    h = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, image_size,
                    2835, 2835, colors_used, 0)
    h += b"".join(struct.pack("<I", m) for m in masks)
    return h.ljust(size, b"\0")


def quads(colours):
    return b"".join(bytes((b, g, r, 0)) for r, g, b in colours)


GREYS = [(i * 20, i * 20, i * 20) for i in range(10)]

# 8 x 4, run-length 8 bits: a run, a literal, a delta with a literal, two runs.
rle8 = bytes([8, 6, 0, 0,
              0, 3, 7, 8, 9, 0, 0, 0,
              0, 2, 2, 0, 0, 3, 3, 4, 5, 0, 0, 0,
              4, 1, 4, 2, 0, 0, 0, 1])
# 8 x 4, run-length 4 bits: a run, a literal, an empty row, a run; then the end.
rle4 = bytes([8, 0x34, 0, 0,
              0, 4, 0x56, 0x78, 0, 0,
              0, 0,
              8, 0x12, 0, 1])

files = {
    "rle8.bmp": bmp(info_header(8, 4, 8, 1, colors_used=10, image_size=len(rle8)), quads(GREYS), rle8),
    "rle4.bmp": bmp(info_header(8, 4, 4, 2, colors_used=10, image_size=len(rle4)), quads(GREYS), rle4),
    # OS/2 core header: 16-bit sizes, RGB triples.
    "os2_core_8bit.bmp": bmp(struct.pack("<IHHHH", 12, 4, 2, 1, 8),
                             b"".join(bytes((i, i, i)) for i in range(256)),
                             bytes([0, 1, 2, 3, 3, 2, 1, 0])),
    # V5 header, 5-6-5 bit fields, top-down: red, green, blue over black.
    "v5_565_topdown.bmp": bmp(info_header(3, -2, 16, 3, size=124, masks=(0xF800, 0x07E0, 0x001F)), b"",
                              struct.pack("<HHHH", 0xF800, 0x07E0, 0x001F, 0) + bytes(8)),
    # 1 bit, 11 pixels a row: top row alternates, starting with white.
    "pal1_odd.bmp": bmp(info_header(11, 3, 1), quads([(0, 0, 0), (255, 255, 255)]),
                        bytes([0, 0, 0, 0]) * 2 + bytes([0xAA, 0xA0, 0, 0])),
    # 24 bits, 3 pixels a row (9 bytes and 3 of padding): top row red, green, blue.
    "rgb24_odd.bmp": bmp(info_header(3, 2, 24), b"",
                         bytes(12) + bytes([0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0])),
    # 32 bits: top row blue, green; bottom row red, white.
    "rgb32.bmp": bmp(info_header(2, 2, 32), b"",
                     bytes([0, 0, 255, 0, 255, 255, 255, 0, 255, 0, 0, 0, 0, 255, 0, 0])),
}

for name, data in files.items():
    with open(name, "wb") as f:
        f.write(data)
