// Page item sources and the loader pass: load states, the "storage://" form,
// the load callback, text and fonts, previews read back, and the hand-over to
// the GUI thread. The loader runs on a thread of its own as in the page view;
// a real storage on temporary folders; no GL (a wrapper on a null context).
#include "common/testtime.h"
#include "itemtest_helpers.h"
#include "rendertest_helpers.h"

#include "render/cvgfontengine.h"
#include "render/cvggipreview.h"
#include "render/cvgtexture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

using namespace itemtest;

namespace {

void editing(Book &book)
{
    book.spread->setModeNeed(CVGGraphicsItem::VGGI_MODE_EDIT);
}

} // namespace

TEST(ItemLoading, SourcePaths)
{
    CVGGL gl(nullptr);
    TempBook book;
    struct Row {
        const char *what;
        bool storageMask;   // the region's mask came from the online storage
        QString content;    // as the reader passes it
        QString decoded;
        QString encoded;    // getSrcContentEncode
        bool style;
    } rows[] = {
        {"book photo", false, QStringLiteral("book:\\\\p/a.jpg"), book.path("book/p/a.jpg"),
         QStringLiteral("book:\\\\p/a.jpg"), false},
        {"style picture", false, QStringLiteral("style:\\\\bg/b.jpg"), book.path("style/bg/b.jpg"),
         QStringLiteral("style:\\\\bg/b.jpg"), true},
        {"local photo beside a storage mask keeps its ending", true, QStringLiteral("book:\\\\p/a.jpg"),
         book.path("book/p/a.jpg"), QStringLiteral("book:\\\\p/a.jpg"), false},
        {"local name without a dot beside a storage mask", true, QStringLiteral("book:\\\\p/a"),
         book.path("book/p/a"), QStringLiteral("book:\\\\p/a"), false},
    };
    for (const Row &r : rows) {
        CVGGraphicsItem item(&gl, nullptr);
        if (r.storageMask)
            item.setSourceStorage(QStringLiteral("storage://host/m1"), &book.storage);
        item.setSourceContent(r.content, &book.storage);
        EXPECT_EQ(item.srcContentDecode, r.decoded) << r.what;
        EXPECT_EQ(item.getSrcContentEncode(), r.encoded) << r.what;
        EXPECT_EQ(item.styleContent, r.style) << r.what;
        EXPECT_EQ(item.stateContent, CVGGraphicsItem::VGGI_LOAD_PENDING) << r.what;
        EXPECT_TRUE(item.contentChanged) << r.what;
        EXPECT_EQ(item.srcContentWebName.isEmpty(), !r.style) << r.what;
    }
}

TEST(ItemLoading, StorageAddresses)
{
    CVGGL gl(nullptr);
    TempBook book;
    struct Row {
        const char *what;
        QString address;
        bool helper;     // through setSourceStorage, else the reader's plain form
        QString encoded;
    } rows[] = {
        {"reader added .png", QStringLiteral("storage://host/m1"), true, QStringLiteral("storage://host/m1")},
        {"address already ending in .png", QStringLiteral("storage://host/m1.png"), true,
         QStringLiteral("storage://host/m1.png")},
        {"plain form: the .png is taken as added", QStringLiteral("storage://host/m1.png"), false,
         QStringLiteral("storage://host/m1")},
        {"plain form with another ending: nothing cut", QStringLiteral("storage://host/m1.v2"), false,
         QStringLiteral("storage://host/m1.v2")},
    };
    for (const Row &r : rows) {
        CVGGraphicsItem item(&gl, nullptr);
        if (r.helper) {
            item.setSourceStorage(r.address, &book.storage);
        } else {
            item.storageSource = true;
            item.setSource(r.address, &book.storage);
        }
        EXPECT_TRUE(item.storageSource) << r.what;
        EXPECT_EQ(item.getSrcEncode(), r.encoded) << r.what;
        EXPECT_EQ(item.srcWebName, book.storage.getWebCasheName(item.srcDecode)) << r.what;
    }
}

TEST(ItemLoading, MissingLocalPhotoIsNotFetched)
{
    CVGGL gl(nullptr);
    TempBook book;
    Book pages(&gl, &book.storage, 1, 1);
    CVGGraphicsItem *region = pages.region(0, 0);
    region->setSourceStorage(QStringLiteral("storage://host/m1"));
    region->setSourceContent(QStringLiteral("book:\\\\missing.jpg"));
    EXPECT_TRUE(region->loadTextureContent());
    EXPECT_EQ(region->stateContent, CVGGraphicsItem::VGGI_LOAD_FAILED) << "a local file fails, it is not waited for";
    EXPECT_FALSE(QFileInfo::exists(book.storage.getWebCasheName(region->srcContentDecode)));
}

