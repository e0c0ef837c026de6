// Pool sheets and pool files.
#include "pooltest_helpers.h"

#include "pool/cvgitem.h"
#include "pool/cvgitemview.h"
#include "pool/cvgitemviewscene.h"

#include "storage/cvgstorage.h"
#include "common/testtime.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {
// An unopenable file reads as an empty array, which the byte comparisons below then see as a
// mismatch.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate drops any longer old tail, so the file holds exactly these bytes afterwards.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// Members are built in declaration order, so folder and its storage exist before the view receives
// the storage pointer. On destruction the view goes first.
struct ViewFixture
{
    ViewFixture()
        : view(folder.storage.get(), nullptr, nullptr, nullptr)
    {
        view.resize(800, 300);
    }
    PoolFolder folder;
    CVGItemView view;
};
} // namespace

TEST(PoolFile, NamesXmlMustEscapeRoundTripByteIdentical)
{
    ViewFixture fx;
    const QString pool = fx.folder.path("pool.xml");
    CVGItemViewScene *sheet = fx.view.addSceneFromXML(pool, "Photos", imdImage, false, true);
    ASSERT_TRUE(sheet);
    // Creating the sheet already writes the empty pool text to a file that did not exist.
    EXPECT_EQ(readAll(pool), CVGItemViewScene::emptyPoolText().toUtf8());
    fx.view.setCurrentScene(sheet);
    // The names carry each character XML must escape (&, ", <, >), a non-ASCII name, a control
    // character and a TIFF. Only the first four are expected to stay, in this order.
    const QStringList names = {fx.folder.path("a&b.jpg"), fx.folder.path("q\"uote.jpg"),
                               fx.folder.path("lt<gt>.png"), fx.folder.path(QString::fromUtf8("Фото.jpeg")),
                               fx.folder.path(QString::fromUtf8("ctrl\x01.jpg")), fx.folder.path("scan.tif")};
    ASSERT_TRUE(fx.view.addItemsFromList(names));
    // The control character cannot be carried by XML; the TIFF is no photo.
    EXPECT_EQ(sheet->items.size(), 4);
    // first holds the bytes written by addItemsFromList. Every later save must reproduce them
    // exactly.
    const QByteArray first = readAll(pool);
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), pool});
    // xmllint is used only when it runs and exits normally. A missing program or a crash skips the
    // check instead of failing the test.
    if (lint.waitForFinished(scaledMs(10000)) && lint.exitStatus() == QProcess::NormalExit) {
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    }

    QList<CVGItemRec> recs;
    // Reading the text back must turn each escaped name into its original path again, so escaping
    // and reading are inverse.
    ASSERT_TRUE(CVGItemViewScene::readPoolText(QString::fromUtf8(first), &recs, nullptr));
    ASSERT_EQ(recs.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(recs[i].src, names[i]);
    // A save with no changes in between must produce identical bytes.
    ASSERT_TRUE(sheet->save());
    EXPECT_EQ(readAll(pool), first);

    // A second sheet read from the file writes the same bytes.
    CVGItemViewScene *again = fx.view.addSceneFromXML(pool, "Again", imdImage, false, true);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->items.size(), 4);
    ASSERT_TRUE(again->save());
    EXPECT_EQ(readAll(pool), first);
}

