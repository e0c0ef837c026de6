// CDCT container: byte layout, payloads by layout, texts, and hostile files.
#include "imagelib/imagelib.h"
#include "imagetest_helpers.h"
#include "streamtest_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using imagetest::Bytes;
using imagetest::u32At;
using imagetest::Written;

namespace {

// A CDCT written into a memory output after `lead` bytes of other data.
Written writeCdct(Bytes &pixels, int width, int height, _VG_IM_COLOR layout, _CDCT_COMPRESS compress,
                  CCDCTData *texts = nullptr, Bytes *ext = nullptr, size_t lead = 0, int quality = 90)
{
    Written w;
    // The holder wraps the pixel buffer and, when given, the mask plane that the BGRA_MASK layout
    // needs.
    lvgptr_2 image = imagetest::holderOf(pixels, ext);
    CVGMemBuffOutput output;
    output.Open(16);
    // The 0x5A filler before the container lets the offset test compare a padded stream with an
    // unpadded one.
    const Bytes filler(lead, 0x5A);
    uint64_t put = 0;
    if (lead)
        output.Write(filler.data(), lead, put);
    // w.layout receives the layout the encoder actually wrote.
    w.ok = encodeStreamCDCT(image, width, height, layout, &output, w.layout, texts, quality, compress);
    if (!w.ok)
        w.error = getLibVgErrorStr();
    // The bytes are copied out before Free releases the output's buffer.
    w.bytes = imagetest::outputBytes(output);
    output.Free();
    return w;
}

// Checks the 41-byte header. It holds the 12-byte tag, width at 12, height at 16, one layout byte
// at 20, then four u32 offsets: text block at 21, image at 25, alpha at 29, mask at 33. The tag
// closes with "}HDR" at 37. An offset of 0 marks an absent part.
void expectHeader(const Bytes &b, size_t at, int width, int height, int layout, uint32_t text, uint32_t image,
                  uint32_t alpha, uint32_t mask)
{
    ASSERT_GE(b.size(), at + 41);
    EXPECT_EQ(std::string(b.begin() + at, b.begin() + at + 12), "VGI CDCTHDR{");
    EXPECT_EQ(u32At(b, at + 12), uint32_t(width));
    EXPECT_EQ(u32At(b, at + 16), uint32_t(height));
    EXPECT_EQ(b[at + 20], layout);
    EXPECT_EQ(u32At(b, at + 21), text);
    EXPECT_EQ(u32At(b, at + 25), image);
    EXPECT_EQ(u32At(b, at + 29), alpha);
    EXPECT_EQ(u32At(b, at + 33), mask);
    EXPECT_EQ(std::string(b.begin() + at + 37, b.begin() + at + 41), "}HDR");
}

bool startsWithPng(const Bytes &b, size_t at)
{
    // Checks the first four bytes of the PNG signature. The strict > also demands at least one
    // byte after them.
    return b.size() > at + 4 && std::memcmp(&b[at], "\x89PNG", 4) == 0;
}

} // namespace

TEST(CdctWriter, PlainImageWithoutTexts)
{
    Bytes rgb = imagetest::gradientImage(100, 80, 3);
    const Written png = writeCdct(rgb, 100, 80, VG_IM_RGB, CDCT_COMPRESS_PNG);
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_EQ(png.layout, VG_IM_RGB);
    // The layout byte for RGB is 3. With no texts, the image payload starts right after the header
    // at 41, and there is no alpha or mask payload.
    expectHeader(png.bytes, 0, 100, 80, 3, 0, 41, 0, 0);
    EXPECT_TRUE(startsWithPng(png.bytes, 41));

    const Written jpeg = writeCdct(rgb, 100, 80, VG_IM_RGB, CDCT_COMPRESS_JPEG);
    ASSERT_TRUE(jpeg.ok) << jpeg.error;
    expectHeader(jpeg.bytes, 0, 100, 80, 3, 0, 41, 0, 0);
    // SOI, then JFIF APP0 with density unit 1 (dpi) and 200 x 200.
    const Bytes &b = jpeg.bytes;
    ASSERT_GT(b.size(), 41u + 18);
    // The bytes run as follows: SOI FF D8 at 41, the APP0 marker byte E0 at 44, the segment length
    // at 45–46, "JFIF" at 47, the version at 52–53, units at 54, and the X and Y densities
    // big-endian at 55–56 and 57–58.
    EXPECT_EQ(b[41], 0xFF);
    EXPECT_EQ(b[42], 0xD8);
    EXPECT_EQ(b[44], 0xE0);
    EXPECT_EQ(std::string(b.begin() + 47, b.begin() + 51), "JFIF");
    EXPECT_EQ(b[54], 1);
    EXPECT_EQ(b[55] << 8 | b[56], 200);
    EXPECT_EQ(b[57] << 8 | b[58], 200);
}