TEST(ItemLoading, EmptySourceResets)
{
    CVGGL gl(nullptr);
    TempBook book;
    const QString photo = writeImage(book.path("book/a.png"), plain(40, 20, Qt::red));
    CVGGraphicsItem item(&gl, nullptr);
    item.setRect(QRectF(0, 0, 80, 60));
    item.setSource(photo, &book.storage);
    item.hashUseSrc = "ABC";
    ASSERT_TRUE(item.loadTexture());
    item.setRectClipRaw(QRectF(0.5, 0.5, 0.5, 0.5));
    EXPECT_EQ(item.srcWidth, 40);
    item.setSource(QString());
    EXPECT_EQ(item.stateSrc, CVGGraphicsItem::VGGI_LOAD_NONE);
    EXPECT_EQ(item.rectClipRaw, QRectF(0, 0, 1, 1));
    EXPECT_EQ(item.rectClip, QRectF(0, 0, 80, 60));
    EXPECT_EQ(item.srcWidth, 0);
    EXPECT_EQ(item.srcHeight, 0);
    EXPECT_TRUE(item.hashUseSrc.isEmpty());
    EXPECT_FALSE(item.textureSrc->loaded);
    EXPECT_FALSE(item.loadTexture()) << "nothing to load";
    // Without any storage nothing happens.
    CVGGraphicsItem bare(&gl, nullptr);
    bare.setSource(photo);
    EXPECT_TRUE(bare.srcDecode.isEmpty());
    EXPECT_EQ(bare.stateSrc, CVGGraphicsItem::VGGI_LOAD_NONE);
}

TEST(ItemLoading, LoaderReportsOnTheGuiThread)
{
    CVGGL gl(nullptr);
    TempBook book;
    const QString photo = writeImage(book.path("book/photo.jpg"), plain(300, 200, Qt::blue));
    // A mask picture with its grey ".pna" companion: opaque in a 60 x 40 box.
    QImage maskImage(120, 80, QImage::Format_Grayscale8);
    maskImage.fill(0);
    for (int y = 20; y < 60; ++y)
        for (int x = 30; x < 90; ++x)
            maskImage.scanLine(y)[x] = 255;
    writeImage(book.path("book/mask.pna.png"), maskImage);
    QFile::rename(book.path("book/mask.pna.png"), book.path("book/mask.pna"));
    QImage frame(120, 80, QImage::Format_ARGB32);
    frame.fill(qRgba(255, 255, 255, 255));
    const QString mask = writeImage(book.path("book/mask.png"), frame);
    Book pages(&gl, &book.storage, 1, 2);
    editing(pages);
    pages.region(0, 0)->setSource(mask);
    pages.region(0, 0)->setSourceContent(photo);
    pages.region(0, 1)->setSourceContent(photo);
    CVGGraphicsItem *page = pages.page(0);

    ASSERT_TRUE(runLoader([&] { page->check(); }));
    CVGGraphicsItem *masked = pages.region(0, 0);
    EXPECT_EQ(masked->stateSrc, CVGGraphicsItem::VGGI_LOAD_DONE);
    EXPECT_EQ(masked->stateContent, CVGGraphicsItem::VGGI_LOAD_DONE);
    EXPECT_EQ(pages.region(0, 1)->stateContent, CVGGraphicsItem::VGGI_LOAD_DONE);
    EXPECT_FALSE(masked->srcChanged);
    EXPECT_FALSE(masked->contentChanged);
    EXPECT_TRUE(page->texturesReported);
    EXPECT_TRUE(masked->texturesReported);
    // What painting reads was applied on the GUI thread.
    EXPECT_EQ(masked->srcWidth, 120);
    EXPECT_EQ(masked->srcContentWidth, 300);
    EXPECT_NEAR(masked->rectClipRaw.x(), 30.0 / 120, 0.02);
    EXPECT_NEAR(masked->rectClipRaw.width(), 60.0 / 120, 0.02);
    EXPECT_GT(masked->textureVertexes[2].x(), 0.0);
    EXPECT_EQ(pages.log.count(page, CVGGraphicsItem::VGGI_CC_TEXTURES_LOADED), 1);
    for (Qt::HANDLE t : pages.log.threads)
        EXPECT_EQ(t, QThread::currentThreadId());
}

