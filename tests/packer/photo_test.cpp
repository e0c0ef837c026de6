// Whole runs over a project stored as the editor stores it: photos as
// CDCTMIP containers (a JPEG wrapped unchanged, a PNG with its ".pna" mask
// plane), a frame PNG with its ".pna" companion, pages of different dpi.
// The archive is read with unzip, Python's zipfile and Pillow, and identify.
#include "testpaths.h"
#include "packer_helpers.h"

#include "imagelib/imagelib.h"
#include "common/projecttransform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace packertest;

namespace {

// A JPEG stored in the project as the page view does: CDCTMIP with the
// JPEG's bytes as the full image and one level of 1024 pixels.
bool storeJpeg(const QString &jpeg, const QString &target)
{
    QtStdFileInput in;
    QtStdFileOutput out;
    if (in.Open(jpeg) != 0 || out.Open(target) != 0)
        return false;
    int w = 0, h = 0;
    _VG_IM_COLOR layout = VG_IM_NONE;
    return convertStreamJpegToStreamCDCTMIP(&in, w, h, layout, &out, nullptr, 98, 1024, 1024, 1, 1, true);
}

bool decodeFile(const QString &path, _VG_IM_COLOR wanted, lvgptr_2 &image, int &w, int &h, _VG_IM_COLOR &layout)
{
    QtStdFileInput in;
    if (in.Open(path) != 0)
        return false;
    _VG_IM_FMT format;
    int sw, sh;
    _VG_IM_COLOR sl;
    return decodeStream(&in, format, sw, sh, sl, image, w, h, layout, nullptr, 0, wanted, false);
}

// A PNG with its ".pna" stored as the page view does: the mask attached as
// the mask plane, CDCTMIP with PNG payloads.
bool storePngWithMask(const QString &png, const QString &pna, const QString &target)
{
    lvgptr_2 image, mask;
    int w = 0, h = 0, mw = 0, mh = 0;
    _VG_IM_COLOR layout = VG_IM_NONE, maskLayout = VG_IM_NONE;
    bool ok = decodeFile(png, VG_IM_NONE, image, w, h, layout) && layout == VG_IM_BGRA
        && decodeFile(pna, VG_IM_GRAY, mask, mw, mh, maskLayout) && mw == w && mh == h;
    if (ok) {
        // The mask's plane moves over to the image.
        image.ext = mask.data;
        image.extSize = mask.dataSize;
        mask.data = nullptr;
        mask.dataSize = 0;
        QtStdFileOutput out;
        _VG_IM_COLOR written = VG_IM_NONE;
        ok = out.Open(target) == 0
            && encodeStreamCDCTMIP(image, w, h, VG_IM_BGRA_MASK, &out, written, nullptr, 98, 1024, 1024, 1, 1, false,
                                   CDCT_COMPRESS_PNG);
    }
    return ok;
}

struct Entry {
    QString format, mode;
    int width = 0, height = 0, dpi = 0, alphaMin = 0, alphaMax = 0, alphaLeft = 0, alphaRight = 0;
};

QMap<QString, Entry> readEntries(const QString &zip)
{
    QByteArray out;
    runTool(QStringLiteral(PB_PYTHON3), {QStringLiteral(PB_SOURCE_DIR "/tests/packer/zip_entries.py"), zip}, &out);
    QMap<QString, Entry> entries;
    for (const QString &line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(' ');
        if (f.size() != 10)
            continue;
        entries.insert(f[0], Entry{f[1], f[2], f[3].toInt(), f[4].toInt(), f[5].toInt(), f[6].toInt(), f[7].toInt(),
                                   f[8].toInt(), f[9].toInt()});
    }
    return entries;
}

// Millimetres for a pixel count at a dpi (the editor writes three decimals).
double mmFor(int px, int dpi)
{
    return px * 25.4 / dpi;
}

} // namespace

