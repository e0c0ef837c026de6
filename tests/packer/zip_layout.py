#!/usr/bin/python3
"""Describes how a zip archive stores each entry, read with zipfile.

First line: "ok" when every entry's data and CRC check out, else the first
bad entry's name. Then one line per entry, in the central directory's order:
name, compression method, general flags (hex), system made on, mode (octal),
size, compressed size, and the offset of its local header.
"""
import sys
import zipfile


def main():
    with zipfile.ZipFile(sys.argv[1]) as z:
        bad = z.testzip()
        print('ok' if bad is None else bad)
        for i in z.infolist():
            print(i.filename, i.compress_type, hex(i.flag_bits), i.create_system, oct(i.external_attr >> 16),
                  i.file_size, i.compress_size, i.header_offset)


if __name__ == '__main__':
    main()
