// The owning pixel holder: moves hand the planes over, the old planes of a
// target are freed, and functions that write into their own source work on
// a copy first. Leaks and double frees show under ASan (scripts/imagelib-checks.sh).
#include "imagelib/imagelib.h"
#include "streamtest_helpers.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

static_assert(!std::is_copy_constructible<lvgptr_2>::value && !std::is_copy_assignable<lvgptr_2>::value,
              "a copy would free the planes twice");
static_assert(std::is_nothrow_move_constructible<lvgptr_2>::value && std::is_nothrow_move_assignable<lvgptr_2>::value,
              "holders move inside containers and result records");

namespace {

using imagetest::Bytes;

// A moved-from or reset holder must have both pointers null and both sizes zero. Checking data
// alone would pass a holder that still claims a mask.
bool isEmpty(const lvgptr_2 &h)
{
    return !h.data && !h.ext && h.dataSize == 0 && h.extSize == 0;
}

} // namespace

TEST(Holder, MovesHandThePlanesOverAndFreeTheTargetsOldOnes)
{
    const Bytes pixels(12, 7), mask(3, 9);
    lvgptr_2 a = imagetest::holderOf(pixels, &mask);
    unsigned char *data = a.data;
    unsigned char *ext = a.ext;

    // Comparing pointers rather than bytes shows that the planes themselves changed owner, not a
    // copy of them.
    lvgptr_2 b(std::move(a));
    EXPECT_TRUE(isEmpty(a));
    EXPECT_EQ(b.data, data);
    EXPECT_EQ(b.ext, ext);
    EXPECT_EQ(b.dataSize, 12);
    EXPECT_EQ(b.extSize, 3);

    lvgptr_2 c = imagetest::holderOf(Bytes(5, 1));  // its plane is freed by the assignment
    c = std::move(b);
    EXPECT_TRUE(isEmpty(b));
    EXPECT_EQ(c.data, data);

    // The self-move goes through a reference. The assignment must leave the planes in place rather
    // than free them and then keep the freed pointers.
    lvgptr_2 &self = c;
    c = std::move(self);
    EXPECT_EQ(c.data, data);
    EXPECT_EQ(c.ext, ext);

    c.reset();
    EXPECT_TRUE(isEmpty(c));
    c.reset();  // twice is harmless
}

TEST(Holder, FunctionsMayWriteIntoTheirOwnSource)
{
    Bytes rgb(40 * 30 * 3);
    // The bytes wrap modulo 256 (i = 20 gives 260, stored as 4), so neighbouring pixels differ and
    // a misplaced row would change the result.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint8_t(i * 13);

    struct Case {
        const char *what;
        bool (*call)(const lvgptr_2 &src, lvgptr_2 &dst);
    };
    // Each case is called twice: once with a separate destination and once with one holder as both
    // source and destination. The two results must match byte for byte.
    const Case cases[] = {
        {"resize to a metric",
         [](const lvgptr_2 &src, lvgptr_2 &dst) {
             int w = 0, h = 0;
             return resizeImage(src, 40, 30, VG_IM_RGB, dst, w, h, 20, false);
         }},
        {"resize to a size",
         [](const lvgptr_2 &src, lvgptr_2 &dst) { return resizeImage(src, 40, 30, VG_IM_RGB, dst, 8, 6, true); }},
        {"power-of-two canvas",
         [](const lvgptr_2 &src, lvgptr_2 &dst) {
             int w = 0, h = 0;
             return getP2Image(src, 40, 30, VG_IM_RGB, dst, w, h);
         }},
        {"aligned rows",
         [](const lvgptr_2 &src, lvgptr_2 &dst) { return getAlignPageImage(src, 40, 30, VG_IM_RGB, dst); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const lvgptr_2 source = imagetest::holderOf(rgb);
        lvgptr_2 apart;
        ASSERT_TRUE(c.call(source, apart)) << getLibVgErrorStr();
        lvgptr_2 image = imagetest::holderOf(rgb);
        // Here the same holder is both arguments, so the function must finish reading the source
        // before it replaces the destination's planes.
        ASSERT_TRUE(c.call(image, image)) << getLibVgErrorStr();
        ASSERT_EQ(image.dataSize, apart.dataSize);
        EXPECT_EQ(Bytes(image.data, image.data + image.dataSize), Bytes(apart.data, apart.data + apart.dataSize));
    }
}