TEST(PackerPhotos, ProjectAsTheEditorStoresItBecomesAnOrder)
{
    QTemporaryDir dir;
    const QString src = dir.filePath("sources");
    const QString project = dir.filePath("project");
    ASSERT_TRUE(QDir().mkpath(src) && QDir().mkpath(project));
    ASSERT_TRUE(makePhotos(src, {"colour.jpg:rgb:1200:800", "grey.jpg:grey:900:600", "shared.jpg:rgb:1000:750",
                                 "small.jpg:rgb:300:200", "alpha.png:rgba:640:480", "alpha.pna:pna:640:480",
                                 "scan.jpg:rgb:500:375", "ab.jpg:rgb:300:200", "a.jpg:rgb:360:240",
                                 "nodpi.jpg:rgb:500:300"}));
    // Stored in the project folder itself, as the editor keeps them.
    ASSERT_TRUE(makePhotos(project, {"frame.png:rgba:640:480", "frame.pna:pna:640:480", "scan.png:rgbpng:400:300"}));
    const QString guid = QStringLiteral("9F86D081884C7D659A2FEAA0C55AD015.jpg");
    ASSERT_TRUE(storeJpeg(src + "/colour.jpg", project + "/" + guid));
    ASSERT_TRUE(storeJpeg(src + "/grey.jpg", project + "/GREY0001"));  // stored without extension
    ASSERT_TRUE(storeJpeg(src + "/shared.jpg", project + "/shared.jpg"));
    ASSERT_TRUE(storeJpeg(src + "/small.jpg", project + "/small.jpg"));
    ASSERT_TRUE(storeJpeg(src + "/scan.jpg", project + "/scan.jpg"));
    ASSERT_TRUE(storeJpeg(src + "/ab.jpg", project + "/a.b.jpg"));
    ASSERT_TRUE(storeJpeg(src + "/a.jpg", project + "/a.jpg"));
    ASSERT_TRUE(storeJpeg(src + "/nodpi.jpg", project + "/nodpi.jpg"));
    ASSERT_TRUE(storePngWithMask(src + "/alpha.png", src + "/alpha.pna", project + "/ALPHA01"));
    ASSERT_TRUE(writeAll(project + "/cover.txt", "cover"));

    Item background;
    background.kind = Item::PageImage;
    background.src = QStringLiteral("style:\\\\backgrounds\\bg01.jpg");
    Page p1;  // 300 dpi
    p1.items = {background,
                photo("book:\\\\" + guid, mmFor(600, 300), mmFor(400, 300)),
                photo("book:\\\\scan.png", mmFor(400, 300), mmFor(300, 300)),
                photo("book:\\\\scan.jpg", mmFor(500, 300), mmFor(375, 300)),
                photo("book:\\\\a.b.jpg", mmFor(300, 300), mmFor(200, 300)),
                photo("book:\\\\a.jpg", mmFor(360, 300), mmFor(240, 300)),
                textRegion(QStringLiteral("Подпись"))};
    Page p2;
    p2.dpi = "150";
    p2.items = {photo("book:\\\\GREY0001", mmFor(450, 150), mmFor(300, 150)),
                photo("book:\\\\shared.jpg", mmFor(800, 150), mmFor(600, 150))};
    Page p3;
    p3.dpi = "200";
    p3.items = {photo("book:\\\\small.jpg", mmFor(600, 200), mmFor(400, 200)),  // larger than the photo
                photo("book:\\\\ALPHA01", mmFor(320, 200), mmFor(240, 200)),
                maskRegion("book:\\\\shared.jpg", "book:\\\\frame.png", mmFor(320, 200), mmFor(240, 200))};
    // The mask region's photo uses shared.jpg in a small frame: 320 x 240 at 200 dpi.
    Page p4;
    p4.dpi = QString();  // no resolution: the photo keeps its size
    p4.items = {photo("book:\\\\nodpi.jpg", 100, 60)};
    const QString xml = bookXml({p1, p2, p3, p4});
    const QString book = project + "/book.folio";
    ASSERT_TRUE(writeProject(book, xml));
    const QString zip = dir.filePath("order.zip");

    const RunResult r = runPacker({book, zip, ",cover.txt"});
    ASSERT_TRUE(r.finished) << r.err.toStdString();
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(zipTestOk(zip));
    EXPECT_EQ(zipEntries(zip), (QStringList{guid, "ALPHA01.png", "GREY0001.jpg", "a.jpg", "a_2.jpg", "book.folio",
                                            "book.folio.original", "cover.txt", "frame.pna", "frame.png", "nodpi.jpg",
                                            "scan.jpg", "scan_2.jpg", "shared.jpg", "small.jpg"}));
    EXPECT_EQ(zipEntry(zip, "frame.pna"), readAll(project + "/frame.pna"));
    EXPECT_FALSE(QFileInfo::exists(workFolderFor(book)));

    struct Expect {
        const char *name, *format, *mode;
        int width, height, dpi;
    } expects[] = {
        {"9F86D081884C7D659A2FEAA0C55AD015.jpg", "JPEG", "RGB", 600, 400, 300},
        {"scan.jpg", "JPEG", "RGB", 400, 300, 300},      // scan.png: no alpha, so JPEG
        {"scan_2.jpg", "JPEG", "RGB", 500, 375, 300},    // scan.jpg, same name taken
        {"a.jpg", "JPEG", "RGB", 300, 200, 300},         // a.b.jpg
        {"a_2.jpg", "JPEG", "RGB", 360, 240, 300},       // a.jpg
        {"GREY0001.jpg", "JPEG", "L", 450, 300, 150},    // grey stays grey
        {"shared.jpg", "JPEG", "RGB", 800, 600, 150},    // the larger of its two frames
        {"small.jpg", "JPEG", "RGB", 300, 200, 200},     // never enlarged
        {"nodpi.jpg", "JPEG", "RGB", 500, 300, 0},       // full size, density 0
        {"ALPHA01.png", "PNG", "RGBA", 320, 240, 0},     // alpha kept
        // A MASK carries no printed size in the book: the mask keeps its own.
        {"frame.png", "PNG", "RGBA", 640, 480, 0},
    };
    const QMap<QString, Entry> entries = readEntries(zip);
    for (const Expect &e : expects) {
        ASSERT_TRUE(entries.contains(e.name)) << e.name;
        const Entry &got = entries[e.name];
        EXPECT_EQ(got.format, e.format) << e.name;
        EXPECT_EQ(got.mode, e.mode) << e.name;
        // The larger side is exact. The shorter one may be off by one pixel:
        // a JPEG decoded at 1/2, 1/4 or 1/8 rounds each side up before the
        // exact resize scales both by the larger side.
        const bool landscape = e.width >= e.height;
        EXPECT_EQ(landscape ? got.width : got.height, landscape ? e.width : e.height) << e.name;
        EXPECT_NEAR(landscape ? got.height : got.width, landscape ? e.height : e.width, 1) << e.name;
        EXPECT_EQ(got.dpi, e.dpi) << e.name;
    }
    for (const char *name : {"ALPHA01.png", "frame.png"}) {
        EXPECT_EQ(entries[name].alphaLeft, 0) << name;
        EXPECT_EQ(entries[name].alphaRight, 255) << name;
    }

    // JPEG density as another reader sees it.
    QTemporaryDir out;
    ASSERT_TRUE(writeAll(out.filePath("g.jpg"), zipEntry(zip, guid)));
    QByteArray density;
    ASSERT_EQ(runTool("identify", {"-format", "%x %y %U", out.filePath("g.jpg")}, &density), 0);
    EXPECT_EQ(QString::fromUtf8(density).trimmed(), "300 300 PixelsPerInch");

    // The project comes back with only its src values changed.
    QStringList changes;
    QString why;
    EXPECT_TRUE(sameBookButSrc(xml, zipEntry(zip, "book.folio"), &changes, &why)) << why.toStdString();
    changes.sort();
    QStringList expected{"book:\\\\scan.png -> book:\\\\scan.jpg",   "book:\\\\scan.jpg -> book:\\\\scan_2.jpg",
                         "book:\\\\a.b.jpg -> book:\\\\a.jpg",       "book:\\\\a.jpg -> book:\\\\a_2.jpg",
                         "book:\\\\GREY0001 -> book:\\\\GREY0001.jpg", "book:\\\\ALPHA01 -> book:\\\\ALPHA01.png"};
    expected.sort();
    EXPECT_EQ(changes, expected);
}

