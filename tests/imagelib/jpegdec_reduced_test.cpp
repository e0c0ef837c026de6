// Decodes reduced in the transform (1/2, 1/4, 1/8) against djpeg -scale on
// real photographs and on the 8-bit files of tests/data. Fine detail is
// where sampling the full-size series per output pixel aliased (26-34 dB);
// an output pixel must stand for its whole group of pixels.
#include "testpaths.h"
#include "jpegdec_helpers.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>

using namespace jpegdectest;

namespace {

// The photographs of plasma-workspace-wallpapers (scripts/install-deps.sh),
// as the speed benchmark takes them.
std::string wallpaper(const std::string &name)
{
    return "/usr/share/wallpapers/" + name + "/contents/images/2560x1600.jpg";
}

// A lossless crop (the file's own coefficients, sampling and coding mode)
// keeps the run short; `source` is a file or, with cjpeg options, the
// photo re-encoded first.
std::string photoCrop(const std::string &name, const std::string &photo, const std::string &cjpegArgs,
                      const std::string &jpegtranArgs)
{
    const std::string out = corpusFile(name + ".jpg");
    std::string src = photo;
    if (!cjpegArgs.empty()) {
        const std::string ppm = corpusFile(name + ".ppm"), jpg = corpusFile(name + ".full.jpg");
        if (imagetest::run("djpeg -ppm -outfile '" + ppm + "' '" + photo + "'") != 0
            || imagetest::run("cjpeg " + cjpegArgs + " -outfile '" + jpg + "' '" + ppm + "'") != 0)
            return std::string();
        std::remove(ppm.c_str());
        src = jpg;
    }
    if (imagetest::run("jpegtran -copy none " + jpegtranArgs + " -outfile '" + out + "' '" + src + "'") != 0)
        return std::string();
    return out;
}

// Every JPEG under tests/data that djpeg decodes and that is an 8-bit DCT
// frame (lossless, 12-bit and arithmetic-coded files are not reduced).
std::vector<std::string> testDataJpegs(const std::string &dir)
{
    std::vector<std::string> found;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return found;
    while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = dir + "/" + name;
        if (e->d_type == DT_DIR) {
            for (const std::string &p : testDataJpegs(path))
                found.push_back(p);
            continue;
        }
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".jpg") != 0)
            continue;
        const CodecResult h = readHeader(fileBytes(path));
        if (h.headerStatus == JPEG_ERR_NONE && h.precision == 8
            && imagetest::run("djpeg -outfile /dev/null '" + path + "' 2>/dev/null") == 0)
            found.push_back(path);
    }
    closedir(d);
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