TEST(CdctWriter, TextBlockSitsAfterTheHeader)
{
    Bytes grey = imagetest::gradientImage(10, 6, 1);
    CCDCTData texts;
    texts.str_1("abc");
    texts.str_2("");
    // Sizes count the terminating zero: "abc" gives 4, and "" gives 1.
    EXPECT_EQ(texts.size1, 4u);
    EXPECT_EQ(texts.size2, 1u);
    const Written w = writeCdct(grey, 10, 6, VG_IM_GRAY, CDCT_COMPRESS_PNG, &texts);
    ASSERT_TRUE(w.ok) << w.error;
    // The text block starts at 41. It has a 12-byte head (its own length 12 at 41, size1 at 45,
    // size2 at 49), then 4 + 1 text bytes, so the image lands at 41 + 12 + 5 = 58.
    expectHeader(w.bytes, 0, 10, 6, 1, 41, 58, 0, 0);
    EXPECT_EQ(u32At(w.bytes, 41), 12u);
    EXPECT_EQ(u32At(w.bytes, 45), 4u);
    EXPECT_EQ(u32At(w.bytes, 49), 1u);
    EXPECT_EQ(Bytes(w.bytes.begin() + 53, w.bytes.begin() + 58), Bytes({'a', 'b', 'c', 0, 0}));
    EXPECT_TRUE(startsWithPng(w.bytes, 58));

    // Both readers give the texts back; a second read replaces them.
    CCDCTData back;
    // Old strings are loaded first, so the asserts prove the read replaces them rather than
    // keeping them.
    back.str_1("old one");
    back.str_2("old two");
    CVGMemBuffInput input;
    imagetest::openInput(input, w.bytes);
    int width = 0, height = 0;
    _VG_IM_COLOR layout = VG_IM_NONE;
    // The parameter reader returns the texts without decoding any payload.
    ASSERT_TRUE(getStreamCDCTParams(&input, width, height, layout, &back)) << getLibVgErrorStr();
    EXPECT_EQ(width, 10);
    EXPECT_EQ(layout, VG_IM_GRAY);
    EXPECT_STREQ(back.text1, "abc");
    EXPECT_STREQ(back.text2, "");
    EXPECT_EQ(back.size1, 4u);
    EXPECT_EQ(back.size2, 1u);
    CCDCTData decoded;
    const imagetest::Decoded d = imagetest::decodeBytes(w.bytes, 0, VG_IM_NONE, &decoded);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.format, VG_FMT_CDCT);
    // PNG is lossless, so the grey plane must come back byte for byte.
    EXPECT_EQ(d.data, grey);
    EXPECT_STREQ(decoded.text1, "abc");

    // A file with no text 2 leaves none behind in the block.
    CCDCTData one;
    one.str_1("only");
    const Written w1 = writeCdct(grey, 10, 6, VG_IM_GRAY, CDCT_COMPRESS_PNG, &one);
    imagetest::openInput(input, w1.bytes);
    ASSERT_TRUE(getStreamCDCTParams(&input, width, height, layout, &back));
    EXPECT_STREQ(back.text1, "only");
    // text2 was "" from the first read. It must become null with size 0, not stay behind.
    EXPECT_EQ(back.text2, nullptr);
    EXPECT_EQ(back.size2, 0u);
}

