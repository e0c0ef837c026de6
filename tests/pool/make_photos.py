#!/usr/bin/python3
"""Writes the pool tests' photos with Pillow.

usage: make_photos.py <folder> name:kind:width:height ...
kinds: rgb (baseline JPEG), progressive (progressive JPEG), grey (grey
JPEG), rgba (PNG with an alpha ramp) and ppm (a binary PPM, input for cjpeg).
"""
import sys

import numpy as np
from PIL import Image


def photo(w, h):
    # Gradients with a wave, as the C++ helper's test picture: photo-like
    # JPEGs, and a reduction that a wrong channel or offset visibly breaks.
    x = np.arange(w, dtype=np.float64)[None, :].repeat(h, 0)
    y = np.arange(h, dtype=np.float64)[:, None].repeat(w, 1)
    r = 255 * x / max(w - 1, 1)
    g = 255 * y / max(h - 1, 1)
    b = 128 + 100 * np.sin((x + y) / 40.0)
    return np.stack([r, g, b], axis=2).astype(np.uint8)


def main():
    folder = sys.argv[1]
    for arg in sys.argv[2:]:
        name, kind, w, h = arg.split(':')
        w, h = int(w), int(h)
        path = f'{folder}/{name}'
        rgb = Image.fromarray(photo(w, h), 'RGB')
        if kind == 'rgb':
            rgb.save(path, 'JPEG', quality=90)
        elif kind == 'progressive':
            rgb.save(path, 'JPEG', quality=90, progressive=True)
        elif kind == 'grey':
            rgb.convert('L').save(path, 'JPEG', quality=90)
        elif kind == 'rgba':
            alpha = np.arange(w, dtype=np.int64)[None, :].repeat(h, 0) * 255 // max(w - 1, 1)
            rgba = rgb.copy()
            rgba.putalpha(Image.fromarray(alpha.astype(np.uint8), 'L'))
            rgba.save(path, 'PNG')
        elif kind == 'ppm':
            rgb.save(path, 'PPM')
        else:
            raise SystemExit(f'unknown kind {kind}')


if __name__ == '__main__':
    main()
