// Encoder only: Huffman coding of blocks, progressive bands and lossless
// differences (T.81 F.1.2, G.1.2, H.1.2), their symbol statistics, and the
// optimal code lengths of T.81 K.2.
//
// Coefficient blocks are 64 values in zig-zag order. Coders write into a
// caller's buffer at `pos`; the caller keeps at least kBlockRoom bytes free
// before each block (kRowRoomPerSample per sample for a lossless row). A coder
// that would still run past the buffer stops and returns JPEG_ERR_BUFFER_TOO_SMALL.
#ifndef HUFFMANENCODER_H
#define HUFFMANENCODER_H

#include <cstdint>

namespace jpegenc {

// Worst case of one block: 64 codes of at most 31 bits, every byte stuffed,
// plus a pending end-of-band run with its correction bits and the 64-bit
// accumulator.
constexpr int kBlockRoom = 1024;
// Worst case of one lossless sample: 31 bits, every byte stuffed.
constexpr int kRowRoomPerSample = 8;
// Correction bits held back in a refinement end-of-band run before it is forced out.
constexpr int kMaxCorrBits = 1000;

// Code and length of every symbol; length 0 = symbol not in the table.
struct HuffEncTable {
    uint16_t code[256];
    uint8_t size[256];
};

// Builds codes from the 16 counts and the values (T.81 C.2); false when the
// counts exceed 256 symbols or overflow their code lengths.
bool buildEncTable(const uint8_t bits[16], const uint8_t *values, HuffEncTable &table);

// Optimal counts and values for the symbol frequencies, codes at most 16 bits,
// no code of all ones (T.81 K.2). Returns the number of values.
int buildOptimalTable(const int freq[256], uint8_t bits[16], uint8_t values[256]);

// Bit accumulator and the progressive end-of-band state, carried between calls.
struct HuffEncState {
    uint64_t acc;       // pending bits in the low (64 - freeBits) bits
    int freeBits;
    int eobrun;         // blocks in the pending end-of-band run
    int nCorr;          // correction bits held back with it
    uint8_t corr[kMaxCorrBits + 64];
    void reset();
};

// Output buffer of one call: data, its length and the running position.
struct OutBuffer {
    uint8_t *data;
    int len;
    int &pos;
};

// Sequential block: DC difference against lastDC (updated), then AC runs.
int encodeBlock(const int16_t *zz, int16_t &lastDC, const HuffEncTable &dc, const HuffEncTable &ac,
                HuffEncState &st, OutBuffer out);
void countBlock(const int16_t *zz, int16_t &lastDC, int dcFreq[256], int acFreq[256]);

// Progressive DC scans: first (point transform Al, arithmetic shift) and refinement (bit Al).
int encodeDCFirst(const int16_t *zz, int16_t &lastDC, int Al, const HuffEncTable &dc, HuffEncState &st,
                  OutBuffer out);
void countDCFirst(const int16_t *zz, int16_t &lastDC, int Al, int dcFreq[256]);
int encodeDCRefine(const int16_t *zz, int Al, HuffEncState &st, OutBuffer out);

// Progressive AC bands Ss..Se: first scans and refinements, with end-of-band runs.
int encodeACFirst(const int16_t *zz, int Ss, int Se, int Al, const HuffEncTable &ac, HuffEncState &st,
                  OutBuffer out);
int encodeACRefine(const int16_t *zz, int Ss, int Se, int Al, const HuffEncTable &ac, HuffEncState &st,
                   OutBuffer out);
void countACFirst(const int16_t *zz, int Ss, int Se, int Al, HuffEncState &st, int acFreq[256]);
void countACRefine(const int16_t *zz, int Ss, int Se, int Al, HuffEncState &st, int acFreq[256]);
// Ends a pending end-of-band run (with its correction bits); `ac` may be null
// when no run can be pending.
int flushEOBRun(const HuffEncTable *ac, HuffEncState &st, OutBuffer out);
void countEOBRun(HuffEncState &st, int acFreq[256]);

// Lossless: one row of `width` MCUs, each one difference of each component.
int encodeDiffRow(const int16_t *const *diffs, int ncomp, int width, const HuffEncTable *const *dc,
                  HuffEncState &st, OutBuffer out);
void countDiffs(const int16_t *diffs, int count, int freq[256]);

// Writes the pending bits, the last byte completed with 1 bits.
int flushBits(HuffEncState &st, OutBuffer out);

} // namespace jpegenc

#endif // HUFFMANENCODER_H
