#!/usr/bin/env python3
"""PSNR of a picture against Pillow's LANCZOS reduction of a source photo.

Usage: psnr.py <picture> <source photo>  (the reduction takes the picture's size)
"""
import math
import sys

from PIL import Image


def main():
    shown = Image.open(sys.argv[1]).convert('RGB')
    ref = Image.open(sys.argv[2]).convert('RGB').resize(shown.size, Image.LANCZOS)
    a = shown.tobytes()
    b = ref.tobytes()
    mse = sum((x - y) ** 2 for x, y in zip(a, b)) / len(a)
    print('%.2f' % (99.0 if mse == 0 else 10 * math.log10(255 * 255 / mse)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
