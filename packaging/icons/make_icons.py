#!/usr/bin/env python3
"""Draws the program's icon and renders its PNG sizes.

The icon is a board of light wood with a half-tone flame burnt into it, dot by dot as
the program burns a picture, under a laser head whose beam is burning the last dot.
Writes org.pyrolux.Pyrolux.svg beside this script, then <size>/org.pyrolux.Pyrolux.png
for each size through rsvg-convert (Debian package librsvg2-bin).

Run: python3 packaging/icons/make_icons.py
"""

import math
import pathlib
import subprocess

HERE = pathlib.Path(__file__).resolve().parent
NAME = "org.pyrolux.Pyrolux"
SIZES = (16, 24, 32, 48, 64, 128, 256, 512)


def teardrop(x, y, top, bottom, size):
    """How far inside a flame-shaped teardrop (x, y) lies: 0 on the edge and outside,
    1 on its axis. Pointed at `top`, round at `bottom`, `size` wide at the most."""
    s = (y - top) / (bottom - top)
    if s <= 0.0 or s >= 1.0:
        return 0.0
    half = 0.5 * size * (s ** 1.2) * math.sqrt(1.0 - s) / 0.357
    axis = 0.5 + 0.07 * math.sin(s * 5.5) * (1.0 - s)
    return max(0.0, 1.0 - abs(x - axis) / half) if half > 0 else 0.0


def flame_darkness(x, y):
    """How dark the flame is at (x, y) of the unit square (0 = wood, 1 = black)."""
    outer = teardrop(x, y, 0.02, 0.97, 0.78)
    if outer <= 0.0:
        return 0.0
    inner = teardrop(x, y, 0.38, 0.93, 0.40)
    # Dark at the edge, lighter in the heart of the flame.
    return max(0.0, min(1.0, 0.35 + 0.65 * min(1.0, (1.0 - outer) * 2.2) - 0.55 * min(1.0, inner * 1.6)))


def svg():
    parts = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
        "  <defs>",
        '    <linearGradient id="wood" x1="0" y1="0" x2="1" y2="1">',
        '      <stop offset="0" stop-color="#f3d9a8"/>',
        '      <stop offset="1" stop-color="#d9a662"/>',
        "    </linearGradient>",
        '    <linearGradient id="head" x1="0" y1="0" x2="1" y2="0">',
        '      <stop offset="0" stop-color="#5b6470"/>',
        '      <stop offset="0.5" stop-color="#9aa4b0"/>',
        '      <stop offset="1" stop-color="#4a525c"/>',
        "    </linearGradient>",
        '    <radialGradient id="spark">',
        '      <stop offset="0" stop-color="#ffffff"/>',
        '      <stop offset="0.35" stop-color="#ffe27a"/>',
        '      <stop offset="1" stop-color="#ff7a1a" stop-opacity="0"/>',
        "    </radialGradient>",
        "  </defs>",
        '  <rect x="12" y="12" width="232" height="232" rx="36" fill="url(#wood)" stroke="#8a5a2b" stroke-width="6"/>',
        '  <g fill="#6b3a16" stroke="#b98a55" stroke-width="0" opacity="0.35">',
        '    <path d="M24 70 C90 60 150 84 232 72" fill="none" stroke-width="3"/>',
        '    <path d="M24 200 C100 190 160 214 232 198" fill="none" stroke-width="3"/>',
        "  </g>",
        '  <g fill="#3b1e0a">',
    ]
    # The half-tone: a grid of dots whose area follows the darkness.
    step = 8.0
    left, top, size = 48.0, 74.0, 160.0
    count = int(size / step)
    for row in range(count):
        for column in range(count):
            x = (column + 0.5) / count
            y = (row + 0.5) / count
            dark = flame_darkness(x, y)
            if dark < 0.08:
                continue
            radius = 0.5 * (size / count) * math.sqrt(dark) * 1.1
            parts.append(
                f'    <circle cx="{left + x * size:.1f}" cy="{top + y * size:.1f}" r="{radius:.2f}"/>'
            )
    parts += [
        "  </g>",
        # The laser head and its beam onto the flame's tip.
        '  <path d="M104 12 H152 V36 L140 52 H116 L104 36 Z" fill="url(#head)" stroke="#2f353c" stroke-width="4" stroke-linejoin="round"/>',
        '  <path d="M128 52 L128 76" stroke="#ff3b1f" stroke-width="5" stroke-linecap="round"/>',
        '  <circle cx="128" cy="80" r="15" fill="url(#spark)"/>',
        "</svg>",
        "",
    ]
    return "\n".join(parts)


def main():
    svg_file = HERE / f"{NAME}.svg"
    svg_file.write_text(svg(), encoding="utf-8")
    for size in SIZES:
        folder = HERE / f"{size}x{size}"
        folder.mkdir(exist_ok=True)
        subprocess.run(
            ["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(folder / f"{NAME}.png"), str(svg_file)],
            check=True,
        )


if __name__ == "__main__":
    main()
