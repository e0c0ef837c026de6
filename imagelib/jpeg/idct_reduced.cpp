// Inverse DCT reduced to 4x4, 2x2 and 1x1 inside the transform: each output
// sample is the mean of the 2x2 (4x4) pixel group it stands for, taken of
// the block's cosine series. Sampling the series once per group instead
// lets the frequencies above the reduced size alias at full strength.
#include "jpegdec_p.h"
#include "idct_islow.h"
#include "stdtables.h"

#include <cmath>
#include <cstring>

namespace jpegdec {
namespace {

constexpr int kBits = 13;

// Basis of an S-point output: m[x][u] = C(u)/2 cos((2x'+1) u pi / 16) D(u)
// with x' the centre of output sample x's group of g = 8/S samples and
// D(u) = sin(g u pi / 16) / (g sin(u pi / 16)) the mean of the cosine over
// the group around its centre (1 for u = 0). The basis is separable, so the
// 2-D result is the mean over the g x g group.
template <int S>
struct ReducedBasis {
    int32_t m[S][8];
    ReducedBasis()
    {
        const double pi = 3.14159265358979323846;
        const double group = 8.0 / S;
        for (int x = 0; x < S; x++) {
            double centre = group * x + (group - 1) / 2;
            for (int u = 0; u < 8; u++) {
                double cu = u == 0 ? std::sqrt(0.5) : 1.0;
                double mean = u == 0 ? 1.0 : std::sin(group * u * pi / 16) / (group * std::sin(u * pi / 16));
                double v = cu / 2 * std::cos((2 * centre + 1) * u * pi / 16) * mean;
                m[x][u] = int32_t(std::lround(v * (1 << kBits)));
            }
        }
        for (int x = 0; x < S; x++)
            evenZero = evenZero && m[x][2] == 0 && m[x][4] == 0 && m[x][6] == 0;
    }
    // At 2 points frequencies 2, 4 and 6 have no weight at all (their cosine
    // averages to 0 over each group; the 2x2 form never needs those rows
    // and columns).
    bool evenZero = true;

