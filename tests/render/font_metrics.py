#!/usr/bin/python3
"""Reads a font's own tables with fontTools, for the text tests.

metrics FONT TEXT     JSON: unitsPerEm, winAscent, winDescent, and for each
                      character of TEXT (by code point) its glyph's advance,
                      left side bearing and glyf box, or null without a glyph.
strip-os2 FONT OUT    FONT without its OS/2 table, its hhea line metrics set
                      to 1800 / -400 (so they differ from the OS/2 ones)."""
import json
import sys

from fontTools.ttLib import TTFont


def metrics(path, text):
    font = TTFont(path)
    cmap = font.getBestCmap()
    hmtx = font["hmtx"]
    glyf = font["glyf"]
    chars = []
    for ch in text:
        name = cmap.get(ord(ch))
        if name is None:
            chars.append(None)
            continue
        advance, lsb = hmtx[name]
        g = glyf[name]
        box = [g.xMin, g.yMin, g.xMax, g.yMax] if g.numberOfContours != 0 else [0, 0, 0, 0]
        chars.append({"code": ord(ch), "advance": advance, "lsb": lsb, "box": box})
    os2 = font["OS/2"]
    print(json.dumps({"unitsPerEm": font["head"].unitsPerEm, "winAscent": os2.usWinAscent,
                      "winDescent": os2.usWinDescent, "chars": chars}))


def strip_os2(path, out):
    font = TTFont(path)
    del font["OS/2"]
    font["hhea"].ascent = 1800
    font["hhea"].descent = -400
    font.save(out)


if __name__ == "__main__":
    if sys.argv[1] == "metrics":
        metrics(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "strip-os2":
        strip_os2(sys.argv[2], sys.argv[3])
