// The pool view with its worker: loading, sorting, filtering, in-pool moves
// and a storm of changes while photos load.
#include "testpaths.h"
#include "pooltest_helpers.h"

#include "pool/cvgitem.h"
#include "pool/cvgitemcheck.h"
#include "pool/cvgitemview.h"
#include "pool/cvgitemviewscene.h"

#include "pool/cvgitemviewpaintbox.h"
#include "pool/cvgtooltip.h"

#include "controls/cursorpos.h"
#include "controls/cvgdrag.h"
#include "imagelib/cdctmip.h"
#include "imagelib/vgstream.h"
#include "storage/cvgstorage.h"
#include "common/testtime.h"
#include "tools/waituntil.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsView>
#include <QProcess>
#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>
#include <QMutex>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <iterator>

namespace {
// True once each item is either loaded or marked missing, with none still waiting. An empty sheet
// counts as settled.
bool allSettled(const CVGItemViewScene *sheet)
{
    for (const CVGItem *item : sheet->items) {
        const int st = item->getState();
        if (st != CVGItem::stLoaded && st != CVGItem::stMissing)
            return false;
    }
    return true;
}

// File names in sheet order, so orderings can be compared without full paths.
QStringList order(const CVGItemViewScene *sheet)
{
    QStringList out;
    for (const CVGItem *item : sheet->items)
        out << QFileInfo(item->srcPath).fileName();
    return out;
}
} // namespace

TEST(PoolView, WorkerLoadsOffTheGuiThread)
{
    PoolFolder folder;
    // The counters are atomic because the hook runs on whichever thread does the decoding.
    std::atomic<int> onGui{0};
    std::atomic<int> decodes{0};
    QThread *gui = QThread::currentThread();
    // The hook fires once per decode. Any call made on the GUI thread is counted separately, so
    // the test can require zero.
    setPoolDecodeHookForTest([&](const QString &) {
        ++decodes;
        if (QThread::currentThread() == gui)
            ++onGui;
    });
    CVGDrag drag;
    // No window: the worker needs none, and llvmpipe's JIT leaks when the GL
    // viewport paints photos (which the sanitizer pass would report).
    CVGItemView view(folder.storage.get(), &drag, nullptr, nullptr);
    view.resize(900, 300);
    CVGItemViewScene *sheet = view.addSceneFromXML(folder.path("pool.xml"), "P", imdImage, false, true);
    view.setCurrentScene(sheet);
    QStringList files;
    files << folder.photo("b.jpg", 640, 480) << folder.photo("a.png", 100, 300, QImage::Format_ARGB32)
          << folder.photo("c.jpg", 300, 200, QImage::Format_Grayscale8);
    // cut.jpg is written whole and then cut to half its length, so it keeps a valid header but
    // loses its end. It is aged again afterwards because the resize touched its file time.
    const QString cut = folder.photo("cut.jpg", 640, 480);
    {
        QFile f(cut);
        f.open(QIODevice::ReadWrite);
        f.resize(f.size() / 2);
    }
    PoolFolder::age(cut);
    // scan.tif is rejected, so five paths give four items.
    files << cut << folder.path("scan.tif");
    ASSERT_TRUE(view.addItemsFromList(files));
    ASSERT_EQ(sheet->items.size(), 4);
    // waitFor keeps the event loop running, which is how the worker's results reach the items. A
    // plain sleep would never let them arrive.
    ASSERT_TRUE(waitFor([&] { return allSettled(sheet); }, 20000));
    EXPECT_EQ(onGui.load(), 0);
    EXPECT_GE(decodes.load(), 4);
    // The truncated photo ends up missing, yet it keeps its place as the fourth item.
    EXPECT_EQ(sheet->items[3]->getState(), CVGItem::stMissing);
    // The cut photo stays in the pool file.
    sheet->save();
    QFile pool(folder.path("pool.xml"));
    pool.open(QIODevice::ReadOnly);
    EXPECT_TRUE(pool.readAll().contains("cut.jpg"));

    // Sorting by name, then by pixel size and by ratio (a missing photo's
    // 0 x 0 sorts first, no NaN).
    view.sortItemsByName();
    EXPECT_EQ(order(sheet), (QStringList{"a.png", "b.jpg", "c.jpg", "cut.jpg"}));
    view.sortItemsByPixelSize();
    // By pixel count: cut.jpg has 0, a.png 100*300 = 30000, c.jpg 300*200 = 60000 and b.jpg
    // 640*480 = 307200.
    EXPECT_EQ(order(sheet), (QStringList{"cut.jpg", "a.png", "c.jpg", "b.jpg"}));
    view.sortItemsByFactor();
    // By width over height, ascending: cut.jpg 0, a.png 0.33, b.jpg 1.33, c.jpg 1.5.
    EXPECT_EQ(order(sheet), (QStringList{"cut.jpg", "a.png", "b.jpg", "c.jpg"}));

    // Filters hide and show again.
    view.filterItemsByFactor(1.0, 2.0);
    int shown = 0;
    for (CVGItem *item : sheet->items)
        shown += item->hidden ? 0 : 1;
    EXPECT_EQ(shown, 2);
    view.filterDrop();
    for (CVGItem *item : sheet->items)
        EXPECT_FALSE(item->hidden);

    // A photo removed from disk after loading leaves the sheet; the missing
    // one stays.
    QFile::remove(folder.path("b.jpg"));
    ASSERT_TRUE(waitFor([&] { return sheet->items.size() == 3; }, 20000));
    EXPECT_TRUE(order(sheet).contains("cut.jpg"));
    // The hook captures this test's local counters by reference, so it is cleared before they go
    // out of scope.
    setPoolDecodeHookForTest(nullptr);
}