TEST(ItemLoading, SettingThePathAgainDecodesAgain)
{
    CVGGL gl(nullptr);
    TempBook book;
    const QString photo = book.path("book/photo.png");
    writeImage(photo, plain(64, 64, Qt::green));
    Book pages(&gl, &book.storage, 1, 1);
    editing(pages);
    CVGGraphicsItem *region = pages.region(0, 0);
    region->setSourceContent(photo);
    ASSERT_TRUE(runLoader([&] { pages.page(0)->check(); }));
    EXPECT_EQ(region->srcContentWidth, 64);

    writeImage(photo, plain(32, 16, Qt::green));
    ASSERT_TRUE(runLoader([&] { pages.page(0)->check(); }));
    EXPECT_EQ(region->srcContentWidth, 64) << "a loaded picture is not decoded again unasked";
    region->setSourceContent(photo);
    EXPECT_EQ(region->stateContent, CVGGraphicsItem::VGGI_LOAD_PENDING);
    ASSERT_TRUE(runLoader([&] { pages.page(0)->check(); }));
    EXPECT_EQ(region->srcContentWidth, 32);
    EXPECT_EQ(region->stateContent, CVGGraphicsItem::VGGI_LOAD_DONE);
}

TEST(ItemLoading, CallbackBreaksThePass)
{
    CVGGL gl(nullptr);
    TempBook book;
    const QString photo = writeImage(book.path("book/photo.png"), plain(50, 50, Qt::green));
    Book pages(&gl, &book.storage, 1, 2);
    editing(pages);
    Breaker breaker;
    breaker.breakAt = 2;  // the second image
    for (int i = 0; i < 2; ++i) {
        pages.region(0, i)->setSourceContent(photo);
        pages.region(0, i)->setLoadCallback(&breaker, &Breaker::call);
    }
    ASSERT_TRUE(runLoader([&] { pages.page(0)->check(); }));
    EXPECT_EQ(pages.region(0, 0)->stateContent, CVGGraphicsItem::VGGI_LOAD_DONE);
    EXPECT_EQ(pages.region(0, 1)->stateContent, CVGGraphicsItem::VGGI_LOAD_PENDING);
    EXPECT_TRUE(pages.region(0, 1)->contentChanged);
    EXPECT_EQ(pages.log.count(nullptr, CVGGraphicsItem::VGGI_CC_TEXTURES_LOADED), 0) << "a broken pass reports nothing";

    breaker.breakAt = 0;
    ASSERT_TRUE(runLoader([&] { pages.page(0)->check(); }));
    EXPECT_EQ(pages.region(0, 1)->stateContent, CVGGraphicsItem::VGGI_LOAD_DONE);
    EXPECT_EQ(pages.log.count(pages.page(0), CVGGraphicsItem::VGGI_CC_TEXTURES_LOADED), 1);
}

namespace {

// A noisy picture large enough that its decode outlasts the loader's 25 ms
// between two "go on?" questions.
QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    quint32 x = 12345;
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int i = 0; i < w; ++i) {
            x = x * 1664525u + 1013904223u;
            line[i] = 0xFF000000u | (x >> 8);
        }
    }
    return image;
}

// A callback that lets the first `free` calls through, then waits at the gate
// until the test opens it, answering `answer`.
struct Gate
{
    int free = 1;
    bool answer = true;
    std::atomic<int> calls{0};
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
    static bool call(void *self, CVGGraphicsItem *)
    {
        auto *g = static_cast<Gate *>(self);
        if (++g->calls <= g->free)
            return true;
        g->entered = true;
        while (!g->open)
            QThread::usleep(100);
        return g->answer;
    }
};

} // namespace

