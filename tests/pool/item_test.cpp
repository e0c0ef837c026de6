// The pool item: thumbnails, the cache file and the check's state machine.
#include "testpaths.h"
#include "pooltest_helpers.h"

#include "pool/cvgitem.h"
#include "pool/cvgitemcacherecord.h"

#include "imagelib/cdct.h"
#include "imagelib/vgformat.h"
#include "render/cvgmakeup.h"
#include "storage/cvgstorage.h"
#include "common/testtime.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

namespace {
std::unique_ptr<CVGItem> itemFor(PoolFolder &f, const QString &path)
{
    auto item = std::make_unique<CVGItem>();
    item->setSource(path, f.storage.get());
    return item;
}

QByteArray md5(const QString &s)
{
    return QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
}
} // namespace

struct ThumbRow
{
    const char *what;
    const char *name;
    int w, h;
    QImage::Format format;
    int thumbW, thumbH, chan;
    QImage::Format thumbFormat;
};

TEST(PoolItem, ThumbnailSizeLayoutAndCache)
{
    const ThumbRow rows[] = {
        {"large landscape JPEG", "big.jpg", 4000, 3000, QImage::Format_RGB32, 128, 96, 3, QImage::Format_RGB888},
        {"large progressive JPEG", "prog.jpg", 4000, 3000, QImage::Format_RGB32, 128, 96, 3, QImage::Format_RGB888},
        {"small photo is enlarged", "small.jpg", 60, 40, QImage::Format_RGB32, 128, 85, 3, QImage::Format_RGB888},
        {"grey portrait", "grey.jpg", 300, 400, QImage::Format_Grayscale8, 96, 128, 1, QImage::Format_Grayscale8},
        {"PNG with alpha", "alpha.png", 200, 100, QImage::Format_ARGB32, 128, 64, 4, QImage::Format_ARGB32},
    };
    for (const ThumbRow &row : rows) {
        SCOPED_TRACE(row.what);
        PoolFolder f;
        const bool progressive = QByteArray(row.name).startsWith("prog");
        const QString file = f.photo(row.name, row.w, row.h, row.format, 90, progressive);
        if (progressive) {
            QFile head(file);
            head.open(QIODevice::ReadOnly);
            ASSERT_TRUE(head.read(1 << 16).contains("\xff\xc2")) << "no progressive frame written";
        }
        auto item = itemFor(f, file);
        EXPECT_EQ(item->key, md5(file));
        EXPECT_EQ(item->check(), 3);
        ASSERT_EQ(item->getState(), CVGItem::stLoaded);
        ASSERT_TRUE(item->thumbnail);
        EXPECT_EQ(item->thumbnail->size(), QSize(row.thumbW, row.thumbH));
        EXPECT_EQ(item->thumbnail->format(), row.thumbFormat);
        EXPECT_EQ(item->srcChan, row.chan);
        EXPECT_EQ(item->srcWidth, row.w);
        EXPECT_EQ(item->srcHeight, row.h);
        EXPECT_TRUE(item->cacheValid);
        // The cache is temp:\\ + MD5 of the path, and names the item.
        const QString cache = f.path(QStringLiteral("temp/") + QString::fromLatin1(md5(file)));
        EXPECT_EQ(item->cachePath, cache);
        QtStdFileInput in;
        ASSERT_EQ(in.Open(cache), 0);
        _VG_IM_FMT fmt;
        int w = 0, h = 0;
        _VG_IM_COLOR layout;
        CCDCTData texts;
        ASSERT_TRUE(getStreamParams(&in, fmt, w, h, layout, &texts));
        EXPECT_EQ(fmt, VG_FMT_CDCT);
        EXPECT_EQ(QSize(w, h), QSize(row.thumbW, row.thumbH));
        const CVGItemCacheRecord rec = CVGItemCacheRecord::parse(QString::fromUtf8(texts.text1));
        EXPECT_EQ(rec.src, file);
        EXPECT_EQ(rec.srcWidth, row.w);
        EXPECT_EQ(rec.srcChan, row.chan);
        EXPECT_EQ(rec.srcTime, item->srcTime);

        // A second item of the same path loads from the cache, same fields.
        auto again = itemFor(f, file);
        EXPECT_EQ(again->check(), 3);
        EXPECT_EQ(again->srcWidth, row.w);
        EXPECT_EQ(again->srcChan, row.chan);
        ASSERT_TRUE(again->thumbnail);
        EXPECT_EQ(again->thumbnail->size(), item->thumbnail->size());
    }
}

