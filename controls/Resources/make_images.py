#!/usr/bin/python3
"""Draws the editing controls' pictures into this folder: handle pictures
(ic0-ic5), the snap-point dot and the page cross (ic6, ic13), the dotted
snap-line tiles (ic7, ic8), the snap-target fill (ic9), the orange frame
tiles (icl0, icl1) and the five print-quality gauges (ind0-ind4) and the alarm shown on a page that
may not move (i0). Run by hand
with /usr/bin/python3 after a change; the PNGs are committed. Needs Pillow."""
import math
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # supersampling factor for smooth edges
ORANGE = (255, 140, 0, 255)
DARK = (40, 40, 40, 255)
WHITE = (255, 255, 255, 255)


def smooth(size, draw_fn):
    big = Image.new("RGBA", (size * SS, size * SS), (0, 0, 0, 0))
    draw_fn(ImageDraw.Draw(big), SS)
    return big.resize((size, size), Image.LANCZOS)


def disc(d, s, size, fill=WHITE, ring=DARK):
    d.ellipse([1 * s, 1 * s, (size - 1) * s, (size - 1) * s], fill=fill, outline=ring, width=int(1.5 * s))


def arrow_head(d, tip, direction, s, length=4.5, width=3.5, fill=DARK):
    dx, dy = direction
    n = math.hypot(dx, dy)
    dx, dy = dx / n, dy / n
    bx, by = tip[0] - dx * length, tip[1] - dy * length
    px, py = -dy * width, dx * width
    d.polygon([(tip[0] * s, tip[1] * s), ((bx + px) * s, (by + py) * s), ((bx - px) * s, (by - py) * s)], fill=fill)


def double_arrow(d, s, a, b):
    d.line([(a[0] * s, a[1] * s), (b[0] * s, b[1] * s)], fill=DARK, width=int(1.6 * s))
    arrow_head(d, a, (a[0] - b[0], a[1] - b[1]), s)
    arrow_head(d, b, (b[0] - a[0], b[1] - a[1]), s)


def move_handle(d, s):
    # Four-way arrows in a circle, 32 x 32.
    disc(d, s, 32)
    double_arrow(d, s, (16, 5), (16, 27))
    double_arrow(d, s, (5, 16), (27, 16))


def rotate_handle(d, s):
    # A circular arrow, 20 x 20.
    disc(d, s, 20)
    d.arc([5 * s, 5 * s, 15 * s, 15 * s], start=-60, end=220, fill=DARK, width=int(1.6 * s))
    a = math.radians(-60)
    tip = (10 + 5 * math.cos(a), 10 + 5 * math.sin(a))
    arrow_head(d, (tip[0] + 1.2, tip[1] + 2.2), (0.2, 1), s, length=3.5, width=2.8)


def scale_handle(d, s):
    # Two opposed arrows, 20 x 20.
    disc(d, s, 20)
    arrow_head(d, (4, 10), (-1, 0), s, length=4, width=3.2)
    arrow_head(d, (16, 10), (1, 0), s, length=4, width=3.2)
    d.line([(7 * s, 10 * s), (13 * s, 10 * s)], fill=DARK, width=int(1.6 * s))


def horizontal_handle(d, s):
    disc(d, s, 20)
    double_arrow(d, s, (4, 10), (16, 10))


def diagonal_handle(d, s):
    # Lower left to upper right.
    disc(d, s, 20)
    double_arrow(d, s, (5.5, 14.5), (14.5, 5.5))


def proportional_handle(d, s):
    # A small square on a stalk running to the lower left.
    d.line([(3 * s, 17 * s), (11 * s, 9 * s)], fill=DARK, width=int(2 * s))
    d.rectangle([10 * s, 3 * s, 17 * s, 10 * s], fill=ORANGE, outline=DARK, width=int(1.2 * s))


def snap_dot(d, s):
    # A green dot in a dark ring, 16 x 16.
    d.ellipse([3 * s, 3 * s, 13 * s, 13 * s], fill=(40, 200, 60, 255), outline=DARK, width=int(1.5 * s))


def page_cross(d, s):
    # A thin cross, 16 x 16.
    d.line([(8 * s, 1 * s), (8 * s, 15 * s)], fill=(0, 90, 200, 220), width=int(1 * s))
    d.line([(1 * s, 8 * s), (15 * s, 8 * s)], fill=(0, 90, 200, 220), width=int(1 * s))


def dotted_tile(vertical):
    # A dotted line through the middle of a 16 x 16 tile.
    im = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    px = im.load()
    for t in range(16):
        on = (t // 2) % 2 == 0
        colour = (0, 160, 255, 230) if on else (255, 255, 255, 150)
        for w in (7, 8):
            px[(w, t) if vertical else (t, w)] = colour
    return im


def fill_tile():
    # A grey hatch that fills highlighted snap targets.
    im = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    px = im.load()
    for y in range(16):
        for x in range(16):
            if (x + y) % 4 == 0:
                px[x, y] = (90, 90, 90, 90)
    return im


def frame_tile(vertical):
    # An orange line, 2 wide, through the middle of a 16 x 16 tile.
    im = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    px = im.load()
    for t in range(16):
        for w in (7, 8):
            px[(w, t) if vertical else (t, w)] = ORANGE
        for w in (6, 9):
            px[(w, t) if vertical else (t, w)] = (255, 255, 255, 110)
    return im


def gauge(lit):
    # Five segments, `lit` of them coloured (green to red as fewer are lit).
    colours = {5: (40, 190, 60, 255), 4: (120, 200, 40, 255), 3: (240, 200, 0, 255), 2: (250, 130, 0, 255),
               1: (230, 40, 30, 255)}

    def draw(d, s):
        d.rounded_rectangle([14 * s, 22 * s, 50 * s, 42 * s], radius=4 * s, fill=(255, 255, 255, 200),
                            outline=DARK, width=int(1.2 * s))
        for i in range(5):
            x = 17 + i * 6.6
            fill = colours[lit] if i < lit else (200, 200, 200, 200)
            d.rectangle([x * s, 25 * s, (x + 5) * s, 39 * s], fill=fill)
    return smooth(64, draw)


def alarm(d, s):
    # A red warning triangle with a white exclamation mark, 64 px.
    red = (215, 40, 30, 255)
    d.polygon([(32 * s, 4 * s), (61 * s, 58 * s), (3 * s, 58 * s)], fill=red, outline=DARK)
    d.rectangle([29 * s, 20 * s, 35 * s, 42 * s], fill=WHITE)
    d.ellipse([28.5 * s, 46 * s, 35.5 * s, 53 * s], fill=WHITE)


def main():
    out = {
        "ic0.png": smooth(32, move_handle),
        "ic1.png": smooth(20, rotate_handle),
        "ic2.png": smooth(20, scale_handle),
        "ic3.png": smooth(20, horizontal_handle),
        "ic4.png": smooth(20, diagonal_handle),
        "ic5.png": smooth(20, proportional_handle),
        "ic6.png": smooth(16, snap_dot),
        "ic7.png": dotted_tile(True),
        "ic8.png": dotted_tile(False),
        "ic9.png": fill_tile(),
        "ic13.png": smooth(16, page_cross),
        "icl0.png": frame_tile(False),
        "icl1.png": frame_tile(True),
        "i0.png": smooth(64, alarm),
    }
    for k in range(5):
        out["ind%d.png" % k] = gauge(5 - k)
    for name, im in out.items():
        im.save(os.path.join(HERE, name))


if __name__ == "__main__":
    main()
