// Textures without GL: decode sizes, mask companions and boxes, bad input.
#include "rendertest_helpers.h"

#include "render/cvggl.h"
#include "render/cvgtexture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

TEST(Texture, WantedSize)
{
    // With 4 levels, 1024 x 10 keeps 1024 while 1023 x 10 halves to 512, and even 1 x 1 asks 128;
    // with 1 level 100 x 50 gets the full 1024 instead of 128.
    struct Row { int w, h, size, levels, wanted; } rows[] = {
        {2000, 1000, 1024, 4, 1024}, {600, 400, 1024, 4, 512}, {300, 200, 1024, 4, 256},
        {100, 50, 1024, 4, 128},     {100, 50, 1024, 1, 1024},  {1024, 10, 1024, 4, 1024},
        {1023, 10, 1024, 4, 512},    {1, 1, 1024, 4, 128},
    };
    for (const Row &r : rows)
        EXPECT_EQ(CVGTexture::wantedSize(r.w, r.h, r.size, r.levels), r.wanted) << r.w << "x" << r.h;
}

TEST(Texture, MaskCompanionPath)
{
    // The last three characters give way to "pna": "jpg" becomes "pna", while ".jpeg" keeps its
    // ".j".
    EXPECT_EQ(CVGTexture::maskPath("/p/holiday.jpg"), "/p/holiday.pna");
    EXPECT_EQ(CVGTexture::maskPath("/p/holiday.jpeg"), "/p/holiday.jpna");
    // The companion stays beside its picture: a name of three characters is
    // replaced whole, a shorter one has none (the cut would reach the folder).
    EXPECT_EQ(CVGTexture::maskPath("/p/abc"), "/p/pna");
    EXPECT_EQ(CVGTexture::maskPath("/p/ab"), "");
    EXPECT_EQ(CVGTexture::maskPath("ab"), "");
}

TEST(Texture, MaskBoxIncludesItsLastRowAndColumn)
{
    struct Row { const char *what; QRect ink; QRectF box; } rows[] = {
        {"columns 10-19, rows 40-59 of 100", QRect(10, 40, 10, 20), QRectF(0.1, 0.4, 0.1, 0.2)},
        {"one pixel", QRect(99, 0, 1, 1), QRectF(0.99, 0, 0.01, 0.01)},
        {"everything", QRect(0, 0, 100, 100), QRectF(0, 0, 1, 1)},
        {"nothing", QRect(), QRectF(0, 0, 0, 0)},
    };
    for (const Row &r : rows) {
        // A fresh 100 x 100 mask for each row; for the null QRect the loops never run, as its
        // bottom lies above its top.
        std::vector<unsigned char> mask(100 * 100, 0);
        for (int y = r.ink.top(); y <= r.ink.bottom(); ++y)
            for (int x = r.ink.left(); x <= r.ink.right(); ++x)
                mask[size_t(y) * 100 + size_t(x)] = 7;
        // The box is in fractions of the mask: columns 10-19 give x 10/100 and width (19 + 1 -
        // 10)/100 = 0.1, so the last column counts.
        const QRectF box = CVGTexture::maskBox(mask.data(), 100, 100);
        EXPECT_NEAR(box.x(), r.box.x(), 1e-12) << r.what;
        EXPECT_NEAR(box.y(), r.box.y(), 1e-12) << r.what;
        EXPECT_NEAR(box.width(), r.box.width(), 1e-12) << r.what;
        EXPECT_NEAR(box.height(), r.box.height(), 1e-12) << r.what;
    }
}

