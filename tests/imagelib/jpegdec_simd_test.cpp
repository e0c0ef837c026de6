// The decoder's vector kernels against the plain ones: the same bytes for
// ordinary and hostile inputs, and nothing written past a row or block.
#include "imagelib/jpeg/jpegdec_p.h"
#include "imagelib/jpeg/stdtables.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using jpegdec::DecoderKernels;

// Pairs a level with the name that SCOPED_TRACE prints, so a failure shows which kernel set
// produced it.
struct Level {
    const char *name;
    vgsimd::SimdLevel level;
};

// The vector levels this processor has (the plain set is the reference).
std::vector<Level> vectorLevels()
{
    // Each level is added only if the detected level reaches it. On a processor with neither level
    // the list is empty, and the comparison tests loop zero times.
    std::vector<Level> v;
    if (vgsimd::detectedSimdLevel() >= vgsimd::SimdSse2)
        v.push_back({"sse2", vgsimd::SimdSse2});
    if (vgsimd::detectedSimdLevel() >= vgsimd::SimdAvx2)
        v.push_back({"avx2", vgsimd::SimdAvx2});
    return v;
}

// Buffers are filled with this byte before each kernel call. A guard byte that no longer holds it
// shows a write outside the row or block.
constexpr uint8_t kGuard = 0xa5;

} // namespace

TEST(JpegDecoderSimd, InverseDctMatchesPlainBitForBit)
{
    const DecoderKernels &plain = jpegdec::plainDecoderKernels();
    std::mt19937 rng(11);
    for (const Level &l : vectorLevels()) {
        SCOPED_TRACE(l.name);
        const DecoderKernels &k = jpegdec::decoderKernelsFor(l.level);
        // If a level handed back the plain functions, every comparison below would test the plain
        // code against itself, so each transform must be a different function.
        ASSERT_NE(k.idct8x8, plain.idct8x8);
        ASSERT_NE(k.idct4x4, plain.idct4x4);
        ASSERT_NE(k.idct2x2, plain.idct2x2);
        // Photo-like blocks, then hostile ones that saturate every stage.
        for (int trial = 0; trial < 4000; trial++) {
            // The first 2000 trials are photo-like. The later ones take quantisers over the whole
            // uint16_t range and every coefficient at full int16_t range.
            const bool hostile = trial >= 2000;
            int16_t coef[64] = {};
            uint16_t q[64];
            // Every tenth block has its DC coefficient alone (the flat shortcuts).
            const bool dcOnly = trial % 10 == 0;
            for (int i = 0; i < 64; i++) {
                q[i] = hostile ? uint16_t(rng()) : uint16_t(1 + rng() % 60);
                // Ordinary blocks fill about one coefficient in four with values from -30 to 30.
                // On a DC-only trial only index 0 can be set.
                if ((hostile || rng() % 4 == 0) && (i == 0 || !dcOnly))
                    coef[i] = hostile ? int16_t(rng()) : int16_t(int(rng() % 61) - 30);
            }
            // Eight rows with a stride of 24. Output starts at column 4, so columns 0-3 and
            // everything from 4 + side onward stay guard bytes.
            uint8_t a[8 * 24], b[8 * 24];
            // The full, the 1/2 and the 1/4 transform, each inside a guarded 8-row window.
            const struct { jpegdec::IdctFn p, v; int side; } forms[] = {
                {plain.idct8x8, k.idct8x8, 8}, {plain.idct4x4, k.idct4x4, 4}, {plain.idct2x2, k.idct2x2, 2}};
            for (const auto &f : forms) {
                std::fill(a, a + sizeof a, kGuard);
                std::fill(b, b + sizeof b, kGuard);
                // For side 4, only rows 0-3 and columns 4-7 may change. The loop below checks
                // every other byte of the 192 in the vector output.
                f.p(coef, q, a + 4, 24);
                f.v(coef, q, b + 4, 24);
                ASSERT_TRUE(std::equal(a, a + sizeof a, b)) << "trial " << trial << " side " << f.side;
                for (int r = 0; r < 8; r++) {
                    for (int c = 0; c < 24; c++) {
                        // A byte is outside the written square if its row is at or past side, or
                        // its column is left of 4 or at or past 4 + side.
                        if (r >= f.side || c < 4 || c >= 4 + f.side) {
                            ASSERT_EQ(b[r * 24 + c], kGuard);
                        }
                    }
                }
            }
            // The 2x2 form as 4:2:0 chroma at 1/8 takes it while decoding:
            // sums in zig-zag order, then the level's second step.
            Reduce2x2Table table;
            jpegdec::buildReduce2x2(table, q);
            // The sums start at zero because addReduce2x2 is called only for non-zero
            // coefficients.
            alignas(32) int32_t sums[16] = {};
            for (int z = 0; z < 64; z++)
                if (const int v = coef[jpegtables::kZigzagToNatural[z]])
                    jpegdec::addReduce2x2(sums, table, z, v);
            int16_t px[4];
            k.finish2x2(sums, px);
            uint8_t whole[4], reduced[4];
            // A stride of 2 packs the 2x2 result into four bytes. The reduced path must give
            // exactly these four.
            plain.idct2x2(coef, q, whole, 2);
            jpegdec::putReduced2x2(px, reduced, 2);
            ASSERT_TRUE(std::equal(whole, whole + 4, reduced)) << "trial " << trial;
        }
    }
}

