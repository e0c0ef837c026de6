// PNG codec and PNG stream functions, checked against Pillow and pngcheck.
#include "testpaths.h"
#include "imagelib/imagelib.h"
#include "imagetest_helpers.h"
#include "streamtest_helpers.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using imagetest::Bytes;

namespace {

// Fixture names come without the extension, so "basn0g01" maps to the data folder's
// pngsuite/basn0g01.png.
std::string suiteFile(const std::string &name)
{
    return std::string(PB_TEST_DATA_DIR) + "/pngsuite/" + name + ".png";
}

// A file's samples as Pillow decodes them, in the channel layout our reader
// gives before any wanted conversion: palette and tRNS expanded to RGB(A),
// grey below 8 bits scaled up, 16 bits cut to their high byte, grey tRNS ignored.
struct Native {
    int width = 0;
    int height = 0;
    int channels = 0;
    // Row-major bytes, width * height * channels long, one byte per sample as the reference script
    // writes them.
    Bytes samples;
};

// Reads the IHDR bit depth and colour type from fixed bytes 24 and 25 of each file. Palette and
// RGB files become RGBA only when a tRNS chunk appears before the first IDAT. 16-bit grey read as
// mode 'I' is shifted right by 8. Grey + alpha keeps channels 0 and 3 when Pillow hands it back as
// RGBA. For each file it writes one "name width height channels" line to index.txt and a .raw file
// of the samples.
const char *kPillowNative = R"PY(
import sys, struct, numpy as np
from PIL import Image
out = sys.argv[1]
index = open(out + '/index.txt', 'w')
for path in sys.argv[2:]:
    raw = open(path, 'rb').read()
    depth, ctype = raw[24], raw[25]
    im = Image.open(path)
    has_trns = b'tRNS' in raw[:raw.find(b'IDAT')]
    if ctype == 0:
        a = np.array(im.convert('L')) if im.mode != 'I' else (np.array(im) >> 8)
        a = a.astype(np.uint8)[:, :, None]
    elif ctype in (2, 3):
        a = np.array(im.convert('RGBA' if has_trns else 'RGB'))
    elif ctype == 4:
        a = np.array(im)
        if im.mode == 'RGBA':
            a = a[:, :, [0, 3]]
    else:
        a = np.array(im.convert('RGBA'))
    name = path.split('/')[-1][:-4]
    h, w, c = a.shape
    index.write('%s %d %d %d\n' % (name, w, h, c))
    open(out + '/' + name + '.raw', 'wb').write(a.astype(np.uint8).tobytes())
)PY";

// The match test compares the count of decoded references with this list, so a file Pillow skipped
// or failed on shows up as a size mismatch.
const std::vector<std::string> &decodedFixtures()
{
    static const std::vector<std::string> names = {
        "basn0g01", "basn0g02", "basn0g04", "basn0g08", "basn0g16", "basn2c08", "basn2c16",
        "basn3p01", "basn3p02", "basn3p04", "basn3p08", "basn4a08", "basn4a16", "basn6a08",
        "basn6a16", "basi0g01", "basi0g16", "basi2c08", "basi3p08", "basi4a08", "basi6a16",
        "tbbn3p08", "tbrn2c08", "tbbn0g04", "tp0n3p08",
    };
    return names;
}

// Pillow's decode of every fixture, made once per test program.
const std::map<std::string, Native> &pillowNatives()
{
    // Cached for the whole program. loaded is set before the script runs, so a failed run is never
    // retried and the map stays empty for every later caller.
    static std::map<std::string, Native> natives;
    static bool loaded = false;
    if (loaded)
        return natives;
    loaded = true;
    imagetest::TempDir dir;
    const std::string script = dir.file("native.py");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // script before the interpreter reads it.
    std::ofstream(script) << kPillowNative;
    // Each path is wrapped in single quotes, so the shell passes it as one argument.
    std::string command = std::string(imagetest::python3()) + " '" + script + "' '" + dir.path() + "'";
    for (const std::string &name : decodedFixtures())
        command += " '" + suiteFile(name) + "'";
    // A non-zero exit leaves the map empty; the test's size assertion then reports the failure.
    if (imagetest::run(command) != 0)
        return natives;
    std::ifstream index(dir.file("index.txt"));
    std::string name;
    Native n;
    // Reading stops at the first line that does not parse. The same Native is reused, and its
    // samples are replaced on each pass before it is copied into the map.
    while (index >> name >> n.width >> n.height >> n.channels) {
        n.samples = imagetest::readFile(dir.file(name + ".raw"));
        natives[name] = n;
    }
    return natives;
}

