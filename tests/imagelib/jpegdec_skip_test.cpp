// The entropy decoder's shortcuts against plain decoding of the same bits:
// sequential blocks read past for their DC coefficient only (several
// symbols per look-up), and progressive refinement scans (non-zero
// positions walked as a bit mask).
#include "imagelib/jpeg/jpegdec_p.h"
#include "imagelib/jpeg/stdtables.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Canonical codes of a table: symbol -> (code, length).
std::map<int, std::pair<uint32_t, int>> canonicalCodes(const uint8_t bits[16], const uint8_t *vals)
{
    std::map<int, std::pair<uint32_t, int>> codes;
    uint32_t code = 0;
    int p = 0;
    for (int l = 1; l <= 16; l++, code <<= 1)
        for (int i = 0; i < bits[l - 1]; i++, code++)
            codes[vals[p++]] = {code, l};
    return codes;
}

// Entropy-coded bytes: 0xFF stuffed with 0x00, the last byte padded with ones.
struct BitWriter {
    Bytes out;
    uint64_t acc = 0;
    int n = 0;
    void put(uint32_t v, int len)
    {
        for (int i = len - 1; i >= 0; i--) {
            acc = (acc << 1) | ((v >> i) & 1);
            if (++n == 8)
                flushByte();
        }
    }
    void flushByte()
    {
        out.push_back(uint8_t(acc));
        if (uint8_t(acc) == 0xff)
            out.push_back(0x00);
        acc = 0;
        n = 0;
    }
    Bytes finish()
    {
        while (n)
            put(1, 1);
        return out;
    }
};

void putValue(BitWriter &w, int v, int s)
{
    if (s)
        w.put(uint32_t(v < 0 ? v + (1 << s) - 1 : v), s);
}

// A reader over `data` with a small buffer, so that refills fall inside
// blocks and stuffed bytes straddle them.
struct Reader {
    const Bytes &data;
    CVGMemBuffInput mem;
    CBitStreamInput in;
    HuffBits st;
    explicit Reader(const Bytes &bytes) : data(bytes)
    {
        mem.Open(reinterpret_cast<const char *>(data.data()), data.size());
        in.Attach(&mem);
        in.Init(24);
    }
    // Data bits consumed so far: the bytes read, less stuffed zeros, less
    // the bits still held.
    int64_t bitPos()
    {
        const int pos = in.GetStreamPos();
        int64_t stuffed = 0;
        for (int i = 1; i < pos; i++)
            stuffed += data[size_t(i - 1)] == 0xff && data[size_t(i)] == 0x00;
        return (pos - stuffed) * 8 - st.nbits;
    }
};

} // namespace

