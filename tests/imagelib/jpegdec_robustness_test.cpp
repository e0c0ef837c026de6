// The JPEG decoder on malformed, truncated, corrupted and mutated streams:
// refusals with the codec's codes, partial images, and no crash or hang.
#include "jpegdec_helpers.h"

#include "imagelib/jpeg/jpegdecoder.h"

#include <gtest/gtest.h>

#include <random>

using namespace jpegdectest;

namespace {

Bytes patched(Bytes b, size_t at, std::initializer_list<int> values)
{
    for (int v : values)
        b.at(at++) = uint8_t(v);
    return b;
}

Bytes baseline420()
{
    return fileBytes(corpusJpeg("s420", 96, 64, 3, "-quality 90 -sample 2x2"));
}

Bytes progressive420()
{
    return fileBytes(corpusJpeg("progressive", 96, 64, 3, "-quality 90 -progressive"));
}

// Payload offset (after marker and length) of the first segment `code`.
size_t payload(const Bytes &j, int code)
{
    return findSegment(j, code) + 4;
}

// Appends a one-component scan (component id 1, tables 0/0) before EOI.
Bytes withExtraScan(const Bytes &jpeg, std::initializer_list<int> sosTail)
{
    Bytes out(jpeg.begin(), jpeg.end() - 2);
    Bytes sos = {0xff, 0xda, 0, 8, 1, 1, 0x00};
    for (int v : sosTail)
        sos.push_back(uint8_t(v));
    out.insert(out.end(), sos.begin(), sos.end());
    for (int i = 0; i < 4000; i++)
        out.push_back(uint8_t(0x5a ^ (i * 37)) == 0xff ? 0x00 : uint8_t(0x5a ^ (i * 37)));
    out.push_back(0xff);
    out.push_back(0xd9);
    return out;
}

// The middle of the longest entropy-coded segment (damage there hits no
// marker segment of a later scan).
size_t middleOfLongestScan(const Bytes &j)
{
    size_t best = 0, bestLen = 0;
    for (size_t i = 0; i + 4 < j.size(); i++) {
        if (j[i] != 0xff || j[i + 1] != 0xda)
            continue;
        size_t start = i + 2 + ((size_t(j[i + 2]) << 8) | j[i + 3]);
        size_t end = start;
        while (end + 1 < j.size() && !(j[end] == 0xff && j[end + 1] != 0 && (j[end + 1] < 0xd0 || j[end + 1] > 0xd7)))
            end++;
        if (end - start > bestLen) {
            bestLen = end - start;
            best = start + bestLen / 2;
        }
        i = end;
    }
    return best;
}

} // namespace

