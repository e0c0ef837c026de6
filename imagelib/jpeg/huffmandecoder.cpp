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
    if (st.nbits >= n)
        return;
    // Common case inline: the next 8 bytes are buffered and hold no 0xFF.
    if (!st.marker && in.m_len - in.m_pos >= 8) {
        uint64_t w;
        std::memcpy(&w, in.m_buffer + in.m_pos, 8);
        w = __builtin_bswap64(w);
        const uint64_t inv = ~w;
        if (((inv - 0x0101010101010101ull) & ~inv & 0x8080808080808080ull) == 0) {
            const int nbytes = (64 - st.nbits) >> 3;
            st.acc |= (nbytes == 8 ? w : (w >> (64 - 8 * nbytes))) << (64 - st.nbits - 8 * nbytes);
            st.nbits += 8 * nbytes;
            in.m_pos += nbytes;
            return;
        }
    }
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

namespace {

// The multi-symbol skip table, from the one-symbol fast table.
void buildSkip(HuffLookup &lut, int tclass)
{
    constexpr int S = HuffLookup::kSkipBits, F = HuffLookup::kFastBits;
    if (tclass == HTBL_DC) {
        std::memset(lut.skip, 0, sizeof lut.skip);
        return;
    }
    for (int idx = 0; idx < (1 << S); idx++) {
        int pos = 0, adv = 0;
        uint32_t eob = 0;
        // Past 63 positions an entry is of no use (and adv keeps to 7 bits).
        while (pos < S && adv < 64) {
            const int window = ((idx << pos) & ((1 << S) - 1)) >> (S - F);
            const int32_t e = lut.fast[window];
            const int len = e & 15;
            if (!e || len > S - pos)
                break;
            pos += len;
            if (e & HuffLookup::kFastEob) {
                eob = HuffLookup::kSkipEob;
                break;
            }
            adv += (e & HuffLookup::kFastZrl) ? 16 : ((e >> 8) & 15) + 1;
        }
        lut.skip[idx] = pos ? (eob | uint32_t(adv) << 8 | uint32_t(pos)) : 0;
    }
}

} // namespace

int buildLookup(HuffLookup &lut, const uint8_t bits[16], const uint8_t vals[256], int tclass)
{
    constexpr int F = HuffLookup::kFastBits;
    std::memset(lut.look, 0, sizeof lut.look);
    std::memset(lut.fast, 0, sizeof lut.fast);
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
            const int sym = vals[p];
            if (l <= HuffLookup::kLookBits) {
                int shift = HuffLookup::kLookBits - l;
                int first = code << shift;
                for (int j = 0; j < (1 << shift); j++)
                    lut.look[first + j] = uint16_t((l << 8) | sym);
            }
            // Code and value bits in one look-up when they fit together.
            const int size = tclass == HTBL_DC ? sym : (sym & 15);
            const int run = tclass == HTBL_DC ? 0 : (sym >> 4);
            if (l + size > F || size > 15)
                continue;
            int32_t flags = (run << 8) | (size << 4);
            if (tclass != HTBL_DC && size == 0)
                flags |= run == 15 ? HuffLookup::kFastZrl : HuffLookup::kFastEob;
            const int shift = F - l;
            for (int j = 0; j < (1 << shift); j++) {
                const int v = size ? (j >> (shift - size)) & ((1 << size) - 1) : 0;
                lut.fast[(code << shift) | j] = int32_t(uint32_t(extend(v, size)) << 16) | flags | (l + size);
            }
        }
        lut.maxcode[l] = n ? code - 1 : -1;
        code <<= 1;
    }
    lut.maxcode[17] = -1;
    lut.valoffset[17] = 0;
    buildSkip(lut, tclass);
    return 0;
}