// libpng's RGB-to-grey weights (red 6912, green 23424, blue 2432 of 32768).
uint8_t greyOf(int r, int g, int b)
{
    // The weights sum to 32768, so the shift divides by 32768 and truncates. White (255,255,255)
    // stays 255, while pure red gives 6912 * 255 >> 15 = 53.
    return uint8_t((6912 * r + 23424 * g + 2432 * b) >> 15);
}

// The samples our decoder must give for a wanted codec colour (0-4).
Bytes expectedFor(const Native &n, int wanted, int &channels)
{
    // Indexed [wanted][native channels]. Row 0 keeps the native channel count; every other row
    // forces the count of the wanted colour. Column 0 is never read, since native sources have at
    // least one channel.
    static const int kOutChannels[5][5] = {
        {0, 1, 2, 3, 4}, {0, 1, 1, 1, 1}, {0, 2, 2, 2, 2}, {0, 3, 3, 3, 3}, {0, 4, 4, 4, 4},
    };
    // For example, wanted 0 with a 2-channel source gives 2, and wanted 1 with a 4-channel source
    // gives 1.
    channels = kOutChannels[wanted][n.channels];
    Bytes out;
    const size_t pixels = size_t(n.width) * n.height;
    out.reserve(pixels * channels);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t *p = &n.samples[i * n.channels];
        // Alpha defaults to opaque, so asking for grey + alpha or BGRA from a source without alpha
        // yields 255 in that channel.
        int r, g, b, a = 255;
        if (n.channels <= 2) {
            r = g = b = p[0];
            if (n.channels == 2)
                a = p[1];
        } else {
            r = p[0];
            g = p[1];
            b = p[2];
            if (n.channels == 4)
                a = p[3];
        }
        // Grey sources pass their sample through unchanged; only colour sources are weighted.
        const uint8_t grey = n.channels <= 2 ? uint8_t(r) : greyOf(r, g, b);
        switch (channels) {
        case 1: out.push_back(grey); break;
        case 2: out.push_back(grey); out.push_back(uint8_t(a)); break;
        case 3: out.insert(out.end(), {uint8_t(r), uint8_t(g), uint8_t(b)}); break;
        // The codec's 4-channel layout is B, G, R, A, so the red and blue bytes swap places here.
        case 4: out.insert(out.end(), {uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)}); break;
        }
    }
    return out;
}

// Largest difference between two sample runs of equal length (256 when the sizes differ).
int maxDifference(const Bytes &a, const unsigned char *b, size_t size)
{
    // 256 is larger than any possible byte difference, so a length mismatch fails every tolerance
    // a caller can pass.
    if (a.size() != size)
        return 256;
    int worst = 0;
    for (size_t i = 0; i < size; ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// ok stays false until every step succeeds; error holds the decoder's text from the first step
// that failed.
struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    int channels = 0;
    int color = 0;
    Bytes samples;
    std::string error;
};

// Drives the codec in its required order: source, header, wanted colour, size queries,
// destination, data. The output buffer can only be sized after SetParams, because the wanted
// colour decides DstChannels.
Decoded decodeWithCodec(const Bytes &file, int wanted)
{
    Decoded d;
    CVGMemBuffInput input;
    input.Open(reinterpret_cast<const char *>(file.data()), file.size());
    PNGDecoder decoder;
    // Short-circuits at the first refused step, and the decoder's error text is copied from that
    // step.
    if (!decoder.SetSource(input) || !decoder.ReadHeader() || !decoder.SetParams(_VG_IM_COLOR(wanted))) {
        d.error = decoder.ErrorStr();
        return d;
    }
    d.width = decoder.DstWidth();
    d.height = decoder.DstHeight();
    d.channels = decoder.DstChannels();
    d.color = decoder.DstColor();
    // The cast to size_t before multiplying keeps large images from overflowing int.
    d.samples.resize(size_t(d.width) * d.height * d.channels);
    if (!decoder.SetDestination(d.samples.data()) || !decoder.ReadData()) {
        d.error = decoder.ErrorStr();
        return d;
    }
    d.ok = true;
    return d;
}

} // namespace

