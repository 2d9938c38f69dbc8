#!/usr/bin/python3
"""Draws the elements shipped in resources/frames/: frames for a whole picture, corner
pieces, clip-art and borders, in black on white.

    /usr/bin/python3 scripts/draw_elements.py [OUTPUT_FOLDER]

Every element is drawn in a 1-bit picture (black and white only, no anti-aliasing) and
saved as a 1-bit BMP file named as the element list shows it. Lines are at least 8
pixels thick, so that an element stays crisp when it is stretched to half its size and
then turned into dots of 0.1-0.2 mm. Frames are 1200 x 900 pixels (the fit stretches
them over the whole picture); clip-art is a few hundred pixels across, 30-60 mm at a
0.1 mm dot. The drawing is deterministic: running the script again gives the same files.
Needs Pillow (Debian's python3-pil).
"""

import math
import os
import sys

from PIL import Image, ImageChops, ImageDraw

BLACK = 0
WHITE = 1


def new(width, height):
    image = Image.new("1", (width, height), WHITE)
    return image, ImageDraw.Draw(image)


# ---- shapes ----


def ellipse_points(cx, cy, rx, ry, angle=0.0, steps=72):
    """The outline of an ellipse about (cx, cy), its x axis turned by `angle` radians."""
    c, s = math.cos(angle), math.sin(angle)
    points = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x, y = rx * math.cos(t), ry * math.sin(t)
        points.append((cx + x * c - y * s, cy + x * s + y * c))
    return points


def leaf_points(x, y, length, width, angle, steps=16):
    """A pointed leaf from (x, y) along `angle`: two arcs meeting at both tips."""
    c, s = math.cos(angle), math.sin(angle)
    points = []
    for i in range(steps + 1):
        t = i / steps
        points.append((t * length, width / 2 * math.sin(math.pi * t)))
    for i in range(steps, -1, -1):
        t = i / steps
        points.append((t * length, -width / 2 * math.sin(math.pi * t)))
    return [(x + px * c - py * s, y + px * s + py * c) for px, py in points]


def star_points(cx, cy, outer, inner, rays=5, turn=-math.pi / 2):
    points = []
    for i in range(2 * rays):
        r = outer if i % 2 == 0 else inner
        t = turn + math.pi * i / rays
        points.append((cx + r * math.cos(t), cy + r * math.sin(t)))
    return points


def heart_points(cx, cy, size, steps=120):
    """The classic heart curve, `size` pixels wide, its middle at (cx, cy)."""
    points = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        points.append((cx + x * size / 34, cy - (y + 2.5) * size / 34))
    return points


def closed_line(draw, points, width):
    draw.line(points + points[:1], fill=BLACK, width=width, joint="curve")
    # Round the joints the line leaves open at its ends.
    r = width / 2
    x, y = points[0]
    draw.ellipse([x - r, y - r, x + r, y + r], fill=BLACK)


def rectangle(draw, inset, size, width):
    w, h = size
    draw.rectangle([inset, inset, w - 1 - inset, h - 1 - inset], outline=BLACK, width=width)


def rectangle_path(inset, size, step):
    """Points every `step` pixels along a rectangle `inset` pixels inside the picture,
    corners included, with the angle of the side each lies on."""
    w, h = size
    left, top, right, bottom = inset, inset, w - 1 - inset, h - 1 - inset
    sides = [((left, top), (right, top)), ((right, top), (right, bottom)),
             ((right, bottom), (left, bottom)), ((left, bottom), (left, top))]
    points = []
    for (x1, y1), (x2, y2) in sides:
        length = math.hypot(x2 - x1, y2 - y1)
        count = max(1, round(length / step))
        angle = math.atan2(y2 - y1, x2 - x1)
        for i in range(count):
            t = i / count
            points.append((x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, angle))
    return points


def ellipse_path(cx, cy, rx, ry, step):
    """Points about every `step` pixels along an ellipse, with the tangent's angle."""
    fine = [(cx + rx * math.cos(2 * math.pi * i / 2000), cy + ry * math.sin(2 * math.pi * i / 2000))
            for i in range(2000)]
    perimeter = sum(math.dist(fine[i], fine[(i + 1) % 2000]) for i in range(2000))
    count = max(1, round(perimeter / step))
    points, walked, target, k = [], 0.0, 0.0, 0
    for i in range(2000):
        a, b = fine[i], fine[(i + 1) % 2000]
        d = math.dist(a, b)
        while k < count and walked + d >= target:
            t = (target - walked) / d if d else 0
            points.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t,
                           math.atan2(b[1] - a[1], b[0] - a[0])))
            k += 1
            target = k * perimeter / count
        walked += d
    return points