TEST(PackerPhotos, CorruptPhotoOnTheThirdPageStopsTheRun)
{
    if (!haveDisplay())
        GTEST_SKIP() << "needs an X display and xdotool to dismiss the error box";
    QTemporaryDir dir;
    ASSERT_TRUE(makePhotos(dir.path(), {"one.jpg:rgb:200:150", "two.jpg:grey:200:150"}));
    // Valid start, then garbage: a photo cut off by a failed copy.
    QByteArray broken = readAll(dir.filePath("one.jpg")).left(40) + QByteArray(500, '\x5a');
    ASSERT_TRUE(writeAll(dir.filePath("broken.jpg"), broken));
    Page p1, p2, p3;
    p1.items = {photo("book:\\\\one.jpg", 10, 7.5)};
    p2.items = {photo("book:\\\\two.jpg", 10, 7.5)};
    p3.items = {textRegion("caption"), photo("book:\\\\broken.jpg", 10, 7.5)};
    const QString book = dir.filePath("book.folio");
    ASSERT_TRUE(writeProject(book, bookXml({p1, p2, p3})));

    bool boxSeen = false;
    const RunResult r = runPacker({book, dir.filePath("order.zip")}, 60000, true, &boxSeen);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(boxSeen);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Ошибка на странице 3.\nНе удалось обработать фотографию broken.jpg")))
        << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("order.zip")));
    EXPECT_FALSE(QFileInfo::exists(workFolderFor(book)));
}