TEST(JpegDecoderRefusal, HeaderFaultsGiveTheirCodes)
{
    const Bytes seq = baseline420();
    const Bytes prog = progressive420();
    const Bytes lossless = testData("lossless8_p1.jpg");
    const size_t sof = payload(seq, 0xc0), sos = payload(seq, 0xda);
    const size_t psos = payload(prog, 0xda), lsos = payload(lossless, 0xda), lsof = payload(lossless, 0xc3);
    const size_t dqt = payload(seq, 0xdb), dht = payload(seq, 0xc4);

    Bytes dht257 = {0x00};
    for (int i = 0; i < 16; i++)
        dht257.push_back(i == 15 ? 255 : i == 14 ? 2 : 0);
    dht257.resize(dht257.size() + 257, 0x01);
    Bytes dht256 = {0x00};
    for (int i = 0; i < 16; i++)
        dht256.push_back(i == 8 ? 255 : i == 9 ? 1 : 0);
    dht256.resize(dht256.size() + 256, 0x01);
    Bytes dqtTwo = {0x00};
    dqtTwo.resize(65, 1);
    dqtTwo.push_back(0x11);
    dqtTwo.resize(65 + 129, 0);

    struct Case { const char *what; Bytes jpeg; int status; };
    const Case cases[] = {
        {"DHT of 257 symbols", replaceSegment(seq, 0xc4, dht257), JPEG_ERR_BAD_HUFFMAN_TABLE_SEGMENT},
        {"DHT of 256 symbols", replaceSegment(seq, 0xc4, dht256), JPEG_ERR_NONE},
        {"DHT table 4", patched(seq, dht, {0x04}), JPEG_ERR_BAD_HUFFMAN_TABLE_SEGMENT},
        {"DQT precision 2", patched(seq, dqt, {0x20}), JPEG_ERR_BAD_QUANT_TABLE_SEGMENT},
        {"DQT table 4", patched(seq, dqt, {0x04}), JPEG_ERR_BAD_QUANT_TABLE_SEGMENT},
        {"DQT trailing byte", [&] { Bytes p(65, 1); p[0] = 0; p.push_back(7); return replaceSegment(seq, 0xdb, p); }(),
         JPEG_ERR_BAD_QUANT_TABLE_SEGMENT},
        {"DQT of two tables", replaceSegment(seq, 0xdb, dqtTwo), JPEG_ERR_NONE},
        {"DRI length 5", insertSegment(seq, sof - 4, 0xdd, {0, 1, 0}), JPEG_ERR_WRONG_RESTART_MARKER},
        {"height 0 (DNL)", patched(seq, sof + 1, {0, 0}), JPEG_ERR_BAD_FRAME_SEGMENT},
        {"width 0", patched(seq, sof + 3, {0, 0}), JPEG_ERR_BAD_FRAME_SEGMENT},
        {"precision 9", patched(seq, sof, {9}), JPEG_ERR_BAD_FRAME_SEGMENT},
        {"sampling 5x1", patched(seq, sof + 7, {0x51}), JPEG_ERR_BAD_FRAME_SEGMENT},
        {"sampling 3x1 beside 2x1", patched(patched(seq, sof + 7, {0x31}), sof + 10, {0x21}), JPEG_ERR_BAD_FRAME_SEGMENT},
        {"sampling 0x1", patched(seq, sof + 7, {0x01}), JPEG_ERR_BAD_FRAME_SEGMENT},
        {"quant selector 4", patched(seq, sof + 8, {4}), JPEG_ERR_BAD_FRAME_SEGMENT},
        {"five components", patched(seq, sof + 5, {5}), JPEG_ERR_BAD_FRAME_SEGMENT},
        {"second frame header", insertSegment(seq, sof - 4, 0xc0, Bytes(seq.begin() + long(sof), seq.begin() + long(sof) + 15)),
         JPEG_ERR_BAD_FRAME_SEGMENT},
        {"arithmetic frame", patched(seq, sof - 3, {0xc9}), JPEG_ERR_NOT_IMPLEMENTED},
        {"12-bit progressive", patched(prog, payload(prog, 0xc2), {12}), JPEG_ERR_NOT_IMPLEMENTED},
        {"12-bit baseline", patched(seq, sof, {12}), JPEG_ERR_NONE},
        {"lossless precision 16", patched(lossless, lsof, {16}), JPEG_ERR_NONE},
        {"lossless precision 1", patched(lossless, lsof, {1}), JPEG_ERR_BAD_FRAME_SEGMENT},
        {"scan of unknown component", patched(seq, sos + 1, {9}), JPEG_ERR_BAD_SCAN_SEGMENT},
        {"scan table 4", patched(seq, sos + 2, {0x40}), JPEG_ERR_BAD_SCAN_SEGMENT},
        {"Se 64", patched(seq, sos + 8, {64}), JPEG_ERR_BAD_SCAN_SEGMENT},
        {"Ss above Se", patched(seq, sos + 7, {5, 4}), JPEG_ERR_BAD_SCAN_SEGMENT},
        {"Al 14", patched(seq, sos + 9, {0x0e}), JPEG_ERR_BAD_SCAN_SEGMENT},
        {"Ah 14", patched(seq, sos + 9, {0xe0}), JPEG_ERR_BAD_SCAN_SEGMENT},
        {"progressive DC scan with Se 5", patched(prog, psos + 8, {5}), JPEG_ERR_BAD_SCAN_SEGMENT},
        {"progressive AC scan of three components", patched(prog, psos + 7, {1, 5}), JPEG_ERR_BAD_SCAN_SEGMENT},
        {"lossless predictor 0", patched(lossless, lsos + 7, {0}), JPEG_ERR_BAD_SCAN_SEGMENT},
        {"lossless predictor 8", patched(lossless, lsos + 7, {8}), JPEG_ERR_BAD_SCAN_SEGMENT},
        {"lossless point transform 8", patched(lossless, lsos + 9, {0x08}), JPEG_ERR_BAD_SCAN_SEGMENT},
        {"EOI before any frame", Bytes{0xff, 0xd8, 0xff, 0xd9}, JPEG_ERR_BAD_SEGMENT_DATA},
        {"end after the frame header", Bytes(seq.begin(), seq.begin() + long(sof) + 15), JPEG_ERR_BUFFER_TOO_SMALL},
        {"junk before SOI", [&] { Bytes j = seq; j.insert(j.begin(), 4, uint8_t(7)); return j; }(), JPEG_ERR_NONE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CodecResult r = readHeader(c.jpeg);
        EXPECT_EQ(r.headerStatus, c.status);
        if (c.status != JPEG_ERR_NONE && c.status != JPEG_ERR_BAD_SEGMENT_DATA) {
            EXPECT_EQ(r.errorText, "ParseJPEGBitStream() failed");
        }
    }

    // A baseline scan of two of three components is not implemented.
    Bytes two = seq;
    size_t at = findSegment(two, 0xda);
    Bytes twoScan = {0xff, 0xda, 0, 10, 2, 1, 0x00, 2, 0x11, 0, 63, 0};
    two.erase(two.begin() + long(at), two.begin() + long(at) + 14);
    two.insert(two.begin() + long(at), twoScan.begin(), twoScan.end());
    EXPECT_EQ(readHeader(two).headerStatus, JPEG_ERR_NOT_IMPLEMENTED);
}

TEST(JpegDecoderRefusal, ScanFaultsFailTheData)
{
    const Bytes seq = baseline420();
    struct Case { const char *what; Bytes jpeg; int status; };
    const Case cases[] = {
        // Progressive and lossless scans have no default tables.
        {"progressive without DHT", removeSegments(progressive420(), 0xc4), JPEG_ERR_BAD_HUFFMAN_TABLE_SEGMENT},
        {"lossless without DHT", removeSegments(testData("lossless8_p1.jpg"), 0xc4), JPEG_ERR_BAD_HUFFMAN_TABLE_SEGMENT},
        {"sequential scan naming table 2", patched(seq, payload(seq, 0xda) + 2, {0x22}), JPEG_ERR_BAD_HUFFMAN_TABLE_SEGMENT},
        // A one-component scan after a scan of all components would write a
        // whole component into the one-row buffer that the first scan sized.
        {"sequential: component scan after full scan", withExtraScan(fileBytes(corpusJpeg("s444", 96, 64, 3, "-quality 90 -sample 1x1")), {0, 63, 0}),
         JPEG_ERR_BAD_SCAN_SEGMENT},
        {"lossless: component scan after full scan", withExtraScan(testData("lossless8_p1.jpg"), {1, 0, 0}), JPEG_ERR_BAD_SCAN_SEGMENT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CodecResult r = decodeCodec(c.jpeg, JPEG_COLOR_RGB, 3);
        ASSERT_EQ(r.headerStatus, JPEG_ERR_NONE);
        EXPECT_EQ(r.dataStatus, c.status);
        StreamResult s = decodeStream(c.jpeg);
        EXPECT_FALSE(s.ok);
        EXPECT_EQ(s.error.rfind("JPEG Decoder : Data reading error (", 0), 0u) << s.error;
        EXPECT_TRUE(s.pixels.empty());
    }
}

TEST(JpegDecoderDamage, TruncatedAndCorruptedStreams)
{
    struct Source { const char *name; Bytes jpeg; };
    const Source sources[] = {
        {"baseline", baseline420()},
        {"restarts", fileBytes(corpusJpeg("restart1", 96, 64, 3, "-quality 90 -restart 1"))},
        {"progressive", progressive420()},
    };
    for (const Source &src : sources) {
        SCOPED_TRACE(src.name);
        const Bytes &jpeg = src.jpeg;
        size_t mid = middleOfLongestScan(jpeg);

        // Cut mid-scan: the data pass reports the end of data; the stream
        // function fails and hands nothing on.
        Bytes cut(jpeg.begin(), jpeg.begin() + long(mid));
        CodecResult c = decodeCodec(cut, JPEG_COLOR_RGB, 3);
        EXPECT_EQ(c.headerStatus, JPEG_ERR_NONE);
        EXPECT_EQ(c.dataStatus, JPEG_ERR_BUFFER_TOO_SMALL);
        StreamResult s = decodeStream(cut);
        EXPECT_FALSE(s.ok);
        EXPECT_TRUE(s.pixels.empty());

        // Damaged entropy data with EOI intact: an image of the right size.
        Bytes bad = jpeg;
        for (size_t i = mid; i < mid + 40; i++)
            if (bad[i] != 0xff && bad[i - 1] != 0xff)
                bad[i] = uint8_t(bad[i] ^ 0x5a) == 0xff ? 0x00 : uint8_t(bad[i] ^ 0x5a);
        StreamResult d = decodeStream(bad);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.outWidth, 96);
        EXPECT_EQ(d.outHeight, 64);
        // Rows before the damage match the clean decode.
        StreamResult clean = decodeStream(jpeg);
        if (std::string(src.name) != "progressive") {
            EXPECT_TRUE(std::equal(clean.pixels.begin(), clean.pixels.begin() + 96 * 3 * 8, d.pixels.begin()));
        }

        // EOI arriving early inside the scan: still the whole image.
        Bytes early(jpeg.begin(), jpeg.begin() + long(mid));
        early.push_back(0xff);
        early.push_back(0xd9);
        StreamResult e = decodeStream(early);
        ASSERT_TRUE(e.ok) << e.error;
        EXPECT_EQ(e.pixels.size(), size_t(96 * 64 * 3));
    }
}

TEST(JpegDecoderDamage, EveryPrefixFailsOrDecodesCleanly)
{
    for (const char *args : {"-quality 90", "-quality 90 -progressive", "-quality 90 -restart 1 -sample 2x1"}) {
        SCOPED_TRACE(args);
        Bytes jpeg = fileBytes(corpusJpeg(std::string("p17x9") + std::to_string(std::hash<std::string>()(args)), 17, 9, 3, args));
        for (size_t n = 0; n < jpeg.size(); n++) {
            StreamResult r = decodeStream(Bytes(jpeg.begin(), jpeg.begin() + long(n)), 0, VG_IM_BGRA);
            if (r.ok) {
                EXPECT_EQ(r.pixels.size(), size_t(17 * 9 * 4));
            } else {
                EXPECT_TRUE(r.pixels.empty());
            }
        }
    }
}

// Random byte mutations of small corpus files: each decode ends with a
// result, never a crash (run under the sanitizers too).
TEST(JpegDecoderDamage, RandomMutationsNeverCrash)
{
    std::vector<Bytes> seeds = {
        fileBytes(corpusJpeg("odd17x9", 17, 9, 3, "-quality 90")),
        fileBytes(corpusJpeg("odd17x9_422", 17, 9, 3, "-quality 90 -sample 2x1")),
        fileBytes(corpusJpeg("odd17x9_prog", 17, 9, 3, "-quality 90 -progressive")),
        fileBytes(corpusJpeg("m32_grey_rst", 32, 24, 1, "-quality 80 -restart 1")),
        fileBytes(corpusJpeg("m40_prog_opt", 40, 24, 3, "-quality 70 -progressive -optimize -sample 1x2")),
        testData("lossless8_p7_pt2.jpg"),
    };
    // The lossless seed is large: keep its first rows only.
    seeds.back().resize(3000);
    std::mt19937 rng(12345);
    int decoded = 0;
    const _VG_IM_COLOR wanted[] = {VG_IM_NONE, VG_IM_GRAY, VG_IM_RGB, VG_IM_BGRA};
    for (int iter = 0; iter < 3000; iter++) {
        Bytes j = seeds[size_t(iter) % seeds.size()];
        int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; e++) {
            size_t at = rng() % j.size();
            switch (rng() % 4) {
            case 0: j[at] = uint8_t(rng()); break;
            case 1: j[at] ^= uint8_t(1u << (rng() % 8)); break;
            case 2: j[at] = 0xff; break;
            default: j.erase(j.begin() + long(at), j.begin() + long(std::min(j.size(), at + 1 + rng() % 16))); break;
            }
            if (j.empty())
                j.push_back(0xff);
        }
        // Headers mutated into huge frames are legal; skip them to keep the run short.
        CodecResult h = readHeader(j);
        if (h.headerStatus == JPEG_ERR_NONE && int64_t(h.width) * h.height > 4096 * 64)
            continue;
        StreamResult r = decodeStream(j, int(rng() % 3) * 8, wanted[rng() % 4]);
        if (r.ok) {
            decoded++;
            EXPECT_EQ(r.pixels.size(), size_t(r.outWidth) * r.outHeight * getChanFromColor(r.outLayout));
        }
    }
    EXPECT_GT(decoded, 100);
}

