// Texture capability flags from the extension string and the switches, and
// the power-of-two helper: no GL needed.
#include "render/cvggl.h"

#include <gtest/gtest.h>

namespace {

// Holds every extension the rows look for, for the rows that need all capabilities present.
const QByteArray kAll = "GL_ARB_multitexture GL_ARB_texture_non_power_of_two GL_ARB_pixel_buffer_object "
                        "GL_SGIS_generate_mipmap";

} // namespace

TEST(GLFlags, SwitchesAndExtensions)
{
    // Each row pairs an extension string and an argument list with the four flags decideFlags must
    // give, each row testing one switch or matching rule.
    struct Row
    {
        const char *what;
        QByteArray extensions;
        QStringList args;
        bool mipmap, hardMipmap, nonPowerOfTwo, pixelBufferObject;
    } rows[] = {
        {"no switch", kAll, {"editor"}, true, false, true, true},
        {"hard mipmap", kAll, {"editor", "-enableHardMipmap"}, true, true, true, true},
        {"hard mipmap without the extension", "GL_ARB_texture_non_power_of_two", {"-enableHardMipmap"},
         true, false, true, false},
        {"no mipmap wins over hard", kAll, {"-disableMipmap", "-enableHardMipmap"}, false, false, true, true},
        {"no npot", kAll, {"-disableNonPowOfTwo"}, true, false, false, true},
        {"no pbo", kAll, {"-disablePBO"}, true, false, true, false},
        {"a switch in other letters has no effect", kAll, {"-disablepbo"}, true, false, true, true},
        {"a switch must be a whole argument", kAll, {"-disablePBO=1"}, true, false, true, true},
        {"extensions in any letter case", "gl_arb_texture_non_power_of_two GL_ARB_PIXEL_BUFFER_OBJECT", {},
         true, false, true, true},
        {"no extension string", QByteArray(), {}, true, false, false, false},
    };
    for (const Row &r : rows) {
        // decideFlags is static and takes the string and arguments directly, so no context or GL
        // call is needed.
        const CVGGLFlags f = CVGGL::decideFlags(r.extensions, r.args);
        EXPECT_EQ(f.mipmap, r.mipmap) << r.what;
        EXPECT_EQ(f.hardMipmap, r.hardMipmap) << r.what;
        EXPECT_EQ(f.nonPowerOfTwo, r.nonPowerOfTwo) << r.what;
        EXPECT_EQ(f.pixelBufferObject, r.pixelBufferObject) << r.what;
    }
}

TEST(GLFlags, NextPowerOfTwo)
{
    // Exact powers map to themselves and others round up, e.g. 1025 to 2048; zero, negatives and
    // anything above 1 << 30, for which no larger int power of two exists, give 0.
    struct Row { int n, p2; } rows[] = {
        {1, 1}, {2, 2}, {3, 4}, {64, 64}, {1025, 2048}, {(1 << 30) - 1, 1 << 30}, {1 << 30, 1 << 30},
        {0, 0}, {-1, 0}, {INT_MIN, 0}, {(1 << 30) + 1, 0}, {INT_MAX, 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(CVGGL::getNextP2(r.n), r.p2) << r.n;
}