def rope(draw, path, twist=30, thickness=12):
    """A twisted rope: slanted strands along the path, one every path step."""
    for x, y, angle in path:
        draw.polygon(ellipse_points(x, y, twist, thickness / 2, angle + math.pi / 4, 36), fill=BLACK)


def curl(draw, cx, cy, radius, start, direction, turns, width):
    """A spiral about (cx, cy) from angle `start` (radians, `direction` 1 clockwise on
    the screen), winding inwards to a quarter of its radius."""
    steps = int(90 * turns)
    points = []
    for i in range(steps + 1):
        t = i / steps
        a = start + direction * 2 * math.pi * turns * t
        r = radius * (1 - 0.72 * t)
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    draw.line(points, fill=BLACK, width=width, joint="curve")
    x, y = points[-1]
    draw.ellipse([x - width, y - width, x + width, y + width], fill=BLACK)


def corner_ornament(size, width=10):
    """The top-left corner piece on a square: an outer and an inner arm along the two
    edges, the outer arms ending in curls that turn inwards, a fan of leaves on the
    diagonal."""
    image, draw = new(size, size)
    m = width // 2 + 2  # the outer arms' middle, from the edges
    inner = m + 3 * width
    end = size * 0.62
    r = size * 0.11
    draw.line([(m, end), (m, m), (end, m)], fill=BLACK, width=width, joint="curve")
    curl(draw, end, m + r, r, -math.pi / 2, 1, 1.15, width)
    curl(draw, m + r, end, r, math.pi, -1, 1.15, width)
    thin = max(8, width // 2 + 2)
    short = size * 0.42
    draw.line([(inner, short), (inner, inner), (short, inner)], fill=BLACK, width=thin, joint="curve")
    # The fan: a long leaf on the diagonal and two shorter ones beside it, from a knot.
    for spread, length in ((-0.45, 0.30), (0.0, 0.40), (0.45, 0.30)):
        draw.polygon(leaf_points(inner, inner, size * length, size * 0.1, math.pi / 4 + spread),
                     fill=BLACK)
    k = width * 1.2
    draw.ellipse([inner - k, inner - k, inner + k, inner + k], fill=BLACK)
    return image


def add_corners(frame, corner):
    """Draws the corner piece into the four corners of the frame (its black over the
    frame's, its white letting the frame show)."""
    w, h = frame.size
    layer = Image.new("1", frame.size, WHITE)
    layer.paste(corner, (0, 0))
    layer.paste(corner.transpose(Image.FLIP_LEFT_RIGHT), (w - corner.width, 0))
    layer.paste(corner.transpose(Image.FLIP_TOP_BOTTOM), (0, h - corner.height))
    layer.paste(corner.transpose(Image.ROTATE_180), (w - corner.width, h - corner.height))
    return ImageChops.logical_and(frame, layer)


# ---- the elements ----

FRAME = (1200, 900)


def frame_plain():
    image, draw = new(*FRAME)
    rectangle(draw, 24, FRAME, 16)
    return image


def frame_double():
    image, draw = new(*FRAME)
    rectangle(draw, 20, FRAME, 16)
    rectangle(draw, 56, FRAME, 8)
    return image


def frame_rope():
    image, draw = new(*FRAME)
    rope(draw, rectangle_path(44, FRAME, 22))
    rectangle(draw, 14, FRAME, 8)
    rectangle(draw, 66, FRAME, 8)
    return image


def frame_dotted():
    image, draw = new(*FRAME)
    for x, y, _ in rectangle_path(36, FRAME, 34):
        draw.ellipse([x - 9, y - 9, x + 9, y + 9], fill=BLACK)
    rectangle(draw, 64, FRAME, 8)
    return image


def frame_corners():
    image, draw = new(*FRAME)
    # The frame's outer line runs on from the corner pieces' outer arms.
    rectangle(draw, 2, FRAME, 12)
    return add_corners(image, corner_ornament(240, 12))


def frame_scalloped():
    image, draw = new(*FRAME)
    w, h = FRAME
    rectangle(draw, 70, FRAME, 8)
    r = 26
    for x, y, angle in rectangle_path(44, FRAME, 2 * r):
        # Half discs pointing outwards, outlined.
        start = math.degrees(angle) + 180
        draw.arc([x - r, y - r, x + r, y + r], start, start + 180, fill=BLACK, width=9)
    return image


def frame_oval():
    image, draw = new(*FRAME)
    w, h = FRAME
    draw.ellipse([30, 30, w - 31, h - 31], outline=BLACK, width=16)
    return image


def frame_oval_double():
    image, draw = new(*FRAME)
    w, h = FRAME
    draw.ellipse([24, 24, w - 25, h - 25], outline=BLACK, width=16)
    draw.ellipse([60, 60, w - 61, h - 61], outline=BLACK, width=8)
    return image


def frame_oval_dotted():
    image, draw = new(*FRAME)
    w, h = FRAME
    for x, y, _ in ellipse_path(w / 2, h / 2, w / 2 - 40, h / 2 - 40, 34):
        draw.ellipse([x - 10, y - 10, x + 10, y + 10], fill=BLACK)
    draw.ellipse([70, 70, w - 71, h - 71], outline=BLACK, width=8)
    return image


def frame_oval_rope():
    image, draw = new(*FRAME)
    w, h = FRAME
    rope(draw, ellipse_path(w / 2, h / 2, w / 2 - 50, h / 2 - 50, 22))
    draw.ellipse([16, 16, w - 17, h - 17], outline=BLACK, width=8)
    draw.ellipse([78, 78, w - 79, h - 79], outline=BLACK, width=8)
    return image


def corner_piece():
    return corner_ornament(300, 12)


def corner_simple():
    size = 300
    image, draw = new(size, size)
    for k, width in enumerate((14, 8, 8)):
        o = 12 + k * 30
        end = size - 20 - k * 60
        draw.line([(o, end), (o, o), (end, o)], fill=BLACK, width=width, joint="curve")
    draw.rectangle([110, 110, 138, 138], fill=BLACK)
    return image


def heart():
    image, draw = new(320, 290)
    draw.polygon(heart_points(160, 150, 300), fill=BLACK)
    return image


def heart_outline():
    image, draw = new(320, 290)
    closed_line(draw, heart_points(160, 150, 296), 16)
    closed_line(draw, heart_points(160, 148, 220), 8)
    return image


def star():
    image, draw = new(320, 310)
    draw.polygon(star_points(160, 166, 155, 62), fill=BLACK)
    return image


def stars():
    image, draw = new(420, 300)
    for cx, cy, r, filled in ((130, 160, 110, True), (310, 90, 70, False), (330, 235, 48, True),
                              (60, 50, 36, False)):
        points = star_points(cx, cy, r, r * 0.4)
        if filled:
            draw.polygon(points, fill=BLACK)
        else:
            closed_line(draw, points, 9)
    return image


def laurel_branch(draw, cx, cy, radius, start, end, side, leaf):
    """Leaves in pairs along an arc of the circle about (cx, cy), from angle `start` to
    `end` (radians, `side` 1 clockwise), on a stem."""
    steps = 60
    stem = [(cx + radius * math.cos(start + (end - start) * i / steps),
             cy + radius * math.sin(start + (end - start) * i / steps)) for i in range(steps + 1)]
    draw.line(stem, fill=BLACK, width=9, joint="curve")
    count = 9
    for i in range(count):
        t = (i + 0.5) / count
        a = start + (end - start) * t
        x, y = cx + radius * math.cos(a), cy + radius * math.sin(a)
        heading = a + side * math.pi / 2
        size = leaf * (1.0 - 0.35 * t)
        for spread in (-0.7, 0.7):
            draw.polygon(leaf_points(x, y, size, size * 0.42, heading + spread * side), fill=BLACK)
    # The leaf at the tip.
    a = end
    x, y = cx + radius * math.cos(a), cy + radius * math.sin(a)
    draw.polygon(leaf_points(x, y, leaf * 0.6, leaf * 0.25, a + side * math.pi / 2), fill=BLACK)


def laurel_wreath():
    size = 600
    image, draw = new(size, size)
    c = size / 2
    # Two branches from the bottom, meeting near the top.
    laurel_branch(draw, c, c, 220, math.radians(100), math.radians(255), 1, 74)
    laurel_branch(draw, c, c, 220, math.radians(80), math.radians(-75), -1, 74)
    return image


def laurel_sprig():
    image, draw = new(600, 260)
    # A gentle arc far below the picture: the branch runs almost straight.
    laurel_branch(draw, 300, 1150, 1050, math.radians(256), math.radians(284), 1, 90)
    return image


def ribbon():
    w, h = 900, 300
    image, draw = new(w, h)
    top, bottom = 70, 200
    # The folded ends behind the band, with their notches.
    for sign in (1, -1):
        x0 = w / 2 - sign * (w / 2 - 20)
        x1 = w / 2 - sign * (w / 2 - 200)
        notch = w / 2 - sign * (w / 2 - 90)
        end = [(x1, top + 50), (x0, top + 50), (notch, (top + bottom) / 2 + 50), (x0, bottom + 50),
               (x1, bottom + 50)]
        draw.polygon(end, outline=BLACK, width=10)
        # The fold: a small dark triangle between the end and the band.
        xb = w / 2 - sign * (w / 2 - 150)
        draw.polygon([(xb, bottom), (x1, bottom + 50), (x1, bottom)], fill=BLACK)
    # The band, slightly arched, white inside so that a name can be written on it.
    band_top = [(150 + i * 6, top - 28 * math.sin(math.pi * i / 100)) for i in range(101)]
    band_bottom = [(750 - i * 6, bottom - 28 * math.sin(math.pi * (100 - i) / 100)) for i in range(101)]
    draw.polygon(band_top + band_bottom, fill=WHITE, outline=BLACK, width=12)
    draw.line(band_top, fill=BLACK, width=12, joint="curve")
    draw.line(band_bottom, fill=BLACK, width=12, joint="curve")
    return image


def border_wave():
    w, h = 1200, 120
    image, draw = new(w, h)
    for phase, width in ((0, 12), (math.pi, 8)):
        points = [(x, h / 2 + 34 * math.sin(2 * math.pi * x / 150 + phase)) for x in range(0, w + 1, 3)]
        draw.line(points, fill=BLACK, width=width, joint="curve")
    draw.line([(0, 8), (w, 8)], fill=BLACK, width=9)
    draw.line([(0, h - 9), (w, h - 9)], fill=BLACK, width=9)
    return image


def border_zigzag():
    w, h = 1200, 120
    image, draw = new(w, h)
    points = [(x, 24 if (x // 60) % 2 == 0 else h - 24) for x in range(0, w + 1, 60)]
    draw.line(points, fill=BLACK, width=12, joint="curve")
    for x in range(30, w, 60):
        y = h - 38 if (x // 60) % 2 == 0 else 38
        draw.ellipse([x - 9, y - 9, x + 9, y + 9], fill=BLACK)
    return image


def border_chain():
    w, h = 1200, 120
    image, draw = new(w, h)
    for i, x in enumerate(range(40, w, 70)):
        if i % 2 == 0:
            draw.ellipse([x - 50, h / 2 - 30, x + 50, h / 2 + 30], outline=BLACK, width=10)
        else:
            draw.ellipse([x - 22, h / 2 - 44, x + 22, h / 2 + 44], outline=BLACK, width=10)
    return image


ELEMENTS = {
    "Рамка простая": frame_plain,
    "Рамка двойная": frame_double,
    "Рамка верёвочная": frame_rope,
    "Рамка пунктирная": frame_dotted,
    "Рамка с уголками": frame_corners,
    "Рамка фестонная": frame_scalloped,
    "Рамка овальная": frame_oval,
    "Рамка овальная двойная": frame_oval_double,
    "Рамка овальная пунктирная": frame_oval_dotted,
    "Рамка овальная верёвочная": frame_oval_rope,
    "Уголок узорный": corner_piece,
    "Уголок простой": corner_simple,
    "Сердце": heart,
    "Сердце контурное": heart_outline,
    "Звезда": star,
    "Звёзды": stars,
    "Лавровый венок": laurel_wreath,
    "Лавровая ветвь": laurel_sprig,
    "Лента для имени": ribbon,
    "Бордюр волна": border_wave,
    "Бордюр зигзаг": border_zigzag,
    "Бордюр цепочка": border_chain,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "frames")
    os.makedirs(folder, exist_ok=True)
    for name, draw in ELEMENTS.items():
        # The list cuts a name at its first ".": an element's name holds none.
        assert "." not in name, name
        image = draw()
        image.save(os.path.join(folder, name + ".bmp"), "BMP")
        print(f"{name}.bmp  {image.width} x {image.height}")


if __name__ == "__main__":
    main()