TEST(CdctWriter, OffsetsAreRelativeToTheContainer)
{
    Bytes bgra = imagetest::gradientImage(30, 20, 4);
    Bytes mask = imagetest::gradientImage(30, 20, 1);
    CCDCTData texts;
    texts.str_1("abc");
    const Written at0 = writeCdct(bgra, 30, 20, VG_IM_BGRA_MASK, CDCT_COMPRESS_PNG, &texts, &mask);
    const Written at1000 = writeCdct(bgra, 30, 20, VG_IM_BGRA_MASK, CDCT_COMPRESS_PNG, &texts, &mask, 1000);
    ASSERT_TRUE(at0.ok && at1000.ok) << at0.error << at1000.error;
    // The container bytes after the 1000-byte lead are identical to the unpadded ones. This shows
    // every stored offset counts from the container start, not from the stream start.
    ASSERT_EQ(at1000.bytes.size(), 1000 + at0.bytes.size());
    EXPECT_EQ(Bytes(at1000.bytes.begin() + 1000, at1000.bytes.end()), at0.bytes);

    CCDCTData back;
    // The padded stream is decoded with the 1000-byte offset given. It must still find the texts,
    // the BGRA data and the mask.
    const imagetest::Decoded d = imagetest::decodeBytes(at1000.bytes, 0, VG_IM_NONE, &back, 1000);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.layout, VG_IM_BGRA_MASK);
    EXPECT_EQ(d.data, bgra);
    EXPECT_EQ(d.ext, mask);
    EXPECT_STREQ(back.text1, "abc");
}

TEST(CdctReader, PayloadsFollowTheLayoutAndTheWantedLayout)
{
    Bytes grey = imagetest::gradientImage(40, 24, 1);
    Bytes rgb = imagetest::gradientImage(40, 24, 3);
    Bytes bgra = imagetest::gradientImage(40, 24, 4);
    // The mask is the grey gradient reversed, so it differs from any plane the decoder might
    // confuse it with.
    Bytes mask(grey.rbegin(), grey.rend());
    struct Case {
        // wanted is the layout asked of the decoder and out is the layout that comes back. alpha
        // marks output carrying alpha, mask marks a mask plane returned, and maskOffset marks a
        // mask offset stored in the header.
        Bytes *pixels; _VG_IM_COLOR layout; _CDCT_COMPRESS compress; int wanted;
        _VG_IM_COLOR out; bool alpha; bool mask; bool maskOffset;
    };
    const Case cases[] = {
        {&grey, VG_IM_GRAY, CDCT_COMPRESS_PNG, 0, VG_IM_GRAY, false, false, false},
        {&rgb, VG_IM_RGB, CDCT_COMPRESS_PNG, 0, VG_IM_RGB, false, false, false},
        {&bgra, VG_IM_BGRA, CDCT_COMPRESS_PNG, 0, VG_IM_BGRA, true, false, false},
        {&bgra, VG_IM_BGRA_MASK, CDCT_COMPRESS_PNG, 0, VG_IM_BGRA_MASK, true, true, true},
        {&bgra, VG_IM_BGRA_MASK, CDCT_COMPRESS_PNG, 4, VG_IM_BGRA, true, false, true},
        {&bgra, VG_IM_BGRA_MASK, CDCT_COMPRESS_PNG, 3, VG_IM_RGB, false, false, true},
        {&bgra, VG_IM_BGRA, CDCT_COMPRESS_JPEG, 0, VG_IM_BGRA, true, false, false},
        {&bgra, VG_IM_BGRA, CDCT_COMPRESS_JPEG, 3, VG_IM_RGB, false, false, false},
        {&bgra, VG_IM_BGRA_MASK, CDCT_COMPRESS_JPEG, 0, VG_IM_BGRA_MASK, true, true, true},
        {&rgb, VG_IM_RGB, CDCT_COMPRESS_JPEG, 0, VG_IM_RGB, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("layout " + std::to_string(c.layout) + " compress " + std::to_string(c.compress) +
                     " wanted " + std::to_string(c.wanted));
        const bool jpeg = c.compress == CDCT_COMPRESS_JPEG;
        const Written w = writeCdct(*c.pixels, 40, 24, c.layout, c.compress, nullptr,
                                    c.layout == VG_IM_BGRA_MASK ? &mask : nullptr);
        ASSERT_TRUE(w.ok) << w.error;
        // A separate alpha payload is stored only for JPEG layouts with alpha, since the JPEG
        // payload carries no alpha. PNG keeps it inside its own payload.
        EXPECT_EQ(u32At(w.bytes, 29) != 0, jpeg && getAlphaPresentFromColor(c.layout));
        // The mask offset is stored whenever the source layout has a mask, even in rows where the
        // reader is not asked for it.
        EXPECT_EQ(u32At(w.bytes, 33) != 0, c.maskOffset);

        const imagetest::Decoded d = imagetest::decodeBytes(w.bytes, 0, _VG_IM_COLOR(c.wanted));
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.layout, c.out);
        EXPECT_EQ(d.srcLayout, c.layout);
        EXPECT_EQ(d.ext.empty(), !c.mask);
        // Expected size uses the output layout without its mask. For example, BGRA_MASK or BGRA
        // gives 40 * 24 * 4 = 3840 bytes, and RGB gives 2880.
        const int chans = getChanFromColor(getMaskStripColor(c.out));
        ASSERT_EQ(d.data.size(), size_t(40 * 24 * chans));
        // Exact equality is checked only for lossless PNG with no layout conversion. Other rows
        // check sizes and PSNR instead.
        if (!jpeg && c.out == getMaskStripColor(c.layout)) {
            EXPECT_EQ(d.data, *c.pixels);
        }
        if (c.mask) {
            // The JPEG mask is lossy, so it only has to be within 35 dB PSNR of the source.
            if (jpeg)
                EXPECT_GT(imagetest::psnr(d.ext.data(), mask.data(), mask.size()), 35.0);
            else
                EXPECT_EQ(d.ext, mask);
        }
        if (c.alpha && jpeg) {
            Bytes alpha, source;
            // In BGRA, alpha is every fourth byte from offset 3. The decoded and source alpha are
            // gathered side by side for the PSNR check.
            for (size_t i = 3; i < d.data.size(); i += 4) {
                alpha.push_back(d.data[i]);
                source.push_back(bgra[i]);
            }
            EXPECT_GT(imagetest::psnr(alpha.data(), source.data(), alpha.size()), 35.0);
        }
    }
}

