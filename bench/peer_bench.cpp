// Our image library against the libraries a user could pick instead, on the
// same in-memory input in the same run, single-threaded: libjpeg-turbo through
// TurboJPEG for JPEG, OpenCV's cv::resize for resampling, libpng for PNG.
//
// Input: a real photograph from plasma-workspace-wallpapers (2560x1600, 4 MP,
// the size of a camera photo reduced for a book page), re-encoded by cjpeg
// into a temporary folder at start-up: baseline 4:2:0 quality 90 and
// progressive, and baseline 4:2:0 quality 75 for the 1/8 decode. The 1/8
// decode also runs on the first wallpaper that ships as 4:2:0 (a file from
// another encoder, below quality 100). Run on demand (not by CTest), ideally pinned to a quiet core:
//   taskset -c 3 build/bench/peer_bench --benchmark_repetitions=7
// After the run a table gives the median ours/peer ratio of every case.
#include "imagelib/imagelib.h"
#include "bench_photo.h"
#include "holder_copy.h"

#if __has_include("imagelib/vgformat.h")
#include "imagelib/vgformat.h"
// PB_HAVE_FORMAT is set only when the format header is present. It gates the generic decodeStream
// path in Thumbnail128_ours, the whole PNG section and the PNG pair registrations.
#define PB_HAVE_FORMAT 1
#endif
#if __has_include("imagelib/jpeg/jpegencoder.h")
// PB_HAVE_ENCODER gates the JPEG encode pair. Without the header, EncodeQ90 and EncodeQ99Packer
// are never registered, and the summary table prints "not run" for them.
#define PB_HAVE_ENCODER 1
#endif

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using benchphoto::Bytes;
using benchphoto::findPhoto;
using benchphoto::readFile;

// Built once at start-up and shared by every benchmark. ok is true only when the re-encoded
// baseline and progressive files were read and the baseline decoded into both rgb and bgra.
struct Inputs {
    std::string photo;
    Bytes baseline;     // 4:2:0, quality 90
    Bytes progressive;  // 4:2:0, quality 90, progressive
    Bytes q75;          // 4:2:0, quality 75
    // Stays empty when no scanned photo's header reports 4:2:0, and also when setup stops before
    // the scan; shippedDecode skips in that case.
    Bytes shipped420;   // the first wallpaper stored as 4:2:0, as shipped
    // Rows are tightly packed: width*height*3 bytes here and width*height*4 in bgra, because
    // tjDecompress2 gets pitch 0.
    std::vector<unsigned char> rgb;  // the decoded photo, R,G,B
    std::vector<unsigned char> bgra;
    // Taken from the baseline re-encode's header, so they are the dimensions every resize, encode
    // and PNG case uses.
    int width = 0, height = 0;
    bool ok = false;
};

