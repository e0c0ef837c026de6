// Separable fixed-point resampling of one plane: filter tables, the row
// driver and the plain kernels (the reference the vector kernels must match).
#include "resize_p.h"

#include <cmath>
#include <cstring>

namespace vgresize {

namespace {

// Each area of the work block starts a multiple of 32 bytes from its base.
constexpr int64_t kAlign = 32;

int64_t alignUp(int64_t n, int64_t a)
{
    // Rounds n up to a multiple of a: alignUp(5, 4) is 8, and alignUp(8, 4) stays 8.
    return (n + a - 1) / a * a;
}

// Source samples one output sample can touch, before edge folding.
int tapsFor(Method method, double factor, int length)
{
    double taps;
    switch (method) {
    case Linear: taps = 2; break;
    case Cubic: taps = 4; break;
    // For Super, a factor of 0.5 gives ceil(2) + 1 = 3 taps, the extra one for a span that starts
    // inside a sample. The 1e-9 keeps a ratio like 3.0000000001 at 3.
    default: taps = std::ceil(1.0 / factor - 1e-9) + 1; break;
    }
    // More taps than samples are cut to the axis length; a zero factor gives infinity, which is
    // also cut.
    if (!(taps < length))  // also catches an infinite ratio
        return length;
    return int(taps);
}

// Keys cubic convolution kernel, a = -0.5.
double keys(double x)
{
    const double a = -0.5;
    x = std::fabs(x);
    if (x <= 1)
        return ((a + 2) * x - (a + 3)) * x * x + 1;
    if (x < 2)
        return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
    return 0;
}

int clampIndex(double i, int length)
{
    if (i < 0)
        return 0;
    if (i > length - 1)
        return length - 1;
    return int(i);
}

struct Layout {
    int64_t xStart, xWeights, xQuads, yStart, yWeights, ring, zeroRow, rowPtrs, srcRow, scratch, total;
    int tapsX, strideX, tapsY, strideY, interElems, srcRowBytes;
};

Layout layoutFor(const Job &job)
{
    Layout l{};
    l.tapsX = tapsFor(job.method, job.factorX, job.width);
    l.tapsY = tapsFor(job.method, job.factorY, job.height);
    // Weights per output sample are padded to groups of four int16: 3 taps give a stride of 4, and
    // the padding weights stay 0.
    l.strideX = int(alignUp(l.tapsX, 4));
    l.strideY = int(alignUp(l.tapsY, 4));
    // int16 elements of one horizontally filtered row, with kInterPad of slack, rounded to 16.
    l.interElems = int(alignUp(int64_t(job.newWidth) * job.channels + kInterPad, 16));
    l.srcRowBytes = int(alignUp((int64_t(job.width) + 3) * job.channels + kRowPad, kAlign));
    int64_t at = 0;
    // Hands out offsets in order, each area rounded up to kAlign: 10 output columns take 40 bytes
    // of starts, so the weights begin at 64.
    auto take = [&at](int64_t bytes) {
        int64_t here = at;
        at += alignUp(bytes, kAlign);
        return here;
    };
    l.xStart = take(int64_t(job.newWidth) * 4);
    l.xWeights = take(int64_t(job.newWidth) * l.strideX * 2);
    l.xQuads = take(int64_t(job.newWidth) * l.strideX * 8);
    l.yStart = take(int64_t(job.newHeight) * 4);
    l.yWeights = take(int64_t(job.newHeight) * l.strideY * 2);
    // A ring of tapsY filtered rows, the vertical window of one output row.
    l.ring = take(int64_t(l.tapsY) * l.interElems * 2);
    l.zeroRow = take(int64_t(l.interElems) * 2);
    // The vertical kernel gets up to strideY row pointers, since the tap count rounded to even
    // never exceeds it rounded to four.
    l.rowPtrs = take(int64_t(l.strideY) * int64_t(sizeof(int16_t *)));
    l.srcRow = take(l.srcRowBytes);
    l.scratch = take(int64_t(l.strideX > l.strideY ? l.strideX : l.strideY) * int64_t(sizeof(double)));
    l.total = at;
    return l;
}

// Fills one axis: output sample o covers source samples by the method's rule,
// samples outside the source are folded onto its edge (edge replication), and
// the weights are quantised to sum exactly to 1 << kWeightBits, so a constant
// plane stays constant.
void buildAxis(AxisFilter &axis, int length, int outLength, double factor, Method method, double *w)
{
    const int taps = axis.taps;
    for (int o = 0; o < outLength; ++o) {
        for (int k = 0; k < axis.stride; ++k)
            w[k] = 0;
        int start = 0;
        // Indices relative to the window start are clamped into [0, taps), so weight falling
        // before or after the window is added to its first or last tap.
        auto put = [&](int index, double weight) {
            int k = index - start;
            if (k < 0)
                k = 0;
            if (k >= taps)
                k = taps - 1;
            w[k] += weight;
        };
        if (method == Super) {
            // Area-weighted mean of the source span [o / f, (o + 1) / f), cut to the source.
            double a = o / factor;
            double b = (o + 1) / factor;
            if (b > length)
                b = length;
            // An empty span, with a not below b, puts the whole weight on one sample.
            if (!(b > a)) {
                start = clampIndex(std::floor(a), length);
                // Pulled back so the window start .. start + taps - 1 stays inside the source.
                if (start > length - taps)
                    start = length - taps;
                put(clampIndex(std::floor(a), length), 1);
            } else {
                const double span = b - a;
                int first = clampIndex(std::floor(a), length);
                // A sliver left over by rounding of the span is not a sample.
                if (first + 1 - a < span * 1e-9 && first + 1 < length)
                    ++first;
                start = first > length - taps ? length - taps : first;
                // Each sample gets its overlap with the span as a share. Factor 0.4 and o = 1 give
                // a = 2.5 and b = 5, so samples 2, 3 and 4 weigh 0.2, 0.4 and 0.4.
                for (int i = first; i < length && i < b; ++i) {
                    double lo = i > a ? i : a;
                    double hi = i + 1 < b ? i + 1 : b;
                    if (hi - lo > span * 1e-9)
                        put(i, (hi - lo) / span);
                }
            }
        } else {
            // Pixel centres: source position of output centre o.
            const double centre = (o + 0.5) / factor - 0.5;
            // With factor 2 and o = 0 the centre is -0.25, so base is -1 and t is 0.75. In Linear
            // both taps clamp to sample 0, which gets the whole weight.
            const double base = std::floor(centre);
            const double t = centre - base;
            const int first = method == Cubic ? -1 : 0;
            start = clampIndex(base + first, length);
            if (start > length - taps)
                start = length - taps;
            if (method == Cubic) {
                for (int k = -1; k <= 2; ++k)
                    put(clampIndex(base + k, length), keys(t - k));
            } else {
                put(clampIndex(base, length), 1 - t);
                put(clampIndex(base + 1, length), t);
            }
        }

        double sum = 0;
        for (int k = 0; k < taps; ++k)
            sum += w[k];
        // A window with no weight copies its first sample.
        if (sum == 0) {
            w[0] = 1;
            sum = 1;
        }
        int16_t *q = axis.weights + int64_t(o) * axis.stride;
        int total = 0;
        int largest = 0;
        for (int k = 0; k < axis.stride; ++k) {
            q[k] = k < taps ? int16_t(std::lround(w[k] / sum * (1 << kWeightBits))) : 0;
            total += q[k];
            if (std::abs(q[k]) > std::abs(q[largest]))
                largest = k;
        }
        // The rounding remainder goes to the largest weight, the first one on ties. Three equal
        // thirds leave one unit over or under, which lands on q[0].
        q[largest] = int16_t(q[largest] + ((1 << kWeightBits) - total));
        axis.start[o] = start;
    }
}

template <int C>
void horizontalPlain(const uint8_t *src, int16_t *dst, int outWidth, const AxisFilter &f)
{
    horizontalRange(src, dst, 0, outWidth, C, f);
}

void verticalPlain(const int16_t *const *rows, const int16_t *weights, int n, uint8_t *dst, int count)
{
    verticalRange(rows, weights, n, dst, 0, count);
}

} // namespace

void horizontalRange(const uint8_t *src, int16_t *dst, int from, int to, int channels, const AxisFilter &f)
{
    // Half a unit is added so the shift rounds to nearest.
    const int round = 1 << (kHorizontalShift - 1);
    for (int x = from; x < to; ++x) {
        const uint8_t *p = src + int64_t(f.start[x]) * channels;
        const int16_t *w = f.weights + int64_t(x) * f.stride;
        for (int c = 0; c < channels; ++c) {
            int32_t acc = round;
            for (int k = 0; k < f.taps; ++k)
                acc += int32_t(p[k * channels + c]) * w[k];
            dst[int64_t(x) * channels + c] = int16_t(acc >> kHorizontalShift);
        }
    }
}

void verticalRange(const int16_t *const *rows, const int16_t *weights, int n, uint8_t *dst, int from, int to)
{
    const int32_t round = 1 << (kVerticalShift - 1);
    for (int i = from; i < to; ++i) {
        int32_t acc = round;
        for (int k = 0; k < n; ++k)
            acc += int32_t(rows[k][i]) * weights[k];
        acc >>= kVerticalShift;
        // Cubic's negative lobes can overshoot, so the sum is clamped to 0-255.
        dst[i] = uint8_t(acc < 0 ? 0 : acc > 255 ? 255 : acc);
    }
}

const Kernels &plainKernels()
{
    // Only 1, 3 and 4 channels have a horizontal kernel.
    static const Kernels kernels = {horizontalPlain<1>, horizontalPlain<3>, horizontalPlain<4>, verticalPlain};
    return kernels;
}

const Kernels &kernelsFor(vgsimd::SimdLevel level)
{
    if (level >= vgsimd::SimdAvx2)
        return avx2Kernels();
    if (level >= vgsimd::SimdSse2)
        return sse2Kernels();
    return plainKernels();
}

int64_t workBytes(const Job &job)
{
    const int64_t total = layoutFor(job).total;
    // -1 marks a block larger than INT32_MAX bytes.
    return total > INT32_MAX ? -1 : total;
}

void resample(const Job &job, const Kernels &kernels, void *work)
{
    const Layout l = layoutFor(job);
    auto *base = static_cast<unsigned char *>(work);
    AxisFilter fx, fy;
    fx.taps = l.tapsX;
    fx.stride = l.strideX;
    fx.start = reinterpret_cast<int32_t *>(base + l.xStart);
    fx.weights = reinterpret_cast<int16_t *>(base + l.xWeights);
    fy.taps = l.tapsY;
    fy.stride = l.strideY;
    fy.start = reinterpret_cast<int32_t *>(base + l.yStart);
    fy.weights = reinterpret_cast<int16_t *>(base + l.yWeights);
    auto *scratch = reinterpret_cast<double *>(base + l.scratch);
    buildAxis(fx, job.width, job.newWidth, job.factorX, job.method, scratch);
    fx.quadWeights = reinterpret_cast<int32_t *>(base + l.xQuads);
    for (int64_t q = 0; q < int64_t(job.newWidth) * l.strideX / 4; ++q) {
        int32_t pairs[2];
        std::memcpy(pairs, fx.weights + q * 4, sizeof pairs);
        // Each group of four int16 weights is read as two int32 pairs, w0 w1 and w2 w3; the first
        // pair fills four int32 slots, then the second fills the next four.
        for (int i = 0; i < 8; ++i)
            fx.quadWeights[q * 8 + i] = pairs[i / 4];
    }
    buildAxis(fy, job.height, job.newHeight, job.factorY, job.method, scratch);

    auto *ring = reinterpret_cast<int16_t *>(base + l.ring);
    auto *zeroRow = reinterpret_cast<int16_t *>(base + l.zeroRow);
    auto **rows = reinterpret_cast<const int16_t **>(base + l.rowPtrs);
    auto *srcCopy = base + l.srcRow;
    // The zero row pads an odd tap count up to the even count in pairs. Its weight is also 0,
    // since buildAxis leaves the stride padding at zero.
    std::memset(zeroRow, 0, size_t(l.interElems) * 2);

    const int c = job.channels;
    const HorizontalFn horizontal = c == 1 ? kernels.horizontal1 : c == 3 ? kernels.horizontal3 : kernels.horizontal4;
    const int64_t rowBytes = int64_t(job.width) * c;
    const int outRowBytes = job.newWidth * c;
    const int pairs = int(alignUp(l.tapsY, 2));

    int next = 0;  // next source row to filter horizontally
    for (int y = 0; y < job.newHeight; ++y) {
        const int first = fy.start[y];
        if (next < first)
            next = first;  // rows no output sample needs
        // Rows already in the ring are not filtered again. Row n lives in slot n % tapsY, so with
        // 4 taps rows 5 to 8 use slots 1, 2, 3 and 0.
        for (; next < first + l.tapsY; ++next) {
            const uint8_t *row = job.src + next * rowBytes;
            // Vector loads read past the window: the last rows go through a padded copy.
            if ((int64_t(job.height) - 1 - next) * rowBytes < kRowPad) {
                std::memcpy(srcCopy, row, size_t(rowBytes));
                // The copy's padding is zeroed so reads past the row see no stale bytes.
                std::memset(srcCopy + rowBytes, 0, size_t(l.srcRowBytes - rowBytes));
                row = srcCopy;
            }
            horizontal(row, ring + int64_t(next % l.tapsY) * l.interElems, job.newWidth, fx);
        }
        for (int k = 0; k < pairs; ++k)
            rows[k] = k < l.tapsY ? ring + int64_t((first + k) % l.tapsY) * l.interElems : zeroRow;
        kernels.vertical(rows, fy.weights + int64_t(y) * l.strideY, pairs, job.dst + int64_t(y) * outRowBytes,
                         outRowBytes);
    }
}

} // namespace vgresize
