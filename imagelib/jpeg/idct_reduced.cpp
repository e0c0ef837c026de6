// Inverse DCT reduced to 4x4, 2x2 and 1x1 inside the transform: each output
// sample is the 8x8 block's cosine series evaluated at the centre of the
// 2x2 (4x4) pixel group it stands for.
#include "jpegdec_p.h"

#include <cmath>

namespace jpegdec {
namespace {

constexpr int kBits = 13;

// Basis of an S-point output: m[x][u] = C(u)/2 cos((2x'+1) u pi / 16) with
// x' the centre of output sample x on the 8-sample grid.
template <int S>
struct ReducedBasis {
    int64_t m[S][8];
    ReducedBasis()
    {
        const double pi = 3.14159265358979323846;
        const double group = 8.0 / S;
        for (int x = 0; x < S; x++) {
            double centre = group * x + (group - 1) / 2;
            for (int u = 0; u < 8; u++) {
                double cu = u == 0 ? std::sqrt(0.5) : 1.0;
                double v = cu / 2 * std::cos((2 * centre + 1) * u * pi / 16);
                m[x][u] = int64_t(std::lround(v * (1 << kBits)));
            }
        }
    }
};

template <int S>
void idctReduced(const int16_t *coef, const uint16_t *qnt, uint8_t *out, int step)
{
    static const ReducedBasis<S> basis;  // built once, read-only afterwards
    int64_t in[64];
    for (int i = 0; i < 64; i++)
        in[i] = int64_t(coef[i]) * qnt[i];
    // Columns: tmp[y][u] = sum_v m[y][v] * F[v][u].
    int64_t tmp[S][8];
    for (int u = 0; u < 8; u++)
        for (int y = 0; y < S; y++) {
            int64_t acc = 0;
            for (int v = 0; v < 8; v++)
                acc += basis.m[y][v] * in[v * 8 + u];
            tmp[y][u] = acc;
        }
    for (int y = 0; y < S; y++) {
        uint8_t *dst = out + y * step;
        for (int x = 0; x < S; x++) {
            int64_t acc = 0;
            for (int u = 0; u < 8; u++)
                acc += basis.m[x][u] * tmp[y][u];
            int64_t v = ((acc + (int64_t(1) << (2 * kBits - 1))) >> (2 * kBits)) + 128;
            dst[x] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    }
}

} // namespace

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
    int64_t v = ((int64_t(coef[0]) * qnt[0]) >> 3) + 128;
    out[0] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace jpegdec