namespace {

void putU32(QByteArray &b, quint32 v)
{
    // Big-endian, as PNG stores its integers.
    for (int s = 24; s >= 0; s -= 8)
        b.append(char((v >> s) & 0xFF));
}

// A PNG whose header declares `side` x `side` pixels, with a tiny IDAT.
QByteArray hugePng(quint32 side)
{
    // The PNG signature, then chunks of length, type, data and a CRC over type and data; the IHDR
    // data is 13 bytes.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr("IHDR");
    putU32(ihdr, side);
    putU32(ihdr, side);
    ihdr.append("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    putU32(png, 13);
    png.append(ihdr);
    putU32(png, quint32(crc32(0, reinterpret_cast<const Bytef *>(ihdr.constData()), uInt(ihdr.size()))));
    QByteArray idat("IDAT");
    idat.append("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9);
    // The length counts the data only, so the 4-byte type tag is taken off.
    putU32(png, quint32(idat.size() - 4));
    png.append(idat);
    putU32(png, quint32(crc32(0, reinterpret_cast<const Bytef *>(idat.constData()), uInt(idat.size()))));
    return png;
}

} // namespace

TEST(Texture, BadInputLeavesItEmptyWithAReason)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.jpg");
    // A real JPEG whose first third serves as the truncated row.
    ASSERT_TRUE(smoothImage(200, 100).save(good, "JPEG", 90));
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray jpeg = in.readAll();

    // The last two rows pass a good file with a size of 0 or below; the others pass 1024 with
    // broken bytes.
    struct Row { const char *what; QByteArray bytes; int size; } rows[] = {
        {"truncated JPEG", jpeg.left(jpeg.size() / 3), 1024},
        {"PNG declaring 100,000 px a side", hugePng(100000), 1024},
        {"empty file", QByteArray(), 1024},
        {"size 0 would decode the whole photo", jpeg, 0},
        {"negative size", jpeg, -5},
    };
    CVGGL gl(nullptr);
    for (const Row &r : rows) {
        const QString path = dir.filePath("bad");
        QFile out(path);
        // Truncate leaves no bytes of the previous row in the shared file.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(r.bytes);
        out.close();
        CVGTexture t(&gl, nullptr);
        // A good load first: a failure must empty the texture, not keep it.
        ASSERT_TRUE(t.loadFromFile(good, 64, 1));
        EXPECT_FALSE(t.loadFromFile(path, r.size, 4)) << r.what;
        // Each failure must leave a reason and reset every field the good load had set.
        EXPECT_FALSE(t.lastError().isEmpty()) << r.what;
        EXPECT_FALSE(t.loaded) << r.what;
        EXPECT_FALSE(t.colorPending) << r.what;
        EXPECT_EQ(t.pixels.data, nullptr) << r.what;
        EXPECT_EQ(t.width, 0) << r.what;
    }
    CVGTexture t(&gl, nullptr);
    EXPECT_FALSE(t.loadFromFile(dir.filePath("missing.jpg"), 1024, 4));
    // A missing file is named in the reason.
    EXPECT_TRUE(t.lastError().contains("missing.jpg"));
}

TEST(Texture, EverySourceLayoutLoadsAsFourBytesAPixel)
{
    QTemporaryDir dir;
    const QImage colour = smoothImage(40, 30);
    // smoothImage is opaque, so even the RGBA PNG is expected to load without alpha.
    struct Row { const char *what; QImage image; const char *format; const char *name; } rows[] = {
        {"grey JPEG", colour.convertToFormat(QImage::Format_Grayscale8), "JPEG", "g.jpg"},
        {"colour JPEG", colour, "JPEG", "c.jpg"},
        {"grey PNG", colour.convertToFormat(QImage::Format_Grayscale8), "PNG", "g.png"},
        {"RGB PNG", colour.convertToFormat(QImage::Format_RGB888), "PNG", "c.png"},
        {"RGBA PNG", colour, "PNG", "a.png"},
    };
    CVGGL gl(nullptr);
    for (const Row &r : rows) {
        const QString path = dir.filePath(r.name);
        ASSERT_TRUE(r.image.save(path, r.format, 95)) << r.what;
        CVGTexture t(&gl, nullptr);
        // Size 40 with 1 level: the test expects the picture at its full 40 x 30.
        ASSERT_TRUE(t.loadFromFile(path, 40, 1)) << r.what << ": " << t.lastError().toStdString();
        EXPECT_EQ(t.width, 40) << r.what;
        EXPECT_EQ(t.height, 30) << r.what;
        // Four bytes a pixel over the padded texture, not over the picture.
        EXPECT_EQ(t.pixels.dataSize, t.texWidth * t.texHeight * 4) << r.what;
        EXPECT_FALSE(t.hasAlpha) << r.what;
    }
}

TEST(Texture, WithoutGLEverythingIsPowerOfTwoAndNothingBinds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.jpg");
    ASSERT_TRUE(smoothImage(300, 200).save(path, "JPEG", 90));
    CVGGL gl(nullptr);
    CVGTexture t(&gl, nullptr);
    ASSERT_TRUE(t.loadFromFile(path, 300, 1));
    // Without non-power-of-two support 300 x 200 pads to 512 x 256: scaleX is 300/512 = 0.5859375,
    // scaleY 200/256 = 0.78125, aspect 300/200.
    EXPECT_EQ(t.texWidth, 512);
    EXPECT_EQ(t.texHeight, 256);
    EXPECT_DOUBLE_EQ(t.scaleX, 0.5859375);
    EXPECT_DOUBLE_EQ(t.scaleY, 0.78125);
    EXPECT_DOUBLE_EQ(t.aspect, 1.5);
    EXPECT_FALSE(t.bind(0x84C0));  // no context: no GL call, the pixels wait
    EXPECT_TRUE(t.colorPending);
    EXPECT_NE(t.pixels.data, nullptr);
    // A texture never loaded does not bind either.
    CVGTexture never(&gl, nullptr);
    EXPECT_FALSE(never.bind(0x84C0));
}