TEST(CdctReader, AlphaPayloadIsReadOnlyWhenWanted)
{
    Bytes bgra = imagetest::gradientImage(40, 24, 4);
    Written w = writeCdct(bgra, 40, 24, VG_IM_BGRA, CDCT_COMPRESS_JPEG);
    ASSERT_TRUE(w.ok) << w.error;
    // Spoil the alpha payload: RGB still decodes, BGRA no longer does.
    const uint32_t alpha = u32At(w.bytes, 29);
    // The alpha offset must lie past the header, so the write below lands inside the payload.
    ASSERT_GT(alpha, 41u);
    w.bytes[alpha] = 0x00;
    // Asking for RGB never opens the alpha payload, so the spoiled byte is not seen. The default
    // decode reads it and fails.
    EXPECT_TRUE(imagetest::decodeBytes(w.bytes, 0, VG_IM_RGB).ok);
    const imagetest::Decoded d = imagetest::decodeBytes(w.bytes, 0, VG_IM_NONE);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error, "Stream Decoder : (CDCT Decoder : Not CDCT stream)");
}

TEST(CdctReader, SizeMismatchesAndOddTagsAreJudgedByTheHeader)
{
    Bytes bgra = imagetest::gradientImage(40, 24, 4);
    Bytes mask = imagetest::gradientImage(40, 24, 1);
    for (_CDCT_COMPRESS compress : {CDCT_COMPRESS_PNG, CDCT_COMPRESS_JPEG}) {
        SCOPED_TRACE(compress);
        Written w = writeCdct(bgra, 40, 24, VG_IM_BGRA_MASK, compress, nullptr, &mask);
        ASSERT_TRUE(w.ok) << w.error;
        // The twelfth byte is not compared.
        Bytes odd = w.bytes;
        odd[11] = '!';
        EXPECT_TRUE(imagetest::decodeBytes(odd).ok);

        Bytes wider = w.bytes;
        // A width of 41 no longer matches the payload's 40. Payload dimensions are checked against
        // the header.
        imagetest::putU32At(wider, 12, 41);
        EXPECT_EQ(imagetest::decodeBytes(wider).error, "Stream Decoder : (CDCT Decoder : Header metrics error)");

        // A mask payload of another size.
        Bytes smallMask = imagetest::gradientImage(20, 12, 1);
        Bytes smallBgra = imagetest::gradientImage(20, 12, 4);
        const Written other = writeCdct(smallBgra, 20, 12, VG_IM_BGRA_MASK, compress, nullptr, &smallMask);
        ASSERT_TRUE(other.ok);
        // The 40x24 file is kept up to its mask offset, and the 20x12 file's mask payload is
        // appended. The payload sizes then disagree with the header.
        Bytes spliced(w.bytes.begin(), w.bytes.begin() + u32At(w.bytes, 33));
        const uint32_t otherMask = u32At(other.bytes, 33);
        spliced.insert(spliced.end(), other.bytes.begin() + otherMask, other.bytes.end());
        EXPECT_EQ(imagetest::decodeBytes(spliced).error, "Stream Decoder : (CDCT Decoder : Header metrics error)");
    }
}

