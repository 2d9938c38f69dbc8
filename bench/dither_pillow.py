"""Times Pillow's Floyd-Steinberg conversion of a picture to 1 bit per pixel.

Usage: dither_pillow.py PICTURE REPEATS

Loads the picture (outside the timing), converts it once to warm up, then times REPEATS
conversions with Image.convert("1"), whose default dither is Floyd-Steinberg, and
prints the median time of one conversion in seconds.
"""

import statistics
import sys
import time

from PIL import Image


def main() -> None:
    path, repeats = sys.argv[1], int(sys.argv[2])
    with Image.open(path) as opened:
        picture = opened.convert("RGB")
    picture.convert("1")
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        picture.convert("1")
        times.append(time.perf_counter() - start)
    print(statistics.median(times))


if __name__ == "__main__":
    main()