TEST(PoolFile, LenientReading)
{
    struct Row
    {
        const char *what;
        const char *text;
        int count;
        bool whole;
    };
    // Each row gives a text, the number of records expected, and whether readPoolText reports the
    // whole text as read. Attribute names match in any case, but the element must be upper-case
    // IMAGE. Nesting and root name do not matter. A text cut off mid-tag still yields the records
    // before the break but returns false. A non-numeric value reads as 0.
    const Row rows[] = {
        {"capital attribute names", "<POOL><IMAGE SRC=\"/a.jpg\" SRCWIDTH=\"10\" srcTIME=\"5\"/></POOL>", 1, true},
        {"lower-case element ignored", "<POOL><image src=\"/a.jpg\"/></POOL>", 0, true},
        {"any depth, any root", "<X><Y><IMAGE src=\"/a.jpg\"/></Y></X>", 1, true},
        {"items before an error", "<POOL><IMAGE src=\"/a.jpg\"/><IMAGE src=\"/b.jpg\"/><IMA", 2, false},
        {"bad numbers give 0", "<POOL><IMAGE src=\"/a.jpg\" srcWidth=\"x\"/></POOL>", 1, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QList<CVGItemRec> recs;
        EXPECT_EQ(CVGItemViewScene::readPoolText(QString::fromUtf8(row.text), &recs, nullptr), row.whole);
        ASSERT_EQ(recs.size(), row.count);
        // Only rows that yield records check the first source.
        if (row.count) {
            EXPECT_EQ(recs[0].src, QStringLiteral("/a.jpg"));
        }
    }
    // The capital-name row is read again to check that numeric attributes are parsed as well as
    // src: SRCWIDTH 10 and srcTIME 5.
    QList<CVGItemRec> recs;
    CVGItemViewScene::readPoolText(QString::fromUtf8(rows[0].text), &recs, nullptr);
    EXPECT_EQ(recs[0].srcWidth, 10);
    EXPECT_EQ(recs[0].srcTime, 5);
}

TEST(PoolFile, HalfFileKeptAsBakBeforeRewrite)
{
    ViewFixture fx;
    const QString pool = fx.folder.path("pool.xml");
    // The text breaks off inside the second IMAGE tag: one complete record, then a fragment.
    const QByteArray half = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<POOL>\n<IMAGE src=\"/x/a.jpg\" "
                            "srcWidth=\"1\" srcHeight=\"1\" srcChan=\"3\" srcTime=\"0\"/>\n<IMAGE src=\"/x/b.j";
    writeAll(pool, half);
    CVGItemViewScene *sheet = fx.view.addSceneFromXML(pool, "Photos", imdImage, false, true);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->items.size(), 1);
    // The first save after a partial read leaves the damaged text in pool.xml.bak byte for byte,
    // and writes a complete file in its place.
    ASSERT_TRUE(sheet->save());
    EXPECT_EQ(readAll(pool + ".bak"), half);
    EXPECT_TRUE(readAll(pool).endsWith("</POOL>"));
}

TEST(PoolFile, FailedWriteKeepsOldFileAndRetries)
{
    ViewFixture fx;
    const QString pool = fx.folder.path("pool.xml");
    CVGItemViewScene *sheet = fx.view.addSceneFromXML(pool, "Photos", imdImage, false, true);
    fx.view.setCurrentScene(sheet);
    ASSERT_TRUE(fx.view.addItemsFromList({fx.folder.path("a.jpg")}));
    const QByteArray before = readAll(pool);
    QStringList many;
    // The 200 long names make the new text far larger than the old file plus 100 bytes.
    for (int i = 0; i < 200; ++i)
        many << fx.folder.path(QStringLiteral("photo_with_a_long_name_%1.jpg").arg(i));
    // A file-size limit below the new file: the write fails.
    struct rlimit old;
    // Only the soft limit is lowered, to 100 bytes over the current file. The old text would fit
    // under it, but the new one cannot.
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit small = old;
    small.rlim_cur = rlim_t(before.size() + 100);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. While the
    // signal is ignored, the write fails with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    // addItemsFromList writes the pool file as well (see the first test), so that write also runs
    // under the limit.
    fx.view.addItemsFromList(many);
    const bool saved = sheet->save();
    // The limit and the signal handler are restored before any check, so later writes in this
    // process work normally.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    // The failed save must leave the previous file as it was, neither truncated nor half written.
    EXPECT_EQ(readAll(pool), before);
    // The next change writes again.
    EXPECT_TRUE(sheet->save());
    EXPECT_GT(readAll(pool).size(), before.size());
}