TEST(PoolItem, CacheNamingAnotherPathIsRebuiltAndKeepsTheKey)
{
    PoolFolder f;
    const QString a = f.photo("a.jpg", 400, 300);
    const QString b = f.photo("b.jpg", 300, 400);
    auto itemB = itemFor(f, b);
    ASSERT_EQ(itemB->check(), 3);
    auto itemA = itemFor(f, a);
    // A's cache file replaced by B's: it names another path.
    QFile::remove(itemA->cachePath);
    ASSERT_TRUE(QFile::copy(itemB->cachePath, itemA->cachePath));
    const QByteArray key = itemA->key;
    EXPECT_EQ(itemA->check(), 3);
    EXPECT_EQ(itemA->key, key);
    EXPECT_EQ(itemA->srcPath, a);
    EXPECT_EQ(itemA->srcWidth, 400);
    EXPECT_EQ(itemA->thumbnail->size(), QSize(128, 96));

    // An unreadable cache is rebuilt from the source too.
    auto itemC = itemFor(f, a);
    QFile junk(itemC->cachePath);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    junk.write("VGI CDCTHDR{ not really");
    junk.close();
    EXPECT_EQ(itemC->check(), 3);
    EXPECT_EQ(itemC->getState(), CVGItem::stLoaded);
    EXPECT_TRUE(itemC->cacheValid);
}

TEST(PoolItem, UnwritableCacheKeepsTheThumbnail)
{
    PoolFolder f;
    const QString a = f.photo("a.jpg", 400, 300);
    auto item = itemFor(f, a);
    // The cache path is a folder: the write fails.
    ASSERT_TRUE(QDir().mkpath(item->cachePath));
    EXPECT_EQ(item->check(), 3);
    EXPECT_EQ(item->getState(), CVGItem::stLoaded);
    EXPECT_TRUE(item->thumbnail);
    EXPECT_FALSE(item->cacheValid);
}

TEST(PoolItem, StateMachine)
{
    PoolFolder f;
    // Missing at the first check: red cross, then loaded once it exists.
    const QString later = f.path("later.jpg");
    auto missing = itemFor(f, later);
    EXPECT_EQ(missing->check(), 3);
    EXPECT_EQ(missing->getState(), CVGItem::stMissing);
    EXPECT_EQ(missing->baseImageRect, QRectF(-64, -64, 128, 128));
    EXPECT_EQ(missing->check(), 0);
    f.photo("later.jpg", 200, 100);
    EXPECT_EQ(missing->check(), 2);
    missing->release();
    EXPECT_EQ(missing->check(), 3);
    EXPECT_EQ(missing->getState(), CVGItem::stLoaded);

    // A JPEG cut mid-scan: red cross; retried only once the file changes.
    const QString cutPath = f.photo("cut.jpg", 800, 600);
    {
        QFile cut(cutPath);
        ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
        cut.resize(cut.size() / 2);
    }
    PoolFolder::age(cutPath);
    auto broken = itemFor(f, cutPath);
    EXPECT_EQ(broken->check(), 3);
    EXPECT_EQ(broken->getState(), CVGItem::stMissing);
    EXPECT_TRUE(broken->sourcePresent);
    EXPECT_EQ(broken->check(), 0);
    f.photo("cut.jpg", 800, 600);
    PoolFolder::age(cutPath, 5);
    EXPECT_EQ(broken->check(), 2);
    broken->release();
    EXPECT_EQ(broken->check(), 3);
    EXPECT_EQ(broken->getState(), CVGItem::stLoaded);

    // A file written just now counts only after a second without change.
    const QString fresh = f.path("fresh.jpg");
    testPicture(300, 200, QImage::Format_RGB32).save(fresh);
    auto growing = itemFor(f, fresh);
    EXPECT_EQ(growing->check(), 0);
    EXPECT_EQ(growing->getState(), CVGItem::stNew);
    PoolFolder::age(fresh, 2);
    EXPECT_EQ(growing->check(), 3);
    EXPECT_EQ(growing->getState(), CVGItem::stLoaded);

    // A read-only file loads (it is never opened for writing).
    const QString ro = f.photo("ro.jpg", 300, 200);
    QFile::setPermissions(ro, QFileDevice::ReadOwner);
    auto readOnly = itemFor(f, ro);
    EXPECT_EQ(readOnly->check(), 3);
    EXPECT_EQ(readOnly->getState(), CVGItem::stLoaded);

    // A loaded photo replaced by a newer file: reported, reloaded.
    PoolFolder::age(fresh, 20);
    EXPECT_EQ(growing->check(), 2);
    growing->release();
    EXPECT_EQ(growing->check(), 3);

    // A loaded photo whose file vanished: result 1, marked vanished.
    QFile::remove(fresh);
    EXPECT_EQ(growing->check(), 1);
    EXPECT_EQ(growing->getState(), CVGItem::stMissing);
    EXPECT_TRUE(growing->vanished);
    EXPECT_FALSE(missing->vanished);
}

