// A book names its pictures by paths it does not control: page items open a
// picture, and the ".pna" mask beside it, only inside the folder the path
// names (a registered tag's folder). Anything else is missing (a red cross),
// and the file outside is never opened: a decoy beside the book, watched
// through inotify, tells.
#include "itemtest_helpers.h"
#include "openwatch.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

using namespace itemtest;

namespace {

// A picture that decodes with an alpha channel and no mask plane, so that its
// ".pna" companion is looked for; PNG whatever the name.
QString picture(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(qRgba(0, 200, 0, 255));
    EXPECT_TRUE(image.save(path, "PNG")) << str(path);
    return path;
}

// A grey ".pna" companion.
QString companion(const QString &path)
{
    QImage image(8, 8, QImage::Format_Grayscale8);
    image.fill(255);
    EXPECT_TRUE(image.save(path, "PNG")) << str(path);
    return path;
}

// The decoy outside the book: a picture and its ".pna" companion.
struct DecoyBesideTheBook
{
    explicit DecoyBesideTheBook(TempBook &book)
        : picture(::picture(book.path("outside/decoy.png")))
        , companion(::companion(book.path("outside/decoy.pna")))
    {
        EXPECT_TRUE(watch.isValid());
        EXPECT_TRUE(watch.watch(picture));
        EXPECT_TRUE(watch.watch(companion));
    }

    QString picture;
    QString companion;
    OpenWatch watch;
};

// The working folder while a relative path is resolved.
struct WorkingFolder
{
    explicit WorkingFolder(const QString &path)
        : old(QDir::currentPath())
    {
        QDir::setCurrent(path);
    }
    ~WorkingFolder() { QDir::setCurrent(old); }
    QString old;
};

QString backslashed(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Loads `src` as the region's content (IMAGE) or its own picture (MASK) and
// answers the state it ends in.
int load(TempBook &book, const QString &src, bool content)
{
    CVGGL gl(nullptr);
    Book pages(&gl, &book.storage, 1, 1);
    CVGGraphicsItem *region = pages.region(0, 0);
    if (content) {
        region->setSourceContent(src);
        region->loadTextureContent();
        return region->stateContent;
    }
    region->setSource(src);
    region->loadTexture();
    return region->stateSrc;
}

} // namespace

TEST(ItemOutside, PathsThatLeaveTheBookAreMissing)
{
    TempBook book;
    DecoyBesideTheBook decoy(book);
    struct Row
    {
        const char *what;
        QString src;
    } rows[] = {
        {"dot-dot after the tag", QStringLiteral("book:\\\\../outside/decoy.png")},
        {"dot-dot after the tag, backslashes", QStringLiteral("book:\\\\..\\outside\\decoy.png")},
        {"dot-dot in the middle", QStringLiteral("book:\\\\p/../../outside/decoy.png")},
        {"dot-dot after another tag", QStringLiteral("pages:\\\\../../outside/decoy.png")},
        {"style path climbing out", QStringLiteral("style:\\\\../outside/decoy.png")},
        {"absolute path", decoy.picture},
        {"absolute path, backslashes", backslashed(decoy.picture)},
        {"absolute path through the book folder", book.path("book/../outside/decoy.png")},
        {"relative path under no tag", QStringLiteral("outside/decoy.png")},
        {"relative path, backslashes", QStringLiteral("outside\\decoy.png")},
    };
    WorkingFolder cwd(book.path(QString()));
    for (const Row &row : rows) {
        for (bool content : {true, false}) {
            SCOPED_TRACE(std::string(row.what) + (content ? " (photo)" : " (mask)"));
            EXPECT_EQ(load(book, row.src, content), CVGGraphicsItem::VGGI_LOAD_FAILED);
            EXPECT_EQ(str(decoy.watch.touched().join(", ")), "") << "opened outside the book";
        }
    }
}

TEST(ItemOutside, PathsInsideTheirFolderLoad)
{
    TempBook book;
    const QString photo = picture(book.path("book/photo.png"));
    const QString paged = picture(book.path("book/pages/p.png"));
    const QString styled = picture(book.path("style/c/clip.png"));
    // A name of two letters: its companion, the path less three characters
    // plus "pna", would be "bookpna" beside the book.
    const QString shortName = picture(book.path("book/ab"));
    const QString besideBook = companion(book.path("bookpna"));
    QDir().mkpath(book.path("book/p"));
    OpenWatch watch;
    for (const QString &file : {photo, paged, styled, shortName, besideBook})
        ASSERT_TRUE(watch.watch(file));
    struct Row
    {
        const char *what;
        QString src;
        QString opened;
    } rows[] = {
        {"book photo", QStringLiteral("book:\\\\photo.png"), photo},
        {"book photo, backslashes", QStringLiteral("book:\\\\.\\photo.png"), photo},
        {"dot-dot that stays in the book", QStringLiteral("book:\\\\p/../photo.png"), photo},
        {"real path in the book, as a drop passes it", photo, photo},
        {"another tag", QStringLiteral("pages:\\\\p.png"), paged},
        {"style picture", QStringLiteral("style:\\\\c/clip.png"), styled},
        {"short name: its companion would lie outside", QStringLiteral("book:\\\\ab"), shortName},
    };
    for (const Row &row : rows) {
        for (bool content : {true, false}) {
            SCOPED_TRACE(std::string(row.what) + (content ? " (photo)" : " (mask)"));
            EXPECT_EQ(load(book, row.src, content), CVGGraphicsItem::VGGI_LOAD_DONE);
            EXPECT_EQ(str(watch.touched().join(", ")), str(row.opened));
        }
    }
}
