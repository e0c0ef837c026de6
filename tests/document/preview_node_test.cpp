// Preview nodes without drawing: the tree, the source and text setters, load
// states, the load callback, and fonts that cannot arrive.
#include "preview_helpers.h"

#include <document/cvgprproxyitem.h>
#include <render/cvgtexture.h>
#include <storage/cvgstorage.h>

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

using namespace previewtest;

namespace {

using Node = CVGPRProxyItem;

// Only a node made without a parent is held in root. The project is declared first, so it is
// destroyed after root, and the nodes' storage outlives them.
struct Tree
{
    Tree() { ensureFontEngine(); }

    Node *node(Node *parent)
    {
        // Decoding needs no GL: textures keep their pixels until a bind.
        auto *n = new Node(project.storage.get(), nullptr, parent);
        // Every node is typed VGGI_PAGE. getParent(VGGI_PAGE) in TreeOrderAndSize relies on this.
        n->type = Node::VGGI_PAGE;
        // A second parentless node would replace root and delete the first.
        if (!parent)
            root.reset(n);
        return n;
    }

    QString picture(const QString &name, int w = 24, int h = 16)
    {
        // EXPECT is used instead of ASSERT because this function returns a value. A failed write
        // is recorded, and the tagged name is returned anyway.
        EXPECT_TRUE(writePng(solid(w, h, Qt::darkCyan), project.book + QLatin1Char('/') + name));
        return QStringLiteral("book:\\\\") + name;
    }

    Project project;
    std::unique_ptr<Node> root;
};

// Counts the load callback's questions and refuses from the `refuseAt`-th on
// (0: never).
struct Gate
{
    int asked = 0;
    int refuseAt = 0;
    // This is static so that it fits a plain callback taking a void pointer to the Gate. With
    // refuseAt = 3, questions 1 and 2 return true and question 3 returns false.
    static bool ask(void *data, Node *)
    {
        auto *g = static_cast<Gate *>(data);
        ++g->asked;
        return g->refuseAt == 0 || g->asked < g->refuseAt;
    }
};

} // namespace