TEST(PoolItem, LayoutRendersOnlyUnderLayoutsTag)
{
    PoolFolder f;
    auto layout = itemFor(f, QStringLiteral("layouts:\\\\ABCDEF"));
    layout->isComposite = true;
    layout->compositeXml = QStringLiteral("<PAGE/>");
    // No renderer in this storage: the item waits for its file.
    EXPECT_EQ(layout->check(), 0);
    EXPECT_EQ(layout->getState(), CVGItem::stWaiting);
    EXPECT_EQ(layout->webCachePath, layout->srcPath);

    auto elsewhere = itemFor(f, f.path("ABCDEF"));
    elsewhere->isComposite = true;
    elsewhere->compositeXml = QStringLiteral("<PAGE/>");
    EXPECT_EQ(elsewhere->check(), 3);
    EXPECT_EQ(elsewhere->getState(), CVGItem::stMissing);
}

TEST(PoolItem, StatesRefusedWhileMissingOrDeleted)
{
    CVGItem item;
    item.setState(CVGItem::stMissing);
    item.setState(CVGItem::stLoaded);
    EXPECT_EQ(item.getState(), CVGItem::stMissing);
    item.setState(CVGItem::stDeleting);
    EXPECT_EQ(item.getState(), CVGItem::stDeleting);
    EXPECT_FALSE(item.flags() & QGraphicsItem::ItemIsSelectable);
    item.setState(CVGItem::stNew);
    EXPECT_EQ(item.getState(), CVGItem::stDeleting);
}

// The cache's payload read by Pillow, against Pillow's own LANCZOS reduction
// of the source. 30 dB: a different filter and JPEG at quality 92 still sit
// well above it; a wrong channel order or offset falls far below.
TEST(PoolItem, CachePayloadMatchesPillow)
{
    if (!QFile::exists(QStringLiteral(PB_PYTHON3)))
        GTEST_SKIP() << "no python3";
    struct Row
    {
        const char *name;
        int w, h;
        QImage::Format format;
        const char *expect;  // width height mode, then the OBJECT numbers
    };
    const Row rows[] = {
        {"big.jpg", 4000, 3000, QImage::Format_RGB32, "128 96 RGB"},
        {"small.jpg", 60, 40, QImage::Format_RGB32, "128 85 RGB"},
        {"grey.jpg", 300, 400, QImage::Format_Grayscale8, "96 128 L"},
        {"alpha.png", 200, 100, QImage::Format_ARGB32, "128 64 RGB"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        PoolFolder f;
        const QString file = f.photo(row.name, row.w, row.h, row.format);
        auto item = itemFor(f, file);
        ASSERT_EQ(item->check(), 3);
        QProcess py;
        py.start(QStringLiteral(PB_PYTHON3),
                 {QStringLiteral(PB_SOURCE_DIR "/tests/pool/cache_check.py"), item->cachePath, file});
        ASSERT_TRUE(py.waitForFinished(scaledMs(60000)));
        const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).split(' ');
        if (py.exitCode() != 0 && py.readAllStandardError().contains("No module named 'PIL'"))
            GTEST_SKIP() << "no Pillow";
        ASSERT_GE(out.size(), 9) << py.readAllStandardError().toStdString();
        EXPECT_EQ(out.mid(0, 3).join(' '), QString::fromLatin1(row.expect));
        EXPECT_GE(out[3].toDouble(), 30.0);
        EXPECT_EQ(out[4].toInt(), row.w);
        EXPECT_EQ(out[5].toInt(), row.h);
        EXPECT_EQ(out[6].toInt(), item->srcChan);
        EXPECT_EQ(out[7].toLongLong(), item->srcTime);
        // The alpha plane is kept in the cache.
        EXPECT_EQ(out[8].trimmed().toInt(), row.format == QImage::Format_ARGB32 ? 1 : 0);
    }
}

