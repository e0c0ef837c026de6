#!/usr/bin/env python3
"""Independent decoder for the encoder tests: lossless (SOF3) files and
sequential DCT files (SOF0/SOF1) of any precision, which Debian's tools
cannot read at 12 bits.

Usage: jpegenc_helpers.py IN.jpg OUT.pnm

Strict: one scan with every component, restart markers numbered in order
and only between whole intervals, entropy segments padded with 1 bits.
Writes PGM or PPM (maxval 2^P - 1). Lossless samples are written as coded;
DCT files with a JFIF segment and three components are converted from
YCbCr (sub-sampled planes replicated). Exits 1 on any fault.
"""
import math
import sys

ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20,
          13, 6, 7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52,
          45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63]
COS = [[(math.sqrt(0.5) if u == 0 else 1.0) * math.cos((2 * x + 1) * u * math.pi / 16) for u in range(8)]
       for x in range(8)]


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


def extend(v, t):
    return v if t == 0 or v >= 1 << (t - 1) else v - (1 << t) + 1


def idct(coef):
    """Float inverse DCT of 64 natural-order values (T.81 A.3.3)."""
    tmp = [[sum(COS[x][u] * coef[v * 8 + u] for u in range(8)) for x in range(8)] for v in range(8)]
    return [[sum(COS[y][v] * tmp[v][x] for v in range(8)) / 4 for x in range(8)] for y in range(8)]