TEST(PoolSheet, AcceptsPhotosOncePerPath)
{
    ViewFixture fx;
    CVGItemViewScene *sheet = fx.view.addSceneFromXML(fx.folder.path("p.xml"), "P", imdImage, false, false);
    fx.view.setCurrentScene(sheet);
    // Three of these five are kept. photo.JPG and photo.jpg differ only in case and both count.
    // The repeated photo.jpg and the TIFF are dropped. The suffix-less hex name is accepted.
    EXPECT_TRUE(fx.view.addItemsFromList({"/a/b/photo.JPG", "/a/b/photo.jpg", "/a/b/scan.tif", "/a/b/photo.jpg",
                                          "/a/b/0123ABCDEF"}));
    ASSERT_EQ(sheet->items.size(), 3);
    // The call still returns true when it adds nothing new.
    EXPECT_TRUE(fx.view.addItemsFromList({"/a/b/photo.jpg"}));
    EXPECT_EQ(sheet->items.size(), 3);
    // Not saveable: no file written beyond the empty one made at creation.
    EXPECT_EQ(readAll(fx.folder.path("p.xml")), CVGItemViewScene::emptyPoolText().toUtf8());
}

TEST(PoolSheet, UseCountsAndSharedKeys)
{
    ViewFixture fx;
    CVGStorage *storage = fx.folder.storage.get();
    const QString photo = fx.folder.path("a.jpg");
    CVGItemViewScene *one = fx.view.addSceneFromXML(fx.folder.path("1.xml"), "1", imdImage, false, false);
    CVGItemViewScene *two = fx.view.addSceneFromXML(fx.folder.path("2.xml"), "2", imdImage, false, false);
    fx.view.setCurrentScene(one);
    // The key is the upper-case hex MD5 of the path's UTF-8 bytes, the same form used for cache
    // names in the view tests.
    const QByteArray key = QCryptographicHash::hash(photo.toUtf8(), QCryptographicHash::Md5).toHex().toUpper();
    // One use is booked under the key before any item for the photo exists.
    storage->addHashBookUse(key);
    fx.view.addItemsFromList({photo});
    ASSERT_EQ(one->items.size(), 1);
    // A new item takes the book's count.
    EXPECT_EQ(one->items[0]->useCount, 1);
    fx.view.setCurrentScene(two);
    fx.view.addItemsFromList({photo});
    CVGItem *second = two->items[0];
    // With two items on one path, the storage map holds the one added last.
    EXPECT_EQ(storage->poolItems().value(key), second);
    // Freeing the first sheet's item leaves the map pointing at the second.
    fx.view.setCurrentScene(one);
    one->delItem(one->items[0], false);
    one->delFromPreDelList(false);
    EXPECT_EQ(storage->poolItems().value(key), second);
}

TEST(PoolSheet, LayoutsRebasedEscapedAndOnce)
{
    ViewFixture fx;
    CVGItemViewScene *layouts
        = fx.view.addSceneFromXML(fx.folder.path("layouts.xml"), "L", imdLayout, false, true);
    fx.view.setCurrentScene(layouts);
    // The folder name contains '&', so the rebased image path inside the stored XML must come out
    // as &amp;.
    QDir().mkpath(fx.folder.path("tpl&x"));
    const QString file = fx.folder.path("tpl&x/set.xml");
    const QByteArray xml = "<?xml version=\"1.0\"?><STAGE><PAGE><REGION><IMAGE src=\"book:\\\\img/a.png\"/></REGION></PAGE>"
                           "<PAGE><REGION><IMAGE src=\"book:\\\\img/a.png\"/></REGION></PAGE></STAGE>";
    writeAll(file, xml);
    ASSERT_TRUE(fx.view.addLayoutsFromXML(file));
    ASSERT_EQ(layouts->items.size(), 1);  // the same page text twice: one item
    CVGItem *item = layouts->items[0];
    EXPECT_TRUE(item->compositeXml.contains(QStringLiteral("tpl&amp;x/img/a.png"))) << item->compositeXml.toStdString();
    // The page XML is beside the preview from the start.
    EXPECT_TRUE(QFile::exists(item->srcPath + "X"));
    // A string that names no file is rejected, even though it is valid layout XML.
    EXPECT_FALSE(fx.view.addLayoutsFromXML(QStringLiteral("<STAGE/>")));
}