TEST(PreviewNode, SourcesAndTheirStates)
{
    struct Case
    {
        const char *what;
        std::function<void(Tree &, Node *)> act;
        std::function<bool(Tree &, Node *)> holds;
    };
    const std::vector<Case> cases = {
        {"a path is decoded, kept tagged and marked to load",
         [](Tree &t, Node *n) { n->setSource(t.picture("a.png"), nullptr); },
         [](Tree &t, Node *n) {
             // src is resolved to the absolute file, while srcEncode keeps the tagged form.
             return n->textureState == Node::LOAD_PENDING && n->srcChanged && n->src == t.project.book + "/a.png"
                 && n->srcEncode == "book:\\\\a.png" && !n->srcIsStyle && n->srcWebCache.isEmpty();
         }},
        {"a style path gets its web-cache file",
         [](Tree &, Node *n) { n->setSourceContent(QStringLiteral("style:\\\\cliparts/c1.png"), nullptr); },
         [](Tree &t, Node *n) {
             // The cache name comes from the storage and must lie under the project's web_cache
             // folder.
             return n->srcContentIsStyle
                 && n->srcContentWebCache == t.project.storage->getWebCasheName("style:\\\\cliparts/c1.png")
                 && n->srcContentWebCache.startsWith(t.project.webCache);
         }},
        {"an empty path releases the loaded texture; loading then only clears the mark",
         [](Tree &t, Node *n) {
             n->setSource(t.picture("a.png"), nullptr);
             n->loadTextures();
             n->setSource(QString(), nullptr);
         },
         [](Tree &, Node *n) {
             // Clearing the path drops the texture and its state, but keeps srcChanged until the
             // next load consumes it.
             const bool released = n->textureState == Node::LOAD_NONE && !n->texture->loaded && n->srcChanged;
             n->loadTextures();
             return released && !n->srcChanged && !n->texture->loaded;
         }},
        {"an empty content path clears the content rect and web-cache file",
         [](Tree &, Node *n) {
             n->setSourceContent(QStringLiteral("style:\\\\cliparts/c1.png"), nullptr);
             n->setRectContent(QRectF(1, 2, 3, 4));
             n->setSourceContent(QString(), nullptr);
         },
         [](Tree &, Node *n) {
             // Clearing the content path also resets the rect that setRectContent gave.
             return n->rectContent == QRectF(0, 0, 0, 0) && n->srcContentWebCache.isEmpty()
                 && n->textureContentState == Node::LOAD_NONE;
         }},
        {"without any storage a setter does nothing",
         [](Tree &t, Node *n) {
             // With no storage the setters return early, so neither the texture state nor the font
             // file changes.
             n->storage = nullptr;
             n->setSource(t.picture("a.png"), nullptr);
             n->setFontText(QStringLiteral("style:\\\\fonts/arial.ttf"), nullptr);
         },
         [](Tree &, Node *n) { return n->textureState == Node::LOAD_NONE && n->text.fontFile.isEmpty(); }},
        {"a text of blanks shows nothing", [](Tree &, Node *n) { n->setSourceText(QStringLiteral(" \t\n ")); },
         [](Tree &, Node *n) { return n->textState == Node::TEXT_NONE; }},
        {"a text shows", [](Tree &, Node *n) { n->setSourceText(QStringLiteral(" a ")); },
         [](Tree &, Node *n) { return n->textState == Node::TEXT_SHOWN; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        Node *n = t.node(nullptr);
        c.act(t, n);
        EXPECT_TRUE(c.holds(t, n));
    }
}

TEST(PreviewNode, ReleasingKeepsFailedAndWaitingStates)
{
    // 1 and 4 go back to "to load"; none, failed and waiting stay.
    const int from[] = {0, 1, 2, 3, 4};
    const int to[] = {0, 1, 2, 3, 1};
    for (int i = 0; i < 5; ++i) {
        Tree t;
        Node *n = t.node(nullptr);
        n->textureState = from[i];
        n->textureContentState = from[i];
        n->delTexture();
        n->delTextureContent();
        EXPECT_EQ(n->textureState, to[i]) << "from " << from[i];
        EXPECT_EQ(n->textureContentState, to[i]) << "from " << from[i];
        n->textureState = from[i];
        n->clearTextures();
        EXPECT_EQ(n->textureState, to[i]) << "cleared from " << from[i];
    }
}

TEST(PreviewNode, LoadCallbackRefusesAndResumes)
{
    struct Case
    {
        const char *what;
        int refuseAt;
        int loadedAfterFirstCall;
    };
    // Three pictures: the page's content, a region's source and content.
    const Case cases[] = {{"refused at the first texture", 1, 0}, {"refused at the third", 3, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        Node *page = t.node(nullptr);
        page->setSourceContent(t.picture("bg.png"), nullptr);
        Node *region = t.node(page);
        region->setSource(t.picture("frame.png"), nullptr);
        region->setSourceContent(t.picture("photo.png"), nullptr);
        Gate gate{0, c.refuseAt};
        page->setLoadCallback(&gate, &Gate::ask);
        region->setLoadCallback(&gate, &Gate::ask);
        const auto loaded = [&] {
            return int(page->textureContentState == Node::LOAD_DONE) + int(region->textureState == Node::LOAD_DONE)
                + int(region->textureContentState == Node::LOAD_DONE);
        };

        EXPECT_FALSE(page->loadTextures());
        EXPECT_EQ(loaded(), c.loadedAfterFirstCall);
        // The Gate is assigned in place, so the pointer given to setLoadCallback stays valid.
        gate = Gate{0, 0};
        EXPECT_TRUE(page->loadTextures());
        EXPECT_EQ(loaded(), 3);
        EXPECT_EQ(gate.asked, 3 - c.loadedAfterFirstCall) << "pictures already loaded are not decoded again";
        // A third call finds everything loaded and asks no question.
        EXPECT_TRUE(page->loadTextures());
        EXPECT_EQ(gate.asked, 3 - c.loadedAfterFirstCall);
    }
}

TEST(PreviewNode, FailedPictureIsNotTriedAgain)
{
    Tree t;
    Node *n = t.node(nullptr);
    QFile broken(t.project.book + QStringLiteral("/broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\xFF\xD8\xFF\xE0 truncated");
    broken.close();
    n->setSourceContent(QStringLiteral("book:\\\\broken.jpg"), nullptr);
    Gate gate;
    n->setLoadCallback(&gate, &Gate::ask);
    // loadTextures reports success even though the picture failed. The failure is kept in the
    // state instead.
    EXPECT_TRUE(n->loadTextures());
    EXPECT_EQ(n->textureContentState, Node::LOAD_FAILED);
    EXPECT_FALSE(n->textureContent->loaded);
    EXPECT_TRUE(n->loadTextures());
    // Only the first call asked, so a failed picture is not tried again.
    EXPECT_EQ(gate.asked, 1);
    EXPECT_EQ(n->getWidthContentSrc(), 0.0);
}

TEST(PreviewNode, ContentPictureSizeOnlyWhileLoaded)
{
    Tree t;
    Node *n = t.node(nullptr);
    n->setSourceContent(t.picture("photo.png", 30, 20), nullptr);
    // The size reads 0 × 0 until the content is loaded.
    EXPECT_EQ(n->getSizeContentSrc(), QSizeF(0, 0));
    ASSERT_TRUE(n->loadTextures());
    EXPECT_EQ(n->getSizeContentSrc(), QSizeF(30, 20));
    n->delTextureContent();
    // Releasing the content returns it to pending, so its size reads 0 again.
    EXPECT_EQ(n->textureContentState, Node::LOAD_PENDING);
    EXPECT_EQ(n->getWidthContentSrc(), 0.0);
}

TEST(PreviewNode, FontsThatCannotArriveHoldNothingBack)
{
    struct Case
    {
        const char *what;
        QString font;
        bool emptyCacheFile;
        bool built;
    };
    const Case cases[] = {
        {"a style font on disk", QStringLiteral("style:\\\\fonts/arial.ttf"), false, true},
        // A failed download leaves an empty cache file: never read as a font.
        {"a style font whose cache file is empty", QStringLiteral("style:\\\\fonts/missing.ttf"), true, false},
        // Only style fonts can be downloaded; another missing font draws no text.
        {"a missing font outside the style", QStringLiteral("book:\\\\fonts/missing.ttf"), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tree t;
        Node *n = t.node(nullptr);
        n->setRect(QRectF(0, 0, 50, 20));
        n->setFontText(c.font, nullptr);
        n->setFontSize(12);
        n->setSourceText(QStringLiteral("Text"));
        if (c.emptyCacheFile) {
            // Opening for writing creates an empty file at the node's cache path.
            QFile cache(n->text.fontCacheFile);
            ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
        }
        // In every case the node is ready at once, because none of them waits for a font download.
        EXPECT_TRUE(n->readyForLoad());
        EXPECT_TRUE(n->loadTextures());
        EXPECT_EQ(n->textState, Node::TEXT_SHOWN) << "no download was asked for";
        EXPECT_EQ(n->text.isBuilt(), c.built);
    }
}

TEST(PreviewNode, TreeOrderAndSize)
{
    Tree t;
    Node *page = t.node(nullptr);
    Node *only = t.node(page);
    // A single child is both the first and the last in its parent.
    only->setOrderGlobal(3);
    EXPECT_TRUE(only->firstInParent && only->lastInParent);
    Node *second = t.node(page);
    // The flags are recomputed from the global orders of the children present when setOrderGlobal
    // runs.
    only->setOrderGlobal(3);
    second->setOrderGlobal(4);
    EXPECT_TRUE(only->firstInParent && !only->lastInParent);
    EXPECT_TRUE(!second->firstInParent && second->lastInParent);
    // Adding a child that is already present, or a null one, returns false, and the count stays 2.
    EXPECT_FALSE(page->addChild(second));
    EXPECT_FALSE(page->addChild(nullptr));
    EXPECT_EQ(page->children.size(), 2);
    // getParent returns the node itself when its own type matches. No ancestor is a container.
    EXPECT_EQ(second->getParent(Node::VGGI_PAGE), second);
    EXPECT_EQ(second->getParent(Node::VGGI_CONTAINER), nullptr);

    EXPECT_EQ(page->sizeInt, QSize(-1, -1)) << "a page whose size was never set";
    page->setRect(QRectF(0, 0, 210.5, 297));
    // The integer size truncates, so 210.5 becomes 210.
    EXPECT_EQ(page->sizeInt, QSize(210, 297));
    page->setWidth(std::numeric_limits<double>::quiet_NaN());
    // A NaN width sets the integer width back to -1.
    EXPECT_EQ(page->sizeInt.width(), -1);
}