TEST(PngDecoder, MatchesPillowInEveryWantedLayout)
{
    const auto &natives = pillowNatives();
    // A mismatch here means the Pillow script failed or skipped files, and every later comparison
    // would be meaningless.
    ASSERT_EQ(natives.size(), decodedFixtures().size()) << "Pillow reference decode failed";
    for (const auto &[name, native] : natives) {
        const Bytes file = imagetest::readFile(suiteFile(name));
        for (int wanted = 0; wanted <= 4; ++wanted) {
            SCOPED_TRACE(name + " wanted " + std::to_string(wanted));
            int channels = 0;
            const Bytes expected = expectedFor(native, wanted, channels);
            const Decoded d = decodeWithCodec(file, wanted);
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.width, native.width);
            EXPECT_EQ(d.height, native.height);
            EXPECT_EQ(d.channels, channels);
            // The destination colour code equals its channel count: 1 grey, 2 grey + alpha, 3 RGB,
            // 4 BGRA.
            EXPECT_EQ(d.color, channels);
            // Colour-to-grey rounds differently on 16-bit sources (weighting before the cut).
            const bool toGrey = native.channels >= 3 && (wanted == 1 || wanted == 2);
            // A tolerance of 1 applies only to colour sources turned into grey; every other case
            // must match Pillow byte for byte.
            EXPECT_LE(maxDifference(expected, d.samples.data(), d.samples.size()), toGrey ? 1 : 0);
        }
    }
}

