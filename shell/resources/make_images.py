#!/usr/bin/python3
"""Draws the shell's images (run by hand; the PNGs are committed).

ind5.png: the network indicator of the web panel's drag bar, 16 x 14 pixels:
three rising bars, white on transparent (the bar dims it when offline).
"""
import os
from PIL import Image, ImageDraw

here = os.path.dirname(os.path.abspath(__file__))
img = Image.new("RGBA", (16, 14), (0, 0, 0, 0))
d = ImageDraw.Draw(img)
for i, top in enumerate((9, 5, 1)):
    x = 1 + i * 5
    d.rectangle([x, top, x + 3, 12], fill=(255, 255, 255, 255))
    d.rectangle([x, 13, x + 3, 13], fill=(0, 0, 0, 90))
img.save(os.path.join(here, "ind5.png"))