TEST(CdctReader, LyingTextSizesFailBeforeAllocating)
{
    Bytes grey = imagetest::gradientImage(10, 6, 1);
    CCDCTData texts;
    texts.str_1("abc");
    const Written w = writeCdct(grey, 10, 6, VG_IM_GRAY, CDCT_COMPRESS_PNG, &texts);
    ASSERT_TRUE(w.ok);
    // Each lying size1 exceeds what the file holds: one just under 4 GiB, one just under 2 GiB,
    // and one equal to the whole file length.
    for (uint32_t size1 : {0xFFFFFFF0u, 0x7FFFFFFFu, uint32_t(w.bytes.size())}) {
        SCOPED_TRACE(size1);
        Bytes lie = w.bytes;
        // size1 sits at 45, inside the text block that starts at 41.
        imagetest::putU32At(lie, 45, size1);
        CCDCTData back;
        CVGMemBuffInput input;
        imagetest::openInput(input, lie);
        int width, height;
        _VG_IM_COLOR layout;
        EXPECT_FALSE(getStreamCDCTParams(&input, width, height, layout, &back));
        EXPECT_STREQ(getLibVgErrorStr(), "CDCT Params : Source stream read error");
        // Position writes the current position into its argument. The 1 set first shows it was
        // overwritten with 0, so a failed read rewinds the stream.
        uint64_t position = 1;
        input.Position(position);
        EXPECT_EQ(position, 0u);
        EXPECT_EQ(imagetest::decodeBytes(lie, 0, VG_IM_NONE, &back).error,
                  "Stream Decoder : (CDCT Decoder : Source stream read error)");
        // Without a texts argument the block is not read at all.
        EXPECT_TRUE(imagetest::decodeBytes(lie).ok);
    }
    // A stored text without its zero ends at its stored length.
    Bytes unterminated = w.bytes;
    // Byte 56 is the zero after "abc" (a at 53, b at 54, c at 55). With it replaced, the reader
    // copies the 4 stored bytes and adds its own zero, which gives "abcd" and size 5.
    unterminated[56] = 'd';
    CCDCTData back;
    ASSERT_TRUE(imagetest::decodeBytes(unterminated, 0, VG_IM_NONE, &back).ok);
    EXPECT_STREQ(back.text1, "abcd");
    EXPECT_EQ(back.size1, 5u);
}