// A decode that the loader's callback stops part way is no failure: the
// picture stays pending and loads on the next pass.
TEST(ItemLoading, StoppedDecodeStaysPending)
{
    CVGGL gl(nullptr);
    TempBook book;
    const QString big = writeImage(book.path("book/big.png"), noise(2500, 2500));
    Book pages(&gl, &book.storage, 1, 1);
    editing(pages);
    CVGGraphicsItem *region = pages.region(0, 0);
    region->setSourceContent(big);
    Gate gate;
    gate.answer = false;
    gate.open = true;
    region->setLoadCallback(&gate, &Gate::call);
    pages.page(0)->setLoadCallback(&gate, &Gate::call);
    ASSERT_TRUE(runLoader([&] { pages.page(0)->check(); }));
    ASSERT_TRUE(gate.entered) << "the decode ended before the loader asked to go on";
    EXPECT_EQ(region->stateContent, CVGGraphicsItem::VGGI_LOAD_PENDING);
    EXPECT_TRUE(region->contentChanged);
    EXPECT_EQ(pages.log.count(nullptr, CVGGraphicsItem::VGGI_CC_TEXTURES_LOADED), 0);

    gate.free = 1000;
    ASSERT_TRUE(runLoader([&] { pages.page(0)->check(); }));
    EXPECT_EQ(region->stateContent, CVGGraphicsItem::VGGI_LOAD_DONE);
    EXPECT_EQ(region->srcContentWidth, 2500);
}

// A new path set while the loader decodes the old one wins: the old decode's
// result is dropped and the new path loads on the next pass.
TEST(ItemLoading, StaleDecodeIsDropped)
{
    CVGGL gl(nullptr);
    TempBook book;
    const QString first = writeImage(book.path("book/first.png"), noise(2500, 2500));
    const QString second = writeImage(book.path("book/second.png"), plain(20, 10, Qt::red));
    Book pages(&gl, &book.storage, 1, 1);
    editing(pages);
    CVGGraphicsItem *region = pages.region(0, 0);
    region->setSourceContent(first);
    Gate gate;  // the first call is the one before the decode; the second comes from inside it
    region->setLoadCallback(&gate, &Gate::call);
    pages.page(0)->setLoadCallback(&gate, &Gate::call);

    std::atomic<bool> done{false};
    std::thread loader([&] {
        pages.page(0)->check();
        done = true;
    });
    const bool entered = pumpUntil([&] { return gate.entered.load(); });
    region->setSourceContent(second);  // the GUI thread sets a new path mid-decode
    gate.open = true;
    ASSERT_TRUE(pumpUntil([&] { return done.load(); }));
    loader.join();
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(entered) << "the decode ended before the loader asked to go on";

    EXPECT_EQ(region->srcContentDecode, second);
    EXPECT_EQ(region->stateContent, CVGGraphicsItem::VGGI_LOAD_PENDING);
    EXPECT_TRUE(region->contentChanged);
    EXPECT_EQ(region->srcContentWidth, 0) << "the old picture's size was not applied";
    ASSERT_TRUE(runLoader([&] { pages.page(0)->check(); }));
    EXPECT_EQ(region->stateContent, CVGGraphicsItem::VGGI_LOAD_DONE);
    EXPECT_EQ(region->srcContentWidth, 20);
}

// A new path set while the loader is in its pass is the one loaded.
TEST(ItemLoading, PathSetDuringThePassWins)
{
    CVGGL gl(nullptr);
    TempBook book;
    const QString first = writeImage(book.path("book/first.png"), plain(40, 40, Qt::red));
    const QString second = writeImage(book.path("book/second.png"), plain(20, 10, Qt::red));
    Book pages(&gl, &book.storage, 1, 1);
    editing(pages);
    CVGGraphicsItem *region = pages.region(0, 0);
    region->setSourceContent(first);

    struct Hold
    {
        std::atomic<bool> entered{false};
        std::atomic<bool> release{false};
        static bool call(void *self, CVGGraphicsItem *)
        {
            auto *g = static_cast<Hold *>(self);
            g->entered = true;
            while (!g->release)
                QThread::usleep(100);
            return true;
        }
    } hold;
    region->setLoadCallback(&hold, &Hold::call);
    std::atomic<bool> done{false};
    std::thread loader([&] {
        pages.page(0)->check();
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return hold.entered.load(); }));
    region->setSourceContent(second);  // the GUI thread sets a new path mid-pass
    hold.release = true;
    ASSERT_TRUE(pumpUntil([&] { return done.load(); }));
    loader.join();
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(region->srcContentDecode, second);
    EXPECT_EQ(region->stateContent, CVGGraphicsItem::VGGI_LOAD_DONE);
    EXPECT_EQ(region->srcContentWidth, 20);
    EXPECT_FALSE(region->contentChanged);
}