// Photos are encoded on all cores and applied in document order: the
// archive (entry names and bytes) and the progress values are those of a
// run on one core (taskset limits the packer's cores, and so its workers).
TEST(PackerPhotos, AllCoresGiveTheArchiveAndProgressOfOneCore)
{
    QTemporaryDir dir;
    // Sizes that take different times, a photo used twice at different sizes,
    // names that clash once their suffixes are gone, and a PNG with alpha.
    ASSERT_TRUE(makePhotos(dir.path(), {"big.jpg:rgb:2400:1600", "a.jpg:rgb:360:240", "a.b.jpg:rgb:300:200",
                                        "grey.jpg:grey:900:600", "shared.jpg:rgb:1000:750", "alpha.png:rgba:320:240",
                                        "p1.jpg:rgb:640:480", "p2.jpg:rgb:480:640", "p3.jpg:rgb:800:600",
                                        "p4.jpg:rgb:200:200"}));
    Page p1, p2, p3;
    p1.items = {photo("book:\\\\big.jpg", mmFor(1800, 300), mmFor(1200, 300)),
                photo("book:\\\\a.jpg", mmFor(360, 300), mmFor(240, 300)),
                photo("book:\\\\shared.jpg", mmFor(400, 300), mmFor(300, 300)),
                photo("book:\\\\a.b.jpg", mmFor(150, 300), mmFor(100, 300))};
    p2.dpi = "150";
    p2.items = {photo("book:\\\\grey.jpg", mmFor(450, 150), mmFor(300, 150)),
                photo("book:\\\\p1.jpg", mmFor(320, 150), mmFor(240, 150)),
                photo("book:\\\\alpha.png", mmFor(160, 150), mmFor(120, 150)),
                photo("book:\\\\shared.jpg", mmFor(800, 150), mmFor(600, 150))};
    p3.items = {photo("book:\\\\p2.jpg", mmFor(240, 300), mmFor(320, 300)),
                photo("book:\\\\p3.jpg", mmFor(800, 300), mmFor(600, 300)),
                photo("book:\\\\p4.jpg", mmFor(100, 300), mmFor(100, 300))};
    const QString book = dir.filePath("book.folio");
    ASSERT_TRUE(writeProject(book, bookXml({p1, p2, p3})));

    struct Run {
        QStringList entries;
        QMap<QString, QByteArray> bytes;
        QStringList progress;  // "pbValue" and stage lines, in order
    };
    auto pack = [&](const QString &zip, const QStringList &wrapper) {
        Run run;
        const RunResult r = runPacker({book, zip}, 120000, false, nullptr, {}, wrapper);
        EXPECT_TRUE(r.finished && r.exitCode == 0) << r.err.toStdString();
        run.entries = zipEntries(zip);
        for (const QString &name : run.entries)
            run.bytes.insert(name, zipEntry(zip, name));
        for (const QString &line : r.err.split('\n')) {
            if (line.startsWith(QLatin1String("pbValue")) || line.startsWith(QLatin1String("CDXSemiProduct::changeStatus")))
                run.progress.append(line);
        }
        return run;
    };
    const Run one = pack(dir.filePath("one.zip"), {QStringLiteral("taskset"), QStringLiteral("-c"), QStringLiteral("0")});
    const Run all = pack(dir.filePath("all.zip"), {});
    EXPECT_EQ(all.entries, one.entries);
    EXPECT_EQ(one.entries.size(), 12);  // ten photos, the project and its original
    for (const QString &name : one.entries) {
        if (name != QLatin1String("book.folio")) {
            EXPECT_TRUE(all.bytes.value(name) == one.bytes.value(name)) << name.toStdString();
        }
    }
    // The project as a tree: Qt writes attributes in an order of its own per process.
    QStringList changes;
    QString why;
    EXPECT_TRUE(sameBookButSrc(projectfile::decodeProject(one.bytes.value("book.folio")), all.bytes.value("book.folio"),
                               &changes, &why))
        << why.toStdString();
    EXPECT_TRUE(changes.isEmpty()) << changes.join(", ").toStdString();
    EXPECT_EQ(all.progress, one.progress);
    // Stage 1 shows 1 to 11 of its 11 references, stage 2 1 to 12 of the 12
    // files, however far the worker ran ahead of the window.
    ASSERT_EQ(one.progress.size(), 11 + 12 + 2);
    EXPECT_EQ(one.progress.at(9), QStringLiteral("pbValue == 91"));
    EXPECT_EQ(one.progress.at(10), QStringLiteral("pbValue == 100"));
    EXPECT_EQ(one.progress.at(12), QStringLiteral("pbValue == 8"));
}