TEST(CdctWriter, RefusedImagesLeaveNoContainer)
{
    Bytes bgra = imagetest::gradientImage(16, 8, 4);
    struct Case { int layout; int compress; const char *error; };
    const Case cases[] = {
        {2, CDCT_COMPRESS_PNG, "JPEG Encoder : Unsupported source color"},
        {0, CDCT_COMPRESS_JPEG, "JPEG Encoder : Unsupported source color"},
        {9, 7, "JPEG Encoder : Unsupported source color"},
        {VG_IM_BGRA_MASK, CDCT_COMPRESS_PNG, "CDCT Encoder : Source buffer is empty"},  // no mask plane
    };
    // Each refused case must report its error, leave no bytes and set the written layout to
    // VG_IM_NONE.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        const Written w = writeCdct(bgra, 16, 8, _VG_IM_COLOR(c.layout), _CDCT_COMPRESS(c.compress));
        EXPECT_FALSE(w.ok);
        EXPECT_EQ(w.error, c.error);
        EXPECT_TRUE(w.bytes.empty());  // the memory output was released
        EXPECT_EQ(w.layout, VG_IM_NONE);
    }
    // A holder with no buffer is refused before the output is touched.
    lvgptr_2 empty;
    CVGMemBuffOutput output;
    output.Open(8);
    _VG_IM_COLOR written;
    EXPECT_FALSE(encodeStreamCDCT(empty, 16, 8, VG_IM_BGRA, &output, written, nullptr, 90, CDCT_COMPRESS_PNG));
    EXPECT_STREQ(getLibVgErrorStr(), "CDCT Encoder : Source buffer is empty");
    // This output is never opened, which the encoder reports separately.
    CVGMemBuffOutput closed;
    lvgptr_2 image = imagetest::holderOf(bgra);
    EXPECT_FALSE(encodeStreamCDCT(image, 16, 8, VG_IM_BGRA, &closed, written, nullptr, 90, CDCT_COMPRESS_PNG));
    EXPECT_STREQ(getLibVgErrorStr(), "CDCT Encoder : Destination stream not inited");
    output.Free();

    // An output that fails part way: false, never a container reported as written.
    Bytes mask = imagetest::gradientImage(16, 8, 1);
    const Written whole = writeCdct(bgra, 16, 8, VG_IM_BGRA_MASK, CDCT_COMPRESS_PNG, nullptr, &mask);
    ASSERT_TRUE(whole.ok);
    // Limits step by 23 from 0 to past the total plus 41, so they land in the header, in the
    // payloads and in the final header rewrite.
    for (uint64_t limit = 0; limit < whole.bytes.size() + 41; limit += 23) {
        SCOPED_TRACE(limit);
        imagetest::FailingOutput failing(limit);
        lvgptr_2 img = imagetest::holderOf(bgra, &mask);
        const bool ok = encodeStreamCDCT(img, 16, 8, VG_IM_BGRA_MASK, &failing, written, nullptr, 90,
                                         CDCT_COMPRESS_PNG);
        // The header is written twice, so the whole needs its size plus 41.
        EXPECT_EQ(ok, limit >= whole.bytes.size() + 41);
        if (!ok) {
            // Every failure must also release the output, so no partial container is left for a
            // caller.
            EXPECT_TRUE(failing.freed);
            // rfind with position 0 is a prefix test: the error must come from the CDCT encoder
            // layer.
            EXPECT_EQ(std::string(getLibVgErrorStr()).rfind("CDCT Encoder : ", 0), 0u) << getLibVgErrorStr();
        }
    }
}

TEST(CdctReader, JpegPayloadsAreReducedInTheDctDomain)
{
    Bytes bgra = imagetest::gradientImage(2048, 1536, 4);
    const Written w = writeCdct(bgra, 2048, 1536, VG_IM_BGRA, CDCT_COMPRESS_JPEG);
    ASSERT_TRUE(w.ok) << w.error;
    CVGMemBuffInput input;
    imagetest::openInput(input, w.bytes);
    lvgptr_2 image;
    int sw, sh, ow, oh;
    _VG_IM_COLOR sl, ol;
    // A metric of 128 leads to an eighth-size DCT decode, 2048 / 8 = 256 and 1536 / 8 = 192, while
    // sw still reports the source width.
    ASSERT_TRUE(decodeStreamCDCT(&input, sw, sh, sl, image, ow, oh, ol, nullptr, 128, VG_IM_NONE))
        << getLibVgErrorStr();
    imagetest::Decoded d;
    // takePlanes moves the decoded planes into d for the byte checks.
    imagetest::takePlanes(image, d);
    EXPECT_EQ(sw, 2048);
    EXPECT_EQ(ow, 256);
    EXPECT_EQ(oh, 192);
    EXPECT_EQ(ol, VG_IM_BGRA);
    // The alpha falls from 255 on the left to 0 on the right, at the eighth too.
    ASSERT_EQ(d.data.size(), size_t(256 * 192 * 4));
    // These bytes are the alpha of pixel 0 and of pixel 255, the last pixel of the first output
    // row.
    EXPECT_GT(d.data[3], 240);
    EXPECT_LT(d.data[255 * 4 + 3], 15);
}