namespace {

// Glyphs are built by the font engine, made and released around the test.
void textAndFonts()
{
    CVGGL gl(nullptr);
    TempBook book;
    QFile::copy(dejaVuSans(), book.path("style/font.ttf"));
    Book pages(&gl, &book.storage, 1, 1);
    editing(pages);
    CVGGraphicsItem *region = pages.region(0, 0);
    region->kind = CVGGraphicsItem::VGGI_KIND_TEXT;
    region->setFontSize(12);

    region->setSourceText(QStringLiteral("   "));
    EXPECT_EQ(region->stateText, 0) << "blank text";
    region->setSourceText(QStringLiteral("Hello"));
    EXPECT_EQ(region->stateText, 1);
    region->setFontText(QStringLiteral("style:\\\\font.ttf"));
    ASSERT_TRUE(runLoader([&] { pages.page(0)->check(); }));
    EXPECT_TRUE(region->text.isBuilt());
    EXPECT_FALSE(region->text.fromCache);

    region->setSourceText(QStringLiteral("  "));
    ASSERT_TRUE(runLoader([&] { pages.page(0)->check(); }));
    EXPECT_FALSE(region->text.isBuilt()) << "a blank text gives its glyphs back";

    // A font whose cache copy exists but is empty failed for good: not
    // requested again, not built, the page still reported.
    region->setSourceText(QStringLiteral("Hi"));
    region->setFontText(QStringLiteral("style:\\\\gone.ttf"));
    QDir().mkpath(book.path("web_cache"));
    QFile empty(region->text.fontCacheFile);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    pages.log.events.clear();
    ASSERT_TRUE(runLoader([&] { pages.page(0)->check(); }));
    EXPECT_EQ(region->stateText, 1);
    EXPECT_FALSE(region->text.isBuilt());
    EXPECT_EQ(QFileInfo(region->text.fontCacheFile).size(), 0);
    EXPECT_EQ(pages.log.count(pages.page(0), CVGGraphicsItem::VGGI_CC_TEXTURES_LOADED), 1);
}

} // namespace

TEST(ItemLoading, TextAndFonts)
{
    createFontEngine();
    textAndFonts();
    releaseFontEngine();
}

TEST(ItemLoading, ContentSizeBeforeLoad)
{
    CVGGL gl(nullptr);
    TempBook book;
    CVGGraphicsItem item(&gl, nullptr);
    item.setSourceContent(writeImage(book.path("book/a.png"), plain(30, 20, Qt::red)), &book.storage);
    EXPECT_EQ(item.getSizeContentSrc(), QSizeF(-1, -1));
    EXPECT_EQ(item.getWidthContentSrc(), 0.0);
    ASSERT_TRUE(item.loadTextureContent());
    EXPECT_EQ(item.getSizeContentSrc(), QSizeF(30, 20));
}