// The static is initialised by a lambda, so the shell commands and decodes run once, on the first
// call. Each early return leaves ok false, which makes ready() return false in every benchmark.
const Inputs &inputs()
{
    static Inputs in = [] {
        Inputs r;
        r.photo = findPhoto();
        if (r.photo.empty())
            return r;
        // mkdtemp rewrites the trailing XXXXXX in place, so dir must be a writable array, not a
        // pointer to a literal.
        char dir[] = "/tmp/pbpeer-XXXXXX";
        if (!mkdtemp(dir))
            return r;
        const std::string d = dir;
        const std::string ppm = d + "/photo.ppm";
        // A command counts as successful only when it exits with status 0. The && chain stops at
        // the first failure, so later cjpeg runs are not attempted.
        auto run = [](const std::string &cmd) { return std::system(cmd.c_str()) == 0; };
        bool ok = run("djpeg -ppm -outfile " + ppm + " '" + r.photo + "'")
                  && run("cjpeg -quality 90 -sample 2x2 -outfile " + d + "/base.jpg " + ppm)
                  && run("cjpeg -quality 90 -sample 2x2 -progressive -outfile " + d + "/prog.jpg " + ppm)
                  && run("cjpeg -quality 75 -sample 2x2 -outfile " + d + "/q75.jpg " + ppm);
        // The files are read before the folder is removed, because the Bytes copies are all that
        // remains afterwards.
        if (ok) {
            r.baseline = readFile(d + "/base.jpg");
            r.progressive = readFile(d + "/prog.jpg");
            r.q75 = readFile(d + "/q75.jpg");
        }
        // This runs whether or not encoding succeeded, so the temporary folder is removed on
        // failure too.
        run("rm -rf " + d);
        // Only baseline and progressive are required to continue; q75 is not checked here.
        if (r.baseline.empty() || r.progressive.empty())
            return r;
        tjhandle h = tjInitDecompress();
        int sub = 0, cs = 0;
        // Keeps the first path from findPhotos(1000) whose header parses and reports TJSAMP_420;
        // the break stops the scan there.
        for (const std::string &path : benchphoto::findPhotos(1000)) {
            Bytes file = readFile(path);
            int w = 0, hh = 0, s = 0, c = 0;
            if (tjDecompressHeader3(h, file.data(), file.size(), &w, &hh, &s, &c) == 0 && s == TJSAMP_420) {
                r.shipped420 = std::move(file);
                break;
            }
        }
        // The same handle then decodes the baseline twice at full size, once as RGB and once as
        // BGRA. These planes are the inputs for the resize, encode and PNG cases.
        if (tjDecompressHeader3(h, r.baseline.data(), r.baseline.size(), &r.width, &r.height, &sub, &cs) == 0) {
            r.rgb.resize(size_t(r.width) * r.height * 3);
            r.bgra.resize(size_t(r.width) * r.height * 4);
            // ok requires both decodes to return 0. A header that parses but fails to decode
            // leaves ok false.
            r.ok = tjDecompress2(h, r.baseline.data(), r.baseline.size(), r.rgb.data(), r.width, 0, r.height,
                                 TJPF_RGB, 0) == 0
                   && tjDecompress2(h, r.baseline.data(), r.baseline.size(), r.bgra.data(), r.width, 0,
                                    r.height, TJPF_BGRA, 0) == 0;
        }
        tjDestroy(h);
        return r;
    }();
    return in;
}

// Every benchmark calls this first and returns at once when it is false, so no case runs on
// missing inputs.
bool ready(benchmark::State &state)
{
    return benchphoto::ready(state, inputs().ok);
}

// ---- JPEG decoding ------------------------------------------------------

// Ours: the stream function that the pool, the page loader and the packer
// call. `metric` picks the DCT-domain reduction exactly as they do.
void oursDecode(benchmark::State &state, const Bytes &jpeg, int metric, _VG_IM_COLOR wanted)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        // A fresh input over the same bytes each iteration restarts reading at the first byte.
        // Opening it is part of the timed work, as on the peer side.
        CVGMemBuffInput in;
        in.Open(reinterpret_cast<const char *>(jpeg.data()), jpeg.size());
        int sw, sh, ow, oh;
        _VG_IM_COLOR sl, ol;
        lvgptr_2 image;
        // On failure, the library's error string becomes the skip message and the loop stops.
        if (!decodeStreamJPEG(&in, sw, sh, sl, image, ow, oh, ol, metric, wanted)) {
            state.SkipWithError(getLibVgErrorStr());
            break;
        }
        // Keeps the decoded buffer observable, so the compiler cannot drop the decode.
        benchmark::DoNotOptimize(image.data);
    }
}

