#!/usr/bin/python3
"""Describes every image entry of a zip archive, read with zipfile and Pillow.

One line per image: name, format, mode, width, height, dpi (x, or 0 when the
file carries none), alpha minimum, alpha maximum (255 255 without alpha),
alpha at the left-quarter and right-quarter middle points.
"""
import io
import sys
import zipfile

from PIL import Image


def main():
    with zipfile.ZipFile(sys.argv[1]) as z:
        for name in z.namelist():
            if not name.lower().endswith(('.jpg', '.png', '.pna')):
                continue
            img = Image.open(io.BytesIO(z.read(name)))
            img.load()
            dpi = img.info.get('dpi', (0, 0))[0]
            w, h = img.size
            if img.mode in ('RGBA', 'LA'):
                a = img.getchannel('A')
                lo, hi = a.getextrema()
                left, right = a.getpixel((w // 4, h // 2)), a.getpixel((3 * w // 4, h // 2))
            else:
                lo, hi, left, right = 255, 255, 255, 255
            print(name, img.format, img.mode, w, h, round(float(dpi)), lo, hi, left, right)


if __name__ == '__main__':
    main()
