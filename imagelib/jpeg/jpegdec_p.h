// Private to the JPEG decoder: its pixel and entropy kernels. Include it only
// from the decoder's own sources in imagelib/jpeg, its vector kernels in
// imagelib/simd and its kernel tests (not from the encoder or the stream
// functions). Kernels are plain functions chosen once per image through the
// pointer types below; the vector variants come from DecoderKernels.
#ifndef JPEGDEC_P_H
#define JPEGDEC_P_H

#include <cstdint>

#include "jpegdecoder.h"
#include "../simd/cpufeatures.h"

namespace jpegdec {

// ---- 2x2 reduction while decoding (idct_reduced.cpp) ----------------------
// idct8x8To2x2 in two steps, so that a block can be reduced while it is
// decoded, its coefficients never stored: the first pass as sums over the
// coefficients in any order (sums[u] of row 0 and sums[8 + u] of the odd
// rows of column u, each coefficient dequantised and weighed), then the
// rest. Rows and columns 2, 4 and 6 have no weight. With the coefficients
// of a block the same samples as idct8x8To2x2.
void buildReduce2x2(Reduce2x2Table &t, const uint16_t *qnt);  // qnt in natural order
inline void addReduce2x2(int32_t sums[16], const Reduce2x2Table &t, int k, int coef)
{
    const Reduce2x2Table::Entry e = t.at[k];
    int32_t v = coef * e.q;  // saturated as in the full transform
    v = v < -32768 ? -32768 : v > 32767 ? 32767 : v;
    sums[e.sum] += v * e.w;
}
// The samples minus 128, rows of two, before clamping (an all-zero result
// stands for a block without coefficients). `sums` 32-byte aligned.
using Finish2x2Fn = void (*)(const int32_t sums[16], int16_t px[4]);
void finishReduce2x2(const int32_t sums[16], int16_t px[4]);
void putReduced2x2(const int16_t px[4], uint8_t *out, int step);

// ---- Huffman decoding (huffmandecoder.cpp) --------------------------------
// Each returns 0, or -1 for a code that matches no symbol, a size category
// beyond the precision or a run past coefficient 63; nothing is written
// outside the 64 coefficients. Bits come straight from the reader's buffer,
// refilled as needed; at a marker or the end of data zero bits are fed.

// `tclass` (HTBL_DC or HTBL_AC) says how symbols split into run and size.
int buildLookup(HuffLookup &lut, const uint8_t bits[16], const uint8_t vals[256], int tclass);

// One sequential block: coefficients in natural order, not dequantised; the
// block is cleared first.
// `maxCat` is the largest AC size category (10 for 8-bit, 14 for 12-bit);
// DC categories may be one larger.
int decodeBlock(CBitStreamInput &in, HuffBits &st, const HuffLookup &dc, const HuffLookup &ac,
                int16_t *blk, int16_t &pred, int maxCat);
// The same for a block of which only the DC coefficient is used: the AC
// codes are read past (and checked) but nothing is stored for them, and
// only blk[0] is written. `ac` must have been through prepareSkip.
int decodeBlockDcOnly(CBitStreamInput &in, HuffBits &st, const HuffLookup &dc, const HuffLookup &ac,
                      int16_t *blk, int16_t &pred, int maxCat);
// The blocks of one MCU of an interleaved sequential scan, in order.
struct McuLayout {
    static constexpr int kMaxBlocks = 64;  // 4 components of 4x4 blocks
    int nblocks = 0;
    const HuffLookup *dc[kMaxBlocks] = {};
    const HuffLookup *ac[kMaxBlocks] = {};
    int16_t *pred[kMaxBlocks] = {};  // predictor of the block's component
    bool dcOnly[kMaxBlocks] = {};    // decodeBlockDcOnly (its AC table prepared)
    // Reduced to 2x2 while decoded (see addReduce2x2): blk[0..3] get the
    // block's finishReduce2x2 samples instead of its coefficients.
    const Reduce2x2Table *reduce[kMaxBlocks] = {};
    Finish2x2Fn finish2x2 = finishReduce2x2;
    int blockWords = 64;  // from one block to the next in the buffer
    uint8_t *lnz[kMaxBlocks] = {};   // where the block's lnz goes in MCU 0
    int lnzStep[kMaxBlocks] = {};    // and how far apart from one MCU to the next
    int maxCat = 10;
};
// MCUs first..first+count-1 of such a scan, their blocks from `blk` on, each
// as decodeBlock or decodeBlockDcOnly would, or reduced; `blocks` gets the
// number of blocks begun (a failing one included, with what it decoded).
// 0, or -1 at the first failure.
int decodeMcus(CBitStreamInput &in, HuffBits &st, const McuLayout &layout, int16_t *blk, int first, int count,
               int &blocks);
// Values a block keeps in a sequential row at 1/8 when every block is
// DC-only or reduced (see McuLayout::reduce).
constexpr int kSmallBlockWords = 4;
// Builds the AC table's skip table unless it is built.
void prepareSkip(HuffLookup &ac);
int decodeDCFirst(CBitStreamInput &in, HuffBits &st, const HuffLookup &dc, int16_t *blk,
                  int16_t &pred, int al);
int decodeDCRefine(CBitStreamInput &in, HuffBits &st, int16_t *blk, int al);
// The blocks of one MCU of an interleaved DC scan, in scan order.
struct DcScanLayout {
    static constexpr int kMaxBlocks = 64;  // 4 components of 4x4 blocks
    int nblocks = 0;                         // in the scan, per MCU
    int offset[kMaxBlocks] = {};             // in coefficients from the MCU's first
    const HuffLookup *table[kMaxBlocks] = {};  // DC table (first scans)
    int16_t *pred[kMaxBlocks] = {};          // predictor of the block's component
    int mcuWords = 0;                        // coefficients per MCU in the buffer
};
// The DC coefficients of `count` MCUs from `mcu` on, as decodeDCFirst (ah
// 0) or decodeDCRefine would one block at a time; -1 at the first block
// that fails, the blocks before it keep their values.
int decodeDCScan(CBitStreamInput &in, HuffBits &st, const DcScanLayout &layout, int16_t *mcu, int64_t count,
                 int ah, int al);
int decodeACFirst(CBitStreamInput &in, HuffBits &st, const HuffLookup &ac, int16_t *blk,
                  int ss, int se, int al);
int decodeACRefine(CBitStreamInput &in, HuffBits &st, const HuffLookup &ac, int16_t *blk,
                   int ss, int se, int al);
// Steps over entropy-coded data (stuffed bytes, fill bytes and RSTn
// included) and consumes the first other marker, which it returns; 0 when
// the data ends first.
int skipToMarker(CBitStreamInput &in);
// One lossless difference (category 16 is 32768).
int decodeDiff(CBitStreamInput &in, HuffBits &st, const HuffLookup &dc, int &diff);

// ---- Inverse DCT (idct.cpp, idct_reduced.cpp) -----------------------------
// Dequantise `coef` (natural order) with `qnt`, transform, level-shift and
// clamp. 8-bit forms write side x side bytes at `step` bytes per row.
void idct8x8(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);
void idct8x8DcOnly(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);
void idct8x8To4x4(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);
void idct8x8To2x2(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);
// Each output sample is the mean of its pixel group of the block's cosine
// series (so nothing above the reduced size aliases at full strength).
// The 4x4 form's basis, m[x][u] in 13-bit fixed point (for the vector
// kernels, which must compute the same sums); m[3-x][u] = (-1)^u m[x][u],
// m[x][4] = 0.
const int32_t (&reducedBasis4x4())[4][8];
// The same for the 2x2 form (frequencies 2, 4 and 6 have no weight there).
const int32_t (&reducedBasis2x2())[2][8];
void idct8x8To1x1(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);
// Its one sample, from the DC coefficient and its dequantisation value.
inline uint8_t dcSample(int dc, int q)
{
    const int32_t v = ((dc * q) >> 3) + 128;
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}
// 12-bit samples as 16-bit values, `step` in bytes.
void idct8x8x12(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step);

// ---- Up-sampling (upsample.cpp) ------------------------------------------
// Triangle filters: 3/4 of the nearer and 1/4 of the farther sample.
// `T` is uint8_t or uint16_t; widths in samples of the input row.
template <typename T> void upsampleH2V1(const T *in, int inWidth, T *out);
// The same for the outputs of input samples from..to-1 only (vector kernels
// do the middle of a row and leave the ends to these).
template <typename T> void upsampleH2V1Range(const T *in, int inWidth, T *out, int from, int to);
template <typename T>
void upsampleH2V2Range(const T *nearRow, const T *farRow, int inWidth, T *out, int from, int to);
template <typename T> void upsampleH2V2(const T *nearRow, const T *farRow, int inWidth, T *out);
template <typename T> void upsampleReplicate(const T *in, int inWidth, int factor, T *out);

// ---- Colour conversion (colorconvert.cpp) --------------------------------
// One output row from the component rows `src` (as many as the frame has),
// `width` pixels. 16-bit forms read and write uint16_t samples; `maxval` is
// the largest sample value (255, 4095, 65535).
// (ColorRowFn is declared with the decoder.)

// YCbCr into three separate R, G, B planes (planar destinations).
void ycbcrToRgbPlanarRow(const uint8_t *const *src, uint8_t *const *dst, int width);

struct DecoderKernels;

// The conversion from a frame colour with `ncomp` components into a
// destination colour, or null when there is none. The YCbCr conversions come
// from `kernels` (null: the plain ones).
ColorRowFn selectColorRow(_JPEG_COLOR from, int ncomp, _JPEG_COLOR to, bool wide,
                          _JPEG_SAMPLING frameSampling, _JPEG_SAMPLING dstSampling,
                          const DecoderKernels *kernels = nullptr);

// ---- Kernel sets by vector level (deckernels.cpp, simd/*_sse2.cpp, simd/*_avx2.cpp)
// Every set gives the same bytes as the plain one.
using UpsampleH2V1Fn = void (*)(const uint8_t *in, int inWidth, uint8_t *out);
using UpsampleH2V2Fn = void (*)(const uint8_t *nearRow, const uint8_t *farRow, int inWidth, uint8_t *out);

// Which YCbCr conversion of DecoderKernels::ycc.
enum YccTarget { YccToRgb = 0, YccToBgr = 1, YccToRgba = 2, YccToBgra = 3 };

struct DecoderKernels {
    IdctFn idct8x8;
    IdctFn idct4x4;  // the 1/2 reduction (idct8x8To4x4)
    IdctFn idct2x2;  // the 1/4 reduction (idct8x8To2x2)
    ColorRowFn ycc[4];  // by YccTarget
    UpsampleH2V1Fn h2v1;
    UpsampleH2V2Fn h2v2;
    Finish2x2Fn finish2x2;  // finishReduce2x2
};

const DecoderKernels &plainDecoderKernels();
const DecoderKernels &sse2DecoderKernels();
const DecoderKernels &avx2DecoderKernels();  // only on a processor with AVX2
// The best set not above `level`.
const DecoderKernels &decoderKernelsFor(vgsimd::SimdLevel level);
// The set of the process's level (vgsimd::simdLevel()).
const DecoderKernels &decoderKernels();

} // namespace jpegdec

#endif // JPEGDEC_P_H
