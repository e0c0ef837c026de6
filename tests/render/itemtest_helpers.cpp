/*
 * Shared fixtures for the item tests. A temporary book folder has four registered path tags, and
 * there are image writers, a log of item change signals, and a spread/page/region tree built over
 * one GL and one storage. Further helpers give a text dump of an item tree, a runner that does
 * work on a separate thread while this thread pumps events, and a call counter that starts
 * answering false at a chosen call. Book connects each item's change signal to its own log, so
 * counts cover every item it built.
 */
#include "itemtest_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace itemtest {

TempBook::TempBook()
{
    EXPECT_TRUE(root.isValid());
    // The "pages:\\" folder lies inside the "book:\\" folder, so a page picture is also reachable
    // through the book tag.
    EXPECT_TRUE(storage.addPathInEncoder(QStringLiteral("book:\\\\"), path("book"), true));
    EXPECT_TRUE(storage.addPathInEncoder(QStringLiteral("pages:\\\\"), path("book/pages"), true));
    EXPECT_TRUE(storage.addPathInEncoder(QStringLiteral("style:\\\\"), path("style"), true));
    EXPECT_TRUE(storage.addPathInEncoder(QStringLiteral("web_cache:\\\\"), path("web_cache"), true));
}

QString writeImage(const QString &path, const QImage &image)
{
    // Parent folders are made first, so callers can pass nested paths such as "book/pages/p.png"
    // in a fresh root.
    QDir().mkpath(QFileInfo(path).path());
    QImageWriter writer(path);
    // The quality is chosen by suffix only; other formats keep the writer's defaults.
    if (path.endsWith(QLatin1String(".jpg")))
        writer.setQuality(95);
    EXPECT_TRUE(writer.write(image)) << str(path) << " " << str(writer.errorString());
    return path;
}