// Random blocks under the Annex K luma tables (codes up to 16 bits, so some
// symbols do not fit a skip entry) and under a table with categories past
// 8-bit data: the read-past decoder gives the same DC values, the same bit
// positions and the same refusals as the storing one, also in streams cut
// short or interrupted by a marker.
TEST(JpegDecoderSkip, ReadPastMatchesStoringDecoder)
{
    using namespace jpegtables;
    uint8_t dcVals[256] = {}, acVals[256] = {};
    std::copy(kDcLuma.values, kDcLuma.values + kDcLuma.count, dcVals);
    std::copy(kAcLuma.values, kAcLuma.values + kAcLuma.count, acVals);
    // The second AC table: 0x0B (category 11) takes a short code.
    uint8_t acVals2[256] = {0x01, 0x00, 0x0b, 0x11, 0xf0, 0x02, 0x21, 0x03};
    const uint8_t acBits2[16] = {0, 2, 2, 2, 2};
    struct Table { const char *name; const uint8_t *bits; const uint8_t *vals; int count; };
    const Table tables[] = {{"annex K", kAcLuma.bits, acVals, kAcLuma.count}, {"category 11", acBits2, acVals2, 8}};

    HuffLookup dc;
    ASSERT_EQ(jpegdec::buildLookup(dc, kDcLuma.bits, dcVals, HTBL_DC), 0);
    const auto dcCodes = canonicalCodes(kDcLuma.bits, dcVals);
    std::mt19937 rng(29);
    for (const Table &t : tables) {
        SCOPED_TRACE(t.name);
        HuffLookup ac;
        ASSERT_EQ(jpegdec::buildLookup(ac, t.bits, t.vals, HTBL_AC), 0);
        jpegdec::prepareSkip(ac);
        const auto acCodes = canonicalCodes(t.bits, t.vals);
        std::vector<int> symbols;
        for (const auto &c : acCodes)
            symbols.push_back(c.first);

        // Blocks of random symbols of the table that stay inside the block,
        // then one that does not (a run past 63, or category 11).
        BitWriter w;
        auto putSymbol = [&](int sym) {
            w.put(acCodes.at(sym).first, acCodes.at(sym).second);
            putValue(w, int(rng() % (1u << (sym & 15))), sym & 15);
        };
        for (int b = 0; b < 300; b++) {
            const int dcCat = int(rng() % 7);
            w.put(dcCodes.at(dcCat).first, dcCodes.at(dcCat).second);
            putValue(w, dcCat ? int(rng() % (1u << dcCat)) : 0, dcCat);
            int k = 1;
            while (k < 64 && rng() % 12) {
                const int sym = symbols[rng() % symbols.size()];
                const int run = sym >> 4, size = sym & 15;
                if (sym == 0xf0 ? k + 16 <= 63 : size && size <= 10 && k + run <= 63) {
                    putSymbol(sym);
                    k += sym == 0xf0 ? 16 : run + 1;
                }
            }
            if (k < 64)
                putSymbol(0x00);
        }
        w.put(dcCodes.at(0).first, dcCodes.at(0).second);
        if (acCodes.count(0x0b)) {
            putSymbol(0x0b);
            putSymbol(0x00);  // a block that would end well if the category passed
        } else {
            for (int i = 0; i < 3; i++)
                putSymbol(0xf0);
            putSymbol(0xf1);  // a coefficient at 64
        }
        const Bytes whole = w.finish();
        ASSERT_GT(std::count(whole.begin(), whole.end(), 0xff), 0);  // stuffed bytes among them

        // The whole stream, cut short at a few places, and with a marker
        // in the middle.
        std::vector<Bytes> streams = {whole};
        for (int i = 0; i < 6; i++)
            streams.emplace_back(whole.begin(), whole.begin() + long(rng() % whole.size()));
        Bytes marked(whole.begin(), whole.begin() + long(whole.size() / 2));
        if (marked.back() == 0xff)
            marked.pop_back();
        marked.insert(marked.end(), {0xff, 0xd3});
        marked.insert(marked.end(), whole.begin() + long(whole.size() / 2), whole.end());
        streams.push_back(marked);

        for (size_t s = 0; s < streams.size(); s++) {
            SCOPED_TRACE(s);
            Reader plain(streams[s]), fast(streams[s]);
            int16_t predA = 0, predB = 0;
            int refused = 0;
            for (int b = 0; b < 400; b++) {
                int16_t blkA[64], blkB[64];
                const int ra = jpegdec::decodeBlock(plain.in, plain.st, dc, ac, blkA, predA, 10);
                const int rb = jpegdec::decodeBlockDcOnly(fast.in, fast.st, dc, ac, blkB, predB, 10);
                ASSERT_EQ(ra, rb) << "block " << b;
                if (ra != 0) {
                    refused++;
                    break;  // the scan would stop here
                }
                ASSERT_EQ(predA, predB) << "block " << b;
                ASSERT_EQ(blkA[0], blkB[0]) << "block " << b;
                // A refill meets a marker when it looks ahead, which the two
                // do at other times; both run into the zeros past it at the
                // same block. Before it, they stand on the same bit.
                ASSERT_EQ(plain.st.ranOut(), fast.st.ranOut()) << "block " << b;
                const int size = int(streams[s].size());
                if (!plain.st.marker && !fast.st.marker && plain.in.GetStreamPos() < size
                    && fast.in.GetStreamPos() < size) {
                    ASSERT_EQ(plain.bitPos(), fast.bitPos()) << "block " << b;
                }
            }
            // The whole stream ends on a refused block; the marked one
            // reaches the marker first.
            if (s == 0) {
                EXPECT_EQ(refused, 1);
            }
            if (s == streams.size() - 1) {
                EXPECT_EQ(plain.st.marker, 0xd3);
                EXPECT_EQ(fast.st.marker, 0xd3);
            }
        }
    }
}