    // sum_u m[x][u] * f(u) for x and its mirror S-1-x, f(u) = v[u * stride].
    inline void pair(const int32_t *v, int stride, int x, int32_t &plus, int32_t &minus) const
    {
        int32_t e = 0, o = 0;
        for (int u = 0; u < 8; u += 2) {
            e += m[x][u] * v[u * stride];
            o += m[x][u + 1] * v[(u + 1) * stride];
        }
        plus = e + o;
        minus = e - o;
    }
};

// Separable, in 32-bit arithmetic: output sample S-1-x is the mirror of x
// ((-1)^u times the basis), so each pair costs one even and one odd sum.
// Dequantised values saturate to 16 bits as in the full transform; the first
// pass keeps 3 fraction bits and is limited to +-2^16 (real 8-bit data stays
// far below), which keeps every 32-bit sum of the second pass in range.
constexpr int kPass1Shift = kBits - 3;
constexpr int kPass2Shift = kBits + 3;
constexpr int32_t kTmpLimit = 65535;

inline int32_t limitTmp(int32_t v)
{
    return v < -kTmpLimit ? -kTmpLimit : v > kTmpLimit ? kTmpLimit : v;
}

// The general sums below for 2 points with the zero-weight frequencies 2,
// 4 and 6 left out (their rows are never dequantised, their columns never
// transformed): the same results, a fraction of the work. Both passes run
// on column sums, so that blocks reduced while decoded share them.
const ReducedBasis<2> &basis2x2()
{
    static const ReducedBasis<2> basis;  // built once, read-only afterwards
    return basis;
}

// Natural-order positions of rows and columns 0, 1, 3, 5, 7.
constexpr uint64_t kUsed2x2 = 0xab00ab00ab00ababull;

void idct2x2Sparse(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    static const int kOddRows[4] = {1, 3, 5, 7};
    const int32_t *m = basis2x2().m[0];
    // Columns with a used non-zero coefficient (an empty column's sums
    // stay 0).
    uint64_t cols = nonzeroMask(coef) & kUsed2x2;
    cols |= cols >> 32;
    cols |= cols >> 16;
    cols |= cols >> 8;
    cols &= 0xff;
    alignas(32) int32_t sums[16] = {};
    while (cols) {
        const int u = __builtin_ctzll(cols);
        cols &= cols - 1;
        auto dq = [&](int v) { return islow::sat16(int32_t(coef[8 * v + u]) * islow::quantFactor(qnt[8 * v + u])); };
        sums[u] = m[0] * dq(0);
        for (int v : kOddRows)
            sums[8 + u] += m[v] * dq(v);
    }
    int16_t px[4];
    finishReduce2x2(sums, px);
    putReduced2x2(px, out, step);
}

template <int S>
void idctReduced(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    static const ReducedBasis<S> basis;  // built once, read-only afterwards
    if (S == 2 && basis.evenZero) {
        // Flat blocks included: the sparse sums give the same value.
        idct2x2Sparse(coef, qnt, out, step);
        return;
    }
    // A block with no AC coefficient (common in chroma) is one flat value:
    // the general sums below with every other term zero.
    uint64_t ac = 0;
    for (int i = 0; i < 64; i += 4) {
        uint64_t w;
        std::memcpy(&w, coef + i, 8);
        ac |= i ? w : (w & ~uint64_t(0xffff));
    }
    if (!ac) {
        const int32_t t = limitTmp(islow::descale(
            basis.m[0][0] * islow::sat16(int32_t(coef[0]) * islow::quantFactor(qnt[0])), kPass1Shift));
        const uint8_t px = islow::clampSample(islow::descale(basis.m[0][0] * t, kPass2Shift));
        for (int y = 0; y < S; y++)
            std::memset(out + y * step, px, S);
        return;
    }
    int32_t in[64];
    for (int i = 0; i < 64; i++)
        in[i] = islow::sat16(int32_t(coef[i]) * islow::quantFactor(qnt[i]));
    // Columns: tmp[y][u] = sum_v m[y][v] * F[v][u].
    int32_t tmp[S][8];
    int lastCol = -1;  // the last column with a non-zero coefficient
    for (int u = 0; u < 8; u++) {
        const int32_t *col = in + u;
        if (!(col[8] | col[16] | col[24] | col[32] | col[40] | col[48] | col[56])) {
            // Only the first term: the same value down the column.
            const int32_t v = limitTmp(islow::descale(basis.m[0][0] * col[0], kPass1Shift));
            for (int y = 0; y < S; y++)
                tmp[y][u] = v;
            if (col[0])
                lastCol = u;
            continue;
        }
        lastCol = u;
        for (int y = 0; y < S / 2; y++) {
            int32_t plus, minus;
            basis.pair(col, 8, y, plus, minus);
            tmp[y][u] = limitTmp(islow::descale(plus, kPass1Shift));
            tmp[S - 1 - y][u] = limitTmp(islow::descale(minus, kPass1Shift));
        }
    }
    for (int y = 0; y < S; y++) {
        uint8_t *dst = out + y * step;
        if (lastCol < 0) {
            // No coefficient at all.
            for (int x = 0; x < S; x++)
                dst[x] = islow::clampSample(0);
            continue;
        }
        for (int x = 0; x < S / 2; x++) {
            int32_t plus, minus;
            basis.pair(tmp[y], 1, x, plus, minus);
            dst[x] = islow::clampSample(islow::descale(plus, kPass2Shift));
            dst[S - 1 - x] = islow::clampSample(islow::descale(minus, kPass2Shift));
        }
    }
}

} // namespace

const int32_t (&reducedBasis4x4())[4][8]
{
    static const ReducedBasis<4> basis;
    return basis.m;
}

const int32_t (&reducedBasis2x2())[2][8]
{
    return basis2x2().m;
}

void buildReduce2x2(Reduce2x2Table &t, const uint16_t *qnt)
{
    const int32_t *m = basis2x2().m[0];
    for (int k = 0; k < 64; k++) {
        const int n = jpegtables::kZigzagToNatural[k];
        const int v = n >> 3, u = n & 7;
        Reduce2x2Table::Entry &e = t.at[k];
        e.q = int16_t(islow::quantFactor(qnt[n]));
        e.w = int16_t((kUsed2x2 >> n) & 1 ? m[v] : 0);
        e.sum = (v & 1) * 8 + u;
    }
}

void finishReduce2x2(const int32_t sums[16], int16_t px[4])
{
    static const int kUsedCols[5] = {0, 1, 3, 5, 7};
    const int32_t *m = basis2x2().m[0];
    int32_t tmp[2][8];
    for (int u : kUsedCols) {
        tmp[0][u] = limitTmp(islow::descale(sums[u] + sums[8 + u], kPass1Shift));
        tmp[1][u] = limitTmp(islow::descale(sums[u] - sums[8 + u], kPass1Shift));
    }
    for (int y = 0; y < 2; y++) {
        const int32_t *v = tmp[y];
        const int32_t e = m[0] * v[0];
        const int32_t o = m[1] * v[1] + m[3] * v[3] + m[5] * v[5] + m[7] * v[7];
        px[2 * y] = int16_t(islow::descale(e + o, kPass2Shift));
        px[2 * y + 1] = int16_t(islow::descale(e - o, kPass2Shift));
    }
}

void putReduced2x2(const int16_t px[4], uint8_t *out, int step)
{
    out[0] = islow::clampSample(px[0]);
    out[1] = islow::clampSample(px[1]);
    out[step] = islow::clampSample(px[2]);
    out[step + 1] = islow::clampSample(px[3]);
}

void idct8x8To4x4(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    idctReduced<4>(coef, qnt, out, step);
}

void idct8x8To2x2(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    idctReduced<2>(coef, qnt, out, step);
}

void idct8x8To1x1(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int)
{
    out[0] = dcSample(coef[0], qnt[0]);
}

} // namespace jpegdec
