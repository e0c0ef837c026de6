#!/usr/bin/python3
"""Writes the packer tests' source photos with Pillow.

usage: make_photos.py <folder> name:kind:width:height ...
kinds: rgb (JPEG), grey (JPEG), progressive (progressive 4:2:0 JPEG of
noise), progressivephoto (progressive 4:2:0 JPEG of the gradients), rgbpng (PNG without alpha), rgba (PNG whose left half is transparent)
and pna (grey PNG mask: dark left, light right).
"""
import sys

import numpy as np
from PIL import Image


def photo(w, h, mode):
    # Smooth gradients with a little structure: a JPEG of it is photo-like.
    # Built in small types: tests make photos of tens of megapixels.
    x = np.arange(w, dtype=np.int64)
    y = np.arange(h, dtype=np.int64)
    rgb = np.empty((h, w, 3), dtype=np.uint8)
    rgb[..., 0] = ((x * 255) // max(w - 1, 1)).astype(np.uint8)[None, :]
    rgb[..., 1] = ((y * 255) // max(h - 1, 1)).astype(np.uint8)[:, None]
    rgb[..., 2] = ((x.astype(np.uint16)[None, :] ^ y.astype(np.uint16)[:, None]) & 63) + 96
    img = Image.fromarray(rgb, 'RGB')
    return img.convert(mode) if mode != 'RGB' else img


def main():
    folder = sys.argv[1]
    for arg in sys.argv[2:]:
        name, kind, w, h = arg.split(':')
        w, h = int(w), int(h)
        path = f'{folder}/{name}'
        if kind == 'rgb':
            photo(w, h, 'RGB').save(path, 'JPEG', quality=95)
        elif kind == 'grey':
            photo(w, h, 'L').save(path, 'JPEG', quality=95)
        elif kind == 'progressivephoto':
            photo(w, h, 'RGB').save(path, 'JPEG', quality=90, progressive=True, subsampling=2)
        elif kind == 'progressive':
            noise = np.random.default_rng(1).integers(0, 256, (h, w, 3), dtype=np.uint8)
            Image.fromarray(noise, 'RGB').save(path, 'JPEG', quality=50, progressive=True, subsampling=2)
        elif kind == 'rgbpng':
            photo(w, h, 'RGB').save(path, 'PNG')
        elif kind == 'rgba':
            img = photo(w, h, 'RGBA')
            alpha = Image.new('L', (w, h), 255)
            alpha.paste(0, (0, 0, w // 2, h))
            img.putalpha(alpha)
            img.save(path, 'PNG')
        elif kind == 'pna':
            mask = Image.new('L', (w, h), 200)
            mask.paste(40, (0, 0, w // 2, h))
            mask.save(path, 'PNG')
        else:
            raise SystemExit(f'unknown kind {kind}')


if __name__ == '__main__':
    main()
