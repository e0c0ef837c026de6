/*
 * Huffman-codes quantized JPEG data for baseline blocks, progressive DC and AC scans (first and
 * refinement passes) and lossless difference rows, and builds the code tables. Each public
 * function runs the same scan template with one of two sinks: EncodeSink writes codes through
 * BitSink into the OutBuffer, and CountSink only tallies symbol frequencies so that
 * buildOptimalTable can make a table fitted to the data. The bit accumulator, free bit count,
 * pending EOB run and buffered correction bits live in HuffEncState. BitSink loads them on
 * construction and stores them back in its destructor, so consecutive calls continue one bit
 * stream. A scan starts with HuffEncState::reset, and flushBits pads and writes the last partial
 * bytes.
 */
#include "huffmanencoder.h"

#include "jpegbase.h"

#include <cstring>

namespace jpegenc {

namespace {

// Number of significant bits, e.g. 5 gives 3. Zero is handled apart because __builtin_clz(0) is
// undefined.
inline int bitLength(uint32_t a)
{
    return a ? 32 - __builtin_clz(a) : 0;
}

// Appends bits to the 64-bit accumulator and writes it out 8 bytes at a time,
// stuffing a zero after every 0xFF byte.
class BitSink
{
public:
    // Works on local copies of the accumulator, free count and write position for speed; the
    // destructor publishes them again.
    BitSink(HuffEncState &st, OutBuffer out)
        : m_st(st), m_acc(st.acc), m_free(st.freeBits), m_data(out.data), m_len(out.len), m_pos(out.pos),
          m_posRef(out.pos)
    {
    }
    // Store everything back so the next call resumes mid-byte; bits not yet written stay pending
    // in the state.
    ~BitSink()
    {
        m_st.acc = m_acc;
        m_st.freeBits = m_free;
        m_posRef = m_pos;
    }

    // n is 0..32 and v below 2^n.
    inline void put(uint32_t v, int n)
    {
        // Strictly less than, so a full word is never kept: when n equals m_free the word is
        // written at once.
        if (n < m_free) {
            m_acc = (m_acc << n) | v;
            m_free -= n;
            return;
        }
        // Split v: its top m_free bits complete the word. E.g. m_free 5, n 8: rest 3, five bits go
        // out, and the low 3 stay with m_free 61.
        const int rest = n - m_free;
        m_acc = (m_acc << m_free) | (uint64_t(v) >> rest);
        emitWord();
        // The bits of v above `rest` stay in the accumulator but are shifted
        // out before they could be written.
        m_acc = v;
        m_free = 64 - rest;
    }

    // Completes the last byte with 1 bits and writes every pending byte.
    void flush()
    {
        // Pads with ones to a byte boundary, e.g. 13 used bits get 3 padding bits.
        int used = 64 - m_free;
        if (used % 8)
            put((1u << (8 - used % 8)) - 1, 8 - used % 8);
        used = 64 - m_free;
        if (used == 64)
            return; // put() already wrote the full word
        // Each byte may need a stuffed zero, so the worst case is two bytes per pending byte.
        if (m_pos + 2 * (used / 8) > m_len) {
            m_overflow = true;
        } else {
            for (int shift = used - 8; shift >= 0; shift -= 8)
                putByte(uint8_t(m_acc >> shift));
        }
        m_acc = 0;
        m_free = 64;
    }

    int status() const { return m_overflow ? JPEG_ERR_BUFFER_TOO_SMALL : JPEG_ERR_NONE; }

private:
    // A 0xFF byte is followed by 0x00 so a decoder does not read it as a marker prefix.
    inline void putByte(uint8_t b)
    {
        m_data[m_pos++] = b;
        if (b == 0xff)
            m_data[m_pos++] = 0;
    }

    inline void emitWord()
    {
        // Sixteen bytes is the worst case for eight bytes that all need stuffing.
        if (m_pos + 16 > m_len) {
            m_overflow = true;
            return;
        }
        // A byte of m_acc is 0xFF exactly when that byte of inv is zero. The zero-byte test below
        // is non-zero only if some byte is zero, so the plain path runs only when no stuffing is
        // needed.
        const uint64_t inv = ~m_acc;
        if (((inv - 0x0101010101010101ull) & ~inv & 0x8080808080808080ull) == 0) {
            // Byte swap gives most-significant-first order for the memcpy on a little-endian host.
            const uint64_t be = __builtin_bswap64(m_acc);
            std::memcpy(m_data + m_pos, &be, 8);
            m_pos += 8;
        } else {
            for (int shift = 56; shift >= 0; shift -= 8)
                putByte(uint8_t(m_acc >> shift));
        }
    }