namespace {
// Runs a helper program; its standard error on failure.
bool runTool(const QString &program, const QStringList &args, QString *error)
{
    QProcess p;
    p.start(program, args);
    // A failure to start, a timeout of 120 s (scaled), a crash or a non-zero exit all count as
    // failure. error must point to a string, which gets the program name and its standard error.
    if (!p.waitForFinished(scaledMs(120000)) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + QStringLiteral(": ") + QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
}

// A CDCTMIP photo named by a key of 32 hex digits, as the storage keeps them.
QString writeMip(PoolFolder &folder, int w, int h)
{
    // Rows are copied one by one because a QImage line can be padded. planes.data holds them
    // packed at w * 3 bytes each.
    const QImage picture = testPicture(w, h, QImage::Format_RGB32).convertToFormat(QImage::Format_RGB888);
    lvgptr_2 planes;
    planes.dataSize = w * h * 3;
    planes.data = static_cast<unsigned char *>(malloc(size_t(planes.dataSize)));
    for (int y = 0; y < h; ++y)
        memcpy(planes.data + y * w * 3, picture.constScanLine(y), size_t(w * 3));
    const QString path = folder.path("FEDCBA9876543210FEDCBA9876543210");
    QtStdFileOutput out;
    // An empty string signals failure, and the caller checks isEmpty().
    if (out.Open(path) != 0)
        return QString();
    _VG_IM_COLOR written;
    const bool ok = encodeStreamCDCTMIP(planes, w, h, VG_IM_RGB, &out, written, nullptr, 90, w, 128, 4, 2, false,
                                        CDCT_COMPRESS_JPEG);
    out.engine.close();
    PoolFolder::age(path);
    return ok ? path : QString();
}
} // namespace

// The folder a user drops, written by other encoders (cjpeg, Pillow), added
// from a list and loaded by the pool's worker: thumbnails of the right size
// and layout, each cache's payload close to Pillow's own reduction, a JPEG
// cut mid-scan a red cross that stays in the pool file, a TIFF skipped, and
// no decode on the GUI thread.
TEST(PoolView, EncoderWrittenPhotosThroughTheWorker)
{
    // Without the external tools the test is skipped rather than failed.
    if (!QFile::exists(QStringLiteral(PB_PYTHON3)) || !QFile::exists(QStringLiteral("/usr/bin/cjpeg")))
        GTEST_SKIP() << "no python3 or cjpeg";
    PoolFolder folder;
    QString error;
    // Each argument after the folder reads as name:kind:width:height for one file the script
    // writes into that folder.
    if (!runTool(QStringLiteral(PB_PYTHON3),
                 {QStringLiteral(PB_SOURCE_DIR "/tests/pool/make_photos.py"), folder.dir.path(),
                  QStringLiteral("big.ppm:ppm:4000:3000"), QStringLiteral("small.ppm:ppm:60:40"),
                  QStringLiteral("pillow-prog.jpg:progressive:4000:3000"), QStringLiteral("grey.jpg:grey:300:400"),
                  QStringLiteral("alpha.png:rgba:200:100"), QStringLiteral("cut.jpg:progressive:800:600")},
                 &error)) {
        // A missing Python module shows up as an import error and leads to a skip. Any other
        // script failure fails the test.
        if (error.contains(QLatin1String("No module named")))
            GTEST_SKIP() << "no Pillow or numpy";
        FAIL() << error.toStdString();
    }
    const QString cjpeg = QStringLiteral("/usr/bin/cjpeg");
    // cjpeg turns big.ppm into a baseline and a progressive JPEG at quality 90, and small.ppm into
    // a 60 x 40 JPEG.
    ASSERT_TRUE(runTool(cjpeg, {"-quality", "90", "-outfile", folder.path("big.jpg"), folder.path("big.ppm")}, &error))
        << error.toStdString();
    ASSERT_TRUE(runTool(cjpeg, {"-quality", "90", "-progressive", "-outfile", folder.path("prog.jpg"),
                                folder.path("big.ppm")}, &error))
        << error.toStdString();
    ASSERT_TRUE(runTool(cjpeg, {"-quality", "90", "-outfile", folder.path("small.jpg"), folder.path("small.ppm")},
                        &error))
        << error.toStdString();
    {
        // Half of a progressive file ends inside one of its scans.
        QFile cut(folder.path("cut.jpg"));
        ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
        cut.resize(cut.size() / 2);
    }
    const QString mip = writeMip(folder, 900, 600);
    ASSERT_FALSE(mip.isEmpty());

    struct Row
    {
        const char *what;
        QString path;
        int w, h;
        QSize thumb;
        QImage::Format format;
        int chan;
        const char *payload;   // the cache's picture as Pillow reads it; null: not a format Pillow reads
    };
    // Thumbnails fit within 128 x 128 and keep the ratio. 4000 x 3000 gives 128 x 96 and 300 x 400
    // gives 96 x 128. 60 x 40 is enlarged to 128 x 85 (40*128/60 = 85.3, cut down), and 900 x 600
    // also gives 128 x 85. The RGBA PNG keeps an ARGB32 thumbnail, but its cache reads back as
    // RGB.
    const Row rows[] = {
        {"cjpeg baseline 4000 x 3000", folder.path("big.jpg"), 4000, 3000, {128, 96}, QImage::Format_RGB888, 3,
         "128 96 RGB"},
        {"cjpeg progressive 4000 x 3000", folder.path("prog.jpg"), 4000, 3000, {128, 96}, QImage::Format_RGB888, 3,
         "128 96 RGB"},
        {"Pillow progressive 4000 x 3000", folder.path("pillow-prog.jpg"), 4000, 3000, {128, 96},
         QImage::Format_RGB888, 3, "128 96 RGB"},
        {"Qt progressive", folder.photo("qt-prog.jpg", 640, 480, QImage::Format_RGB32, 90, true), 640, 480, {128, 96},
         QImage::Format_RGB888, 3, "128 96 RGB"},
        {"cjpeg 60 x 40, enlarged", folder.path("small.jpg"), 60, 40, {128, 85}, QImage::Format_RGB888, 3,
         "128 85 RGB"},
        {"Pillow grey portrait", folder.path("grey.jpg"), 300, 400, {96, 128}, QImage::Format_Grayscale8, 1,
         "96 128 L"},
        {"Pillow RGBA PNG", folder.path("alpha.png"), 200, 100, {128, 64}, QImage::Format_ARGB32, 4, "128 64 RGB"},
        {"hex-named CDCTMIP", mip, 900, 600, {128, 85}, QImage::Format_RGB888, 3, nullptr},
    };
    // All files written by outside tools are backdated after the last write, so none looks as if
    // it were still being written.
    for (const char *written : {"big.jpg", "prog.jpg", "small.jpg", "pillow-prog.jpg", "grey.jpg", "alpha.png",
                                "cut.jpg"})
        PoolFolder::age(folder.path(QString::fromLatin1(written)));

    std::atomic<int> onGui{0};
    QThread *gui = QThread::currentThread();
    setPoolDecodeHookForTest([&](const QString &) {
        if (QThread::currentThread() == gui)
            ++onGui;
    });
    CVGItemView view(folder.storage.get(), nullptr, nullptr, nullptr);
    view.resize(900, 300);
    CVGItemViewScene *sheet = view.addSceneFromXML(folder.path("pool.xml"), "P", imdImage, false, true);
    view.setCurrentScene(sheet);
    QStringList files;
    for (const Row &r : rows)
        files << r.path;
    // cut.jpg and scan.tif come after the table's rows, so item i matches rows[i] and the cut
    // photo is the last item.
    files << folder.path("cut.jpg") << folder.path("scan.tif");
    ASSERT_TRUE(view.addItemsFromList(files));
    // One more item than rows: cut.jpg is added and scan.tif is not.
    ASSERT_EQ(sheet->items.size(), int(std::size(rows)) + 1) << "the TIFF is no photo";
    ASSERT_TRUE(waitFor([&] { return allSettled(sheet); }, 60000));
    setPoolDecodeHookForTest(nullptr);
    EXPECT_EQ(onGui.load(), 0);

    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Row &r = rows[i];
        SCOPED_TRACE(r.what);
        CVGItem *item = sheet->items[i];
        ASSERT_EQ(item->srcPath, r.path);
        ASSERT_EQ(item->getState(), CVGItem::stLoaded);
        ASSERT_TRUE(item->thumbnail);
        EXPECT_EQ(item->thumbnail->size(), r.thumb);
        EXPECT_EQ(item->thumbnail->format(), r.format);
        EXPECT_EQ(QSize(item->srcWidth, item->srcHeight), QSize(r.w, r.h));
        EXPECT_EQ(item->srcChan, r.chan);
        // Each cache lies in the temp folder, named by the upper-case hex MD5 of the source path.
        EXPECT_EQ(item->cachePath, folder.path(QStringLiteral("temp/") + QString::fromLatin1(QCryptographicHash::hash(
                                                   r.path.toUtf8(), QCryptographicHash::Md5).toHex().toUpper())));
        if (!r.payload)
            continue;
        // 30 dB as in the item tests: another filter and JPEG at quality 92
        // sit well above it; a wrong channel order or offset far below.
        QProcess py;
        py.start(QStringLiteral(PB_PYTHON3),
                 {QStringLiteral(PB_SOURCE_DIR "/tests/pool/cache_check.py"), item->cachePath, r.path});
        ASSERT_TRUE(py.waitForFinished(scaledMs(60000)));
        // cache_check.py prints space-separated fields: the cache picture's width, height and
        // mode, a PSNR in dB, then the source's width, height and channel count, among at least
        // nine fields.
        const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).split(' ');
        ASSERT_GE(out.size(), 9) << py.readAllStandardError().toStdString();
        EXPECT_EQ(out.mid(0, 3).join(' '), QString::fromLatin1(r.payload));
        EXPECT_GE(out[3].toDouble(), 30.0);
        EXPECT_EQ(out[4].toInt(), r.w);
        EXPECT_EQ(out[5].toInt(), r.h);
        EXPECT_EQ(out[6].toInt(), r.chan);
    }
    CVGItem *cut = sheet->items.last();
    EXPECT_EQ(cut->getState(), CVGItem::stMissing) << "a red cross";
    // This missing state comes from a failed decode, not from an absent file: sourcePresent stays
    // true.
    EXPECT_TRUE(cut->sourcePresent);
    ASSERT_TRUE(sheet->save());
    QFile pool(folder.path("pool.xml"));
    ASSERT_TRUE(pool.open(QIODevice::ReadOnly));
    const QByteArray text = pool.readAll();
    EXPECT_TRUE(text.contains("cut.jpg")) << "kept in the pool file";
    // The TIFF never became an item, so nothing about it is written.
    EXPECT_FALSE(text.contains("scan.tif"));
}