namespace {

// Refinement of one block the way T.81 G.1.2.3 describes it, one
// coefficient at a time, over a plain bit string (zeros past its end).
struct PlainRefiner {
    const std::vector<int> &bits;
    size_t pos = 0;
    int eobrun = 0;
    int bit() { return pos < bits.size() ? bits[pos++] : (pos++, 0); }
    int get(int n)
    {
        int v = 0;
        for (int i = 0; i < n; i++)
            v = (v << 1) | bit();
        return v;
    }
    int symbol(const std::map<int, std::pair<uint32_t, int>> &codes)
    {
        uint32_t code = 0;
        for (int l = 1; l <= 16; l++) {
            code = (code << 1) | uint32_t(bit());
            for (const auto &c : codes)
                if (c.second.second == l && c.second.first == code)
                    return c.first;
        }
        return -1;
    }
    int refine(int16_t *blk, int ss, int se, int al, const std::map<int, std::pair<uint32_t, int>> &codes)
    {
        const int p1 = 1 << al, m1 = -p1;
        auto correct = [&](int16_t &c) {
            if (bit() && (c & p1) == 0)
                c = int16_t(c >= 0 ? c + p1 : c + m1);
        };
        int k = ss;
        if (eobrun == 0) {
            for (; k <= se; k++) {
                const int rs = symbol(codes);
                if (rs < 0)
                    return -1;
                int r = rs >> 4, s = rs & 15, value = 0;
                if (s) {
                    if (s != 1)
                        return -1;
                    value = bit() ? p1 : m1;
                } else if (r != 15) {
                    eobrun = (1 << r) + (r ? get(r) : 0);
                    break;
                }
                for (; k <= se; k++) {
                    int16_t &c = blk[jpegtables::kZigzagToNatural[k]];
                    if (c != 0)
                        correct(c);
                    else if (r-- == 0)
                        break;
                }
                if (value) {
                    if (k > se)
                        return -1;
                    blk[jpegtables::kZigzagToNatural[k]] = int16_t(value);
                }
            }
        }
        if (eobrun > 0) {
            for (; k <= se; k++) {
                int16_t &c = blk[jpegtables::kZigzagToNatural[k]];
                if (c != 0)
                    correct(c);
            }
            eobrun--;
        }
        return 0;
    }
};

} // namespace

// Random bits through a refinement table (runs with one new coefficient,
// runs of 16 zeros, end-of-band runs with their extra bits, and a symbol no
// refinement scan may hold) over blocks with random earlier coefficients:
// the decoder changes the same coefficients, keeps the same end-of-band
// run and refuses at the same block as the plain walk.
TEST(JpegDecoderSkip, RefinementMatchesPlainWalk)
{
    uint8_t vals[256] = {0x01, 0x00, 0x11, 0x21, 0xf0, 0x10, 0x20, 0x31, 0x51, 0x30, 0x40, 0xe0, 0x02};
    const uint8_t bits[16] = {0, 1, 2, 3, 4, 3};
    HuffLookup ac;
    ASSERT_EQ(jpegdec::buildLookup(ac, bits, vals, HTBL_AC), 0);
    const auto codes = canonicalCodes(bits, vals);
    std::mt19937 rng(41);
    const struct { int ss, se, al; } bands[] = {{1, 63, 0}, {1, 5, 1}, {6, 63, 2}, {1, 63, 3}};
    for (const auto &band : bands) {
        SCOPED_TRACE(band.ss * 100 + band.se);
        for (int trial = 0; trial < 40; trial++) {
            // Random bytes, and the same bits for the walk.
            Bytes data;
            std::vector<int> plainBits;
            for (int i = 0; i < 400; i++) {
                // No 0xFF: a stuffed byte would count 8 bits in the
                // reader's position and none in the walk's.
                const uint8_t byte = uint8_t(rng() % 255);
                data.push_back(byte);
                for (int j = 7; j >= 0; j--)
                    plainBits.push_back((byte >> j) & 1);
            }
            Reader fast(data);
            PlainRefiner walk{plainBits};
            for (int b = 0; b < 60; b++) {
                int16_t blk[64] = {}, ref[64];
                // Earlier scans' coefficients: multiples of 2^(al+1), some of them.
                for (int k = band.ss; k <= band.se; k++)
                    if (rng() % 3 == 0)
                        blk[jpegtables::kZigzagToNatural[k]] =
                            int16_t((int(rng() % 9) - 4) * (2 << band.al));
                std::copy(blk, blk + 64, ref);
                const int rf = jpegdec::decodeACRefine(fast.in, fast.st, ac, blk, band.ss, band.se, band.al);
                const int rp = walk.refine(ref, band.ss, band.se, band.al, codes);
                ASSERT_EQ(rf, rp) << "trial " << trial << " block " << b;
                if (rp != 0)
                    break;
                ASSERT_TRUE(std::equal(blk, blk + 64, ref)) << "trial " << trial << " block " << b;
                ASSERT_EQ(fast.st.eobrun, walk.eobrun);
                if (fast.in.GetStreamPos() >= int(data.size()))
                    break;  // zeros from here on, refilled at other times
                ASSERT_EQ(fast.bitPos(), int64_t(walk.pos)) << "trial " << trial << " block " << b;
            }
        }
    }
}