TEST(PngDecoder, SourceHeaderFollowsExpansions)
{
    struct Case { const char *name; int color; int depth; };
    // SrcColor uses the same channel-count numbering after expansion. A palette reports 3, or 4
    // when it has tRNS. Grey below 8 bits reports depth 8, while 16-bit sources keep 16.
    const Case cases[] = {
        {"basn0g01", 1, 8}, {"basn0g16", 1, 16}, {"tbbn0g04", 1, 8},   // grey tRNS ignored
        {"basn3p08", 3, 8}, {"tbbn3p08", 4, 8},                        // palette, with tRNS
        {"tbrn2c08", 4, 8}, {"basn4a08", 2, 8}, {"basn6a16", 4, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = imagetest::readFile(suiteFile(c.name));
        CVGMemBuffInput input;
        input.Open(reinterpret_cast<const char *>(file.data()), file.size());
        PNGDecoder decoder;
        ASSERT_TRUE(decoder.SetSource(input));
        ASSERT_TRUE(decoder.ReadHeader()) << decoder.ErrorStr();
        EXPECT_EQ(int(decoder.SrcColor()), c.color);
        EXPECT_EQ(decoder.SrcBitDepth(), c.depth);
        // Every suite image listed here is 32 pixels wide.
        EXPECT_EQ(decoder.SrcWidth(), 32);
    }
}

TEST(PngDecoder, InterlacedFilesDecodeLikeTheirPlainTwins)
{
    // Each pair holds the interlaced and non-interlaced versions of the same picture.
    const char *pairs[][2] = {{"basi0g01", "basn0g01"}, {"basi0g16", "basn0g16"}, {"basi2c08", "basn2c08"},
                              {"basi3p08", "basn3p08"}, {"basi4a08", "basn4a08"}, {"basi6a16", "basn6a16"}};
    for (auto &pair : pairs) {
        SCOPED_TRACE(pair[0]);
        // Both are asked for BGRA, so every pair lands in one layout and the sample vectors
        // compare directly.
        const Decoded a = decodeWithCodec(imagetest::readFile(suiteFile(pair[0])), 4);
        const Decoded b = decodeWithCodec(imagetest::readFile(suiteFile(pair[1])), 4);
        ASSERT_TRUE(a.ok && b.ok);
        EXPECT_EQ(a.samples, b.samples);
    }
}

TEST(PngDecoder, RefusesBadCallsAndStaysInError)
{
    const Bytes file = imagetest::readFile(suiteFile("basn2c08"));
    // Both values lie outside the 0-4 range of destination colours.
    for (int wanted : {5, -1}) {
        CVGMemBuffInput input;
        input.Open(reinterpret_cast<const char *>(file.data()), file.size());
        PNGDecoder decoder;
        ASSERT_TRUE(decoder.SetSource(input));
        ASSERT_TRUE(decoder.ReadHeader());
        EXPECT_FALSE(decoder.SetParams(_VG_IM_COLOR(wanted)));
        EXPECT_STREQ(decoder.ErrorStr(), "Unsupported destination color");
        // Sticky: a failed object refuses everything and keeps its text.
        EXPECT_FALSE(decoder.SetSource(input) && decoder.ReadHeader());
        EXPECT_STREQ(decoder.ErrorStr(), "Unsupported destination color");
    }

    // Out of order: no text, no error state.
    CVGMemBuffInput input;
    input.Open(reinterpret_cast<const char *>(file.data()), file.size());
    PNGDecoder decoder;
    decoder.SetSource(input);
    unsigned char pixel[4];
    // SetDestination before ReadHeader is accepted, while ReadData and SetParams refuse without
    // setting any text.
    EXPECT_TRUE(decoder.SetDestination(pixel));
    EXPECT_FALSE(decoder.ReadData());
    EXPECT_FALSE(decoder.SetParams(VG_IM_RGB));
    EXPECT_STREQ(decoder.ErrorStr(), "");
    // ReadHeader still succeeds after those refusals, which shows they did not put the decoder
    // into its sticky error state.
    EXPECT_TRUE(decoder.ReadHeader());
    // A null destination, unlike a call out of order, fails with text.
    EXPECT_FALSE(decoder.SetDestination(nullptr));
    EXPECT_STREQ(decoder.ErrorStr(), "Destination buffer empty");
}

TEST(PngDecoder, RefusesCorruptSuiteFiles)
{
    // Each file must be refused both through the generic stream decoder and through the codec on
    // its own.
    const char *corrupt[] = {"xc1n0g08", "xc9n2c08", "xcrn0g04", "xcsn0g01", "xd0n2c08", "xd3n2c08", "xd9n2c08",
                             "xdtn0g01", "xhdn0g08", "xlfn0g04", "xs1n0g01", "xs2n0g01", "xs4n0g01", "xs7n0g01"};
    for (const char *name : corrupt) {
        SCOPED_TRACE(name);
        const Bytes file = imagetest::readFile(suiteFile(name));
        ASSERT_FALSE(file.empty());
        CVGMemBuffInput input;
        input.Open(reinterpret_cast<const char *>(file.data()), file.size());
        lvgptr_2 image;
        _VG_IM_FMT format;
        int sw, sh, ow, oh;
        _VG_IM_COLOR sl, ol;
        EXPECT_FALSE(decodeStream(&input, format, sw, sh, sl, image, ow, oh, ol, nullptr, 0, VG_IM_NONE, false));
        // On failure the holder stays empty and the output width is written as 0, even though ow
        // started uninitialised.
        EXPECT_EQ(image.data, nullptr);
        EXPECT_EQ(ow, 0);
        // rfind with position 0 is a starts-with test on the library's last error text.
        EXPECT_EQ(std::string(getLibVgErrorStr()).rfind("Stream Decoder : ", 0), 0u) << getLibVgErrorStr();

        // The codec alone refuses them too (the signature tests included).
        const Decoded d = decodeWithCodec(file, 0);
        EXPECT_FALSE(d.ok);
        EXPECT_FALSE(d.error.empty());
    }
}

TEST(PngStream, TruncatedFilesFailWithTheReadersText)
{
    const Bytes file = imagetest::readFile(suiteFile("basn6a08"));
    // Cuts run from the signature alone, through the middle of IHDR and just past it, to one byte
    // short of the whole file.
    for (size_t cut : {size_t(8), size_t(20), size_t(40), file.size() / 2, file.size() - 13, file.size() - 1}) {
        SCOPED_TRACE(cut);
        CVGMemBuffInput input;
        // The memory input sees only the first cut bytes, which simulates a truncated file.
        input.Open(reinterpret_cast<const char *>(file.data()), cut);
        lvgptr_2 image;
        int sw, sh, ow, oh;
        _VG_IM_COLOR sl, ol;
        EXPECT_FALSE(decodeStreamPNG(&input, sw, sh, sl, image, ow, oh, ol, VG_IM_NONE));
        EXPECT_EQ(image.data, nullptr);
        EXPECT_EQ(image.dataSize, 0);
        const std::string text = getLibVgErrorStr();
        // A truncated file may fail either while reading the header or while reading the data,
        // depending on where the cut falls.
        const bool header = text.rfind("PNG Decoder : Header read error (", 0) == 0;
        const bool data = text.rfind("PNG Decoder : Data reading error (", 0) == 0;
        EXPECT_TRUE(header || data) << text;
        // Signature (8) + IHDR chunk (4 length + 4 type + 13 data + 4 CRC) = 33 bytes, so any
        // shorter cut must fail during the header.
        if (cut < 33) {
            EXPECT_EQ(text, "PNG Decoder : Header read error (Error reading png file)");
        }
    }
}

namespace {

// Colour PNGs whose ancillary chunks describe their colour space, written by
// Pillow: none, gAMA, cHRM, sRGB, iCCP (an sRGB profile with its tone
// curves) and all of them, each as RGB and as RGBA. Returns the folder.
const char *kColourSpaceFixtures = R"PY(
import sys, struct
from PIL import Image, PngImagePlugin, ImageCms
out = sys.argv[1]
pixels = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (100, 150, 200), (77, 77, 77), (250, 128, 3)]
chunks = {
    'gama': [(b'gAMA', struct.pack('>I', 45455))],
    'gama10': [(b'gAMA', struct.pack('>I', 100000))],
    'chrm': [(b'cHRM', struct.pack('>8I', 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000))],
    'srgb': [(b'sRGB', bytes([0]))],
    'iccp': [],
    'plain': [],
}
chunks['all'] = chunks['gama'] + chunks['chrm'] + chunks['srgb']
icc = ImageCms.ImageCmsProfile(ImageCms.createProfile('sRGB')).tobytes()
for mode in ('RGB', 'RGBA'):
    im = Image.new(mode, (len(pixels), 1))
    im.putdata([p + (200,) if mode == 'RGBA' else p for p in pixels])
    for name, extra in chunks.items():
        info = PngImagePlugin.PngInfo()
        for cid, data in extra:
            info.add(cid, data)
        profile = icc if name in ('iccp', 'all') else None
        im.save('%s/%s-%s.png' % (out, name, mode), pnginfo=info, icc_profile=profile)
)PY";

} // namespace