TEST(ItemLoading, PreviewFileNames)
{
    CVGGL gl(nullptr);
    TempBook book;
    const QString folder = QFileInfo(book.path("book/pages")).absoluteFilePath();
    auto md5 = [](const QString &s) {
        return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
    };
    struct Row {
        const char *what;
        QString guid;
        QString name;
    } rows[] = {
        {"a GUID", QStringLiteral("0123456789ABCDEF0123456789ABCDEF"),
         QStringLiteral("0123456789ABCDEF0123456789ABCDEF")},
        {"lower-case hexadecimal", QStringLiteral("0123456789abcdef0123456789abcdef"),
         QStringLiteral("0123456789abcdef0123456789abcdef")},
        {"a path out of the folder", QStringLiteral("../x"), md5(QStringLiteral("../x"))},
        {"an absolute path", QStringLiteral("/tmp/evil"), md5(QStringLiteral("/tmp/evil"))},
        {"33 digits", QStringLiteral("0123456789ABCDEF0123456789ABCDEF0"),
         md5(QStringLiteral("0123456789ABCDEF0123456789ABCDEF0"))},
    };
    for (const Row &r : rows) {
        CVGGraphicsItem page(&gl, nullptr);
        page.storage = &book.storage;
        page.guid = r.guid;
        ASSERT_TRUE(page.checkPreview()) << r.what;
        EXPECT_TRUE(page.previewFolderExists);
        EXPECT_EQ(QFileInfo(page.previewPath).absoluteFilePath(), folder + QLatin1Char('/') + r.name) << r.what;

        page.preview = new CVGGIPreview(&page, QSize(8, 8));
        page.preview->image = plain(8, 8, Qt::red);
        page.savePreview();
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + r.name)) << r.what;
    }
    EXPECT_FALSE(QFileInfo::exists(book.path("book/x")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/evil")));

    // No folder: nothing read, nothing written.
    CVGStorage bare;
    CVGGraphicsItem page(&gl, nullptr);
    page.storage = &bare;
    EXPECT_FALSE(page.checkPreview());
    EXPECT_FALSE(page.loadPreview());
}

TEST(ItemLoading, PreviewReading)
{
    TempBook book;
    struct Row {
        const char *what;
        QSize file;
        QSize read;
    } rows[] = {
        {"wide", QSize(3000, 2000), QSize(1024, 682)},
        {"tall", QSize(2000, 3000), QSize(682, 1024)},
        {"within the limit", QSize(1024, 300), QSize(1024, 300)},
    };
    for (const Row &r : rows) {
        const QString path = writeImage(book.path("p.jpg"), plain(r.file.width(), r.file.height(), Qt::gray));
        EXPECT_EQ(CVGGIPreview::readFile(path).size(), r.read) << r.what;
    }
    // Bad files: no picture.
    QFile corrupt(book.path("corrupt"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write(QByteArray("\xFF\xD8\xFF\xE0 truncated", 15));
    corrupt.close();
    EXPECT_TRUE(CVGGIPreview::readFile(book.path("corrupt")).isNull());
    EXPECT_TRUE(CVGGIPreview::readFile(book.path("absent")).isNull());
    // A header that declares more than 16,384 pixels a side is refused unread.
    const QString huge = writeImage(book.path("huge.png"), plain(20000, 1, Qt::gray));
    EXPECT_TRUE(CVGGIPreview::readFile(huge).isNull());
}

TEST(ItemLoading, OverviewPages)
{
    CVGGL gl(nullptr);
    TempBook book;
    const QString photo = writeImage(book.path("book/photo.png"), plain(50, 50, Qt::green));
    struct Row {
        const char *what;
        QByteArray file;  // the preview file's bytes; empty: none
        bool read;
    } rows[] = {
        {"no preview file: textures loaded and reported", QByteArray(), false},
        {"corrupt preview file: the same", QByteArray("not a picture"), false},
        {"preview file: read, shown, textures left", QByteArray("jpeg"), true},
    };
    for (const Row &r : rows) {
        Book pages(&gl, &book.storage, 1, 1);
        CVGGraphicsItem *page = pages.page(0);
        pages.region(0, 0)->setSourceContent(photo);
        QFile::remove(book.path("book/pages/") + page->guid);
        if (r.file == "jpeg") {
            writeImage(book.path("p.jpg"), plain(300, 100, Qt::red));
            QFile::copy(book.path("p.jpg"), book.path("book/pages/") + page->guid);
        } else if (!r.file.isEmpty()) {
            QFile f(book.path("book/pages/") + page->guid);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(r.file);
        }
        ASSERT_TRUE(runLoader([&] { page->check(); })) << r.what;
        EXPECT_EQ(page->preview && !page->preview->image.isNull(), r.read) << r.what;
        EXPECT_EQ(page->fadePreview, 0.0) << r.what;
        EXPECT_EQ(pages.log.count(page, CVGGraphicsItem::VGGI_CC_PREVIEW_READY), r.read ? 1 : 0) << r.what;
        EXPECT_EQ(pages.log.count(page, CVGGraphicsItem::VGGI_CC_TEXTURES_LOADED), r.read ? 0 : 1) << r.what;
        EXPECT_EQ(pages.region(0, 0)->stateContent,
                  r.read ? CVGGraphicsItem::VGGI_LOAD_PENDING : CVGGraphicsItem::VGGI_LOAD_DONE)
            << r.what;
        if (r.read) {
            EXPECT_EQ(page->preview->image.size(), QSize(300, 100));
            // With a preview shown the next pass gives the textures back.
            pages.region(0, 0)->loadTextureContent();
            ASSERT_TRUE(runLoader([&] { page->check(); }));
            EXPECT_FALSE(pages.region(0, 0)->textureContent->loaded);
            EXPECT_EQ(pages.region(0, 0)->stateContent, CVGGraphicsItem::VGGI_LOAD_PENDING);
        }
    }
}

// A crowded page: a few thousand empty frames, each reported to the GUI
// thread on the first pass. The loader hands the frames' reports over without
// waiting for each, and gives up its one wait (the page's) when the load
// callback tells it to stop, so a GUI thread that is itself waiting for the
// loader to stop does not have to come round for it. Nothing is lost: the
// reports run when the GUI thread delivers them.
TEST(ItemLoading, CrowdedPagePassEndsWithoutTheGuiThreadWhenToldToStop)
{
    const int kFrames = 3000;
    CVGGL gl(nullptr);
    TempBook book;
    Book crowded(&gl, &book.storage, 1, kFrames);
    editing(crowded);
    CVGGraphicsItem *page = crowded.page(0);
    Breaker stopping;
    stopping.breakAt = 1;  // every question is answered "stop"
    page->setLoadCallback(&stopping, &Breaker::call);

    std::atomic<bool> ended{false};
    std::atomic<bool> result{true};
    std::thread loader([&] {
        result = page->loadTextures();
        ended = true;
    });
    // The GUI thread does not deliver anything meanwhile.
    QElapsedTimer clock;
    clock.start();
    while (!ended && clock.elapsed() < scaledMs(10000))
        QThread::msleep(5);
    const bool endedAlone = ended;
    EXPECT_TRUE(endedAlone) << "the loader waited for the GUI thread";
    if (!endedAlone)
        pumpUntil([&] { return ended.load(); }, 600000);
    loader.join();
    EXPECT_FALSE(result.load()) << "a pass that gave up its wait says so";
    EXPECT_GE(stopping.calls.load(), 1);

    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(crowded.log.count(page, CVGGraphicsItem::VGGI_CC_TEXTURES_LOADED), 1);
    int reported = 0;
    for (QGraphicsItem *child : page->childItems())
        reported += dynamic_cast<CVGGraphicsItem *>(child)->texturesReported ? 1 : 0;
    EXPECT_EQ(reported, kFrames);
}

// A call the loader posts goes with the item when the item goes first.
TEST(ItemLoading, PostedCallsGoWithTheItem)
{
    CVGGL gl(nullptr);
    TempBook book;
    ChangeLog log;
    auto *page = new CVGGraphicsItem(&gl, nullptr);
    page->setType(CVGGraphicsItem::VGGI_PAGE);
    page->storage = &book.storage;
    QObject::connect(page, SIGNAL(signalChangeItem(CVGGraphicsItem *, int)), &log,
                     SLOT(slotChangeItem(CVGGraphicsItem *, int)));
    writeImage(book.path("book/pages/") + page->guid + QStringLiteral(".jpg"), plain(10, 10, Qt::red));
    QFile::rename(book.path("book/pages/") + page->guid + QStringLiteral(".jpg"), book.path("book/pages/") + page->guid);
    std::thread loader([&] { EXPECT_TRUE(page->loadPreview()); });
    loader.join();
    delete page;
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(log.count(nullptr, CVGGraphicsItem::VGGI_CC_PREVIEW_READY), 0);
    EXPECT_EQ(log.count(nullptr, CVGGraphicsItem::VGGI_CC_DESTROYED), 1);
}

// The loader passes again and again while the GUI thread sets paths, moves
// content and paints: the hand-over's test under ThreadSanitizer.
TEST(ItemLoading, HandOverWhileTheGuiWorks)
{
    CVGGL gl(nullptr);
    TempBook book;
    const QString a = writeImage(book.path("book/a.png"), plain(60, 40, Qt::red));
    const QString b = writeImage(book.path("book/b.jpg"), plain(30, 90, Qt::blue));
    Book pages(&gl, &book.storage, 1, 3);
    editing(pages);
    for (int i = 0; i < 3; ++i)
        pages.region(0, i)->setSourceContent(a);
    CVGGraphicsItem *page = pages.page(0);

    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::atomic<int> passes{0};
    std::thread loader([&] {
        while (!stop) {
            page->check();
            ++passes;
        }
        ended = true;
    });
    QImage canvas(400, 300, QImage::Format_ARGB32_Premultiplied);
    QStyleOptionGraphicsItem option;
    for (int i = 0; i < 400 && passes < 60; ++i) {
        CVGGraphicsItem *region = pages.region(0, i % 3);
        region->setSourceContent(i % 2 ? a : b);
        region->setRectContent(QRectF(i % 7, 0, 40, 30));
        (void)region->getSizeContentSrc();
        if (i % 5 == 0)
            page->setModeNeed(i % 10 ? CVGGraphicsItem::VGGI_MODE_EDIT : CVGGraphicsItem::VGGI_MODE_OVERVIEW);
        QPainter painter(&canvas);
        page->paint(&painter, &option, nullptr);
        painter.end();
        pumpUntil([] { return false; }, 2);
    }
    // Stop while delivering the loader's calls.
    stop = true;
    ASSERT_TRUE(pumpUntil([&] { return ended.load(); }));
    loader.join();
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(passes.load(), 0);

    page->setModeNeed(CVGGraphicsItem::VGGI_MODE_EDIT);
    ASSERT_TRUE(runLoader([&] { page->check(); }));
    for (int i = 0; i < 3; ++i) {
        CVGGraphicsItem *region = pages.region(0, i);
        EXPECT_EQ(region->stateContent, CVGGraphicsItem::VGGI_LOAD_DONE) << i;
        const int expected = region->srcContentDecode == a ? 60 : 30;
        EXPECT_EQ(region->srcContentWidth, expected) << i;
        EXPECT_EQ(int(region->getSizeContentSrc().width()), expected) << i;
    }
}

// A pass that only draws the page's preview decodes a photo at about the size
// it takes there (a power of two at or above it); the editing pass after it
// loads the photo again at the full texture size.
TEST(ItemLoading, PreviewPassDecodesAtThePreviewSize)
{
    CVGGL gl(nullptr);
    TempBook book;
    // 800 x 500: 1/8 of it is 100 x 63, more than the preview's 50 pixels.
    const QString photo = writeImage(book.path("book/photo.jpg"), plain(800, 500, Qt::blue));
    Book pages(&gl, &book.storage, 1, 1);
    CVGGraphicsItem *region = pages.region(0, 0);
    region->setSourceContent(photo);
    // 50 x 40 millimetres at the default 1 pixel a millimetre of previews.
    region->setRectContent(QRectF(0, 0, 50, 40));
    struct Row {
        const char *what;
        CVGGraphicsItem::VGGIMode need;
        int width;  // of the decoded texture
    } rows[] = {
        {"overview without a preview file: the preview's size", CVGGraphicsItem::VGGI_MODE_OVERVIEW, 64},
        {"editing: the full texture size (800 halved once towards 1024)", CVGGraphicsItem::VGGI_MODE_EDIT, 512},
        {"overview again: the full texture it holds serves", CVGGraphicsItem::VGGI_MODE_OVERVIEW, 512},
    };
    for (const Row &r : rows) {
        pages.spread->setModeNeed(r.need);
        ASSERT_TRUE(runLoader([&] { pages.page(0)->check(); })) << r.what;
        EXPECT_EQ(region->stateContent, CVGGraphicsItem::VGGI_LOAD_DONE) << r.what;
        ASSERT_TRUE(region->textureContent) << r.what;
        EXPECT_EQ(region->textureContent->width, r.width) << r.what;
        EXPECT_EQ(region->srcContentWidth, 800) << r.what;
    }
}

// Counts the calls posted to an object (queued slots and the loader's calls).
class PostCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        posted += type == QEvent::MetaCall || type == CVGGraphicsItem::loaderCallEventType() ? 1 : 0;
        return false;
    }
    int posted = 0;
};

// The loader's visits to a page shown as its preview give back what the page
// still holds once, and after that post nothing to the GUI thread.
TEST(ItemLoading, VisitsToAPageShownAsItsPreviewAreQuiet)
{
    CVGGL gl(nullptr);
    TempBook book;
    const QString photo = writeImage(book.path("book/photo.png"), plain(50, 50, Qt::green));
    Book pages(&gl, &book.storage, 1, 2);
    CVGGraphicsItem *page = pages.page(0);
    pages.region(0, 0)->setSourceContent(photo);
    writeImage(book.path("p.jpg"), plain(200, 100, Qt::red));
    QFile::copy(book.path("p.jpg"), book.path("book/pages/") + page->guid);
    ASSERT_TRUE(runLoader([&] { page->check(); }));
    ASSERT_TRUE(page->preview && !page->preview->image.isNull());
    pages.region(0, 0)->loadTextureContent();

    PostCounter counter;
    for (QGraphicsItem *g : QList<QGraphicsItem *>{pages.spread, page, pages.region(0, 0), pages.region(0, 1)})
        dynamic_cast<QObject *>(g)->installEventFilter(&counter);
    ASSERT_TRUE(runLoader([&] { page->check(); }));
    EXPECT_FALSE(pages.region(0, 0)->textureContent->loaded);
    EXPECT_EQ(counter.posted, 1) << "the release of the one texture held";
    counter.posted = 0;
    ASSERT_TRUE(runLoader([&] {
        for (int i = 0; i < 5; ++i)
            page->check();
    }));
    EXPECT_EQ(counter.posted, 0);
}