TEST(JpegDecoderSimd, ColourRowsMatchPlainAndStayInsideTheRow)
{
    const DecoderKernels &plain = jpegdec::plainDecoderKernels();
    std::mt19937 rng(5);
    // The widths sit on both sides of 16 and 32, and of larger values, so that whole vector steps
    // and the leftover tail both run.
    const int widths[] = {1, 2, 15, 16, 17, 18, 19, 31, 32, 33, 34, 35, 47, 64, 66, 67, 100, 257};
    for (const Level &l : vectorLevels()) {
        const DecoderKernels &k = jpegdec::decoderKernelsFor(l.level);
        for (int target = 0; target < 4; target++) {
            // Targets from YccToRgba upward write four bytes per pixel, the others three.
            const int n = target >= jpegdec::YccToRgba ? 4 : 3;
            for (int w : widths) {
                SCOPED_TRACE(std::string(l.name) + " target " + std::to_string(target) + " width "
                             + std::to_string(w));
                std::vector<uint8_t> planes[3];
                for (auto &p : planes) {
                    p.resize(size_t(w));
                    for (auto &v : p)
                        v = uint8_t(rng());
                }
                // Extremes of the chroma range at the start.
                planes[1][0] = 0;
                planes[2][0] = 255;
                const uint8_t *src[3] = {planes[0].data(), planes[1].data(), planes[2].data()};
                // 64 guard bytes follow the w * n bytes the kernel may write.
                std::vector<uint8_t> a(size_t(w) * n + 64, kGuard), b(a);
                plain.ycc[target](src, a.data(), w, 255);
                k.ycc[target](src, b.data(), w, 255);
                ASSERT_EQ(a, b);
                for (size_t i = size_t(w) * n; i < b.size(); i++)
                    ASSERT_EQ(b[i], kGuard);
            }
        }
    }
}

TEST(JpegDecoderSimd, UpsamplingMatchesPlainAndStaysInsideTheRow)
{
    const DecoderKernels &plain = jpegdec::plainDecoderKernels();
    std::mt19937 rng(9);
    for (const Level &l : vectorLevels()) {
        const DecoderKernels &k = jpegdec::decoderKernelsFor(l.level);
        for (int w = 1; w <= 80; w++) {
            SCOPED_TRACE(std::string(l.name) + " width " + std::to_string(w));
            std::vector<uint8_t> nearRow(static_cast<size_t>(w)), farRow(static_cast<size_t>(w));
            for (int i = 0; i < w; i++) {
                nearRow[size_t(i)] = uint8_t(rng());
                // Every third far-row sample, starting at index 0, is 255. The rest are random.
                farRow[size_t(i)] = uint8_t(i % 3 ? rng() : 255);
            }
            // Doubling horizontally gives 2w output bytes, followed by 48 guard bytes.
            std::vector<uint8_t> a(size_t(2 * w) + 48, kGuard), b(a);
            plain.h2v1(nearRow.data(), w, a.data());
            k.h2v1(nearRow.data(), w, b.data());
            ASSERT_EQ(a, b) << "h2v1";
            std::fill(a.begin(), a.end(), kGuard);
            std::fill(b.begin(), b.end(), kGuard);
            plain.h2v2(nearRow.data(), farRow.data(), w, a.data());
            k.h2v2(nearRow.data(), farRow.data(), w, b.data());
            ASSERT_EQ(a, b) << "h2v2";
            // The guard is checked after h2v2 only. The h2v1 output is checked just by its match
            // with the plain output.
            for (size_t i = size_t(2 * w); i < b.size(); i++)
                ASSERT_EQ(b[i], kGuard);
        }
    }
}

// PB_SIMD lowers the level; the kernel set follows it.
TEST(JpegDecoderSimd, LevelChoosesTheKernelSet)
{
    // Level None gives the plain set itself, at the same address, not a copy.
    EXPECT_EQ(&jpegdec::decoderKernelsFor(vgsimd::SimdNone), &jpegdec::plainDecoderKernels());
    // The default set follows simdLevel(), which can sit below the detected level. The other tests
    // use decoderKernelsFor, so they cover every detected level whatever the default is.
    EXPECT_EQ(&jpegdec::decoderKernels(), &jpegdec::decoderKernelsFor(vgsimd::simdLevel()));
}