def decode_dct(h, w, p, comps, qt, dc_tables, ac_tables, scan_ids, segments, restart):
    hmax = max(c[1] for c in comps)
    vmax = max(c[2] for c in comps)
    mx, my = (w + 8 * hmax - 1) // (8 * hmax), (h + 8 * vmax - 1) // (8 * vmax)
    total = mx * my
    per = restart if restart else total
    if len(segments) != (total + per - 1) // per:
        raise Fault("%d entropy segments for %d MCUs" % (len(segments), total))
    planes = [[[0.0] * (mx * hc * 8) for _ in range(my * vc * 8)] for (_, hc, vc, _) in comps]
    shift, top = 1 << (p - 1), (1 << p) - 1
    for s, segdata in enumerate(segments):
        bits = Bits(segdata)
        pred = [0] * len(comps)
        for m in range(s * per, min(total, (s + 1) * per)):
            by0, bx0 = m // mx, m % mx
            for ci, (cid, hc, vc, tq) in enumerate(comps):
                for v in range(vc):
                    for u in range(hc):
                        coef = [0] * 64
                        t = bits.decode(dc_tables[scan_ids[cid][0]])
                        pred[ci] += extend(bits.read(t), t)
                        coef[0] = pred[ci] * qt[tq][0]
                        k = 1
                        while k < 64:
                            rs = bits.decode(ac_tables[scan_ids[cid][1]])
                            r, sz = rs >> 4, rs & 15
                            if sz == 0:
                                if r != 15:
                                    break
                                k += 16
                                continue
                            k += r
                            if k > 63:
                                raise Fault("AC run past the block")
                            coef[ZIGZAG[k]] = extend(bits.read(sz), sz) * qt[tq][ZIGZAG[k]]
                            k += 1
                        block = idct(coef)
                        plane = planes[ci]
                        y0, x0 = (by0 * vc + v) * 8, (bx0 * hc + u) * 8
                        for y in range(8):
                            row = plane[y0 + y]
                            for x in range(8):
                                row[x0 + x] = min(top, max(0, round(block[y][x] + shift)))
        bits.check_padding()
    # Replicate sub-sampled planes to full size.
    out = []
    for (cid, hc, vc, _), plane in zip(comps, planes):
        fy, fx = vmax // vc, hmax // hc
        out.append([plane[y // fy][x // fx] for y in range(h) for x in range(w)])
    return out


def ycc_to_rgb(planes, p):
    top, half = (1 << p) - 1, 1 << (p - 1)
    r, g, b = [], [], []
    for y, cb, cr in zip(*planes):
        cb -= half
        cr -= half
        r.append(min(top, max(0, round(y + 1.402 * cr))))
        g.append(min(top, max(0, round(y - 0.344136 * cb - 0.714136 * cr))))
        b.append(min(top, max(0, round(y + 1.772 * cb))))
    return [r, g, b]


def decode(data):
    if data[:2] != b'\xff\xd8':
        raise Fault("no SOI")
    pos, dc_tables, ac_tables, qt, restart, frame, jfif = 2, {}, {}, {}, 0, None, False
    while True:
        if pos + 4 > len(data) or data[pos] != 0xFF:
            raise Fault("marker expected at %d" % pos)
        m = data[pos + 1]
        pos += 2
        if m == 0xD9:
            raise Fault("EOI before the scan")
        length = data[pos] << 8 | data[pos + 1]
        seg = data[pos + 2:pos + length]
        if 0xC2 <= m <= 0xCF and m not in (0xC3, 0xC4, 0xC8, 0xCC):
            raise Fault("neither sequential nor lossless Huffman coding")
        if m == 0xE0 and seg[:5] == b'JFIF\x00':
            jfif = True
        if m in (0xC0, 0xC1, 0xC3):
            p, h, w, nf = seg[0], seg[1] << 8 | seg[2], seg[3] << 8 | seg[4], seg[5]
            comps = [(seg[6 + 3 * i], seg[7 + 3 * i] >> 4, seg[7 + 3 * i] & 15, seg[8 + 3 * i]) for i in range(nf)]
            if m == 0xC3 and any(hc != 1 or vc != 1 for _, hc, vc, _ in comps):
                raise Fault("sampling other than 1x1")
            frame = (m, p, h, w, comps)
        elif m == 0xDB:
            i = 0
            while i < len(seg):
                pq, tq = seg[i] >> 4, seg[i] & 15
                n = 2 if pq else 1
                vals = [int.from_bytes(seg[i + 1 + n * k:i + 1 + n * (k + 1)], 'big') for k in range(64)]
                qt[tq] = [0] * 64
                for k in range(64):
                    qt[tq][ZIGZAG[k]] = vals[k]
                i += 1 + 64 * n
        elif m == 0xC4:
            i = 0
            while i < len(seg):
                tc, th = seg[i] >> 4, seg[i] & 15
                counts = list(seg[i + 1:i + 17])
                vals = list(seg[i + 17:i + 17 + sum(counts)])
                (ac_tables if tc else dc_tables)[th] = build_table(counts, vals)
                i += 17 + sum(counts)
        elif m == 0xDD:
            restart = seg[0] << 8 | seg[1]
        elif m == 0xDA:
            pos += length
            break
        pos += length
    if frame is None:
        raise Fault("no frame header")
    sof, p, h, w, comps = frame
    ids = [c[0] for c in comps]
    ns = seg[0]
    scan_ids = {seg[1 + 2 * i]: (seg[2 + 2 * i] >> 4, seg[2 + 2 * i] & 15) for i in range(ns)}
    sel_of = {c: t[0] for c, t in scan_ids.items()}
    if sorted(sel_of) != sorted(ids):
        raise Fault("scan does not carry every component")
    ss, al = seg[1 + 2 * ns], seg[3 + 2 * ns] & 15
    segments, rst, pos = entropy_segments(data, pos)
    if data[pos:pos + 2] != b'\xff\xd9':
        raise Fault("no EOI after the scan")
    if rst != [i % 8 for i in range(len(segments) - 1)]:
        raise Fault("restart markers out of order: %r" % rst)
    if sof != 0xC3:
        planes = decode_dct(h, w, p, comps, qt, dc_tables, ac_tables, scan_ids, segments, restart)
        if jfif and len(planes) == 3:
            planes = ycc_to_rgb(planes, p)
        return p, w, h, planes
    tables = [dc_tables[sel_of[c]] for c in ids]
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
