#!/usr/bin/python3
"""Draws the start picture LOGO2: 590 x 465 pixels, white, with the one-line grey title
"Pyrolux" in its middle, stored as an 8-bit BMP (256 greys, RLE8 compressed).

    /usr/bin/python3 make_logo2.py FONT.ttf logo2.bmp

Needs Pillow (Debian: python3-pil) for the text; the BMP is written here, since Pillow writes no RLE8.
"""
import struct
import sys

from PIL import Image, ImageDraw, ImageFont

WIDTH, HEIGHT = 590, 465
TITLE = "Pyrolux"
TITLE_GREY = 128


def draw(font_path):
    picture = Image.new("L", (WIDTH, HEIGHT), 255)
    pen = ImageDraw.Draw(picture)
    font = ImageFont.truetype(font_path, 64)
    left, top, right, bottom = pen.textbbox((0, 0), TITLE, font=font)
    x = (WIDTH - (right - left)) // 2 - left
    y = (HEIGHT - (bottom - top)) // 2 - top
    pen.text((x, y), TITLE, fill=TITLE_GREY, font=font)
    return picture


def rle8_row(row):
    """One row as encoded runs (count, index), closed by the end-of-line escape."""
    out = bytearray()
    i = 0
    while i < len(row):
        run = 1
        while i + run < len(row) and run < 255 and row[i + run] == row[i]:
            run += 1
        out += bytes((run, row[i]))
        i += run
    return out + b"\x00\x00"


def bmp_rle8(picture):
    pixels = picture.tobytes()
    data = bytearray()
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up
        data += rle8_row(pixels[y * WIDTH:(y + 1) * WIDTH])
    data[-2:] = b"\x00\x01"  # the last end-of-line becomes the end of the bitmap
    palette = b"".join(bytes((g, g, g, 0)) for g in range(256))
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 1, len(data),
                       2835, 2835, 256, 0)
    return header + info + palette + bytes(data)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[2], "wb") as out:
        out.write(bmp_rle8(draw(sys.argv[1])))