// libpng weighs colours in linear light once a file states a gamma (gAMA or
// sRGB): red came out 126 instead of 53. The plain weights apply whatever
// the file says.
TEST(PngStream, ColourToGreyIgnoresTheFilesColourSpace)
{
    imagetest::TempDir dir;
    const std::string script = dir.file("fixtures.py");
    std::ofstream(script) << kColourSpaceFixtures;
    ASSERT_EQ(imagetest::run(std::string(imagetest::python3()) + " '" + script + "' '" + dir.path() + "'"), 0);
    // These are the same six pixels the fixture script writes, in the same order.
    const int pixels[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {100, 150, 200}, {77, 77, 77}, {250, 128, 3}};
    Bytes expected;
    // The expected greys use the plain integer weights, so every colour-space variant must agree
    // with these exact bytes.
    for (const auto &p : pixels)
        expected.push_back(greyOf(p[0], p[1], p[2]));
    ASSERT_EQ(expected[0], 53);  // 255 x 0.2109375, cut as libpng does

    for (const char *name : {"plain", "gama", "gama10", "chrm", "srgb", "iccp", "all"}) {
        for (const char *mode : {"RGB", "RGBA"}) {
            SCOPED_TRACE(std::string(name) + " " + mode);
            const Bytes file = imagetest::readFile(dir.file(std::string(name) + "-" + mode + ".png"));
            ASSERT_FALSE(file.empty());
            const imagetest::Decoded d = imagetest::decodeBytes(file, 0, VG_IM_GRAY);
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.data, expected);
            // The codec's grey + alpha takes the same weights.
            const Decoded withAlpha = decodeWithCodec(file, 2);
            ASSERT_TRUE(withAlpha.ok) << withAlpha.error;
            // Grey + alpha interleaves its two samples, so the grey of pixel i sits at byte i * 2.
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(withAlpha.samples[i * 2], expected[i]) << i;
        }
    }
}

TEST(PngStream, GreyAlphaLeavesTheLibraryAsBgra)
{
    const Bytes file = imagetest::readFile(suiteFile("basn4a08"));
    CVGMemBuffInput input;
    input.Open(reinterpret_cast<const char *>(file.data()), file.size());
    int w = 0, h = 0;
    _VG_IM_COLOR layout = VG_IM_NONE;
    // The stream function reports BGRA for a grey + alpha file, although the codec itself keeps
    // two channels.
    ASSERT_TRUE(getStreamPNGParams(&input, w, h, layout));
    EXPECT_EQ(layout, VG_IM_BGRA);
    // The position starts at 99, so reading back 0 proves the call left the stream rewound rather
    // than leaving the variable untouched.
    uint64_t position = 99;
    input.Position(position);
    EXPECT_EQ(position, 0u);

    const Native &native = pillowNatives().at("basn4a08");
    int channels = 0;
    const Bytes expected = expectedFor(native, 4, channels);
    for (_VG_IM_COLOR wanted : {VG_IM_NONE, VG_IM_BGRA, VG_IM_BGRA_MASK}) {
        SCOPED_TRACE(int(wanted));
        // Each decode advances the stream, so it is rewound before every pass.
        input.Seek(0, CVGBaseStream::SeekBegin);
        lvgptr_2 image;
        int sw, sh, ow, oh;
        _VG_IM_COLOR sl, ol;
        ASSERT_TRUE(decodeStreamPNG(&input, sw, sh, sl, image, ow, oh, ol, wanted)) << getLibVgErrorStr();
        EXPECT_EQ(sl, VG_IM_BGRA);
        EXPECT_EQ(ol, VG_IM_BGRA);
        EXPECT_EQ(image.dataSize, 32 * 32 * 4);
        // The expected samples are Pillow's grey replicated into B, G and R, with the alpha kept.
        EXPECT_EQ(maxDifference(expected, image.data, size_t(image.dataSize)), 0);
    }

    // The codec itself keeps grey + alpha.
    EXPECT_EQ(decodeWithCodec(file, 0).color, 2);
}

