#!/usr/bin/python3
"""References the render tests compare against, computed with Pillow.

resize IN OUT W H      IN resized to W x H (bilinear), saved as an RGBA PNG.
ink FONT PX TEXT       ink box "left top right bottom" of TEXT drawn with
                       FreeType at PX pixels, its first baseline at the
                       font's ascent (usWinAscent scaled) below the top."""
import sys

from PIL import Image, ImageDraw, ImageFont


def resize(src, dst, w, h):
    Image.open(src).convert("RGBA").resize((int(w), int(h)), Image.BILINEAR).save(dst)


def ink(font_path, px, text):
    px = int(px)
    font = ImageFont.truetype(font_path, px, layout_engine=ImageFont.Layout.BASIC)
    from fontTools.ttLib import TTFont
    tt = TTFont(font_path)
    ascent = tt["OS/2"].usWinAscent * px / tt["head"].unitsPerEm
    im = Image.new("L", (px * (len(text) + 2), px * 3), 0)
    ImageDraw.Draw(im).text((0, ascent), text, font=font, fill=255, anchor="ls")
    box = im.point(lambda v: 255 if v > 64 else 0).getbbox()
    print(*box)


if __name__ == "__main__":
    {"resize": resize, "ink": ink}[sys.argv[1]](*sys.argv[2:])