namespace {

// One sequential block; kStore false reads the AC codes past without
// storing them (the checks, and so the errors, are the same).
template <bool kStore>
inline int decodeBlockT(CBitStreamInput &in, HuffBits &st, const HuffLookup &dc, const HuffLookup &ac,
                        int16_t *blk, int16_t &pred, int maxCat)
{
    constexpr int F = HuffLookup::kFastBits;
    // The block is cleared here, while it is about to be used anyway,
    // rather than a whole row of blocks ahead (of a DC-only block nothing
    // but the DC coefficient is ever read).
    if (kStore) {
        // Fixed-size stores the compiler keeps inline (a memset call here
        // cost more than the stores).
        const uint64_t zero[2] = {0, 0};
        for (int i = 0; i < 64; i += 8)
            std::memcpy(blk + i, zero, sizeof zero);
    }
    ensure(in, st, 32);
    int32_t e = dc.fast[st.acc >> (64 - F)];
    int diff;
    if (e) {
        const int len = e & 15;
        st.acc <<= len;
        st.nbits -= len;
        diff = e >> 16;
    } else {
        int s = decodeSymbol(st, dc);
        if (s < 0 || s > maxCat + 1)
            return -1;
        diff = extend(getBits(st, s), s);
    }
    pred = int16_t(pred + diff);
    blk[0] = pred;
    int lnz = 1;
    for (int k = 1; k < 64;) {
        ensure(in, st, 32);
        if (!kStore) {
            // Several symbols at once while they stay inside the block (so
            // none of them could end it or be refused).
            const uint32_t sk = ac.skip[st.acc >> (64 - HuffLookup::kSkipBits)];
            const int adv = int(sk >> 8) & 127;
            if (sk && k + adv < 64) {
                const int len = int(sk & 31);
                st.acc <<= len;
                st.nbits -= len;
                k += adv;
                if (sk & HuffLookup::kSkipEob)
                    break;
                continue;
            }
        }
        e = ac.fast[st.acc >> (64 - F)];
        if (e) {
            const int len = e & 15;
            st.acc <<= len;
            st.nbits -= len;
            if (e & (HuffLookup::kFastEob | HuffLookup::kFastZrl)) {
                if (e & HuffLookup::kFastEob)
                    break;
                k += 16;
                continue;
            }
            k += (e >> 8) & 15;
            if (k > 63)
                return -1;
            if (kStore)
                blk[kZigzagToNatural[k]] = int16_t(e >> 16);
            lnz = ++k;
            continue;
        }
        int rs = decodeSymbol(st, ac);
        if (rs < 0)
            return -1;
        int r = rs >> 4;
        int s = rs & 15;
        if (s) {
            k += r;
            if (k > 63 || s > maxCat)
                return -1;
            const int v = getBits(st, s);
            if (kStore)
                blk[kZigzagToNatural[k]] = int16_t(extend(v, s));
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

// The block decoders work on a local copy of the bit state: the reader's
// int fields could alias the state's for the compiler, which would then
// keep the accumulator in memory across every step.
template <typename Decode>
inline int withLocalBits(HuffBits &st, Decode decode)
{
    HuffBits bits = st;
    const int r = decode(bits);
    st = bits;
    return r;
}

} // namespace

int decodeBlock(CBitStreamInput &in, HuffBits &st, const HuffLookup &dc, const HuffLookup &ac,
                int16_t *blk, int16_t &pred, int maxCat)
{
    return withLocalBits(st, [&](HuffBits &b) { return decodeBlockT<true>(in, b, dc, ac, blk, pred, maxCat); });
}

int decodeBlockDcOnly(CBitStreamInput &in, HuffBits &st, const HuffLookup &dc, const HuffLookup &ac,
                      int16_t *blk, int16_t &pred, int maxCat)
{
    return withLocalBits(st, [&](HuffBits &b) { return decodeBlockT<false>(in, b, dc, ac, blk, pred, maxCat); });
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

inline int decodeACFirstImpl(CBitStreamInput &in, HuffBits &st, const HuffLookup &ac, int16_t *blk,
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

int decodeACFirst(CBitStreamInput &in, HuffBits &st, const HuffLookup &ac, int16_t *blk,
                  int ss, int se, int al)
{
    return withLocalBits(st, [&](HuffBits &b) { return decodeACFirstImpl(in, b, ac, blk, ss, se, al); });
}

namespace {

// Natural-order bit masks of zig-zag positions k..63.
struct ZigzagTails {
    uint64_t from[65];
    ZigzagTails()
    {
        from[64] = 0;
        for (int k = 63; k >= 0; k--)
            from[k] = from[k + 1] | (uint64_t(1) << kZigzagToNatural[k]);
    }
};

// The natural-order mask of zig-zag positions from..to (empty when from > to).
inline uint64_t zigzagRange(int from, int to)
{
    static const ZigzagTails tails;  // built once, read-only afterwards
    if (from > to || from > 63)
        return 0;
    return tails.from[from] & ~tails.from[to + 1];
}

// Non-zero coefficients of the block inside `mask` (natural order).
inline int nonzeroCount(const int16_t *blk, uint64_t mask)
{
    return __builtin_popcountll(nonzeroMask(blk) & mask);
}

} // namespace

inline int decodeACRefineImpl(CBitStreamInput &in, HuffBits &st, const HuffLookup &ac, int16_t *blk,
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
        // Inside an end-of-band run only the non-zero coefficients take a
        // bit: count them first and stop after the last (most blocks of a
        // refinement scan have few or none).
        int left = nonzeroCount(blk, zigzagRange(k, se));
        for (; left > 0; k++) {
            int16_t &c = blk[kZigzagToNatural[k]];
            if (c != 0) {
                refine(c);
                left--;
            }
        }
        st.eobrun--;
    }
    return 0;
}

int decodeACRefine(CBitStreamInput &in, HuffBits &st, const HuffLookup &ac, int16_t *blk,
                   int ss, int se, int al)
{
    return withLocalBits(st, [&](HuffBits &b) { return decodeACRefineImpl(in, b, ac, blk, ss, se, al); });
}

int skipToMarker(CBitStreamInput &in)
{
    for (;;) {
        if (in.m_pos >= in.m_len && (in.FillBuffer(0) != JPEG_ERR_NONE || in.m_pos >= in.m_len))
            return 0;
        const uint8_t *start = in.m_buffer + in.m_pos;
        const void *ff = std::memchr(start, 0xff, size_t(in.m_len - in.m_pos));
        if (!ff) {
            in.m_pos = in.m_len;
            continue;
        }
        in.m_pos += int(static_cast<const uint8_t *>(ff) - start);
        if (in.m_len - in.m_pos < 2
            && (in.FillBuffer(2) != JPEG_ERR_NONE || in.m_len - in.m_pos < 2))
            return 0;
        const int next = in.m_buffer[in.m_pos + 1];
        if (next == 0xff) {
            in.m_pos += 1;  // fill byte
        } else if (next == 0x00 || (next >= JM_RST0 && next <= JM_RST7)) {
            in.m_pos += 2;
        } else {
            in.m_pos += 2;
            return next;
        }
    }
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