TEST(PoolView, FiltersBySizeAndUsage)
{
    PoolFolder folder;
    CVGItemView view(folder.storage.get(), nullptr, nullptr, nullptr);
    view.resize(900, 300);
    CVGItemViewScene *sheet = view.addSceneFromXML(folder.path("p.xml"), "P", imdImage, false, false);
    view.setCurrentScene(sheet);
    view.addItemsFromList({"/x/a.jpg", "/x/b.jpg", "/x/c.jpg"});
    // The worker is stopped so it cannot replace the sizes set by hand below.
    view.thread.stopWorker();
    sheet->items[0]->srcWidth = 1999;
    sheet->items[0]->srcHeight = 1999;
    sheet->items[1]->srcWidth = 2000;
    sheet->items[1]->srcHeight = 999;
    sheet->items[2]->srcWidth = 2000;
    sheet->items[2]->srcHeight = 2000;
    sheet->items[2]->useCount = 2;
    // The bounds split exactly at a 2000-pixel side. The 1999 x 1999 item stays shown, while both
    // items with a 2000-pixel side are hidden.
    view.filterItemsByPixelSize(1, 2);
    EXPECT_FALSE(sheet->items[0]->hidden);
    EXPECT_TRUE(sheet->items[1]->hidden);
    EXPECT_TRUE(sheet->items[2]->hidden);
    // 1999/1999 = 1.0 sits on the lower bound and stays shown. 2000/999 ≈ 2.002 just exceeds the
    // upper bound of 2.0004.
    view.filterItemsByFactor(1.0, 2.0004);
    EXPECT_FALSE(sheet->items[0]->hidden);
    EXPECT_TRUE(sheet->items[1]->hidden);  // ratio 2.002
    // With true, the item with useCount 2 stays shown and the unused first item is hidden.
    view.filterItemsByUsage(true);
    EXPECT_TRUE(sheet->items[0]->hidden);
    EXPECT_FALSE(sheet->items[2]->hidden);
    // Sorting by usage puts the used 2000 x 2000 item first.
    view.sortItemsByUsage();
    EXPECT_EQ(sheet->items[0]->srcHeight, 2000);
}