QImage plain(int w, int h, const QColor &color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

void ChangeLog::slotChangeItem(CVGGraphicsItem *item, int code)
{
    events.append(qMakePair(static_cast<const CVGGraphicsItem *>(item), code));
    // The two lists grow together, so index i in both describes one emission and the thread it
    // came from.
    threads.append(QThread::currentThreadId());
}

int ChangeLog::count(const CVGGraphicsItem *item, int code) const
{
    // A null item counts the code across all items.
    int n = 0;
    for (const auto &e : events)
        if ((!item || e.first == item) && e.second == code)
            ++n;
    return n;
}

Book::Book(CVGGL *gl, CVGStorage *storage, int pageCount, int regionsPerPage)
{
    // Depth is 0 for the spread, 1 for pages and 2 for regions.
    auto wire = [&](CVGGraphicsItem *item, int depth, CVGGraphicsItem::VGGIType type) {
        item->depth = depth;
        item->setType(type);
        item->storage = storage;
        QObject::connect(item, SIGNAL(signalChangeItem(CVGGraphicsItem *, int)), &log,
                         SLOT(slotChangeItem(CVGGraphicsItem *, int)));
    };
    spread = new CVGGraphicsItem(gl, nullptr);
    wire(spread, 0, CVGGraphicsItem::VGGI_CONTAINER);
    for (int p = 0; p < pageCount; ++p) {
        auto *page = new CVGGraphicsItem(gl, spread);
        wire(page, 1, CVGGraphicsItem::VGGI_PAGE);
        // Pages sit side by side at 200 x 100: page p spans x from 200p to 200p + 200, so two
        // pages make the 400-wide spread set below.
        page->setRect(QRectF(200.0 * p, 0, 200, 100));
        for (int r = 0; r < regionsPerPage; ++r) {
            auto *region = new CVGGraphicsItem(gl, page);
            wire(region, 2, CVGGraphicsItem::VGGI_REGION);
            region->kind = CVGGraphicsItem::VGGI_KIND_IMAGE;
            // Regions step by 60 and are 50 wide: r = 0 at x 10, r = 2 at 130; r = 3 starts at 190
            // and ends at 240, past the page's 200.
            region->setRect(QRectF(10 + 60 * r, 10, 50, 40));
        }
        pages.append(page);
    }
    spread->setRect(QRectF(0, 0, 200.0 * pageCount, 100));
}

Book::~Book()
{
    delete spread;
}

CVGGraphicsItem *Book::region(int page, int i) const
{
    // Index i counts every child item of the page; one that is not a CVGGraphicsItem gives null
    // here.
    return dynamic_cast<CVGGraphicsItem *>(pages.at(page)->childItems().at(i));
}

namespace {

QString num(double v)
{
    // Seventeen significant digits let a double read back exactly, so dumps that differ only in
    // the last bit still differ.
    return QString::number(v, 'g', 17);
}

QString rectText(const QRectF &r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(num(r.x()), num(r.y()), num(r.width()), num(r.height()));
}

void dump(const CVGGraphicsItem *item, int level, QString *out)
{
    QString line = QString(level * 2, QLatin1Char(' '));
    line += QStringLiteral("%1 type=%2 kind=%3 del=%4 vis=%5 en=%6 rect=%7 rot=%8 content=%9 crot=%10 ")
                .arg(item->guid)
                .arg(item->type)
                .arg(item->kind)
                .arg(item->stateDel)
                .arg(item->isVisible())
                .arg(item->isEnabled())
                .arg(rectText(item->rect), num(item->rotation()), rectText(item->rectContent),
                     num(item->rotationContent));
    line += QStringLiteral("clip=%1 opaq=%2/%3/%4 mirr=%5 rgb=%6/%7/%8 bg=%9 ")
                .arg(rectText(item->rectClip), num(item->opacitySource), num(item->opacity),
                     num(item->opacityExtra))
                .arg(item->mirror)
                .arg(num(item->colorR), num(item->colorG), num(item->colorB), item->bgColor.name());
    line += QStringLiteral("src=%1|%2|%3 content=%4|%5|%6 ")
                .arg(item->srcDecode, item->getSrcEncode(), QString::fromLatin1(item->hashUseSrc),
                     item->srcContentDecode, item->getSrcContentEncode(),
                     QString::fromLatin1(item->hashUseContent));
    line += QStringLiteral("text=%1|%2|%3|%4|%5|%6\n")
                .arg(item->text.sourceText, item->text.fontFileEncoded)
                .arg(item->text.fontSize)
                .arg(item->text.align)
                .arg(item->text.color.name())
                .arg(item->text.vector);
    out->append(line);
    // Live children in stacking order; removed ones are out of the book: by GUID.
    QList<const CVGGraphicsItem *> removed;
    // Live children are dumped in childItems order; removed ones go after them, sorted by GUID so
    // their order does not depend on stacking.
    for (QGraphicsItem *child : item->childItems()) {
        auto *c = dynamic_cast<const CVGGraphicsItem *>(child);
        if (!c)
            continue;
        if (c->stateDel == CVGGraphicsItem::VGGI_LIVE)
            dump(c, level + 1, out);
        else
            removed.append(c);
    }
    std::sort(removed.begin(), removed.end(),
              [](const CVGGraphicsItem *a, const CVGGraphicsItem *b) { return a->guid < b->guid; });
    for (const CVGGraphicsItem *c : removed)
        dump(c, level + 1, out);
}

} // namespace

QString dumpTree(const CVGGraphicsItem *item)
{
    QString out;
    dump(item, 0, &out);
    return out;
}

bool runLoader(const std::function<void()> &work, int ms)
{
    std::atomic<bool> done{false};
    std::thread loader([&] {
        work();
        done = true;
    });
    // If the work has not ended within ms, the loop stops early and the call will answer false.
    const bool ended = pumpUntil([&] { return done.load(); }, ms);
    if (!ended) {
        ADD_FAILURE() << "the loader did not end";
        // Keep delivering its calls: it must end before the test can.
        pumpUntil([&] { return done.load(); }, 600000);
    }
    // The join comes after the pumping, so the thread has finished before its posted events are
    // flushed.
    loader.join();
    // What the loader posted last.
    QCoreApplication::sendPostedEvents();
    return ended;
}

bool Breaker::call(void *self, CVGGraphicsItem *)
{
    auto *b = static_cast<Breaker *>(self);
    const int n = ++b->calls;
    // With breakAt 0 every call answers true; with breakAt 3 calls 1 and 2 answer true and call 3
    // and later answer false.
    return b->breakAt == 0 || n < b->breakAt;
}

} // namespace itemtest