namespace {

// The file with the last symbol of its first DC Huffman table replaced.
Bytes withLastDcSymbol(Bytes j, int symbol)
{
    for (size_t at = 2; at + 4 < j.size();) {
        const int code = j[at + 1];
        const size_t end = at + 2 + ((size_t(j[at + 2]) << 8) | j[at + 3]);
        if (code == 0xda)
            break;
        for (size_t t = at + 4; code == 0xc4 && t + 17 <= end;) {
            size_t count = 0;
            for (int i = 1; i <= 16; i++)
                count += j[t + size_t(i)];
            if (j[t] < 16) {
                j.at(t + 16 + count) = uint8_t(symbol);
                return j;
            }
            t += 17 + count;
        }
        at = end;
    }
    ADD_FAILURE() << "no DC table";
    return j;
}

} // namespace

// A DC table naming a size category beyond what the frame's precision allows
// is a table error (it decoded to noise), found when a scan uses it.
TEST(JpegDecoderRefusal, DcTableSymbolBeyondThePrecision)
{
    const Bytes seq = baseline420(), prog = progressive420();
    const Bytes ext12 = testData("ext12_q90.jpg"), lossless16 = testData("lossless16_p1.jpg");
    struct Case { const char *what; Bytes jpeg; bool wide; int channels; int status; };
    const Case cases[] = {
        {"8-bit, 11", withLastDcSymbol(seq, 11), false, 3, JPEG_ERR_NONE},
        {"8-bit, 12", withLastDcSymbol(seq, 12), false, 3, JPEG_ERR_BAD_HUFFMAN_TABLE_SEGMENT},
        {"8-bit progressive, 12", withLastDcSymbol(prog, 12), false, 3, JPEG_ERR_BAD_HUFFMAN_TABLE_SEGMENT},
        {"12-bit, 15", withLastDcSymbol(ext12, 15), true, 3, JPEG_ERR_NONE},
        {"12-bit, 16", withLastDcSymbol(ext12, 16), true, 3, JPEG_ERR_BAD_HUFFMAN_TABLE_SEGMENT},
        {"lossless, 16", withLastDcSymbol(lossless16, 16), true, 1, JPEG_ERR_NONE},
        {"lossless, 17", withLastDcSymbol(lossless16, 17), true, 1, JPEG_ERR_BAD_HUFFMAN_TABLE_SEGMENT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CodecResult r = decodeCodec(c.jpeg, c.channels == 1 ? JPEG_COLOR_GRAY : JPEG_COLOR_RGB, c.channels,
                                          JPEG_SCALE_1_1, c.wide);
        ASSERT_EQ(r.headerStatus, JPEG_ERR_NONE);
        EXPECT_EQ(r.dataStatus, c.status);
        if (!c.wide && c.status != JPEG_ERR_NONE) {
            const StreamResult s = decodeStream(c.jpeg);
            EXPECT_FALSE(s.ok);
            EXPECT_EQ(s.error, "JPEG Decoder : Data reading error (Can't build DC huffman table)");
        }
    }
}

namespace {

// Offset of the n-th (0-based) SOS marker, or 0.
size_t nthScan(const Bytes &j, int n)
{
    for (size_t i = 0; i + 1 < j.size(); i++)
        if (j[i] == 0xff && j[i + 1] == 0xda && n-- == 0)
            return i;
    return 0;
}

// The first byte after a scan's entropy data: the next marker that is not
// RSTn (or the end).
size_t scanEnd(const Bytes &j, size_t sos)
{
    size_t i = sos + 2 + ((size_t(j[sos + 2]) << 8) | j[sos + 3]);
    while (i + 1 < j.size() && !(j[i] == 0xff && j[i + 1] != 0 && j[i + 1] != 0xff
                                 && (j[i + 1] < 0xd0 || j[i + 1] > 0xd7)))
        i++;
    return i;
}

Bytes prefix(const Bytes &j, size_t n)
{
    return Bytes(j.begin(), j.begin() + long(n));
}

} // namespace

// Entropy data that ends before its scan's last MCU fails the decode, in
// every mode and at every scale (the 1/8 paths read AC codes past, step
// over whole AC scans and keep progressive DCs in a plane of their own),
// with a text that says so; an EOI there still completes (see
// TruncatedAndCorruptedStreams).
TEST(JpegDecoderDamage, DataEndingInsideAScanFails)
{
    struct Source { const char *what; Bytes jpeg; bool wide; int channels; };
    const std::string perComponent = corpusFile("cut_seq_scans.txt");
    imagetest::writeFile(perComponent, Bytes{'0', ';', '1', ';', '2', ';'});
    const Source sources[] = {
        {"baseline 4:2:0", baseline420(), false, 3},
        {"baseline with restarts", fileBytes(corpusJpeg("restart1", 96, 64, 3, "-quality 90 -restart 1")), false, 3},
        {"one scan per component",
         fileBytes(corpusJpeg("cut_seq", 96, 64, 3, "-quality 90 -scans '" + perComponent + "'")), false, 3},
        {"progressive 4:2:0", progressive420(), false, 3},
        {"progressive 4:4:4 with restarts",
         fileBytes(corpusJpeg("cut_prog444r", 96, 64, 3, "-quality 90 -progressive -sample 1x1 -restart 1")), false, 3},
        {"progressive grey", fileBytes(corpusJpeg("progressive_grey", 96, 64, 1, "-quality 90 -progressive")), false, 1},
        {"12-bit", testData("ext12_q90.jpg"), true, 3},
        {"lossless", testData("lossless8_p1.jpg"), false, 3},
    };
    for (const Source &src : sources) {
        SCOPED_TRACE(src.what);
        const Bytes &j = src.jpeg;
        const size_t sos = nthScan(j, 0), last = nthScan(j, 1) ? nthScan(j, 1) : sos;
        ASSERT_GT(sos, 0u);
        const struct { const char *what; Bytes jpeg; } cuts[] = {
            {"inside the first scan", prefix(j, (sos + scanEnd(j, sos)) / 2)},
            {"after the first scan's data", prefix(j, scanEnd(j, sos))},
            {"inside the second scan", prefix(j, (last + scanEnd(j, last)) / 2)},
            {"before EOI", prefix(j, j.size() - 2)},
        };
        // Lossless and 12-bit frames are decoded at full size only.
        const bool reducible = !src.wide && findSegment(j, 0xc3) == std::string::npos;
        for (const auto &cut : cuts) {
            for (_JPEG_DCT_SCALE scale : {JPEG_SCALE_1_1, JPEG_SCALE_1_2, JPEG_SCALE_1_4, JPEG_SCALE_1_8}) {
                if (scale != JPEG_SCALE_1_1 && !reducible)
                    continue;
                SCOPED_TRACE(std::string(cut.what) + ", scale 1/" + std::to_string(1 << int(scale)));
                const CodecResult r = decodeCodec(cut.jpeg, src.channels == 1 ? JPEG_COLOR_GRAY : JPEG_COLOR_RGB,
                                                  src.channels, scale, src.wide);
                ASSERT_EQ(r.headerStatus, JPEG_ERR_NONE);
                EXPECT_EQ(r.dataStatus, JPEG_ERR_BUFFER_TOO_SMALL);
                EXPECT_EQ(r.errorText, "unexpected end of data");
            }
            if (!src.wide) {
                const StreamResult s = decodeStream(cut.jpeg, reducible ? 12 : 0);
                EXPECT_FALSE(s.ok);
                EXPECT_EQ(s.error, "JPEG Decoder : Data reading error (unexpected end of data)");
                EXPECT_TRUE(s.pixels.empty());
            }
        }
    }
}

// A small progressive file whose frame header claims 30000x30000: each scan
// meets the next segment long before its last MCU. A thumbnail decode (1/8,
// DCs in their own plane) must fail, not hand out noise; so must the same
// file cut after its first scan.
TEST(JpegDecoderDamage, ScansShorterThanTheirFrameFail)
{
    Bytes j = fileBytes(corpusJpeg("cut_huge444", 48, 40, 3, "-quality 75 -progressive -sample 1x1"));
    const size_t sof = findSegment(j, 0xc2);
    ASSERT_NE(sof, std::string::npos);
    j = patched(j, sof + 5, {30000 >> 8, 30000 & 0xff, 30000 >> 8, 30000 & 0xff});
    ASSERT_LT(j.size(), 2500u);
    const StreamResult whole = decodeStream(j, 1024);
    EXPECT_FALSE(whole.ok);
    EXPECT_EQ(whole.error, "JPEG Decoder : Data reading error (scan data ends before its last MCU)");
    const StreamResult cut = decodeStream(prefix(j, scanEnd(j, nthScan(j, 0))), 1024);
    EXPECT_FALSE(cut.ok);
    EXPECT_EQ(cut.error, "JPEG Decoder : Data reading error (unexpected end of data)");
}

// A frame one MCU row high keeps its whole image in the one-row buffer, so
// it takes a one-component scan after a scan of all components (found by
// fuzzing: the 1/8 path had laid that buffer out for interleaved rows only
// and the component scan wrote past it). Every scale decodes it alike: the
// second scan's data (no real coefficients) fails the same way.
TEST(JpegDecoderDamage, ComponentScanAfterFullScanInOneMcuRow)
{
    const Bytes j =
        withExtraScan(fileBytes(corpusJpeg("onerow420", 96, 16, 3, "-quality 90 -sample 2x2")), {0, 63, 0});
    const CodecResult full = decodeCodec(j, JPEG_COLOR_RGB, 3);
    ASSERT_EQ(full.headerStatus, JPEG_ERR_NONE);
    for (_JPEG_DCT_SCALE scale : {JPEG_SCALE_1_2, JPEG_SCALE_1_4, JPEG_SCALE_1_8}) {
        SCOPED_TRACE(1 << int(scale));
        for (_JPEG_COLOR color : {JPEG_COLOR_RGB, JPEG_COLOR_BGRA}) {
            const CodecResult r = decodeCodec(j, color, color == JPEG_COLOR_RGB ? 3 : 4, scale);
            EXPECT_EQ(r.dataStatus, full.dataStatus);
            EXPECT_EQ(r.errorText, full.errorText);
        }
    }
}

// A marker code byte changed into a reserved code (0x02-0xBF) was skipped by
// its "length": a DQT marker made 0xFF23 left the frame without its
// quantisation table and decoded as noise. A reserved marker is refused
// wherever it stands, with a text; the legal codes that are skipped still are.
TEST(JpegDecoderRefusal, ReservedMarkerInTheHeader)
{
    const Bytes seq = fileBytes(corpusJpeg("reserved_marker", 48, 32, 3, "-quality 90"));
    const Bytes prog = progressive420();
    const StreamResult plain = decodeStream(seq);
    ASSERT_TRUE(plain.ok) << plain.error;
    const size_t dqt = findSegment(seq, 0xdb), app0 = findSegment(seq, 0xe0);
    ASSERT_NE(dqt, std::string::npos);
    ASSERT_NE(app0, std::string::npos);
    const Bytes reservedBeforeSecondScan = insertSegment(prog, nthScan(prog, 1), 0x23, {1, 2, 3});

    struct Case { const char *what; Bytes jpeg; bool refused; bool inHeader; };
    const Case cases[] = {
        {"DQT marker made 0xFF23", patched(seq, dqt + 1, {0x23}), true, true},
        {"DQT marker made 0xFF02, the first reserved code", patched(seq, dqt + 1, {0x02}), true, true},
        {"DQT marker made 0xFFBF, the last reserved code", patched(seq, dqt + 1, {0xbf}), true, true},
        {"APP0 marker made 0xFF80", patched(seq, app0 + 1, {0x80}), true, true},
        {"a reserved segment between progressive scans", reservedBeforeSecondScan, true, false},
        {"APP0 marker made APP2", patched(seq, app0 + 1, {0xe2}), false, true},
        {"APP0 marker made JPG0 (0xFFF0)", patched(seq, app0 + 1, {0xf0}), false, true},
        {"APP0 marker made COM", patched(seq, app0 + 1, {0xfe}), false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const StreamResult r = decodeStream(c.jpeg);
        if (!c.refused) {
            EXPECT_TRUE(r.ok) << r.error;
            EXPECT_EQ(r.pixels, plain.pixels);
            continue;
        }
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
        const CodecResult codec = decodeCodec(c.jpeg, JPEG_COLOR_RGB, 3);
        if (c.inHeader) {
            EXPECT_EQ(codec.headerStatus, JPEG_ERR_BAD_SEGMENT_DATA);
            EXPECT_EQ(codec.errorText, "ParseJPEGBitStream() failed");
        } else {
            EXPECT_EQ(codec.headerStatus, JPEG_ERR_NONE);
            EXPECT_EQ(codec.dataStatus, JPEG_ERR_BAD_SEGMENT_DATA);
            EXPECT_FALSE(codec.errorText.empty());
        }
    }
}