// TurboJPEG into a buffer of the same size, allocated per call as ours is.
void peerDecode(benchmark::State &state, const Bytes &jpeg, int divisor, int pixelFormat)
{
    if (!ready(state))
        return;
    // The handle and the header parse stay outside the timed loop. Only malloc, decode and free
    // are measured.
    tjhandle h = tjInitDecompress();
    int width = 0, height = 0, sub = 0, cs = 0;
    if (tjDecompressHeader3(h, jpeg.data(), jpeg.size(), &width, &height, &sub, &cs) != 0) {
        state.SkipWithError(tjGetErrorStr2(h));
        tjDestroy(h);
        return;
    }
    // Ceiling division gives the scaled size. For example, 2560x1600 with divisor 8 gives 320x200,
    // and a width of 2561 would give (2561+7)/8 = 321.
    const int w = (width + divisor - 1) / divisor, hgt = (height + divisor - 1) / divisor;
    // Bytes per pixel for the chosen format: 3 for TJPF_RGB, 4 for TJPF_BGRA.
    const int bpp = tjPixelSize[pixelFormat];
    for (auto _ : state) {
        unsigned char *out = static_cast<unsigned char *>(std::malloc(size_t(w) * hgt * bpp));
        // Asking for w x hgt, smaller than the image, makes TurboJPEG choose its scaling factor,
        // here 1/divisor.
        if (tjDecompress2(h, jpeg.data(), jpeg.size(), out, w, 0, hgt, pixelFormat, 0) != 0) {
            state.SkipWithError(tjGetErrorStr2(h));
            std::free(out);
            break;
        }
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
    tjDestroy(h);
}

// Metrics that make decodeStreamJPEG pick 1/2 and 1/8 for a 2560-wide photo.
constexpr int kHalf = 1280;
// For the 2560-wide photo, 2560/1280 = 2 and 2560/320 = 8. These are the same divisors the peer
// wrappers pass.
constexpr int kEighth = 320;

// Each pair feeds identical bytes to both sides. Ours with metric 0 is matched against the peer's
// divisor 1, and the layouts match pairwise (VG_IM_RGB with TJPF_RGB, VG_IM_BGRA with TJPF_BGRA).
void Decode420FullRGB_ours(benchmark::State &s) { oursDecode(s, inputs().baseline, 0, VG_IM_RGB); }
void Decode420FullRGB_peer(benchmark::State &s) { peerDecode(s, inputs().baseline, 1, TJPF_RGB); }
void Decode420FullBGRA_ours(benchmark::State &s) { oursDecode(s, inputs().baseline, 0, VG_IM_BGRA); }
void Decode420FullBGRA_peer(benchmark::State &s) { peerDecode(s, inputs().baseline, 1, TJPF_BGRA); }
void Decode420Half_ours(benchmark::State &s) { oursDecode(s, inputs().baseline, kHalf, VG_IM_RGB); }
void Decode420Half_peer(benchmark::State &s) { peerDecode(s, inputs().baseline, 2, TJPF_RGB); }
void Decode420Eighth_ours(benchmark::State &s) { oursDecode(s, inputs().baseline, kEighth, VG_IM_RGB); }
void Decode420Eighth_peer(benchmark::State &s) { peerDecode(s, inputs().baseline, 8, TJPF_RGB); }
// The same 1/8 case on the quality-75 re-encode, which has fewer non-zero coefficients to process.
void Decode420EighthQ75_ours(benchmark::State &s) { oursDecode(s, inputs().q75, kEighth, VG_IM_RGB); }
void Decode420EighthQ75_peer(benchmark::State &s) { peerDecode(s, inputs().q75, 8, TJPF_RGB); }
// Skipped when no wallpaper ships as 4:2:0 (the photo is 2560 wide too).
void shippedDecode(benchmark::State &s, bool ours)
{
    // The emptiness check comes first so the skip names the missing file. The ready() check inside
    // oursDecode and peerDecode still runs after it.
    if (inputs().shipped420.empty()) {
        s.SkipWithError("no wallpaper stored as 4:2:0");
        return;
    }
    if (ours)
        oursDecode(s, inputs().shipped420, kEighth, VG_IM_RGB);
    else
        peerDecode(s, inputs().shipped420, 8, TJPF_RGB);
}
// Separate named functions are needed so PB_PAIR can register them and the reporter can match the
// _ours and _peer names.
void Decode420EighthShipped_ours(benchmark::State &s) { shippedDecode(s, true); }
void Decode420EighthShipped_peer(benchmark::State &s) { shippedDecode(s, false); }
void DecodeProgFull_ours(benchmark::State &s) { oursDecode(s, inputs().progressive, 0, VG_IM_RGB); }
void DecodeProgFull_peer(benchmark::State &s) { peerDecode(s, inputs().progressive, 1, TJPF_RGB); }
void DecodeProgEighth_ours(benchmark::State &s) { oursDecode(s, inputs().progressive, kEighth, VG_IM_RGB); }
void DecodeProgEighth_peer(benchmark::State &s) { peerDecode(s, inputs().progressive, 8, TJPF_RGB); }

// ---- Resampling ---------------------------------------------------------

// The decoded 4 MP plane to 1024 on its larger side (a page texture), and a
// 1024-wide plane enlarged 2x (a small photo placed large).
void oursResize(benchmark::State &state, const unsigned char *src, int w, int h, int nw, int nh)
{
    // The input holder is built from src once, before timing, sized w*h*3, so src must hold packed
    // RGB.
    const lvgptr_2 in = holderCopy(src, size_t(w) * h * 3);
    for (auto _ : state) {
        lvgptr_2 out;
        if (!resizeImage(in, w, h, VG_IM_RGB, out, nw, nh, false)) {
            state.SkipWithError(getLibVgErrorStr());
            break;
        }
        benchmark::DoNotOptimize(out.data);
    }
}

void peerResize(benchmark::State &state, const unsigned char *src, int w, int h, int nw, int nh)
{
    // Forces OpenCV to one thread, so the peer is as single-threaded as ours.
    cv::setNumThreads(1);
    // The Mat wraps src without copying. The const_cast only satisfies the constructor, because
    // resize only reads the input.
    cv::Mat in(h, w, CV_8UC3, const_cast<unsigned char *>(src));
    // Area averaging when shrinking, cubic when enlarging. ResizeTo1024 (2560 to 1024) uses
    // INTER_AREA; Enlarge2x (1024 to 2048) uses INTER_CUBIC.
    const int method = nw < w ? cv::INTER_AREA : cv::INTER_CUBIC;
    for (auto _ : state) {
        // A new output each iteration makes the allocation part of the timing, as it is for ours.
        cv::Mat out;
        cv::resize(in, out, cv::Size(nw, nh), 0, 0, method);
        benchmark::DoNotOptimize(out.data);
    }
}

// Holds the 1024-wide plane that Enlarge2x doubles.
struct Enlarge {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
};

// Built once from inputs().rgb by an area resize. When inputs are not ok it stays empty with w = h
// = 0, and ready() stops the callers anyway.
const Enlarge &enlargeSource()
{
    static Enlarge e = [] {
        Enlarge r;
        const Inputs &in = inputs();
        if (!in.ok)
            return r;
        r.w = 1024;
        // Keeps the aspect ratio using integer division: 1600*1024/2560 = 640.
        r.h = in.height * 1024 / in.width;
        cv::Mat src(in.height, in.width, CV_8UC3, const_cast<unsigned char *>(in.rgb.data())), dst;
        cv::resize(src, dst, cv::Size(r.w, r.h), 0, 0, cv::INTER_AREA);
        // The copy out of dst assumes packed rows, which holds for a Mat freshly allocated by
        // resize. Its size is w*h*3 bytes.
        r.rgb.assign(dst.data, dst.data + size_t(r.w) * r.h * 3);
        return r;
    }();
    return e;
}

// Same target for both sides: 1024 wide, with height from the same integer formula (640 for
// 2560x1600).
void ResizeTo1024_ours(benchmark::State &s)
{
    if (ready(s))
        oursResize(s, inputs().rgb.data(), inputs().width, inputs().height, 1024, inputs().height * 1024 / inputs().width);
}
void ResizeTo1024_peer(benchmark::State &s)
{
    if (ready(s))
        peerResize(s, inputs().rgb.data(), inputs().width, inputs().height, 1024, inputs().height * 1024 / inputs().width);
}
// Doubles the 1024x640 plane to 2048x1280 for a 2560x1600 photo.
void Enlarge2x_ours(benchmark::State &s)
{
    if (ready(s))
        oursResize(s, enlargeSource().rgb.data(), enlargeSource().w, enlargeSource().h, 2 * enlargeSource().w,
                   2 * enlargeSource().h);
}
void Enlarge2x_peer(benchmark::State &s)
{
    if (ready(s))
        peerResize(s, enlargeSource().rgb.data(), enlargeSource().w, enlargeSource().h, 2 * enlargeSource().w,
                   2 * enlargeSource().h);
}

// Thumbnail: the whole road from file to a 128-pixel image. Ours is the
// generic entry point when present (else its JPEG part plus the resize it
// makes); the peer scales in TurboJPEG, then cv::resize to the exact size.
void Thumbnail128_ours(benchmark::State &state)
{
    if (!ready(state))
        return;
    const Bytes &jpeg = inputs().baseline;
    for (auto _ : state) {
        CVGMemBuffInput in;
        in.Open(reinterpret_cast<const char *>(jpeg.data()), jpeg.size());
        int sw, sh, ow, oh;
        _VG_IM_COLOR sl, ol;
        lvgptr_2 image;
#ifdef PB_HAVE_FORMAT
        // The generic entry point gets 128 as its size argument and VG_IM_NONE as the wanted
        // layout, as they stand.
        _VG_IM_FMT fmt;
        if (!decodeStream(&in, fmt, sw, sh, sl, image, ow, oh, ol, nullptr, 128, VG_IM_NONE, false)) {
            state.SkipWithError(getLibVgErrorStr());
            break;
        }
#else
        // Fallback path: the JPEG decode with the 128 metric, then a resize with a 128 argument,
        // both inside the timed loop.
        if (!decodeStreamJPEG(&in, sw, sh, sl, image, ow, oh, ol, 128, VG_IM_NONE)) {
            state.SkipWithError(getLibVgErrorStr());
            break;
        }
        lvgptr_2 small;
        int nw, nh;
        if (!resizeImage(image, ow, oh, ol, small, nw, nh, 128, false)) {
            state.SkipWithError(getLibVgErrorStr());
            break;
        }
        // The resized image replaces the decoded one, so DoNotOptimize sees the final thumbnail
        // and the larger buffer is released.
        image = std::move(small);
#endif
        benchmark::DoNotOptimize(image.data);
    }
}

void Thumbnail128_peer(benchmark::State &state)
{
    if (!ready(state))
        return;
    cv::setNumThreads(1);
    const Bytes &jpeg = inputs().baseline;
    tjhandle h = tjInitDecompress();
    const int W = inputs().width, H = inputs().height;
    // The 1/8 decode size, by ceiling division: 2560x1600 becomes 320x200.
    const int w = (W + 7) / 8, hgt = (H + 7) / 8;
    // The longer side becomes 128 and the other side is scaled, rounded and kept at least 1. For
    // 2560x1600, nw = 128 and nh = int(1600*0.05+0.5) = 80.
    const int nw = W >= H ? 128 : std::max(1, int(float(W) * (128.0f / H) + 0.5f));
    const int nh = H >= W ? 128 : std::max(1, int(float(H) * (128.0f / W) + 0.5f));
    for (auto _ : state) {
        // Allocated per iteration as a packed hgt x w x 3 Mat, so tjDecompress2 with pitch 0 can
        // fill its data directly.
        cv::Mat scaled(hgt, w, CV_8UC3);
        if (tjDecompress2(h, jpeg.data(), jpeg.size(), scaled.data, w, 0, hgt, TJPF_RGB, 0) != 0) {
            state.SkipWithError(tjGetErrorStr2(h));
            break;
        }
        cv::Mat out;
        // An area resize from the 1/8 image to the exact thumbnail size.
        cv::resize(scaled, out, cv::Size(nw, nh), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(out.data);
    }
    tjDestroy(h);
}

// ---- Encoding -------------------------------------------------------------

// Ours: `encode(image, output, written layout)` into a fresh memory output per
// call, as the packer and the pool do.
template <typename Encode>
void oursEncodeLoop(benchmark::State &state, const std::vector<unsigned char> &pixels, Encode encode)
{
    if (!ready(state))
        return;
    // The holder is built once. Each iteration encodes the same pixels again.
    lvgptr_2 image = holderCopy(pixels.data(), pixels.size());
    for (auto _ : state) {
        CVGMemBuffOutput out;
        // Each iteration opens a fresh output and frees it afterwards, so setup and release are
        // timed, like tjFree on the peer side.
        out.Open(1 << 20);
        _VG_IM_COLOR ol;
        if (!encode(image, out, ol)) {
            state.SkipWithError(getLibVgErrorStr());
            break;
        }
        out.Free();
    }
}

#ifdef PB_HAVE_ENCODER
// quality 90 4:4:4 (a CDCT payload), and 99 as the packer writes its photos.
void oursEncode(benchmark::State &state, int quality)
{
    // Quality is forwarded. The 300 and VG_IM_NONE arguments are passed as they stand to match the
    // packer's call.
    oursEncodeLoop(state, inputs().rgb, [quality](lvgptr_2 &image, CVGMemBuffOutput &out, _VG_IM_COLOR &ol) {
        return encodeStreamJPEG(image, inputs().width, inputs().height, VG_IM_RGB, &out, ol, quality, 300,
                                VG_IM_NONE);
    });
}

void peerEncode(benchmark::State &state, int quality)
{
    if (!ready(state))
        return;
    // One compressor handle serves all iterations. With out null and flags 0, tjCompress2
    // allocates the JPEG buffer itself, and tjFree releases it each time.
    tjhandle h = tjInitCompress();
    for (auto _ : state) {
        unsigned char *out = nullptr;
        unsigned long size = 0;
        // TJSAMP_444 matches the 4:4:4 encode named above oursEncode.
        if (tjCompress2(h, inputs().rgb.data(), inputs().width, 0, inputs().height, TJPF_RGB, &out, &size,
                        TJSAMP_444, quality, 0) != 0) {
            state.SkipWithError(tjGetErrorStr2(h));
            break;
        }
        tjFree(out);
    }
    tjDestroy(h);
}

void EncodeQ90_ours(benchmark::State &s) { oursEncode(s, 90); }
void EncodeQ90_peer(benchmark::State &s) { peerEncode(s, 90); }
void EncodeQ99Packer_ours(benchmark::State &s) { oursEncode(s, 99); }
void EncodeQ99Packer_peer(benchmark::State &s) { peerEncode(s, 99); }
#endif

// ---- PNG ----------------------------------------------------------------
#ifdef PB_HAVE_FORMAT
struct PngSink {
    // Collects the encoded PNG bytes in memory.
    std::vector<unsigned char> bytes;
};

// libpng calls this for each chunk of output; it appends the chunk to the sink passed as the io
// pointer.
void pngWrite(png_structp p, png_bytep data, png_size_t n)
{
    auto *sink = static_cast<PngSink *>(png_get_io_ptr(p));
    sink->bytes.insert(sink->bytes.end(), data, data + n);
}

// Nothing to flush, because the output lives in a vector.
void pngFlush(png_structp) {}

// libpng used directly, as encodeStreamPNG level 1 sets it up: zlib level 1,
// filter "none", B,G,R,A input.
bool peerPngEncode(const unsigned char *bgra, int w, int h, PngSink &sink)
{
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    // libpng reports errors by longjmp back to this point. The structs are then destroyed and
    // false is returned.
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        return false;
    }
    png_set_write_fn(p, &sink, pngWrite, pngFlush);
    png_set_compression_level(p, 1);
    png_set_filter(p, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(p, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // Makes libpng take each row's bytes as B,G,R,A, so the bgra plane is written without
    // reordering.
    png_set_bgr(p);
    png_write_info(p, info);
    // Row pointers index straight into the caller's buffer with a stride of w*4; the pixels are
    // not copied.
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; y++)
        rows[size_t(y)] = const_cast<png_bytep>(bgra + size_t(y) * w * 4);
    png_write_image(p, rows.data());
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    return true;
}

// A read cursor over an in-memory PNG file.
struct PngSource {
    const std::vector<unsigned char> *bytes;
    size_t pos;
};

void pngRead(png_structp p, png_bytep data, png_size_t n)
{
    auto *src = static_cast<PngSource *>(png_get_io_ptr(p));
    // A read past the end raises png_error, which longjmps to the setjmp in peerPngDecode, so it
    // returns false.
    if (src->pos + n > src->bytes->size())
        png_error(p, "short");
    std::memcpy(data, src->bytes->data() + src->pos, n);
    src->pos += n;
}

bool peerPngDecode(const std::vector<unsigned char> &png, std::vector<unsigned char> &out)
{
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_read_struct(&p, &info, nullptr);
        return false;
    }
    PngSource src{&png, 0};
    png_set_read_fn(p, &src, pngRead);
    png_read_info(p, info);
    // Set before png_read_update_info so the output rows come out as B,G,R,A. Sizing out at w*h*4
    // relies on the input being 8-bit RGBA, which pngFile produces.
    png_set_bgr(p);
    png_read_update_info(p, info);
    const png_uint_32 w = png_get_image_width(p, info), h = png_get_image_height(p, info);
    out.resize(size_t(w) * h * 4);
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; y++)
        rows[y] = out.data() + size_t(y) * w * 4;
    png_read_image(p, rows.data());
    png_read_end(p, nullptr);
    png_destroy_read_struct(&p, &info, nullptr);
    return true;
}

