// Style pictures and fonts that a page needs from the products host: the
// loader asks the storage for them, waits (state 3) without reporting the
// page, and takes them from the web cache once they arrive; a file the host
// does not have fails (state 2) and the page is reported all the same.
// A real storage with its download thread and a loopback HTTP server.
#include "itemtest_helpers.h"
#include "rendertest_helpers.h"

#include "render/cvgfontengine.h"

#include "tools/httptestserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace itemtest;

namespace {

void fetchAndLoad()
{
    CVGGL gl(nullptr);
    TempBook book;
    const QString served = book.path("served");
    writeImage(served + "/style/bg.png", plain(40, 30, Qt::yellow));
    QDir().mkpath(served + "/style");
    ASSERT_TRUE(QFile::copy(dejaVuSans(), served + "/style/font.ttf"));
    HttpTestServer server;
    ASSERT_TRUE(server.start({"--root", served})) << "the loopback server did not start";
    // The font comes late: the first pass finds neither file.
    server.route("/style/font.ttf", QJsonObject{{"body_file", served + "/style/font.ttf"}, {"delay_ms", 200}});
    book.storage.setNetCacheHost(server.url("/style/"));

    struct Row {
        const char *what;
        QString picture;
        int state;
    } rows[] = {
        {"served picture and font", QStringLiteral("style:\\\\bg.png"), CVGGraphicsItem::VGGI_LOAD_DONE},
        {"picture the host does not have (404)", QStringLiteral("style:\\\\missing.png"),
         CVGGraphicsItem::VGGI_LOAD_FAILED},
    };
    for (const Row &r : rows) {
        Book pages(&gl, &book.storage, 1, 1);
        pages.spread->setModeNeed(CVGGraphicsItem::VGGI_MODE_EDIT);
        CVGGraphicsItem *page = pages.page(0);
        CVGGraphicsItem *region = pages.region(0, 0);
        region->setSource(r.picture);
        region->setSourceText(QStringLiteral("Hi"));
        region->setFontSize(10);
        region->setFontText(QStringLiteral("style:\\\\font.ttf"));

        ASSERT_TRUE(runLoader([&] { page->check(); })) << r.what;
        EXPECT_EQ(region->stateSrc, CVGGraphicsItem::VGGI_LOAD_WAITING) << r.what;
        EXPECT_EQ(pages.log.count(page, CVGGraphicsItem::VGGI_CC_TEXTURES_LOADED), 0) << r.what;

        ASSERT_TRUE(pumpUntil([&] {
            return QFileInfo::exists(region->srcWebName) && QFileInfo::exists(region->text.fontCacheFile);
        })) << r.what << ": the files did not arrive";
        ASSERT_TRUE(runLoader([&] { page->check(); })) << r.what;
        EXPECT_EQ(region->stateSrc, r.state) << r.what;
        EXPECT_EQ(region->stateText, 1) << r.what;
        EXPECT_TRUE(region->text.isBuilt()) << r.what;
        EXPECT_TRUE(region->text.fromCache) << r.what;
        EXPECT_EQ(pages.log.count(page, CVGGraphicsItem::VGGI_CC_TEXTURES_LOADED), 1) << r.what;
        if (r.state == CVGGraphicsItem::VGGI_LOAD_DONE) {
            EXPECT_EQ(region->srcWidth, 40) << r.what;
        }
    }
    // Each file was fetched once, whatever the passes asked.
    EXPECT_EQ(server.count("GET", "/style/bg.png"), 1);
    EXPECT_EQ(server.count("GET", "/style/font.ttf"), 1);
}

} // namespace

TEST(ItemDownload, StylePicturesAndFontsFromTheHost)
{
    createFontEngine();
    fetchAndLoad();
    releaseFontEngine();
}