namespace {

struct PngChunks {
    // Both stay -1 when no IHDR is seen, so a missing header fails the colour-type and interlace
    // checks.
    int colorType = -1;
    int interlace = -1;
    Bytes idat;
    std::vector<std::string> names;
};

// Walks the chunk list after the 8-byte signature. Each chunk is 4 length bytes, 4 type bytes, the
// data and a 4-byte CRC, hence the step of 12 + length. The loop ends once fewer than 12 bytes
// remain, and CRCs are not read.
PngChunks readChunks(const unsigned char *data, size_t size)
{
    PngChunks c;
    size_t at = 8;
    while (at + 12 <= size) {
        const uint32_t length = uint32_t(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
        const std::string name(reinterpret_cast<const char *>(data + at + 4), 4);
        c.names.push_back(name);
        const unsigned char *body = data + at + 8;
        if (name == "IHDR") {
            // IHDR data holds width (4), height (4) and depth (1), so colour type is byte 9 and
            // interlace method is byte 12.
            c.colorType = body[9];
            c.interlace = body[12];
        } else if (name == "IDAT") {
            // The zlib stream may span several IDAT chunks, so their data is concatenated in file
            // order.
            c.idat.insert(c.idat.end(), body, body + length);
        }
        at += 12 + length;
    }
    return c;
}

Bytes inflate(const Bytes &compressed, size_t expected)
{
    // The 16 spare bytes let a slightly oversized result come back as a wrong length instead of a
    // zlib error. Any zlib failure returns an empty vector.
    Bytes out(expected + 16);
    uLongf length = uLongf(out.size());
    if (uncompress(out.data(), &length, compressed.data(), uLong(compressed.size())) != Z_OK)
        return {};
    out.resize(length);
    return out;
}

struct Encoded {
    bool ok = false;
    Bytes bytes;
    int layout = 0;
    std::string error;
};

// Encodes through the stream function into a memory output. On success it copies the output's
// bytes and frees the output; on failure it keeps the library's error text. layout records the
// colour the function reports as written.
Encoded encodePng(const imagetest::Raster &raster, const Bytes &pixels, int layout, int level)
{
    Encoded e;
    const lvgptr_2 image = imagetest::holderOf(pixels);
    CVGMemBuffOutput output;
    output.Open(64);
    _VG_IM_COLOR written = VG_IM_NONE;
    e.ok = encodeStreamPNG(image, raster.width, raster.height, _VG_IM_COLOR(layout), &output, written,
                           _PNG_COMP_LEV(level));
    e.layout = written;
    if (!e.ok) {
        e.error = getLibVgErrorStr();
        return e;
    }
    uint64_t size = 0;
    output.Size(size);
    e.bytes.assign(output.Data(), output.Data() + size);
    output.Free();
    return e;
}

// Pixels in a layout of the codec (1 grey, 2 grey + alpha, 3 RGB, 4 BGRA) from a photo.
Bytes pixelsInLayout(const imagetest::Raster &rgb, int layout)
{
    Bytes out;
    const size_t pixels = size_t(rgb.width) * rgb.height;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t r = rgb.samples[3 * i], g = rgb.samples[3 * i + 1], b = rgb.samples[3 * i + 2];
        // The alpha comes from the pixel index. Since 7 is odd, (i * 7) & 0xff runs through all
        // 256 values in any 256 consecutive pixels.
        const uint8_t a = uint8_t((i * 7) & 0xff);
        switch (layout) {
        // Grey layouts take the green sample as their grey.
        case 1: out.push_back(g); break;
        case 2: out.insert(out.end(), {g, a}); break;
        case 3: out.insert(out.end(), {r, g, b}); break;
        default: out.insert(out.end(), {b, g, r, a}); break;
        }
    }
    return out;
}

} // namespace