// Encoded once with the peer encoder and shared by both decode cases, so both decode identical
// bytes. It is empty when inputs are not ok.
const std::vector<unsigned char> &pngFile()
{
    static std::vector<unsigned char> file = [] {
        PngSink sink;
        if (inputs().ok)
            peerPngEncode(inputs().bgra.data(), inputs().width, inputs().height, sink);
        return sink.bytes;
    }();
    return file;
}

void PngEncodeL1_ours(benchmark::State &state)
{
    oursEncodeLoop(state, inputs().bgra, [](lvgptr_2 &image, CVGMemBuffOutput &out, _VG_IM_COLOR &ol) {
        return encodeStreamPNG(image, inputs().width, inputs().height, VG_IM_BGRA, &out, ol, _PNG_COMP_LEV(1));
    });
}

void PngEncodeL1_peer(benchmark::State &state)
{
    if (!ready(state))
        return;
    for (auto _ : state) {
        PngSink sink;
        // Reserves 1 << 20 = 1,048,576 bytes up front, so most appends do not reallocate.
        sink.bytes.reserve(1 << 20);
        if (!peerPngEncode(inputs().bgra.data(), inputs().width, inputs().height, sink)) {
            state.SkipWithError("libpng failed");
            break;
        }
        benchmark::DoNotOptimize(sink.bytes.data());
    }
}

