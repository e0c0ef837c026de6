#!/usr/bin/env python3
"""Independent decoder of lossless (SOF3) JPEG files for the encoder tests.

Usage: jpegenc_helpers.py IN.jpg OUT.pnm

Strict: one scan with every component, restart markers numbered in order
and only between whole intervals, entropy segments padded with 1 bits.
Writes the samples as PGM or PPM (maxval 2^P - 1, components in frame order,
no colour conversion). Exits 1 on any fault.
"""
import sys


class Fault(Exception):
    pass


def entropy_segments(data, pos):
    """Unstuffed entropy-coded segments from pos, split at RST markers."""
    segments, rst, cur = [], [], bytearray()
    n = len(data)
    while pos < n:
        b = data[pos]
        if b != 0xFF:
            cur.append(b)
            pos += 1
            continue
        if pos + 1 >= n:
            raise Fault("truncated entropy data")
        nxt = data[pos + 1]
        if nxt == 0x00:
            cur.append(0xFF)
            pos += 2
        elif 0xD0 <= nxt <= 0xD7:
            segments.append(bytes(cur))
            rst.append(nxt - 0xD0)
            cur = bytearray()
            pos += 2
        else:
            segments.append(bytes(cur))
            return segments, rst, pos
    raise Fault("no marker after the entropy data")


class Bits:
    def __init__(self, seg):
        self.bits = ''.join(format(b, '08b') for b in seg)
        self.p = 0

    def read(self, n):
        if n == 0:
            return 0
        if self.p + n > len(self.bits):
            raise Fault("entropy data ran out")
        v = int(self.bits[self.p:self.p + n], 2)
        self.p += n
        return v

    def decode(self, table):
        code = 0
        for length in range(1, 17):
            code = (code << 1) | self.read(1)
            sym = table.get((length, code))
            if sym is not None:
                return sym
        raise Fault("bad Huffman code")

    def check_padding(self):
        rest = self.bits[self.p:]
        if len(rest) >= 8 or rest != '1' * len(rest):
            raise Fault("segment not padded with 1 bits: %r" % rest)


def build_table(counts, values):
    table, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(counts[length - 1]):
            table[(length, code)] = values[k]
            code += 1
            k += 1
        code <<= 1
    return table


def predict(sel, ra, rb, rc):
    if sel == 1:
        return ra
    if sel == 2:
        return rb
    if sel == 3:
        return rc
    if sel == 4:
        return ra + rb - rc
    if sel == 5:
        return ra + ((rb - rc) >> 1)
    if sel == 6:
        return rb + ((ra - rc) >> 1)
    return (ra + rb) >> 1


def decode(data):
    if data[:2] != b'\xff\xd8':
        raise Fault("no SOI")
    pos, dc_tables, restart, frame = 2, {}, 0, None
    while True:
        if pos + 4 > len(data) or data[pos] != 0xFF:
            raise Fault("marker expected at %d" % pos)
        m = data[pos + 1]
        pos += 2
        if m == 0xD9:
            raise Fault("EOI before the scan")
        length = data[pos] << 8 | data[pos + 1]
        seg = data[pos + 2:pos + length]
        if m in (0xC0, 0xC1, 0xC2) or 0xC5 <= m <= 0xCF and m != 0xC8 and m != 0xCC:
            raise Fault("not a lossless frame")
        if m == 0xC3:
            p, h, w, nf = seg[0], seg[1] << 8 | seg[2], seg[3] << 8 | seg[4], seg[5]
            comps = [(seg[6 + 3 * i], seg[7 + 3 * i]) for i in range(nf)]
            if any(hv != 0x11 for _, hv in comps):
                raise Fault("sampling other than 1x1")
            frame = (p, h, w, [c for c, _ in comps])
        elif m == 0xC4:
            i = 0
            while i < len(seg):
                tc, th = seg[i] >> 4, seg[i] & 15
                counts = list(seg[i + 1:i + 17])
                vals = list(seg[i + 17:i + 17 + sum(counts)])
                if tc != 0:
                    raise Fault("AC table in a lossless file")
                dc_tables[th] = build_table(counts, vals)
                i += 17 + sum(counts)
        elif m == 0xDD:
            restart = seg[0] << 8 | seg[1]
        elif m == 0xDA:
            pos += length
            break
        pos += length
    if frame is None:
        raise Fault("no SOF3")
    p, h, w, ids = frame
    ns = seg[0]
    sel_of = {seg[1 + 2 * i]: seg[2 + 2 * i] >> 4 for i in range(ns)}
    if sorted(sel_of) != sorted(ids):
        raise Fault("scan does not carry every component")
    ss, al = seg[1 + 2 * ns], seg[3 + 2 * ns] & 15
    tables = [dc_tables[sel_of[c]] for c in ids]
    segments, rst, pos = entropy_segments(data, pos)
    if data[pos:pos + 2] != b'\xff\xd9':
        raise Fault("no EOI after the scan")
    if restart and restart % w:
        raise Fault("restart interval not a whole number of rows")
    rows_per = restart // w if restart else h
    expected = (h + rows_per - 1) // rows_per
    if len(segments) != expected or rst != [i % 8 for i in range(expected - 1)]:
        raise Fault("restart markers %r for %d intervals" % (rst, expected))

    nc = len(ids)
    out = [[0] * (w * h) for _ in range(nc)]
    for s, segdata in enumerate(segments):
        bits = Bits(segdata)
        for y in range(s * rows_per, min(h, (s + 1) * rows_per)):
            first = y == s * rows_per
            for x in range(w):
                for c in range(nc):
                    t = bits.decode(tables[c])
                    if t == 16:
                        diff = 32768
                    else:
                        v = bits.read(t)
                        diff = v if t == 0 or v >= 1 << (t - 1) else v - (1 << t) + 1
                    o = out[c]
                    if first and x == 0:
                        px = 1 << (p - al - 1)
                    elif first:
                        px = o[y * w + x - 1]
                    elif x == 0:
                        px = o[(y - 1) * w]
                    else:
                        px = predict(ss, o[y * w + x - 1], o[(y - 1) * w + x], o[(y - 1) * w + x - 1])
                    o[y * w + x] = (px + diff) & 0xFFFF
        bits.check_padding()
    return p, w, h, [[(v << al) & 0xFFFF for v in o] for o in out]


def main(src, dst):
    try:
        p, w, h, planes = decode(open(src, 'rb').read())
    except (Fault, IndexError, KeyError) as e:
        sys.stderr.write("lossless check: %s\n" % e)
        return 1
    nc = len(planes)
    if nc not in (1, 3):
        sys.stderr.write("lossless check: %d components\n" % nc)
        return 1
    maxval = (1 << p) - 1
    body = bytearray()
    for i in range(w * h):
        for c in range(nc):
            v = planes[c][i]
            if maxval < 256:
                body.append(v & 0xFF)
            else:
                body += bytes((v >> 8, v & 0xFF))
    with open(dst, 'wb') as f:
        f.write(b'%s\n%d %d\n%d\n' % (b'P5' if nc == 1 else b'P6', w, h, maxval))
        f.write(body)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
