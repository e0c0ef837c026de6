#!/usr/bin/python3
"""Decodes a saved book file (book.folio) to its XML text.

  bookfile.py BOOK [OUT]   writes the XML to OUT (or prints it)

A stored book is plain XML or the project-file transform of it; the transform's
table is read from common/projecttransform.h, the one the programs compile, so
this decoder cannot drift from them.
"""
import os
import re
import sys

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'common', 'projecttransform.h')


def table():
    with open(HEADER, encoding='utf-8') as f:
        text = f.read()
    body = text[text.index('kMap[256] = {'):]
    body = body[:body.index('};')]
    values = [int(v, 16) for v in re.findall(r'0x([0-9a-fA-F]{2})', body)]
    assert len(values) == 256, 'the transform table has %d entries' % len(values)
    return bytes(values)


def decode(data):
    data = data.split(b'\0', 1)[0]
    if b'xml' not in data and data:
        data = data[:-1].translate(table()) + data[-1:]
        data = data.split(b'\0', 1)[0]
    return data.decode('utf-8')


def is_transformed(data):
    return b'xml' not in data


def main(argv):
    with open(argv[0], 'rb') as f:
        text = decode(f.read())
    if len(argv) > 1:
        with open(argv[1], 'w', encoding='utf-8', newline='') as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