void PngDecode_ours(benchmark::State &state)
{
    if (!ready(state))
        return;
    const std::vector<unsigned char> &png = pngFile();
    for (auto _ : state) {
        CVGMemBuffInput in;
        in.Open(reinterpret_cast<const char *>(png.data()), png.size());
        int sw, sh, ow, oh;
        _VG_IM_COLOR sl, ol;
        lvgptr_2 image;
        // Asks for VG_IM_BGRA, the same byte order the peer decode produces.
        if (!decodeStreamPNG(&in, sw, sh, sl, image, ow, oh, ol, VG_IM_BGRA)) {
            state.SkipWithError(getLibVgErrorStr());
            break;
        }
        benchmark::DoNotOptimize(image.data);
    }
}

void PngDecode_peer(benchmark::State &state)
{
    if (!ready(state))
        return;
    const std::vector<unsigned char> &png = pngFile();
    for (auto _ : state) {
        // A fresh vector each iteration makes the output allocation part of the timing.
        std::vector<unsigned char> out;
        if (!peerPngDecode(png, out)) {
            state.SkipWithError("libpng failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
}
#endif

// ---- Summary ------------------------------------------------------------

// Collects the median of every benchmark (or its single run without
// repetitions) while the console reporter prints as usual.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Prints as usual, then records per function name either the median aggregate or the single
    // iteration run when there are no repetitions. With --benchmark_repetitions=7, the individual
    // runs have repetitions 7 and are ignored; only the median is stored. Runs with errors are
    // never stored.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.error_occurred)
                continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            if (median || single)
                m_times[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
    }

    // For each target, pairs name_ours with name_peer and prints ours/peer. For example, 12 ms
    // against 10 ms gives 1.20, shown as "<=1.25" under a 1.25 limit, while 0.90 under a 0.8 limit
    // shows "MISS 0.80".
    void printTable() const
    {
        struct Target { const char *name; double limit; };
        // Allowed ours/peer ratios; 0 = measured, no target.
        const Target targets[] = {
            {"Decode420FullRGB", 1.25},  {"Decode420FullBGRA", 1.25}, {"Decode420Half", 1.25},
            {"Decode420Eighth", 0.8},    {"Decode420EighthQ75", 0.8}, {"Decode420EighthShipped", 0.8},
            {"DecodeProgFull", 1.5},     {"DecodeProgEighth", 0.2},
            {"Thumbnail128", 0},         {"ResizeTo1024", 0},         {"Enlarge2x", 0},
            {"EncodeQ90", 1.5},          {"EncodeQ99Packer", 1.5},    {"PngEncodeL1", 1.1},
            {"PngDecode", 1.1},
        };
        std::printf("\n%-24s %12s %12s %8s %8s\n", "case", "ours (ms)", "peer (ms)", "ratio", "target");
        for (const Target &t : targets) {
            auto o = m_times.find(std::string(t.name) + "_ours");
            auto p = m_times.find(std::string(t.name) + "_peer");
            // Printed when either side is unregistered or was skipped with an error, since neither
            // leaves an entry.
            if (o == m_times.end() || p == m_times.end()) {
                std::printf("%-24s %12s\n", t.name, "not run");
                continue;
            }
            // Both times come from GetAdjustedRealTime in each run's unit. Every pair is
            // registered in milliseconds, which matches the "ms" column headers.
            const double ratio = o->second / p->second;
            char target[32] = "-";
            if (t.limit > 0)
                std::snprintf(target, sizeof target, "%s%.2f", ratio <= t.limit ? "<=" : "MISS ", t.limit);
            std::printf("%-24s %12.2f %12.2f %8.2f %8s\n", t.name, o->second, p->second, ratio, target);
        }
    }

private:
    // Keyed by function name, such as "Decode420Half_ours". A later run with the same name
    // overwrites the earlier one.
    std::map<std::string, double> m_times;
};

} // namespace

// The name must match an entry in the targets table, or the pair runs but never appears in the
// summary.
#define PB_PAIR(name)                                                  \
    BENCHMARK(name##_ours)->Unit(benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK(name##_peer)->Unit(benchmark::kMillisecond)->UseRealTime()

PB_PAIR(Decode420FullRGB);
PB_PAIR(Decode420FullBGRA);
PB_PAIR(Decode420Half);
PB_PAIR(Decode420Eighth);
PB_PAIR(Decode420EighthQ75);
PB_PAIR(Decode420EighthShipped);
PB_PAIR(DecodeProgFull);
PB_PAIR(DecodeProgEighth);
PB_PAIR(Thumbnail128);
PB_PAIR(ResizeTo1024);
PB_PAIR(Enlarge2x);
#ifdef PB_HAVE_ENCODER
PB_PAIR(EncodeQ90);
PB_PAIR(EncodeQ99Packer);
#endif
#ifdef PB_HAVE_FORMAT
PB_PAIR(PngEncodeL1);
PB_PAIR(PngDecode);
#endif

// The custom reporter is passed so that medians are recorded, and the table is printed only after
// every benchmark has finished. Unrecognised arguments end the run with status 1 before anything
// is measured.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