TEST(JpegDecoderReduced, MatchesPeerScalingOnPhotographs)
{
    struct Source { std::string what, path; };
    std::vector<Source> sources;
    // Copies, so that djpeg's outputs go to the temporary folder.
    for (const std::string &path : testDataJpegs(PB_TEST_DATA_DIR)) {
        const std::string name = path.substr(path.rfind('/') + 1);
        const std::string copy = corpusFile("reduced_data_" + name);
        ASSERT_TRUE(imagetest::writeFile(copy, fileBytes(path)));
        sources.push_back({name, copy});
    }
    ASSERT_FALSE(sources.empty());

    // Regions with fine detail (leaves, grass, a shoreline, cups).
    const struct { const char *what, *photo, *cjpeg, *jpegtran; } photos[] = {
        {"4:2:0 baseline", "BytheWater", "", "-crop 640x480+960+640"},
        {"4:4:4 baseline", "Path", "", "-crop 640x480+1200+960"},
        {"4:4:4 progressive", "Autumn", "", "-progressive -crop 640x480+1200+640"},
        {"4:2:2 progressive", "ColorfulCups", "", "-progressive -crop 640x480+960+640"},
        {"grey", "Grey", "", "-crop 640x480+960+640"},
        {"benchmark form: cjpeg q90 4:2:0", "Autumn", "-quality 90 -sample 2x2", "-crop 640x480+1200+640"},
        {"benchmark form: progressive", "Autumn", "-quality 90 -sample 2x2 -progressive",
         "-progressive -crop 640x480+1200+640"},
    };
    for (const auto &p : photos) {
        SCOPED_TRACE(p.what);
        std::FILE *f = std::fopen(wallpaper(p.photo).c_str(), "rb");
        ASSERT_TRUE(f) << wallpaper(p.photo) << " missing: install plasma-workspace-wallpapers";
        std::fclose(f);
        const std::string crop =
            photoCrop(std::string("reduced_") + std::to_string(sources.size()), wallpaper(p.photo), p.cjpeg, p.jpegtran);
        ASSERT_FALSE(crop.empty());
        sources.push_back({p.what, crop});
    }

    const struct { _JPEG_DCT_SCALE scale; const char *arg; } scales[] = {
        {JPEG_SCALE_1_2, "-scale 1/2"}, {JPEG_SCALE_1_4, "-scale 1/4"}, {JPEG_SCALE_1_8, "-scale 1/8"}};
    for (const Source &src : sources) {
        const Bytes jpeg = fileBytes(src.path);
        const int channels = readHeader(jpeg).channels == 1 ? 1 : 3;
        for (const auto &s : scales) {
            SCOPED_TRACE(src.what + " " + s.arg);
            const Raster peer = peerDecode(src.path, s.arg);
            const CodecResult ours =
                decodeCodec(jpeg, channels == 1 ? JPEG_COLOR_GRAY : JPEG_COLOR_RGB, channels, s.scale);
            ASSERT_EQ(ours.dataStatus, JPEG_ERR_NONE) << ours.errorText;
            ASSERT_EQ(ours.image.width, peer.width);
            ASSERT_EQ(ours.image.height, peer.height);
            // Our filters and roundings are our own (up-sampling repeats the
            // edge at MCU-row bottoms, 1/8 rounds its DC down): 38 dB. The
            // group means give 55-69 dB at 1/2 and 1/4, 42-61 dB at 1/8.
            EXPECT_GE(imagetest::psnr(ours.image, peer), 38);
        }
    }
}

// At 1/8 the chroma of a sequential 4:2:0 photograph is reduced to 2x2 as
// its coefficients are decoded, never stored; the progressive form of the
// same coefficients stores them and transforms each block afterwards. Both
// must give the same bytes, on photographs (fine detail, quality 75 to 95:
// large coefficients, blocks reaching position 63).
TEST(JpegDecoderReduced, ChromaReducedWhileDecodedMatchesTheStoredTransform)
{
    const struct { const char *what, *photo, *cjpeg; } photos[] = {
        {"shipped 4:2:0", "BytheWater", ""},
        {"cjpeg q95 4:2:0", "Autumn", "-quality 95 -sample 2x2"},
        {"cjpeg q75 4:2:0 with restarts", "ColorfulCups", "-quality 75 -sample 2x2 -restart 2"},
    };
    for (const auto &p : photos) {
        SCOPED_TRACE(p.what);
        const std::string name = std::string("chroma1x8_") + p.photo;
        const std::string seq = photoCrop(name, wallpaper(p.photo), p.cjpeg, "-crop 640x480+960+640");
        ASSERT_FALSE(seq.empty()) << wallpaper(p.photo) << " missing: install plasma-workspace-wallpapers";
        const std::string prog = corpusFile(name + ".prog.jpg");
        ASSERT_EQ(imagetest::run("jpegtran -progressive -outfile '" + prog + "' '" + seq + "'"), 0);
        for (_VG_IM_COLOR layout : {VG_IM_RGB, VG_IM_BGRA}) {
            const StreamResult a = decodeStream(fileBytes(seq), 80, layout);
            const StreamResult b = decodeStream(fileBytes(prog), 80, layout);
            ASSERT_TRUE(a.ok) << a.error;
            ASSERT_TRUE(b.ok) << b.error;
            ASSERT_EQ(a.outWidth, 80);
            EXPECT_TRUE(a.pixels == b.pixels);
        }
    }
}