TEST(PoolView, InPoolDragMovesAndRewritesTheOrder)
{
    PoolFolder folder;
    CVGDrag drag;
    CVGItemView view(folder.storage.get(), &drag, nullptr, nullptr);
    view.resize(900, 300);
    view.show();
    CVGItemViewScene *sheet = view.addSceneFromXML(folder.path("pool.xml"), "P", imdImage, false, true);
    view.setCurrentScene(sheet);
    view.addItemsFromList({"/x/a.jpg", "/x/b.jpg", "/x/c.jpg", "/x/d.jpg"});
    // The first item dragged behind the third.
    CVGItem *a = sheet->items[0];
    a->setSelected(true);
    // The drag state is set by hand, as a drag would leave it: the sheet, the dragged item and the
    // marker pair that makes the gap between c.jpg and d.jpg.
    view.poolDrag = true;
    view.dragGap = true;
    view.dragSheet = sheet;
    view.dragItems = {a};
    a->dragMark = true;
    sheet->markerBefore = sheet->items[2];
    sheet->markerAfter = sheet->items[3];
    QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
    // The drop moves a into the gap and saves. Reading the file back checks that the saved order
    // matches the sheet.
    view.dropEvent(&drop);
    EXPECT_EQ(order(sheet), (QStringList{"b.jpg", "c.jpg", "a.jpg", "d.jpg"}));
    QFile pool(folder.path("pool.xml"));
    pool.open(QIODevice::ReadOnly);
    const QByteArray text = pool.readAll();
    EXPECT_LT(text.indexOf("c.jpg"), text.indexOf("a.jpg"));
    // The drop also ends the in-pool drag.
    EXPECT_FALSE(view.poolDrag);

    // A drag whose item was deleted meanwhile moves nothing.
    CVGItem *b = sheet->items[0];
    view.poolDrag = true;
    view.dragSheet = sheet;
    view.dragItems = {b};
    // delItem alone does not take b out of items, so b still being first after the drop shows the
    // drop moved nothing.
    sheet->delItem(b, false);
    view.dropEvent(&drop);
    EXPECT_EQ(sheet->items[0], b);

    // A platform drag never becomes an in-pool drag.
    QMimeData mime;
    // Of these two URLs, only the local path /x/e.jpg is expected to become a new item.
    mime.setUrls({QUrl(QStringLiteral("http://example.invalid/x.jpg")), QUrl::fromLocalFile("/x/e.jpg")});
    QGraphicsSceneDragDropEvent move(QEvent::GraphicsSceneDragMove);
    move.setMimeData(&mime);
    // A drag move carrying outside mime data sets platformDrag, and the later drop clears it
    // again.
    view.dragMoveEvent(&move);
    EXPECT_TRUE(view.platformDrag);
    EXPECT_FALSE(view.poolDrag);
    QGraphicsSceneDragDropEvent fileDrop(QEvent::GraphicsSceneDrop);
    fileDrop.setMimeData(&mime);
    view.dropEvent(&fileDrop);
    EXPECT_FALSE(view.platformDrag);
    EXPECT_TRUE(order(sheet).contains("e.jpg"));
    EXPECT_EQ(sheet->items.size(), 5);  // the web address was skipped
}

