// A book names its pictures by paths it does not control: page items open a
// picture, and the ".pna" mask beside it, only inside the folder the path
// names (a registered tag's folder). Anything else is missing (a red cross),
// and the file outside is never opened: a decoy beside the book, watched
// through inotify, tells.
#include "itemtest_helpers.h"
#include "outsidefixture.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace itemtest;

namespace {

// The decoy outside the book: a picture and its ".pna" companion.
struct DecoyBesideTheBook
{
    explicit DecoyBesideTheBook(TempBook &book)
        : picture(writeMaskablePicture(book.path("outside/decoy.png")))
        , companion(writeCompanion(book.path("outside/decoy.pna")))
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
    QVector<PathForm> rows = formsReaching(decoy.picture, book.path("book"), book.path("style"));
    rows += {
        {"dot-dot after another tag", QStringLiteral("pages:\\\\../../outside/decoy.png")},
        {"relative path under no tag", QStringLiteral("outside/decoy.png")},
        {"relative path, backslashes", QStringLiteral("outside\\decoy.png")},
    };
    WorkingFolder cwd(book.path(QString()));
    for (const PathForm &row : rows) {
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
    const QString photo = writeMaskablePicture(book.path("book/photo.png"));
    const QString paged = writeMaskablePicture(book.path("book/pages/p.png"));
    const QString styled = writeMaskablePicture(book.path("style/c/clip.png"));
    // A name of two letters: its companion, the path less three characters
    // plus "pna", would be "bookpna" beside the book.
    const QString shortName = writeMaskablePicture(book.path("book/ab"));
    const QString besideBook = writeCompanion(book.path("bookpna"));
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