namespace {
// The item painted at (100, 100) of a 300 x 300 raster picture on grey.
QImage painted(CVGItem &item)
{
    QImage out(300, 300, QImage::Format_ARGB32);
    out.fill(QColor(51, 51, 51));
    QPainter p(&out);
    p.translate(100, 100);
    item.paint(&p, nullptr, nullptr);
    return out;
}
} // namespace

TEST(PoolItem, Painting)
{
    PoolFolder f;
    CVGMakeup makeup;
    QImage checker(166, 166, QImage::Format_RGB888);
    checker.fill(Qt::white);
    auto prepare = [&](CVGItem &item) {
        item.makeup = &makeup;
        item.checker = &checker;
        item.setScaleGlobal(1.0, 1.0);
    };

    // Missing: the red cross through the placeholder square.
    auto missing = itemFor(f, f.path("none.jpg"));
    prepare(*missing);
    ASSERT_EQ(missing->check(), 3);
    const QImage cross = painted(*missing);
    EXPECT_EQ(cross.pixelColor(100, 100), QColor(200, 0, 0));
    EXPECT_EQ(cross.pixelColor(100 - 40, 100 - 40), QColor(200, 0, 0));

    // Alpha: the checkerboard shows through the transparent left edge; an
    // opaque photo hides it.
    auto alpha = itemFor(f, f.photo("alpha.png", 200, 100, QImage::Format_ARGB32));
    prepare(*alpha);
    ASSERT_EQ(alpha->check(), 3);
    const QImage a = painted(*alpha);
    // Nearly white: the photo's first column is not fully transparent after
    // the reduction, so a trace of it blends in.
    EXPECT_GE(a.pixelColor(100 - 63, 100).red(), 240);
    auto opaque = itemFor(f, f.photo("opaque.jpg", 200, 100));
    prepare(*opaque);
    ASSERT_EQ(opaque->check(), 3);
    const QImage o = painted(*opaque);
    EXPECT_LT(o.pixelColor(100 - 63, 100).red(), 100);

    // The check mark tells used from unused.
    const QRect mark(100 + int(opaque->frameRect.right()) - 11, 100 + int(opaque->frameRect.top()) - 2, 13, 13);
    const QImage unused = o.copy(mark);
    opaque->setUseCount(2);
    const QImage used = painted(*opaque).copy(mark);
    EXPECT_NE(unused, used);

    // Deleted items paint nothing.
    opaque->setState(CVGItem::stDeleted);
    const QImage gone = painted(*opaque);
    EXPECT_EQ(gone.pixelColor(100, 100), QColor(51, 51, 51));
}

TEST(PoolItem, ResultForAnItemChangedMeanwhileIsDropped)
{
    PoolFolder f;
    auto item = itemFor(f, f.photo("a.jpg", 300, 200));
    const CVGItemResult result = runItemCheck(item->checkInputs(), QDateTime::currentMSecsSinceEpoch());
    ASSERT_EQ(result.code, 3);
    // Deleted by the user while the worker decoded.
    item->setState(CVGItem::stDeleting);
    EXPECT_EQ(item->applyCheck(result), 0);
    EXPECT_EQ(item->getState(), CVGItem::stDeleting);
    EXPECT_FALSE(item->thumbnail);
    // A result for another key (the text of a cache never changes the key).
    auto other = itemFor(f, f.photo("b.jpg", 300, 200));
    EXPECT_EQ(other->applyCheck(result), 0);
    EXPECT_FALSE(other->thumbnail);
}