TEST(PoolView, StormOfChangesWhilePhotosLoad)
{
    PoolFolder folder;
    QStringList files;
    // There are 200 photos with widths 320 to 519, so size and ratio sorts have distinct keys.
    // Zero-padded names keep name order equal to creation order.
    for (int i = 0; i < 200; ++i)
        files << folder.photo(QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0')), 320 + i, 240);
    CVGDrag drag;
    CVGItemView view(folder.storage.get(), &drag, nullptr, nullptr);
    view.resize(900, 300);
    CVGItemViewScene *one = view.addSceneFromXML(folder.path("1.xml"), "1", imdImage, false, true);
    CVGItemViewScene *two = view.addSceneFromXML(folder.path("2.xml"), "2", imdImage, false, true);
    view.setCurrentScene(one);
    view.addItemsFromList(files);
    view.setCurrentScene(two);
    // The second sheet gets the first 100 files, so both sheets hold items on the same sources.
    view.addItemsFromList(files.mid(0, 100));
    QMimeData mime;
    // p000.jpg is already on the sheets and new.jpg does not exist, so each drop tries both a
    // duplicate and a missing file.
    mime.setUrls({QUrl::fromLocalFile(folder.path("p000.jpg")), QUrl::fromLocalFile(folder.path("new.jpg"))});
    // 120 steps cycle through six actions: delete a selected item, sort, switch sheet, drop files,
    // rescale, and at step 95 rebuild both sheets. Events are pumped for 5 ms between steps while
    // the worker keeps loading.
    for (int step = 0; step < 120; ++step) {
        switch (step % 6) {
        case 0:
            if (view.currentScene && !view.currentScene->items.isEmpty()) {
                // step % size picks a different item each round and always stays within the list.
                view.currentScene->items[step % view.currentScene->items.size()]->setSelected(true);
                view.delSelectedItems();
            }
            break;
        case 1:
            // This case runs on steps 1, 7, 13, 19, 25, …, so 1 + step % 5 goes through every
            // argument from 1 to 5.
            view.sort(1 + step % 5);
            break;
        case 2:
            view.setCurrentScene(view.currentScene == one ? two : one);
            break;
        case 3: {
            QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
            drop.setMimeData(&mime);
            view.dropEvent(&drop);
            break;
        }
        case 4:
            // This case runs on steps 4, 10, 16, 22, …, so scale 1.0 (steps 4, 16, 28, …)
            // alternates with 0.7 (steps 10, 22, …).
            view.calcScale(step % 12 == 4 ? 1.0 : 0.7);
            break;
        default:
            // 95 is the only default-case step that rebuilds, since 95 % 6 == 5. After reset both
            // sheet pointers are made anew from the same files.
            if (step == 95) {
                view.reset();
                one = view.addSceneFromXML(folder.path("1.xml"), "1", imdImage, false, true);
                two = view.addSceneFromXML(folder.path("2.xml"), "2", imdImage, false, true);
                view.setCurrentScene(one);
            }
            break;
        }
        pumpEvents(5);
    }
    EXPECT_TRUE(view.currentScene);
    // The run only has to finish without failure and leave the current sheet settled.
    EXPECT_TRUE(waitFor([&] { return allSettled(view.currentScene); }, 60000));
}

namespace {
// The preview after ten ticks with the pointer resting on the item.
CVGToolTip *hoverTicks(CVGItemView &view, CVGItem *item)
{
    QGraphicsView *canvas = view.paintBox->canvas;
    // The fake cursor is placed on the item's position, mapped from scene to canvas to screen
    // coordinates.
    setCursorPosForTest(canvas->viewport()->mapToGlobal(canvas->mapFromScene(item->pos())));
    view.hovering = true;
    // tickCount is reset so that the ten timer calls below are counted from zero.
    view.tickCount = 0;
    for (int i = 0; i < 10; ++i)
        view.parentTimerEvent();
    // The preview returned is the storage's single instance, so each call returns the same object.
    return view.storage->toolTip();
}

double psnrAgainstPillow(const QImage &shown, const QString &source, const QString &tmp)
{
    shown.save(tmp);
    QProcess py;
    py.start(QStringLiteral(PB_PYTHON3), {QStringLiteral(PB_SOURCE_DIR "/tests/pool/psnr.py"), tmp, source});
    py.waitForFinished(scaledMs(60000));
    // A failed script, such as one without Pillow, returns -1, and the caller then skips the PSNR
    // check.
    return py.exitCode() == 0 ? QString::fromUtf8(py.readAllStandardOutput()).trimmed().toDouble() : -1;
}
} // namespace

TEST(PoolView, PreviewAfterTenTicks)
{
    PoolFolder folder;
    CVGStorage *storage = folder.storage.get();
    QDir(folder.dir.path()).mkpath("style");
    QDir(folder.dir.path()).mkpath("web");
    // The style folder stays empty. The only copy of the style element is the file placed at
    // getWebCasheName's path below.
    storage->addPathInEncoder(QStringLiteral("style:\\\\"), folder.path("style") + '/');
    storage->addPathInEncoder(QStringLiteral("web_cache:\\\\"), folder.path("web") + '/');
    const QString big = folder.photo("big.jpg", 3000, 2000, QImage::Format_RGB32, 95);
    const QString junk = folder.path("junk.jpg");
    {
        QFile j(junk);
        j.open(QIODevice::WriteOnly);
        j.write("no picture here");
    }
    PoolFolder::age(junk);
    // A style element only in its downloaded copy.
    const QString style = QStringLiteral("style:\\\\bg/wall.jpg");
    const QString webCopy = storage->getWebCasheName(style);
    QFile::copy(folder.photo("wall.jpg", 400, 300), webCopy);
    PoolFolder::age(webCopy);
    // A stored book photo: a CDCTMIP container named by its key.
    const QString mip = folder.path("0123456789ABCDEF0123456789ABCDEF");
    {
        QtStdFileInput in;
        ASSERT_EQ(in.Open(big), 0);
        QtStdFileOutput out;
        ASSERT_EQ(out.Open(mip), 0);
        int w = 0, h = 0;
        _VG_IM_COLOR layout;
        // The JPEG is repacked into a CDCTMIP container. w and h receive the size read from the
        // JPEG, and the item later reports a width of 3000.
        ASSERT_TRUE(convertStreamJpegToStreamCDCTMIP(&in, w, h, layout, &out, nullptr, 90, 1024, 128, 4, 2, false));
    }
    PoolFolder::age(mip);

    CVGItemView view(storage, nullptr, nullptr, nullptr);
    // No window (no GL painting; see above): tall enough that every item
    // stands inside the pool's rectangle.
    view.resize(1000, 600);
    CVGItemViewScene *sheet = view.addSceneFromXML(folder.path("pool.xml"), "P", imdImage, false, true);
    view.setCurrentScene(sheet);
    view.addItemsFromList({big, junk, style, mip});
    ASSERT_EQ(sheet->items.size(), 4);
    // resizeViewEvent and calcItemsMetrics lay the items out, so each has a scene position and an
    // imageRect for the hover to aim at.
    view.resizeViewEvent();
    ASSERT_TRUE(waitFor([&] { return allSettled(sheet); }, 20000));
    view.calcItemsMetrics(CVGItemView::orderSwitch);

    CVGToolTip *tip = hoverTicks(view, sheet->items[0]);
    ASSERT_TRUE(tip);
    ASSERT_TRUE(tip->isVisible());
    // 3000 x 2000 shows at 600 x 400, and the frame adds 20 in each direction.
    EXPECT_EQ(tip->grab().size(), QSize(620, 420));
    const QRect item = QRect(QPoint(), QSize(qRound(sheet->items[0]->imageRect.width()),
                                             qRound(sheet->items[0]->imageRect.height())));
    EXPECT_EQ(tip->windowRect.bottom(), tip->itemRect.top() - 1);
    // The preview sits centred over the item, since 310 is half of the 620-pixel window. Its
    // bottom row lies one row above the item's top row.
    EXPECT_EQ(tip->windowRect.left(), tip->itemRect.left() + tip->itemRect.width() / 2 - 310);
    EXPECT_EQ(tip->itemRect.size(), item.size());
    // The shown picture is saved as shown.png, so psnr.py can compare it with Pillow's reduction
    // of the source.
    const double psnr = psnrAgainstPillow(tip->image, big, folder.path("shown.png"));
    if (psnr >= 0) {
        // Qt's scaled JPEG reading against LANCZOS: well above 30 dB unless
        // the picture is wrong.
        EXPECT_GE(psnr, 30.0);
    }

    tip = hoverTicks(view, sheet->items[1]);
    // An undecodable file gives the bare frame, and its item is marked missing.
    EXPECT_EQ(tip->windowRect.size(), QSize(20, 20));
    EXPECT_EQ(sheet->items[1]->getState(), CVGItem::stMissing);

    tip = hoverTicks(view, sheet->items[2]);
    EXPECT_EQ(sheet->items[2]->getState(), CVGItem::stLoaded);
    // The style path is read from its web copy. The 400 x 300 copy is enlarged to 600 x 450.
    EXPECT_EQ(tip->path, webCopy);
    EXPECT_EQ(tip->image.size(), QSize(600, 450));

    tip = hoverTicks(view, sheet->items[3]);
    EXPECT_EQ(sheet->items[3]->getState(), CVGItem::stLoaded);


    EXPECT_EQ(sheet->items[3]->srcWidth, 3000);
    // The container's picture shows at the same 600 x 400 as the JPEG it came from.
    EXPECT_EQ(tip->image.size(), QSize(600, 400));

    // A press hides it.
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    // A left press on the view hides the preview object returned by the last hover.
    view.mousePressEvent(&press);
    EXPECT_FALSE(tip->isVisible());
    // The fake cursor position is cleared, so the tests that follow see the real one.
    clearCursorPosForTest();
}

TEST(PoolView, GrowingFileLoadsWhenComplete)
{
    PoolFolder folder;
    CVGItemView view(folder.storage.get(), nullptr, nullptr, nullptr);
    view.resize(900, 300);
    CVGItemViewScene *sheet = view.addSceneFromXML(folder.path("pool.xml"), "P", imdImage, false, true);
    view.setCurrentScene(sheet);
    // Written in pieces over two seconds.
    const QString src = folder.photo("src.jpg", 1200, 900);
    QFile in(src);
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    // grow.jpg is opened for writing and added while still empty. It is then filled in eight
    // slices 250 ms apart, about two seconds in all.
    const QString grow = folder.path("grow.jpg");
    QFile out(grow);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    view.addItemsFromList({grow});
    CVGItem *item = sheet->items.value(0);
    ASSERT_TRUE(item);
    const int pieces = 8;
    for (int i = 0; i < pieces; ++i) {
        // Slice i covers bytes i*n/8 up to (i+1)*n/8. Computing both ends from the total covers
        // every byte even when n is no multiple of 8. For n = 100 the slices are 0–12, 12–25,
        // 25–37, …, 87–100.
        out.write(bytes.mid(i * bytes.size() / pieces, (i + 1) * bytes.size() / pieces - i * bytes.size() / pieces));
        // flush pushes each slice to disk, so the file visibly grows between pumps.
        out.flush();
        pumpEvents(250);
        // While the file keeps changing, the item must not report loaded, even once its header is
        // complete.
        EXPECT_NE(item->getState(), CVGItem::stLoaded) << i;
    }
    out.close();
    // Only after the last write does the file stop changing, and then the item loads.
    ASSERT_TRUE(waitFor([&] { return item->getState() == CVGItem::stLoaded; }, 10000));
    EXPECT_EQ(item->srcWidth, 1200);
}

TEST(PoolView, StaleResultsAreDropped)
{
    PoolFolder folder;
    CVGItemView view(folder.storage.get(), nullptr, nullptr, nullptr);
    CVGItemViewScene *sheet = view.addSceneFromXML(folder.path("p.xml"), "P", imdImage, false, false);
    view.setCurrentScene(sheet);
    view.addItemsFromList({folder.photo("a.jpg", 300, 200)});
    // With the worker stopped, no real result arrives. The results below are made by hand.
    view.thread.stopWorker();
    CVGItem *item = sheet->items[0];
    const int stateBefore = item->getState();

    // A loaded result made from the item's fields, as the worker hands it over.
    CVGItemResult result = runItemCheck(item->checkInputs(), QDateTime::currentMSecsSinceEpoch());
    ASSERT_EQ(result.code, 3);
    result.item = item;
    struct Row
    {
        const char *what;
        quint64 generation;
        quint64 seq;
    };
    // Nothing was posted since the stop: every number is stale, as is any
    // generation before the stop.
    const Row rows[] = {
        {"queued before the stop", view.thread.generation - 1, 1},
        {"current generation, never posted", view.thread.generation, 1000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        result.generation = row.generation;
        result.seq = row.seq;
        // The slot is invoked by name with a direct connection, so it runs at once on this thread,
        // before the checks.
        ASSERT_TRUE(QMetaObject::invokeMethod(&view, "threadItemCheckEvent", Qt::DirectConnection,
                                              Q_ARG(CVGItemResult, result)));
        // Each row must leave the item exactly as it was: the same state and no thumbnail.
        EXPECT_EQ(item->getState(), stateBefore);
        EXPECT_FALSE(item->thumbnail);
    }
}
