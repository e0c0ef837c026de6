/*
 * Tests the alpha blur on one-row images with hand-picked alphas: the strength derived from each
 * radius, a row worked out by hand, work kept to the clipped rectangle, and alpha-only mode
 * keeping colour bytes. The two helpers turn alpha lists into images and back, so results compare
 * as plain vectors.
 */
#include "render/vgblur.h"

#include <gtest/gtest.h>

namespace {

// Makes an N x 1 premultiplied image of black pixels, one per listed alpha, set left to right.
QImage alphaRow(std::initializer_list<int> alphas)
{
    QImage image(int(alphas.size()), 1, QImage::Format_ARGB32_Premultiplied);
    int x = 0;
    for (int a : alphas)
        image.setPixel(x++, 0, qRgba(0, 0, 0, a));
    return image;
}

// Reads back the alpha of each pixel in row 0, left to right.
std::vector<int> alphas(const QImage &image)
{
    std::vector<int> out;
    for (int x = 0; x < image.width(); ++x)
        out.push_back(qAlpha(image.pixel(x, 0)));
    return out;
}

} // namespace

TEST(Blur, StrengthFollowsTheRadius)
{
    // Negative and zero radii both give strength 16, and large radii bottom out at 1.
    struct Row { int radius; int strength; } rows[] = {
        {-3, 16}, {0, 16}, {1, 14}, {2, 10}, {6, 5}, {10, 3}, {17, 2}, {18, 1}, {1000, 1},
    };
    for (const Row &r : rows)
        EXPECT_EQ(vgBlurStrength(r.radius), r.strength) << "radius " << r.radius;
}

TEST(Blur, OneRowByHand)
{
    // Strength 5: right pass 255,0,0 -> 255,175,120; left pass -> 174,137,120
    // (accumulators in sixteenths, steps truncated towards zero).
    const QImage out = vgBlurred(alphaRow({255, 0, 0}), QRect(0, 0, 3, 1), 6, true);
    EXPECT_EQ(alphas(out), (std::vector<int>{174, 137, 120}));
}

TEST(Blur, TreatsOnlyTheRectangleAndOnlyWithStrength)
{
    const QImage src = alphaRow({255, 0, 0, 255});
    struct Row { const char *what; QRect rect; int radius; std::vector<int> expected; } rows[] = {
        {"radius 0 is strength 16: unchanged", QRect(0, 0, 4, 1), 0, {255, 0, 0, 255}},
        {"rectangle outside the image", QRect(10, 10, 5, 5), 6, {255, 0, 0, 255}},
        {"empty rectangle", QRect(), 6, {255, 0, 0, 255}},
        // Inside: right pass 0,255 -> 0,79; left pass -> 54,79.
        {"pixels outside the rectangle keep their values", QRect(2, 0, 2, 1), 6, {255, 0, 54, 79}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(alphas(vgBlurred(src, r.rect, r.radius, true)), r.expected) << r.what;
}

TEST(Blur, RectangleReachingPastTheImageIsClipped)
{
    // Only the part inside the image is treated; nothing is read or written outside it.
    const QImage out = vgBlurred(alphaRow({255, 0, 0}), QRect(-5, -5, 100, 100), 6, true);
    // Clipped to the image, the rectangle covers the whole three-pixel row, so the result matches
    // OneRowByHand.
    EXPECT_EQ(alphas(out), (std::vector<int>{174, 137, 120}));
}

TEST(Blur, AlphaOnlyKeepsColourBytes)
{
    QImage src(2, 1, QImage::Format_ARGB32_Premultiplied);
    src.setPixel(0, 0, qRgba(200, 100, 50, 255));
    src.setPixel(1, 0, qRgba(0, 0, 0, 0));
    const QImage alphaOnly = vgBlurred(src, src.rect(), 6, true);
    const QImage all = vgBlurred(src, src.rect(), 6, false);
    // In alpha-only mode, pixel 1 gains alpha but keeps red 0. The full blur spreads red into it
    // too.
    EXPECT_EQ(qRed(alphaOnly.pixel(1, 0)), 0);
    EXPECT_GT(qAlpha(alphaOnly.pixel(1, 0)), 0);
    EXPECT_GT(qRed(all.pixel(1, 0)), 0);
    EXPECT_EQ(all.format(), QImage::Format_ARGB32_Premultiplied);
}
