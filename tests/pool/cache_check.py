#!/usr/bin/env python3
"""Checks a pool thumbnail cache file against its source photo with Pillow.

Usage: cache_check.py <cache file> <source photo>
Prints "w h mode psnr width height chan time" of the payload and the OBJECT
text; exits 1 when the file is not a CDCT container.
"""
import io
import math
import struct
import sys
import xml.etree.ElementTree as ET

from PIL import Image


def main():
    data = open(sys.argv[1], 'rb').read()
    tag, w, h, layout, text_off, image_off, alpha_off, mask_off, end = struct.unpack('<12siiBIIII4s', data[:41])
    if tag != b'VGI CDCTHDR{' or end != b'}HDR':
        return 1
    payload = Image.open(io.BytesIO(data[image_off:]))
    payload.load()
    start = data.index(b'<OBJECT')
    obj = ET.fromstring(data[start:data.index(b'\0', start)].decode('utf-8'))
    source = Image.open(sys.argv[2])
    source.load()
    mode = 'L' if payload.mode == 'L' else 'RGB'
    ref = source.convert(mode).resize((w, h), Image.LANCZOS)
    a = payload.convert(mode).tobytes()
    b = ref.tobytes()
    mse = sum((x - y) ** 2 for x, y in zip(a, b)) / len(a)
    psnr = 99.0 if mse == 0 else 10 * math.log10(255 * 255 / mse)
    print(w, h, payload.mode, '%.2f' % psnr, obj.get('srcWidth'), obj.get('srcHeight'), obj.get('srcChan'),
          obj.get('srcTime'), 1 if alpha_off else 0)
    return 0


if __name__ == '__main__':
    sys.exit(main())
