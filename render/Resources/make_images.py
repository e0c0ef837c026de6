#!/usr/bin/python3
"""Draws the editor's small resource images (default textures, check boxes,
wait sign, margin pattern) into this folder. Run by hand after a change;
the PNGs are committed. Needs Pillow."""
import math
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # supersampling factor for smooth edges


def smooth(size, draw_fn):
    big = Image.new("RGBA", (size[0] * SS, size[1] * SS), (0, 0, 0, 0))
    draw_fn(ImageDraw.Draw(big), SS)
    return big.resize(size, Image.LANCZOS)


def grey_tile():
    # A faint checker of two greys, alpha 19 to 38: an empty region's backdrop.
    im = Image.new("RGBA", (32, 32))
    px = im.load()
    for y in range(32):
        for x in range(32):
            dark = ((x // 8) + (y // 8)) % 2 == 0
            px[x, y] = (128, 128, 128, 38 if dark else 19)
    return im


def camera(d, s, fill=(255, 255, 255, 255)):
    # Body, viewfinder hump, lens ring and flash.
    d.rounded_rectangle([8 * s, 20 * s, 56 * s, 50 * s], radius=5 * s, fill=fill)
    d.polygon([(22 * s, 20 * s), (26 * s, 13 * s), (38 * s, 13 * s), (42 * s, 20 * s)], fill=fill)
    d.ellipse([21 * s, 24 * s, 43 * s, 46 * s], fill=(0, 0, 0, 0))
    d.ellipse([25 * s, 28 * s, 39 * s, 42 * s], fill=fill)
    d.rectangle([47 * s, 23 * s, 52 * s, 26 * s], fill=(0, 0, 0, 0))


def bubble(d, s):
    white = (255, 255, 255, 255)
    d.rounded_rectangle([6 * s, 8 * s, 58 * s, 44 * s], radius=10 * s, fill=white)
    d.polygon([(16 * s, 42 * s), (14 * s, 56 * s), (30 * s, 42 * s)], fill=white)
    clear = (0, 0, 0, 0)
    d.rectangle([20 * s, 14 * s, 44 * s, 19 * s], fill=clear)  # the "T"
    d.rectangle([29 * s, 14 * s, 35 * s, 38 * s], fill=clear)


def splashed_camera(d, s):
    camera(d, s)
    red = (220, 30, 30, 255)
    for cx, cy, r in [(44, 40, 12), (30, 48, 6), (54, 26, 5), (36, 34, 4), (50, 54, 4)]:
        d.ellipse([(cx - r) * s, (cy - r) * s, (cx + r) * s, (cy + r) * s], fill=red)


def pattern():
    # Diagonal reddish stripes, alpha 51 to 90.
    im = Image.new("RGBA", (32, 32))
    px = im.load()
    for y in range(32):
        for x in range(32):
            t = (math.sin((x + y) * math.pi / 8) + 1) / 2
            px[x, y] = (200, 40, 40, int(round(51 + t * 39)))
    return im


def check_box(ticked):
    def draw(d, s):
        d.rounded_rectangle([0, 0, 13 * s - 1, 13 * s - 1], radius=2 * s, fill=(255, 255, 255, 255),
                            outline=(90, 90, 90, 255), width=s)
        if ticked:
            d.line([(3 * s, 7 * s), (5.5 * s, 9.5 * s), (10 * s, 3.5 * s)], fill=(30, 120, 30, 255),
                   width=2 * s, joint="curve")
    return smooth((13, 13), draw)


def wait_ring():
    def draw(d, s):
        c = 24 * s
        for i in range(12):
            a = i * math.pi / 6
            alpha = 70 + int(185 * i / 11)  # a fading tail shows the turn
            x0, y0 = c + math.cos(a) * 11 * s, c + math.sin(a) * 11 * s
            x1, y1 = c + math.cos(a) * 21 * s, c + math.sin(a) * 21 * s
            d.line([(x0, y0), (x1, y1)], fill=(40, 40, 40, alpha), width=4 * s)
    return smooth((48, 48), draw)


def main():
    images = {
        "di0.png": grey_tile(),
        "di1.png": smooth((64, 64), camera),
        "di2.png": smooth((64, 64), bubble),
        "di3.png": smooth((64, 64), splashed_camera),
        "ic10.png": pattern(),
        "ic11.png": check_box(True),
        "ic12.png": check_box(False),
        "w1.png": wait_ring(),
    }
    for name, im in images.items():
        im.save(os.path.join(HERE, name), optimize=True)


if __name__ == "__main__":
    main()
