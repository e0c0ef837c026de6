#!/usr/bin/python3
"""Compares two book XML files as trees.

Prints one line "src<TAB>old<TAB>new" per changed src attribute and exits 0
when nothing else differs (tags, other attributes, texts, children); prints
the first other difference and exits 1 otherwise.
"""
import sys
import xml.etree.ElementTree as ET


def text(t):
    return t if t is not None and t.strip() else ''


def walk(a, b, path, out):
    if a.tag != b.tag:
        return f'{path}: tag {a.tag} != {b.tag}'
    keys = set(a.attrib) | set(b.attrib)
    for k in sorted(keys):
        va, vb = a.attrib.get(k), b.attrib.get(k)
        if va == vb:
            continue
        if k == 'src' and va is not None and vb is not None:
            out.append(f'src\t{va}\t{vb}')
            continue
        return f'{path}: attribute {k}: {va!r} != {vb!r}'
    if text(a.text) != text(b.text):
        return f'{path}: text {a.text!r} != {b.text!r}'
    ca, cb = list(a), list(b)
    if len(ca) != len(cb):
        return f'{path}: {len(ca)} children != {len(cb)}'
    for i, (x, y) in enumerate(zip(ca, cb)):
        err = walk(x, y, f'{path}/{x.tag}[{i}]', out)
        if err:
            return err
    return None


def main():
    a = ET.parse(sys.argv[1]).getroot()
    b = ET.parse(sys.argv[2]).getroot()
    out = []
    err = walk(a, b, a.tag, out)
    print('\n'.join(out))
    if err:
        print(err)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
