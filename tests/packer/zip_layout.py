#!/usr/bin/python3
"""Describes how a zip archive stores each entry, read with zipfile.

First line: "ok" when every entry's data and CRC check out and its local
header holds the same CRC and sizes as the central directory, else the first
bad entry's name. Then one line per entry, in the central directory's order:
name, compression method, general flags (hex), system made on, mode (octal),
size, compressed size, and the offset of its local header.
"""
import struct
import sys
import zipfile


def local_header_matches(f, info):
    f.seek(info.header_offset)
    fields = struct.unpack('<IHHHHHIII', f.read(26))
    return fields[0] == 0x04034b50 and fields[6:9] == (info.CRC, info.compress_size, info.file_size)


def main():
    with zipfile.ZipFile(sys.argv[1]) as z, open(sys.argv[1], 'rb') as f:
        bad = z.testzip()
        if bad is None:
            bad = next((i.filename for i in z.infolist() if not local_header_matches(f, i)), None)
        print('ok' if bad is None else bad)
        for i in z.infolist():
            print(i.filename, i.compress_type, hex(i.flag_bits), i.create_system, oct(i.external_attr >> 16),
                  i.file_size, i.compress_size, i.header_offset)


if __name__ == '__main__':
    main()
