// Huffman entropy decoding (sequential, progressive and lossless). Bits are
// taken straight from the reader's buffer into a 64-bit accumulator, eight
// bytes at a time when no 0xFF is near.
#include "jpegdec_p.h"
#include "stdtables.h"

#include <cstring>
#include <vector>

namespace jpegdec {
namespace {

using jpegtables::kZigzagToNatural;

// Zero bits in place of the missing ones, counted (see HuffBits::pad).
void padOut(HuffBits &st)
{
    if (st.nbits < st.pad) {
        st.overrun = 1;
        st.pad = st.nbits;
    }
    st.pad += 64 - st.nbits;
    st.nbits = 64;
}

// Tops up the accumulator to more than 56 bits. Stops consuming at a marker
// (which it records and steps over) and at the end of data; from then on the
// missing bits read as zeros.
void fill(CBitStreamInput &in, HuffBits &st)
{
    while (st.nbits <= 56) {
        if (st.marker) {
            padOut(st);
            return;
        }
        int pos = in.m_pos;
        int avail = in.m_len - pos;
        if (avail >= 8) {
            const uint8_t *p = in.m_buffer + pos;
            uint64_t w = 0;
            for (int i = 0; i < 8; i++)
                w = (w << 8) | p[i];
            const uint64_t inv = ~w;
            // The top bit of each 0xFF byte (and of none before the first).
            const uint64_t ffs = (inv - 0x0101010101010101ull) & ~inv & 0x8080808080808080ull;
            // Whole bytes that fit, up to the first 0xFF.
            int nbytes = (64 - st.nbits) >> 3;
            if (ffs) {
                const int clean = __builtin_clzll(ffs) >> 3;
                nbytes = nbytes < clean ? nbytes : clean;
            }
            if (nbytes > 0) {
                const uint64_t top = nbytes == 8 ? w : (w >> (64 - 8 * nbytes));
                st.acc |= top << (64 - st.nbits - 8 * nbytes);
                st.nbits += 8 * nbytes;
                in.m_pos = pos + nbytes;
                continue;
            }
        }
        if (avail <= 0) {
            if (in.FillBuffer(0) != JPEG_ERR_NONE || in.m_pos >= in.m_len) {
                st.eod = 1;
                padOut(st);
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
                st.eod = 1;  // a lone 0xFF at the very end
                padOut(st);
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

// The top bit of each 0xFF byte of `w`, exactly (no carries between bytes).
inline uint64_t ffBytes(uint64_t w)
{
    const uint64_t inv = ~w;
    return ~(((inv & 0x7f7f7f7f7f7f7f7full) + 0x7f7f7f7f7f7f7f7full) | inv) & 0x8080808080808080ull;
}

// The accumulator and its bit count as plain values: the slow refill hands
// them back in registers instead of through memory.
struct BitWindow {
    uint64_t acc;
    int nbits;
};

__attribute__((noinline)) BitWindow fillSlow(CBitStreamInput &in, HuffBits &st, uint64_t acc, int nbits)
{
    st.acc = acc;
    st.nbits = nbits;
    fill(in, st);
    return {st.acc, st.nbits};
}

// The bit position of one decoding call, kept in registers: the saved state
// and the reader's buffer are touched only to refill and by save(). (With
// the accumulator in a struct whose address reaches the refill, the
// compiler keeps it in memory, and every symbol waits on a store and a
// reload.)
class Bits
{
public:
    Bits(CBitStreamInput &in, HuffBits &st) : m_in(in), m_st(st), acc(st.acc), nbits(st.nbits) {}
    void save()
    {
        m_st.acc = acc;
        m_st.nbits = nbits;
    }
    HuffBits &state() { return m_st; }

    // At least `n` (<= 57) bits in the accumulator.
    inline void ensure(int n)
    {
        if (nbits >= n)
            return;
        // Common case inline: 8 bytes buffered, taken up to the first 0xFF
        // among them, or past it when it is a stuffed 0xFF 0x00.
        const int pos = m_in.m_pos;
        if (!m_st.marker && m_in.m_len - pos >= 8) {
            uint64_t w;
            std::memcpy(&w, m_in.m_buffer + pos, 8);
            w = __builtin_bswap64(w);
            int nbytes = (64 - nbits) >> 3;
            int stuffed = 0;
            if (const uint64_t ff = ffBytes(w)) {
                const int first = __builtin_clzll(ff) >> 3;
                if (first < nbytes) {
                    stuffed = first < 7 && ((w >> (48 - 8 * first)) & 0xff) == 0;
                    nbytes = first + stuffed;
                }
            }
            if (nbits + 8 * nbytes >= n) {
                acc |= (nbytes == 8 ? w : (w >> (64 - 8 * nbytes))) << (64 - nbits - 8 * nbytes);
                nbits += 8 * nbytes;
                m_in.m_pos = pos + nbytes + stuffed;
                return;
            }
        }
        const BitWindow b = fillSlow(m_in, m_st, acc, nbits);
        acc = b.acc;
        nbits = b.nbits;
    }
    inline void consume(int n)
    {
        acc <<= n;
        nbits -= n;
    }
    inline unsigned peek(int n) const { return unsigned(acc >> (64 - n)); }
    inline int getBits(int n)
    {
        if (n == 0)
            return 0;
        const int v = int(acc >> (64 - n));
        consume(n);
        return v;
    }

private:
    CBitStreamInput &m_in;
    HuffBits &m_st;

public:
    uint64_t acc;
    int nbits;
};

inline int extend(int v, int s)
{
    return s == 0 ? 0 : (v < (1 << (s - 1)) ? v - (1 << s) + 1 : v);
}

// Needs at least 16 bits in the accumulator.
inline int decodeSymbol(Bits &b, const HuffLookup &t)
{
    unsigned e = t.look[b.peek(HuffLookup::kLookBits)];
    if (e) {
        b.consume(int(e >> 8));
        return int(e & 0xff);
    }
    uint32_t code16 = uint32_t(b.acc >> 48);
    for (int l = HuffLookup::kLookBits + 1; l <= 16; l++) {
        int32_t c = int32_t(code16 >> (16 - l));
        if (c <= t.maxcode[l]) {
            b.consume(l);
            return t.values[(t.valoffset[l] + c) & 0xff];
        }
    }
    return -1;
}

// The next symbol with enough bits behind it for its value (16 + 16).
inline int nextSymbol(Bits &b, const HuffLookup &t)
{
    b.ensure(32);
    return decodeSymbol(b, t);
}

// Runs `decode` on a register copy of the bit position and stores it back.
template <typename Decode>
inline int withBits(CBitStreamInput &in, HuffBits &st, Decode decode)
{
    Bits b(in, st);
    const int r = decode(b);
    b.save();
    return r;
}

} // namespace

namespace {

// The multi-symbol skip table of an AC table. Built over all bit strings of
// up to kSkipBits bits, shortest first, one array for all lengths (strings
// of n bits at (1 << n) | v): an entry is the first whole symbol of the
// string followed by the entry of the bits after it.
void buildSkip(HuffLookup &lut)
{
    constexpr int S = HuffLookup::kSkipBits;
    std::vector<uint16_t> t(size_t(2) << S, 0);
    for (int n = 1; n <= S; n++) {
        for (int v = 0; v < (1 << n); v++) {
            // The first symbol: code length l, then `size` value bits.
            const uint32_t code16 = uint32_t(v) << (16 - n);
            int l = 0, sym = 0;
            if (const unsigned e = lut.look[code16 >> (16 - HuffLookup::kLookBits)]) {
                l = int(e >> 8);
                sym = int(e & 0xff);
            } else {
                for (int len = HuffLookup::kLookBits + 1; len <= 16 && !l; len++) {
                    const int32_t c = int32_t(code16 >> (16 - len));
                    if (c <= lut.maxcode[len]) {
                        l = len;
                        sym = lut.values[(lut.valoffset[len] + c) & 0xff];
                    }
                }
            }
            const int size = sym & 15, run = sym >> 4;
            const int len = l + size;
            // Categories past 8-bit data are left to the checked path.
            if (!l || len > n || size > 10)
                continue;
            uint16_t &out = t[(size_t(1) << n) | size_t(v)];
            if (size == 0 && run != 15) {
                out = uint16_t(HuffLookup::kSkipEob | len);
                continue;
            }
            const int adv = size ? run + 1 : 16;
            const int restBits = n - len;
            const uint16_t rest = t[(size_t(1) << restBits) | size_t(v & ((1 << restBits) - 1))];
            const int restAdv = (rest >> 8) & 127;
            // Past 63 positions an entry is of no use (and adv keeps to 7 bits).
            if (rest && adv + restAdv < 64)
                out = uint16_t((rest & HuffLookup::kSkipEob) | (adv + restAdv) << 8 | (len + (rest & 31)));
            else
                out = uint16_t(adv << 8 | len);
        }
    }
    std::memcpy(lut.skip, t.data() + (size_t(1) << S), sizeof lut.skip);
}

} // namespace

void prepareSkip(HuffLookup &ac)
{
    if (!ac.skipReady)
        buildSkip(ac);
    ac.skipReady = true;
}

int buildLookup(HuffLookup &lut, const uint8_t bits[16], const uint8_t vals[256], int tclass)
{
    constexpr int F = HuffLookup::kFastBits;
    lut.skipReady = false;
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
    return 0;
}

namespace {

// Where the coefficients of a sequential block go: put(k, v) for zig-zag
// position k (the DC included); kAc false: the AC codes are only read past.
// The block is cleared here, while it is about to be used anyway, rather
// than a whole row of blocks ahead.
struct StoreCoefs {
    static constexpr bool kAc = true;
    int16_t *blk;
    explicit StoreCoefs(int16_t *b) : blk(b)
    {
        // Fixed-size stores the compiler keeps inline (a memset call here
        // cost more than the stores).
        const uint64_t zero[2] = {0, 0};
        for (int i = 0; i < 64; i += 8)
            std::memcpy(blk + i, zero, sizeof zero);
    }
    void put(int k, int v) { blk[kZigzagToNatural[k]] = int16_t(v); }
    void finish() {}
};

// Of a DC-only block nothing but the DC coefficient is ever read.
struct DcOnly {
    static constexpr bool kAc = false;
    int16_t *blk;
    explicit DcOnly(int16_t *b) : blk(b) {}
    void put(int, int v) { blk[0] = int16_t(v); }
    void finish() {}
};

// Reduced to 2x2 on the way: the first pass's sums, then the samples.
struct Reduce2x2 {
    static constexpr bool kAc = true;
    int16_t *blk;
    const Reduce2x2Table &table;
    Finish2x2Fn finishFn;
    alignas(32) int32_t sums[16] = {};
    Reduce2x2(int16_t *b, const Reduce2x2Table &t, Finish2x2Fn f) : blk(b), table(t), finishFn(f) {}
    void put(int k, int v) { addReduce2x2(sums, table, k, v); }
    void finish() { finishFn(sums, blk); }
};

// One sequential block; a sink without kAc reads the AC codes past (the
// checks, and so the errors, are the same). The sink is finished by the
// caller, failing blocks included.
template <typename Sink>
inline int decodeBlockT(Bits &b, const HuffLookup &dc, const HuffLookup &ac, Sink &sink,
                        int16_t &pred, int maxCat)
{
    constexpr int F = HuffLookup::kFastBits;
    constexpr bool kStore = Sink::kAc;
    b.ensure(32);
    int32_t e = dc.fast[b.peek(F)];
    int diff;
    if (e) {
        const int len = e & 15;
        b.consume(len);
        diff = e >> 16;
    } else {
        int s = decodeSymbol(b, dc);
        if (s < 0 || s > maxCat + 1)
            return -1;
        diff = extend(b.getBits(s), s);
    }
    pred = int16_t(pred + diff);
    sink.put(0, pred);
    int lnz = 1;
    for (int k = 1; k < 64;) {
        if (!kStore) {
            // Several symbols at once while they stay inside the block (so
            // none of them could end it or be refused); two look-ups to a
            // refill check, whose outcome the processor cannot foresee.
            b.ensure(2 * HuffLookup::kSkipBits);
            uint32_t sk = ac.skip[b.peek(HuffLookup::kSkipBits)];
            if (sk && k + int((sk >> 8) & 127) < 64) {
                b.consume(int(sk & 31));
                k += int((sk >> 8) & 127);
                if (sk & HuffLookup::kSkipEob)
                    break;
                sk = ac.skip[b.peek(HuffLookup::kSkipBits)];
                if (sk && k + int((sk >> 8) & 127) < 64) {
                    b.consume(int(sk & 31));
                    k += int((sk >> 8) & 127);
                    if (sk & HuffLookup::kSkipEob)
                        break;
                    continue;
                }
            }
        }
        // Up to two symbols of code and value together to a refill check
        // (32 bits cover two of the fast table's).
        b.ensure(32);
        bool end = false;
        for (int n = 0; n < 2 && k < 64; n++) {
            e = ac.fast[b.peek(F)];
            if (!e)
                break;
            b.consume(e & 15);
            if (e & (HuffLookup::kFastEob | HuffLookup::kFastZrl)) {
                end = (e & HuffLookup::kFastEob) != 0;
                if (end)
                    break;
                k += 16;
                continue;
            }
            k += (e >> 8) & 15;
            if (k > 63)
                return -1;
            if (kStore)
                sink.put(k, e >> 16);
            lnz = ++k;
        }
        if (end)
            break;
        if (e)
            continue;
        b.ensure(32);
        int rs = decodeSymbol(b, ac);
        if (rs < 0)
            return -1;
        int r = rs >> 4;
        int s = rs & 15;
        if (s) {
            k += r;
            if (k > 63 || s > maxCat)
                return -1;
            const int v = b.getBits(s);
            if (kStore)
                sink.put(k, extend(v, s));
            lnz = ++k;
        } else if (r == 15) {
            k += 16;
        } else {
            break;
        }
    }
    b.state().lnz = lnz;
    return 0;
}

} // namespace

template <typename Sink>
inline int decodeInto(Bits &b, const HuffLookup &dc, const HuffLookup &ac, Sink sink, int16_t &pred, int maxCat)
{
    const int r = decodeBlockT(b, dc, ac, sink, pred, maxCat);
    sink.finish();
    return r;
}

int decodeBlock(CBitStreamInput &in, HuffBits &st, const HuffLookup &dc, const HuffLookup &ac,
                int16_t *blk, int16_t &pred, int maxCat)
{
    return withBits(in, st, [&](Bits &b) { return decodeInto(b, dc, ac, StoreCoefs(blk), pred, maxCat); });
}

int decodeBlockDcOnly(CBitStreamInput &in, HuffBits &st, const HuffLookup &dc, const HuffLookup &ac,
                      int16_t *blk, int16_t &pred, int maxCat)
{
    return withBits(in, st, [&](Bits &b) { return decodeInto(b, dc, ac, DcOnly(blk), pred, maxCat); });
}

namespace {

inline int dcFirst(Bits &b, const HuffLookup &dc, int16_t *blk, int16_t &pred, int al)
{
    b.ensure(32);
    // Code and value in one look-up when they fit together (sizes there
    // are below 10, inside the limit).
    const int32_t e = dc.fast[b.peek(HuffLookup::kFastBits)];
    int diff;
    if (e) {
        b.consume(e & 15);
        diff = e >> 16;
    } else {
        const int s = decodeSymbol(b, dc);
        if (s < 0 || s > 11)
            return -1;
        diff = extend(b.getBits(s), s);
    }
    pred = int16_t(pred + diff);
    blk[0] = int16_t(int(pred) * (1 << al));
    return 0;
}

inline int dcRefine(Bits &b, int16_t *blk, int al)
{
    b.ensure(1);
    if (b.getBits(1))
        blk[0] = int16_t(blk[0] | (1 << al));
    return 0;
}

} // namespace

int decodeMcus(CBitStreamInput &in, HuffBits &st, const McuLayout &layout, int16_t *blk, int first, int count,
               int &blocks)
{
    blocks = 0;
    const Finish2x2Fn finish = layout.finish2x2;
    return withBits(in, st, [&](Bits &b) {
        for (int m = first; m < first + count; m++) {
            for (int j = 0; j < layout.nblocks; j++, blk += layout.blockWords) {
                blocks++;
                const HuffLookup &dc = *layout.dc[j], &ac = *layout.ac[j];
                int16_t &pred = *layout.pred[j];
                const int cat = layout.maxCat;
                const Reduce2x2Table *reduce = layout.reduce[j];
                const int r = layout.dcOnly[j] ? decodeInto(b, dc, ac, DcOnly(blk), pred, cat)
                              : reduce         ? decodeInto(b, dc, ac, Reduce2x2(blk, *reduce, finish), pred, cat)
                                               : decodeInto(b, dc, ac, StoreCoefs(blk), pred, cat);
                if (r != 0)
                    return -1;
                layout.lnz[j][int64_t(m) * layout.lnzStep[j]] = uint8_t(st.lnz);
            }
        }
        return 0;
    });
}

int decodeDCFirst(CBitStreamInput &in, HuffBits &st, const HuffLookup &dc, int16_t *blk,
                  int16_t &pred, int al)
{
    return withBits(in, st, [&](Bits &b) { return dcFirst(b, dc, blk, pred, al); });
}

int decodeDCRefine(CBitStreamInput &in, HuffBits &st, int16_t *blk, int al)
{
    return withBits(in, st, [&](Bits &b) { return dcRefine(b, blk, al); });
}

int decodeDCScan(CBitStreamInput &in, HuffBits &st, const DcScanLayout &layout, int16_t *mcu, int64_t count,
                 int ah, int al)
{
    bool packed = layout.mcuWords == layout.nblocks;
    for (int j = 0; j < layout.nblocks; j++)
        packed = packed && layout.offset[j] == j;
    return withBits(in, st, [&](Bits &b) {
        if (ah && packed) {
            // The DCs one after another: one correction bit each, 32 to a
            // refill, no branch per block.
            for (int64_t n = count * layout.nblocks; n > 0;) {
                b.ensure(32);
                const int chunk = n < 32 ? int(n) : 32;
                uint64_t a = b.acc;
                for (int j = 0; j < chunk; j++, a <<= 1)
                    mcu[j] = int16_t(mcu[j] | int((a >> 63) << al));
                b.consume(chunk);
                mcu += chunk;
                n -= chunk;
            }
            return 0;
        }
        if (ah) {
            for (int64_t m = 0; m < count; m++, mcu += layout.mcuWords)
                for (int j = 0; j < layout.nblocks; j++)
                    dcRefine(b, mcu + layout.offset[j], al);
            return 0;
        }
        for (int64_t m = 0; m < count; m++, mcu += layout.mcuWords) {
            for (int j = 0; j < layout.nblocks; j++)
                if (dcFirst(b, *layout.table[j], mcu + layout.offset[j], *layout.pred[j], al) != 0)
                    return -1;
        }
        return 0;
    });
}

inline int decodeACFirstImpl(Bits &b, HuffBits &st, const HuffLookup &ac, int16_t *blk,
                          int ss, int se, int al)
{
    if (st.eobrun > 0) {
        st.eobrun--;
        return 0;
    }
    for (int k = ss; k <= se; k++) {
        b.ensure(32);
        // Code and value in one look-up when they fit together.
        const int32_t e = ac.fast[b.peek(HuffLookup::kFastBits)];
        if (e) {
            b.consume(e & 15);
            const int r = (e >> 8) & 15;
            if (e & HuffLookup::kFastEob) {
                st.eobrun = (1 << r) - 1 + b.getBits(r);
                break;
            }
            if (e & HuffLookup::kFastZrl) {
                k += 15;
                continue;
            }
            k += r;
            if (k > se)
                return -1;
            blk[kZigzagToNatural[k]] = int16_t((e >> 16) * (1 << al));
            continue;
        }
        int rs = decodeSymbol(b, ac);
        if (rs < 0)
            return -1;
        int r = rs >> 4;
        int s = rs & 15;
        if (s) {
            k += r;
            if (k > se || s > 10)
                return -1;
            blk[kZigzagToNatural[k]] = int16_t(extend(b.getBits(s), s) * (1 << al));
        } else if (r == 15) {
            k += 15;
        } else {
            st.eobrun = (1 << r) - 1;
            if (r)
                st.eobrun += b.getBits(r);
            break;
        }
    }
    return 0;
}

int decodeACFirst(CBitStreamInput &in, HuffBits &st, const HuffLookup &ac, int16_t *blk,
                  int ss, int se, int al)
{
    return withBits(in, st, [&](Bits &b) { return decodeACFirstImpl(b, st, ac, blk, ss, se, al); });
}

namespace {

// A natural-order bit mask of a block turned into zig-zag order, a byte at
// a time through tables (built once, read-only afterwards).
struct ZigzagBits {
    uint64_t byByte[8][256];
    ZigzagBits()
    {
        uint64_t bit[64];  // natural position -> zig-zag bit
        for (int k = 0; k < 64; k++)
            bit[kZigzagToNatural[k]] = uint64_t(1) << k;
        for (int i = 0; i < 8; i++)
            for (int v = 0; v < 256; v++) {
                uint64_t m = 0;
                for (int j = 0; j < 8; j++)
                    if (v & (1 << j))
                        m |= bit[8 * i + j];
                byByte[i][v] = m;
            }
    }
    uint64_t operator()(uint64_t natural) const
    {
        uint64_t m = 0;
        for (int i = 0; i < 8; i++)
            m |= byByte[i][(natural >> (8 * i)) & 0xff];
        return m;
    }
};

// Zig-zag positions k..63 as bits (none for k = 64).
inline uint64_t bitsFrom(int k)
{
    return k > 63 ? 0 : ~uint64_t(0) << k;
}

// Bit n (0..7) of a byte, by byte and n: its position, or 8 for none.
struct SelectInByte {
    uint8_t pos[8][256];
    SelectInByte()
    {
        for (int v = 0; v < 256; v++) {
            for (int n = 0; n < 8; n++)
                pos[n][v] = 8;
            for (int j = 0, n = 0; j < 8; j++)
                if ((v >> j) & 1)
                    pos[n++][v] = uint8_t(j);
        }
    }
};

// The position of set bit n (0-based) of `x`, or 64 when it has no more
// than n. Without branches: a run's length is data, and a loop clearing
// one bit per zero mispredicts its exit on most symbols.
inline int selectBit(uint64_t x, int n)
{
    static const SelectInByte table;
    constexpr uint64_t L = 0x0101010101010101ull, H = 0x8080808080808080ull;
    uint64_t c = x - ((x >> 1) & 0x5555555555555555ull);
    c = (c & 0x3333333333333333ull) + ((c >> 2) & 0x3333333333333333ull);
    c = (c + (c >> 4)) & 0x0f0f0f0f0f0f0f0full;
    const uint64_t prefix = c * L;  // byte i: set bits in bytes 0..i (at most 64)
    const uint64_t past = ((prefix | H) - uint64_t(n + 1) * L) & H;  // bytes with more than n
    if (!past)
        return 64;
    const int byte = __builtin_ctzll(past) >> 3;
    const int before = int(((prefix << 8) >> (8 * byte)) & 0xff);
    return 8 * byte + table.pos[n - before][(x >> (8 * byte)) & 0xff];
}

} // namespace

inline int decodeACRefineImpl(Bits &b, HuffBits &st, const HuffLookup &ac, int16_t *blk,
                           int ss, int se, int al)
{
    static const ZigzagBits toZigzag;
    const int p1 = 1 << al;
    const int m1 = -p1;
    const uint64_t band = bitsFrom(ss) & ~bitsFrom(se + 1);
    // Zig-zag positions of the band with a non-zero history: each takes a
    // correction bit when passed over, the zero ones are counted by runs.
    uint64_t nz = toZigzag(nonzeroMask(blk)) & band;
    // One correction bit for each position in `m`, in zig-zag order, up to
    // 32 to a refill and without a branch on the bit (as good as random).
    auto refine = [&](uint64_t m) {
        while (m) {
            b.ensure(32);
            uint64_t a = b.acc;
            int n = 0;
            for (; m && n < 32; n++, a <<= 1) {
                int16_t &c = blk[kZigzagToNatural[__builtin_ctzll(m)]];
                m &= m - 1;
                const int apply = -(int(a >> 63) & int((c & p1) == 0));
                c = int16_t(c + ((c >= 0 ? p1 : m1) & apply));
            }
            b.consume(n);
        }
    };
    int k = ss;
    if (st.eobrun == 0) {
        for (; k <= se; k++) {
            int rs = nextSymbol(b, ac);
            if (rs < 0)
                return -1;
            int r = rs >> 4;
            int s = rs & 15;
            int value = 0;
            if (s) {
                if (s != 1)
                    return -1;
                value = b.getBits(1) ? p1 : m1;
            } else if (r != 15) {
                st.eobrun = 1 << r;
                if (r)
                    st.eobrun += b.getBits(r);
                break;
            }
            // Past r zero-history positions to the next one (16 for a run
            // of zeros), refining the non-zero ones on the way.
            const uint64_t ahead = bitsFrom(k) & band;
            const int zero = selectBit(~nz & ahead, r);
            const int stop = zero < 64 ? zero : se + 1;
            refine(nz & ahead & ~bitsFrom(stop));
            k = stop;
            if (value) {
                if (k > se)
                    return -1;
                blk[kZigzagToNatural[k]] = int16_t(value);
                nz |= uint64_t(1) << k;
            }
        }
    }
    if (st.eobrun > 0) {
        // Inside an end-of-band run only the non-zero coefficients take a bit.
        refine(nz & bitsFrom(k));
        st.eobrun--;
    }
    return 0;
}

int decodeACRefine(CBitStreamInput &in, HuffBits &st, const HuffLookup &ac, int16_t *blk,
                   int ss, int se, int al)
{
    return withBits(in, st, [&](Bits &b) { return decodeACRefineImpl(b, st, ac, blk, ss, se, al); });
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
    return withBits(in, st, [&](Bits &b) {
        int s = nextSymbol(b, dc);
        if (s < 0 || s > 16)
            return -1;
        diff = s == 16 ? 32768 : extend(b.getBits(s), s);
        return 0;
    });
}

} // namespace jpegdec