// Eight copies of a 24-megapixel progressive photo for frames of 2000
// pixels. A progressive decode keeps the whole coefficient store (about
// 70 MB here) besides the photo at half size; the packer used to decode one
// per core at once (near 600 MB on eight cores). Work in flight is held to a
// budget now: at most a few such photos at once, and any number of cores.
TEST(PackerPhotos, LargeProgressivePhotosOnAllCoresStayWithinTheMemoryBudget)
{
    QTemporaryDir dir;
    const QString first = QStringLiteral("progressive-6000x4000-1.jpg");
    ASSERT_TRUE(makePhotos(dir.path(), {first + ":progressivephoto:6000:4000"}));
    Page page;
    for (int i = 1; i <= 8; ++i) {
        const QString name = QStringLiteral("progressive-6000x4000-%1.jpg").arg(i);
        if (i > 1) {
            ASSERT_TRUE(QFile::copy(dir.filePath(first), dir.filePath(name)));
        }
        page.items.append(photo("book:\\\\" + name, mmFor(2000, 300), mmFor(1333, 300)));
    }
    const QString book = dir.filePath("book.folio");
    ASSERT_TRUE(writeProject(book, bookXml({page})));
    const QString zip = dir.filePath("order.zip");

    long peakKb = -1;
    const RunResult r = runPackerMeasured({book, zip}, &peakKb);
    ASSERT_TRUE(r.finished) << r.err.right(2000).toStdString();
    ASSERT_EQ(r.exitCode, 0) << r.err.right(2000).toStdString();
    ASSERT_GT(peakKb, 0) << "no peak size from /usr/bin/time";
    EXPECT_LE(peakKb, 400 * 1024);
    const QMap<QString, Entry> entries = readEntries(zip);
    EXPECT_EQ(entries.size(), 8);
    for (const Entry &e : entries) {
        EXPECT_EQ(e.width, 2000);
        EXPECT_NEAR(e.height, 1333, 1);
    }
}

// One 24-megapixel progressive photo shown in sixteen frames of four sizes
// on four pages. It is decoded once, at its largest frame, and every frame
// points at that one file: sixteen decodes of it would each hold the whole
// coefficient store.
TEST(PackerPhotos, OnePhotoInSixteenFramesIsDecodedOnceAtItsLargestFrame)
{
    QTemporaryDir dir;
    ASSERT_TRUE(makePhotos(dir.path(), {"one-progressive-6000x4000.jpeg:progressivephoto:6000:4000"}));
    const int largerSides[] = {1400, 2000, 1000, 1700};  // per page; the second is the largest
    QVector<Page> pages;
    for (int side : largerSides) {
        Page page;
        for (int i = 0; i < 4; ++i)
            page.items.append(photo("book:\\\\one-progressive-6000x4000.jpeg", mmFor(side, 300), mmFor(side * 2 / 3, 300)));
        pages.append(page);
    }
    const QString xml = bookXml(pages);
    const QString book = dir.filePath("book.folio");
    ASSERT_TRUE(writeProject(book, xml));
    const QString zip = dir.filePath("order.zip");

    long peakKb = -1;
    const RunResult r = runPackerMeasured({book, zip}, &peakKb);
    ASSERT_TRUE(r.finished) << r.err.right(2000).toStdString();
    ASSERT_EQ(r.exitCode, 0) << r.err.right(2000).toStdString();
    EXPECT_EQ(r.err.count(QStringLiteral("CDXResizer::resize: decode file")), 1);
    ASSERT_GT(peakKb, 0) << "no peak size from /usr/bin/time";
    EXPECT_LE(peakKb, 400 * 1024);

    EXPECT_EQ(zipEntries(zip), (QStringList{"book.folio", "book.folio.original", "one-progressive-6000x4000.jpg"}));
    const Entry e = readEntries(zip).value("one-progressive-6000x4000.jpg");
    EXPECT_EQ(e.width, 2000);
    EXPECT_NEAR(e.height, 1333, 1);
    QStringList changes;
    QString why;
    EXPECT_TRUE(sameBookButSrc(xml, zipEntry(zip, "book.folio"), &changes, &why)) << why.toStdString();
    const QString rewritten = QStringLiteral("book:\\\\one-progressive-6000x4000.jpeg -> book:\\\\one-progressive-6000x4000.jpg");
    EXPECT_EQ(changes, QVector<QString>(16, rewritten).toList());
}