TEST(PngEncoder, WritesValidFilesThatPillowReadsBack)
{
    const imagetest::Raster photo = imagetest::makePhoto(45, 31, 3, 7);
    imagetest::TempDir dir;
    struct Case { int layout; int pngType; int written; const char *mode; };
    // Layout 5 is fed the same BGRA bytes as layout 4 and must come out as PNG colour type 6 with
    // written layout 4. The PNG types are 0 grey, 4 grey + alpha, 2 RGB and 6 RGBA.
    const Case cases[] = {{1, 0, 1, "L"}, {2, 4, 2, "LA"}, {3, 2, 3, "RGB"}, {4, 6, 4, "RGBA"}, {5, 6, 4, "RGBA"}};
    std::string files;
    for (const Case &c : cases) {
        for (int level = 0; level <= 3; ++level) {
            SCOPED_TRACE("layout " + std::to_string(c.layout) + " level " + std::to_string(level));
            const Bytes pixels = pixelsInLayout(photo, c.layout == 5 ? 4 : c.layout);
            const Encoded e = encodePng(photo, pixels, c.layout, level);
            ASSERT_TRUE(e.ok) << e.error;
            EXPECT_EQ(e.layout, c.written);
            const PngChunks chunks = readChunks(e.bytes.data(), e.bytes.size());
            EXPECT_EQ(chunks.colorType, c.pngType);
            EXPECT_EQ(chunks.interlace, 0);
            // Exactly three chunks: no ancillary chunks and a single IDAT.
            EXPECT_EQ(chunks.names, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
            const std::string path = dir.file(std::to_string(c.layout) + "_" + std::to_string(level) + ".png");
            ASSERT_TRUE(imagetest::writeFile(path, e.bytes));
            files += " '" + path + "'";
        }
    }
    std::string report;
    // pngcheck validates all twenty files in one run and must exit 0.
    EXPECT_EQ(imagetest::run("pngcheck" + files, &report), 0) << report;

    // Pillow's view of every file, turned back into our layout (B,G,R,A for RGBA).
    const std::string script = dir.file("back.py");
    // The script reorders RGBA to B, G, R, A so Pillow's bytes compare directly with the codec's
    // layout.
    std::ofstream(script) << "import sys, numpy as np\nfrom PIL import Image\n"
                             "for path in sys.argv[1:]:\n"
                             "    im = Image.open(path)\n    a = np.array(im)\n"
                             "    if im.mode == 'RGBA': a = a[:, :, [2, 1, 0, 3]]\n"
                             "    open(path + '.raw', 'wb').write(a.tobytes())\n"
                             "    open(path + '.mode', 'w').write(im.mode)\n";
    ASSERT_EQ(imagetest::run(std::string(imagetest::python3()) + " '" + script + "'" + files), 0);
    for (const Case &c : cases) {
        const Bytes pixels = pixelsInLayout(photo, c.layout == 5 ? 4 : c.layout);
        for (int level = 0; level <= 3; ++level) {
            SCOPED_TRACE("layout " + std::to_string(c.layout) + " level " + std::to_string(level));
            const std::string path = dir.file(std::to_string(c.layout) + "_" + std::to_string(level) + ".png");
            const Bytes mode = imagetest::readFile(path + ".mode");
            EXPECT_EQ(std::string(mode.begin(), mode.end()), c.mode);
            // Every level must round-trip losslessly to the exact source bytes.
            EXPECT_EQ(imagetest::readFile(path + ".raw"), pixels);
        }
    }
}

TEST(PngEncoder, CompressionLevelsChooseZlibLevelAndFilters)
{
    const imagetest::Raster photo = imagetest::makePhoto(64, 40, 3, 3);
    const Bytes pixels = pixelsInLayout(photo, 3);
    // Each row is one filter-type byte followed by 3 bytes per pixel: 40 * (1 + 64 * 3) = 7720.
    const size_t raw = size_t(photo.height) * (1 + photo.width * 3);
    std::map<int, size_t> sizes;
    for (int level = 0; level <= 3; ++level) {
        SCOPED_TRACE(level);
        const Encoded e = encodePng(photo, pixels, 3, level);
        ASSERT_TRUE(e.ok) << e.error;
        const PngChunks chunks = readChunks(e.bytes.data(), e.bytes.size());
        const Bytes rows = inflate(chunks.idat, raw);
        ASSERT_EQ(rows.size(), raw);
        sizes[level] = chunks.idat.size();
        // zlib header FLEVEL: 0 for levels 0 and 1, 3 for level 9.
        EXPECT_EQ(chunks.idat[1] >> 6, level == 3 ? 3 : 0);
        if (level == 1) {
            // At level 1, every row must carry filter type 0, so each row's first inflated byte is
            // 0.
            for (int y = 0; y < photo.height; ++y)
                EXPECT_EQ(rows[size_t(y) * (1 + photo.width * 3)], 0) << "row " << y;
        }
    }
    // Stored blocks add their own headers, so level 0 grows past the raw row data.
    EXPECT_GT(sizes[0], raw);  // stored blocks
    EXPECT_LT(sizes[3], sizes[1]);
}

TEST(PngEncoder, RefusesBadSourcesAndFailingOutputs)
{
    const imagetest::Raster photo = imagetest::makePhoto(20, 10, 3);
    Bytes pixels = pixelsInLayout(photo, 4);

    // A colour the codec does not know is reported by WriteHeader.
    {
        PNGEncoder encoder;
        CVGMemBuffOutput output;
        output.Open(16);
        // SetSource accepts an unknown colour; the refusal only comes from WriteHeader.
        EXPECT_TRUE(encoder.SetSource(pixels.data(), 20, 10, _VG_IM_COLOR(5), 8));
        EXPECT_TRUE(encoder.SetDestination(output));
        EXPECT_FALSE(encoder.WriteHeader());
        EXPECT_STREQ(encoder.ErrorStr(), "Source color error");
        output.Free();
    }
    {
        PNGEncoder encoder;
        EXPECT_FALSE(encoder.SetSource(nullptr, 20, 10, VG_IM_RGB, 8));
        EXPECT_STREQ(encoder.ErrorStr(), "Source buffer empty");
    }
    // The one-call form wraps the step's text.
    {
        PNGEncoder encoder;
        CVGMemBuffOutput output;
        output.Open(16);
        int written = -1;
        // Encode wraps the failing step's text, so the colour error from WriteHeader appears
        // inside "Header read error (...)".
        EXPECT_FALSE(encoder.Encode(output, reinterpret_cast<const char *>(pixels.data()), 20, 10,
                                    _VG_IM_COLOR(7), written, PNG_COMP_LEV_1));
        EXPECT_STREQ(encoder.ErrorStr(), "Header read error (Source color error)");
        EXPECT_TRUE(PNGEncoder().Encode(output, reinterpret_cast<const char *>(pixels.data()), 20, 10, VG_IM_BGRA,
                                        written, PNG_COMP_LEV_1));
        uint64_t position = 0;
        output.Position(position);
        // On success, written equals the output's position afterwards.
        EXPECT_EQ(uint64_t(written), position);
        output.Free();
    }
    // An output that fails after n bytes, in the header and in the data.
    for (uint64_t limit : {uint64_t(0), uint64_t(10), uint64_t(60)}) {
        SCOPED_TRACE(limit);
        imagetest::FailingOutput output(limit);
        PNGEncoder encoder;
        ASSERT_TRUE(encoder.SetSource(pixels.data(), 20, 10, VG_IM_BGRA, 8));
        encoder.SetDestination(output);
        const bool header = encoder.WriteHeader();
        // WriteData runs only if the header succeeded; either way, the pair must fail with the
        // write error text.
        EXPECT_FALSE(header && encoder.WriteData());
        EXPECT_STREQ(encoder.ErrorStr(), "Error writeng png file");
        // Once failed, the encoder refuses again and keeps the same text.
        EXPECT_FALSE(encoder.WriteData());
        EXPECT_STREQ(encoder.ErrorStr(), "Error writeng png file");
    }
    // Through the stream function: text, output released, no layout.
    {
        imagetest::FailingOutput output(40);  // past the signature and IHDR (33 bytes)
        const lvgptr_2 image = imagetest::holderOf(pixels);
        _VG_IM_COLOR written = VG_IM_RGB;
        EXPECT_FALSE(encodeStreamPNG(image, 20, 10, VG_IM_BGRA, &output, written, PNG_COMP_LEV_2));
        // On failure the written layout is reset to none, even though it started as RGB.
        EXPECT_EQ(written, VG_IM_NONE);
        EXPECT_TRUE(output.freed);
        EXPECT_STREQ(getLibVgErrorStr(), "PNG Encoder : Data reading error (Error writeng png file)");
        lvgptr_2 empty;
        // An empty holder is refused before anything is written.
        EXPECT_FALSE(encodeStreamPNG(empty, 20, 10, VG_IM_BGRA, &output, written, PNG_COMP_LEV_2));
        EXPECT_STREQ(getLibVgErrorStr(), "PNG Encoder : Source buffer is empty");
        CVGMemBuffOutput closed;
        // An output that was never opened is refused with its own text.
        EXPECT_FALSE(encodeStreamPNG(image, 20, 10, VG_IM_BGRA, &closed, written, PNG_COMP_LEV_2));
        EXPECT_STREQ(getLibVgErrorStr(), "PNG Encoder : Destination stream not inited");
        // A negative width fails too; its text is not checked.
        EXPECT_FALSE(encodeStreamPNG(image, -4, 10, VG_IM_RGB, &output, written, PNG_COMP_LEV_2));
    }
}