    HuffEncState &m_st;
    // Pending bits sit in the low 64 - m_free bits.
    uint64_t m_acc;
    int m_free;
    uint8_t *m_data;
    int m_len;
    int m_pos;
    int &m_posRef;
    // Once set it stays set, and status reports the buffer as too small.
    bool m_overflow = false;
};

// Writes symbols with their extra bits through a table; a symbol missing from
// the table makes the call fail instead of writing a damaged stream.
class EncodeSink
{
public:
    EncodeSink(const HuffEncTable *table, HuffEncState &st, OutBuffer out) : m_table(table), m_bits(st, out) {}

    // Code and extra bits go out in one put of at most 32 bits. A size of 0 marks a symbol absent
    // from the table, and status then reports an internal error.
    inline void symbol(int sym, uint32_t extra, int n)
    {
        const int size = m_table->size[sym];
        m_missing |= size == 0;
        m_bits.put((uint32_t(m_table->code[sym]) << n) | extra, size + n);
    }
    inline void raw(uint32_t v, int n) { m_bits.put(v, n); }
    void setTable(const HuffEncTable *table) { m_table = table; }
    void flush() { m_bits.flush(); }
    // A missing symbol takes precedence over an overflow.
    int status() const
    {
        return m_missing ? JPEG_ERR_INTERNAL : m_bits.status();
    }

private:
    const HuffEncTable *m_table;
    BitSink m_bits;
    bool m_missing = false;
};

// Counts the symbols that an EncodeSink would write.
class CountSink
{
public:
    explicit CountSink(int *freq) : m_freq(freq) {}
    // Raw bits are not Huffman symbols, so raw counts nothing. setTable switches arrays the way
    // EncodeSink switches tables.
    inline void symbol(int sym, uint32_t, int) { ++m_freq[sym]; }
    inline void raw(uint32_t, int) {}
    void setTable(int *freq) { m_freq = freq; }

private:
    int *m_freq;
};

// Magnitude category and extra bits of a coefficient or difference (T.81 F.1.2.1).
inline int category(int v, uint32_t &extra)
{
    // The extra bits hold the value itself for positive v and v - 1 for negative v, masked to n
    // bits. E.g. v -3 gives n 2, extra 00; v 5 gives n 3, extra 101; v 0 gives n 0.
    const int a = v < 0 ? -v : v;
    const int n = bitLength(uint32_t(a));
    extra = uint32_t(v < 0 ? v - 1 : v) & ((1u << n) - 1);
    return n;
}

template <class Sink>
inline void dcDiff(Sink &sink, int diff)
{
    uint32_t extra;
    const int n = category(diff, extra);
    // The DC symbol is the category itself, followed by that many extra bits.
    sink.symbol(n, extra, n);
}

template <class Sink>
inline void acRuns(Sink &sink, const int16_t *zz)
{
    // Bit k set for each non-zero AC coefficient: runs come from bit gaps.
    uint64_t nz = nonzeroMask(zz) & ~uint64_t(1);  // the DC is coded apart
    // Zeros before each non-zero coefficient are k - last - 1. E.g. non-zeros at 1 and 20: run 0,
    // then run 18, written as one ZRL (0xF0, sixteen zeros) and a run-2 symbol.
    int last = 0;
    while (nz) {
        const int k = __builtin_ctzll(nz);
        nz &= nz - 1;
        int run = k - last - 1;
        last = k;
        while (run > 15) {
            sink.symbol(0xf0, 0, 0);
            run -= 16;
        }
        uint32_t extra;
        const int n = category(zz[k], extra);
        sink.symbol((run << 4) | n, extra, n);
    }
    // EOB is needed only when the block ends in zeros.
    if (last < 63)
        sink.symbol(0x00, 0, 0);
}

template <class Sink>
inline void eobRun(Sink &sink, HuffEncState &st)
{
    if (st.eobrun > 0) {
        // EOBn carries the run as n = floor(log2 run) with its low n bits as extra. E.g. run 5:
        // symbol 0x20, extra 01.
        const int n = bitLength(uint32_t(st.eobrun)) - 1;
        sink.symbol(n << 4, uint32_t(st.eobrun) & ((1u << n) - 1), n);
        st.eobrun = 0;
    }
    // Correction bits held back for blocks inside the run follow the EOB symbol.
    for (int i = 0; i < st.nCorr; ++i)
        sink.raw(st.corr[i], 1);
    st.nCorr = 0;
}

template <class Sink>
inline void acFirst(Sink &sink, const int16_t *zz, int Ss, int Se, int Al, HuffEncState &st)
{
    int run = 0;
    for (int k = Ss; k <= Se; ++k) {
        const int v = zz[k];
        // Point transform of AC values divides the magnitude (rounds towards 0).
        const int a = (v < 0 ? -v : v) >> Al;
        if (a == 0) {
            ++run;
            continue;
        }
        // Any pending EOB run must precede the first symbol of this block.
        eobRun(sink, st);
        while (run > 15) {
            sink.symbol(0xf0, 0, 0);
            run -= 16;
        }
        const int n = bitLength(uint32_t(a));
        const uint32_t extra = uint32_t(v < 0 ? ~a : a) & ((1u << n) - 1);
        sink.symbol((run << 4) | n, extra, n);
        run = 0;
    }
    // A block ending in zeros only extends the EOB run, which is written at 0x7fff, the largest
    // run EOB14 can carry.
    if (run > 0) {
        if (++st.eobrun == 0x7fff)
            eobRun(sink, st);
    }
}

template <class Sink>
inline void acRefine(Sink &sink, const int16_t *zz, int Ss, int Se, int Al, HuffEncState &st)
{
    int absv[64];
    // Only coefficients reaching magnitude 1 in this pass start a symbol. Ones already non-zero
    // just add correction bits and do not count in the run.
    int eob = 0; // last position that becomes non-zero in this pass
    for (int k = Ss; k <= Se; ++k) {
        const int v = zz[k];
        absv[k] = (v < 0 ? -v : v) >> Al;
        if (absv[k] == 1)
            eob = k;
    }
    int run = 0;
    uint8_t br[64]; // correction bits of coefficients passed in the current run
    int nbr = 0;
    for (int k = Ss; k <= Se; ++k) {
        const int a = absv[k];
        if (a == 0) {
            ++run;
            continue;
        }
        // A ZRL is written only while a newly non-zero coefficient still follows. Trailing zeros
        // instead merge into the EOB run, carrying their correction bits along.
        while (run > 15 && k <= eob) {
            eobRun(sink, st);
            sink.symbol(0xf0, 0, 0);
            run -= 16;
            for (int i = 0; i < nbr; ++i)
                sink.raw(br[i], 1);
            nbr = 0;
        }
        if (a > 1) {
            // Already non-zero: only its next bit, sent with the next symbol.
            br[nbr++] = uint8_t(a & 1);
            continue;
        }
        eobRun(sink, st);
        // The sign bit is 1 for positive and 0 for negative, and the buffered correction bits
        // follow it.
        sink.symbol((run << 4) | 1, zz[k] < 0 ? 0u : 1u, 1);
        for (int i = 0; i < nbr; ++i)
            sink.raw(br[i], 1);
        nbr = 0;
        run = 0;
    }
    // Leftover zeros or correction bits fold this block into the EOB run. Its bits are kept in
    // st.corr, and the run is flushed before another block's 64 bits could overfill that buffer.
    if (run > 0 || nbr > 0) {
        ++st.eobrun;
        std::memcpy(st.corr + st.nCorr, br, size_t(nbr));
        st.nCorr += nbr;
        if (st.eobrun == 0x7fff || st.nCorr > kMaxCorrBits - 64)
            eobRun(sink, st);
    }
}

} // namespace

// Clears the bit accumulator, EOB run and correction bits; the output position is left alone.
void HuffEncState::reset()
{
    acc = 0;
    freeBits = 64;
    eobrun = 0;
    nCorr = 0;
}

// Canonical codes: each length takes consecutive values in values order, then the code doubles for
// the next length. E.g. bits {0,2,1}: 00, 01, then 100. Zeroing first gives absent symbols size 0.
bool buildEncTable(const uint8_t bits[16], const uint8_t *values, HuffEncTable &table)
{
    std::memset(&table, 0, sizeof table);
    int total = 0;
    for (int i = 0; i < 16; ++i)
        total += bits[i];
    if (total > 256)
        return false;
    uint32_t code = 0;
    int k = 0;
    for (int len = 1; len <= 16; ++len) {
        for (int i = 0; i < bits[len - 1]; ++i, ++k, ++code) {
            table.code[values[k]] = uint16_t(code);
            table.size[values[k]] = uint8_t(len);
        }
        // More codes than a length can hold makes the table invalid.
        if (code > (1u << len))
            return false;
        code <<= 1;
    }
    return true;
}

// Symbol 256 with frequency 1 joins the tree so that no real symbol gets the all-ones code.
// Symbols with zero frequency get no code. With all zero frequencies the function returns 0.
int buildOptimalTable(const int freqIn[256], uint8_t bits[16], uint8_t values[256])
{
    int64_t freq[257];
    int codesize[257] = {};
    int others[257];
    for (int i = 0; i < 256; ++i)
        freq[i] = freqIn[i] > 0 ? freqIn[i] : 0;
    freq[256] = 1; // reserves the all-ones code point
    for (int i = 0; i < 257; ++i)
        others[i] = -1;

    for (;;) {
        // The two least frequent trees; ties go to the larger symbol.
        int c1 = -1, c2 = -1;
        for (int i = 0; i < 257; ++i) {
            if (freq[i] == 0)
                continue;
            if (c1 < 0 || freq[i] <= freq[c1]) {
                c2 = c1;
                c1 = i;
            } else if (c2 < 0 || freq[i] <= freq[c2]) {
                c2 = i;
            }
        }
        if (c2 < 0)
            break;
        freq[c1] += freq[c2];
        freq[c2] = 0;
        ++codesize[c1];
        // Each tree is a chain through others. Merging lengthens every member by one and links the
        // c2 chain after the c1 chain.
        while (others[c1] >= 0) {
            c1 = others[c1];
            ++codesize[c1];
        }
        others[c1] = c2;
        ++codesize[c2];
        while (others[c2] >= 0) {
            c2 = others[c2];
            ++codesize[c2];
        }
    }

    int count[258] = {};
    for (int i = 0; i < 257; ++i) {
        if (codesize[i])
            ++count[codesize[i]];
    }
    // Limit code lengths to 16 bits (T.81 K.3).
    for (int i = 257; i > 16; --i) {
        while (count[i] > 0) {
            int j = i - 2;
            while (count[j] == 0)
                --j;
            count[i] -= 2;
            ++count[i - 1];
            count[j + 1] += 2;
            --count[j];
        }
    }
    int longest = 16;
    while (longest > 0 && count[longest] == 0)
        --longest;
    // The longest length holds the reserved point, so removing one code there drops it.
    if (longest > 0)
        --count[longest]; // drop the reserved code point
    for (int i = 0; i < 16; ++i)
        bits[i] = uint8_t(count[i + 1]);

    int n = 0;
    // Values are listed by length, then symbol; 256 is never listed, so n counts only real
    // symbols.
    for (int len = 1; len <= 256; ++len) {
        for (int s = 0; s < 256; ++s) {
            if (codesize[s] == len)
                values[n++] = uint8_t(s);
        }
    }
    return n;
}

int encodeBlock(const int16_t *zz, int16_t &lastDC, const HuffEncTable &dc, const HuffEncTable &ac,
                HuffEncState &st, OutBuffer out)
{
    // Baseline block: DC difference with the dc table, then AC runs with the ac table. lastDC
    // updates even when status reports an error.
    EncodeSink sink(&dc, st, out);
    dcDiff(sink, int(zz[0]) - lastDC);
    lastDC = zz[0];
    sink.setTable(&ac);
    acRuns(sink, zz);
    return sink.status();
}

void countBlock(const int16_t *zz, int16_t &lastDC, int dcFreq[256], int acFreq[256])
{
    CountSink sink(dcFreq);
    dcDiff(sink, int(zz[0]) - lastDC);
    lastDC = zz[0];
    sink.setTable(acFreq);
    acRuns(sink, zz);
}

int encodeDCFirst(const int16_t *zz, int16_t &lastDC, int Al, const HuffEncTable &dc, HuffEncState &st,
                  OutBuffer out)
{
    EncodeSink sink(&dc, st, out);
    // DC uses an arithmetic shift, which floors negatives, and the predictor stays in shifted
    // units.
    const int v = int(zz[0]) >> Al;
    dcDiff(sink, v - lastDC);
    lastDC = int16_t(v);
    return sink.status();
}

void countDCFirst(const int16_t *zz, int16_t &lastDC, int Al, int dcFreq[256])
{
    CountSink sink(dcFreq);
    const int v = int(zz[0]) >> Al;
    dcDiff(sink, v - lastDC);
    lastDC = int16_t(v);
}

int encodeDCRefine(const int16_t *zz, int Al, HuffEncState &st, OutBuffer out)
{
    // Only a raw bit is written, which never reads the table, so none is given.
    EncodeSink sink(nullptr, st, out);
    sink.raw(uint32_t(zz[0] >> Al) & 1u, 1);
    return sink.status();
}

int encodeACFirst(const int16_t *zz, int Ss, int Se, int Al, const HuffEncTable &ac, HuffEncState &st,
                  OutBuffer out)
{
    EncodeSink sink(&ac, st, out);
    acFirst(sink, zz, Ss, Se, Al, st);
    return sink.status();
}

int encodeACRefine(const int16_t *zz, int Ss, int Se, int Al, const HuffEncTable &ac, HuffEncState &st,
                   OutBuffer out)
{
    EncodeSink sink(&ac, st, out);
    acRefine(sink, zz, Ss, Se, Al, st);
    return sink.status();
}

// Counting advances the same eobrun and correction state, so the EOB symbols it counts follow the
// same run rules as encoding.
void countACFirst(const int16_t *zz, int Ss, int Se, int Al, HuffEncState &st, int acFreq[256])
{
    CountSink sink(acFreq);
    acFirst(sink, zz, Ss, Se, Al, st);
}

void countACRefine(const int16_t *zz, int Ss, int Se, int Al, HuffEncState &st, int acFreq[256])
{
    CountSink sink(acFreq);
    acRefine(sink, zz, Ss, Se, Al, st);
}

int flushEOBRun(const HuffEncTable *ac, HuffEncState &st, OutBuffer out)
{
    // A table is needed only if something is pending; otherwise nothing is written.
    if (!ac && (st.eobrun > 0 || st.nCorr > 0))
        return JPEG_ERR_INTERNAL;
    EncodeSink sink(ac, st, out);
    eobRun(sink, st);
    return sink.status();
}

void countEOBRun(HuffEncState &st, int acFreq[256])
{
    CountSink sink(acFreq);
    eobRun(sink, st);
}

// Pixels are interleaved, each component coded with its own table like a DC difference.
int encodeDiffRow(const int16_t *const *diffs, int ncomp, int width, const HuffEncTable *const *dc,
                  HuffEncState &st, OutBuffer out)
{
    EncodeSink sink(dc[0], st, out);
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < ncomp; ++c) {
            const int d = diffs[c][x];
            sink.setTable(dc[c]);
            // As int16, -32768 stands for a difference of 32768, category 16, which has no extra
            // bits. Every other value fits category 15 or below.
            if (d == -32768) {
                // A difference of 32768 (modulo 2^16): category 16, no extra bits.
                sink.symbol(16, 0, 0);
            } else {
                dcDiff(sink, d);
            }
        }
    }
    return sink.status();
}

// Uses the same categories as encodeDiffRow, for one component.
void countDiffs(const int16_t *diffs, int count, int freq[256])
{
    for (int i = 0; i < count; ++i) {
        const int d = diffs[i];
        ++freq[d == -32768 ? 16 : bitLength(uint32_t(d < 0 ? -d : d))];
    }
}

// Call at scan end: pads with one bits and writes every pending byte. Only raw bits are involved,
// so no table is given.
int flushBits(HuffEncState &st, OutBuffer out)
{
    EncodeSink sink(nullptr, st, out);
    sink.flush();
    return sink.status();
}

} // namespace jpegenc
