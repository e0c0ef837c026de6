// Huffman entropy decoding (sequential, progressive and lossless). Bits are
// taken straight from the reader's buffer into a 64-bit accumulator, eight
// bytes at a time when no 0xFF is near.
#include "jpegdec_p.h"
#include "stdtables.h"

#include <cstring>

namespace jpegdec {
namespace {

using jpegtables::kZigzagToNatural;

// Tops up the accumulator to more than 56 bits. Stops consuming at a marker
// (which it records and steps over) and at the end of data; from then on the
// missing bits read as zeros.
void fill(CBitStreamInput &in, HuffBits &st)
{
    while (st.nbits <= 56) {
        if (st.marker) {
            st.nbits = 64;
            return;
        }
        int pos = in.m_pos;
        int avail = in.m_len - pos;
        if (avail >= 8) {
            const uint8_t *p = in.m_buffer + pos;
            uint64_t w = 0;
            for (int i = 0; i < 8; i++)
                w = (w << 8) | p[i];
            uint64_t inv = ~w;
            bool hasFF = ((inv - 0x0101010101010101ull) & ~inv & 0x8080808080808080ull) != 0;
            if (!hasFF) {
                int nbytes = (64 - st.nbits) >> 3;
                uint64_t top = nbytes == 8 ? w : (w >> (64 - 8 * nbytes));
                int shift = 64 - st.nbits - 8 * nbytes;
                st.acc |= top << shift;
                st.nbits += 8 * nbytes;
                in.m_pos = pos + nbytes;
                continue;
            }
        }
        if (avail <= 0) {
            if (in.FillBuffer(0) != JPEG_ERR_NONE || in.m_pos >= in.m_len) {
                st.nbits = 64;  // end of data
                return;
            }
            continue;
        }
        uint8_t b = in.m_buffer[pos];
        if (b != 0xff) {
            st.acc |= uint64_t(b) << (56 - st.nbits);
            st.nbits += 8;
            in.m_pos = pos + 1;
            continue;
        }
        if (avail < 2) {
            if (in.FillBuffer(2) != JPEG_ERR_NONE || in.m_len - in.m_pos < 2) {
                st.nbits = 64;
                return;
            }
            continue;
        }
        uint8_t next = in.m_buffer[pos + 1];
        if (next == 0x00) {
            st.acc |= uint64_t(0xff) << (56 - st.nbits);
            st.nbits += 8;
            in.m_pos = pos + 2;
        } else if (next == 0xff) {
            in.m_pos = pos + 1;  // fill byte
        } else {
            st.marker = next;
            in.m_pos = pos + 2;
        }
    }
}

inline void ensure(CBitStreamInput &in, HuffBits &st, int n)
{
    if (st.nbits < n)
        fill(in, st);
}

inline int getBits(HuffBits &st, int n)
{
    if (n == 0)
        return 0;
    int v = int(st.acc >> (64 - n));
    st.acc <<= n;
    st.nbits -= n;
    return v;
}

inline int extend(int v, int s)
{
    return s == 0 ? 0 : (v < (1 << (s - 1)) ? v - (1 << s) + 1 : v);
}

// Needs at least 16 bits in the accumulator.
inline int decodeSymbol(HuffBits &st, const HuffLookup &t)
{
    unsigned e = t.look[st.acc >> (64 - HuffLookup::kLookBits)];
    if (e) {
        int len = int(e >> 8);
        st.acc <<= len;
        st.nbits -= len;
        return int(e & 0xff);
    }
    uint32_t code16 = uint32_t(st.acc >> 48);
    for (int l = HuffLookup::kLookBits + 1; l <= 16; l++) {
        int32_t c = int32_t(code16 >> (16 - l));
        if (c <= t.maxcode[l]) {
            st.acc <<= l;
            st.nbits -= l;
            return t.values[(t.valoffset[l] + c) & 0xff];
        }
    }
    return -1;
}

// The next symbol with enough bits behind it for its value (16 + 16).
inline int nextSymbol(CBitStreamInput &in, HuffBits &st, const HuffLookup &t)
{
    ensure(in, st, 32);
    return decodeSymbol(st, t);
}

} // namespace

int buildLookup(HuffLookup &lut, const uint8_t bits[16], const uint8_t vals[256])
{
    std::memset(lut.look, 0, sizeof lut.look);
    std::memcpy(lut.values, vals, 256);
    int total = 0;
    for (int l = 0; l < 16; l++)
        total += bits[l];
    if (total > 256)
        return -1;
    int code = 0;
    int p = 0;
    lut.maxcode[0] = -1;
    lut.valoffset[0] = 0;
    for (int l = 1; l <= 16; l++) {
        int n = bits[l - 1];
        lut.valoffset[l] = p - code;
        // The all-ones code of a length is reserved; a table reaching it
        // (or beyond) is not a prefix code.
        if (code + n >= (1 << l) && n > 0)
            return -1;
        for (int i = 0; i < n; i++, p++, code++) {
            if (l <= HuffLookup::kLookBits) {
                int shift = HuffLookup::kLookBits - l;
                int first = code << shift;
                for (int j = 0; j < (1 << shift); j++)
                    lut.look[first + j] = uint16_t((l << 8) | vals[p]);
            }
        }
        lut.maxcode[l] = n ? code - 1 : -1;
        code <<= 1;
    }
    lut.maxcode[17] = -1;
    lut.valoffset[17] = 0;
    return 0;
}

int decodeBlock(CBitStreamInput &in, HuffBits &st, const HuffLookup &dc, const HuffLookup &ac,
                int16_t *blk, int16_t &pred, int maxCat)
{
    int s = nextSymbol(in, st, dc);
    if (s < 0 || s > maxCat + 1)
        return -1;
    int diff = extend(getBits(st, s), s);
    pred = int16_t(pred + diff);
    blk[0] = pred;
    int lnz = 1;
    for (int k = 1; k < 64;) {
        int rs = nextSymbol(in, st, ac);
        if (rs < 0)
            return -1;
        int r = rs >> 4;
        s = rs & 15;
        if (s) {
            k += r;
            if (k > 63 || s > maxCat)
                return -1;
            blk[kZigzagToNatural[k]] = int16_t(extend(getBits(st, s), s));
            lnz = ++k;
        } else if (r == 15) {
            k += 16;
        } else {
            break;
        }
    }
    st.lnz = lnz;
    return 0;
}

int decodeDCFirst(CBitStreamInput &in, HuffBits &st, const HuffLookup &dc, int16_t *blk,
                  int16_t &pred, int al)
{
    int s = nextSymbol(in, st, dc);
    if (s < 0 || s > 11)
        return -1;
    pred = int16_t(pred + extend(getBits(st, s), s));
    blk[0] = int16_t(int(pred) * (1 << al));
    return 0;
}

int decodeDCRefine(CBitStreamInput &in, HuffBits &st, int16_t *blk, int al)
{
    ensure(in, st, 1);
    if (getBits(st, 1))
        blk[0] = int16_t(blk[0] | (1 << al));
    return 0;
}

int decodeACFirst(CBitStreamInput &in, HuffBits &st, const HuffLookup &ac, int16_t *blk,
                  int ss, int se, int al)
{
    if (st.eobrun > 0) {
        st.eobrun--;
        return 0;
    }
    for (int k = ss; k <= se; k++) {
        int rs = nextSymbol(in, st, ac);
        if (rs < 0)
            return -1;
        int r = rs >> 4;
        int s = rs & 15;
        if (s) {
            k += r;
            if (k > se || s > 10)
                return -1;
            blk[kZigzagToNatural[k]] = int16_t(extend(getBits(st, s), s) * (1 << al));
        } else if (r == 15) {
            k += 15;
        } else {
            st.eobrun = (1 << r) - 1;
            if (r)
                st.eobrun += getBits(st, r);
            break;
        }
    }
    return 0;
}

int decodeACRefine(CBitStreamInput &in, HuffBits &st, const HuffLookup &ac, int16_t *blk,
                   int ss, int se, int al)
{
    const int p1 = 1 << al;
    const int m1 = -p1;
    int k = ss;
    auto refine = [&](int16_t &c) {
        ensure(in, st, 1);
        if (getBits(st, 1) && (c & p1) == 0)
            c = int16_t(c >= 0 ? c + p1 : c + m1);
    };
    if (st.eobrun == 0) {
        for (; k <= se; k++) {
            int rs = nextSymbol(in, st, ac);
            if (rs < 0)
                return -1;
            int r = rs >> 4;
            int s = rs & 15;
            int value = 0;
            if (s) {
                if (s != 1)
                    return -1;
                value = getBits(st, 1) ? p1 : m1;
            } else if (r != 15) {
                st.eobrun = 1 << r;
                if (r)
                    st.eobrun += getBits(st, r);
                break;
            }
            // Skip r zero-history coefficients, refining non-zero ones met.
            for (; k <= se; k++) {
                int16_t &c = blk[kZigzagToNatural[k]];
                if (c != 0) {
                    refine(c);
                } else {
                    if (r == 0)
                        break;
                    r--;
                }
            }
            if (value) {
                if (k > se)
                    return -1;
                blk[kZigzagToNatural[k]] = int16_t(value);
            }
        }
    }
    if (st.eobrun > 0) {
        for (; k <= se; k++) {
            int16_t &c = blk[kZigzagToNatural[k]];
            if (c != 0)
                refine(c);
        }
        st.eobrun--;
    }
    return 0;
}

int decodeDiff(CBitStreamInput &in, HuffBits &st, const HuffLookup &dc, int &diff)
{
    int s = nextSymbol(in, st, dc);
    if (s < 0 || s > 16)
        return -1;
    diff = s == 16 ? 32768 : extend(getBits(st, s), s);
    return 0;
}

} // namespace jpegdec
