// Preview nodes take their pictures from page XML of the book (layouts kept
// in the project, pages): a picture, and the ".pna" mask beside it, is opened
// only inside the folder its path names; anything else is missing, no style
// download is asked for it, and the decoy outside (watched through inotify)
// is never opened.
#include "preview_helpers.h"

#include "../render/outsidefixture.h"

#include <document/cvgprproxyitem.h>
#include <render/cvgtexture.h>
#include <storage/cvgstorage.h>

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

using namespace previewtest;

namespace {

using Node = CVGPRProxyItem;

std::string touched(OpenWatch &watch)
{
    return watch.touched().join(QStringLiteral(", ")).toStdString();
}

struct Loaded
{
    int state;
    bool ready;
};

// A node with `src` as its content or its own picture, asked whether it is
// ready and then loaded.
Loaded load(Project &project, const QString &src, bool content)
{
    std::unique_ptr<Node> n(new Node(project.storage.get(), nullptr, nullptr));
    n->type = Node::VGGI_PAGE;
    if (content)
        n->setSourceContent(src, nullptr);
    else
        n->setSource(src, nullptr);
    const bool ready = n->readyForLoad();
    n->loadTextures();
    return Loaded{content ? n->textureContentState : n->textureState, ready};
}

} // namespace

TEST(PreviewOutside, PathsThatLeaveTheBookAreMissing)
{
    ensureFontEngine();
    Project project;
    const QString decoy = writeMaskablePicture(project.outside + "/decoy.png");
    const QString decoyMask = writeCompanion(project.outside + "/decoy.pna");
    OpenWatch watch;
    ASSERT_TRUE(watch.watch(decoy));
    ASSERT_TRUE(watch.watch(decoyMask));
    const QVector<PathForm> rows = formsReaching(decoy, project.book, project.style);
    for (const PathForm &row : rows) {
        for (bool content : {true, false}) {
            SCOPED_TRACE(std::string(row.what) + (content ? " (content)" : " (frame)"));
            const Loaded got = load(project, row.src, content);
            EXPECT_EQ(got.state, Node::LOAD_FAILED);
            EXPECT_TRUE(got.ready) << "nothing to wait for";
            EXPECT_EQ(touched(watch), "") << "opened outside the book";
        }
    }
    // No download was asked for: the web cache stays empty.
    EXPECT_EQ(QDir(project.webCache).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(PreviewOutside, PathsInsideTheirFolderLoad)
{
    ensureFontEngine();
    Project project;
    const QString photo = writeMaskablePicture(project.book + "/photo.png");
    const QString paged = writeMaskablePicture(project.pages + "/p.png");
    const QString shortName = writeMaskablePicture(project.book + "/ab");
    // The companion of "ab" by the three-character rule would be this file
    // beside the project folder.
    const QString besideBook = writeCompanion(project.book + "pna");
    QDir().mkpath(project.book + "/sub");
    OpenWatch watch;
    for (const QString &file : {photo, paged, shortName, besideBook})
        ASSERT_TRUE(watch.watch(file));
    const struct
    {
        const char *what;
        QString src;
        QString opened;
    } rows[] = {
        {"book photo", QStringLiteral("book:\\\\photo.png"), photo},
        {"dot-dot that stays in the book", QStringLiteral("book:\\\\sub/../photo.png"), photo},
        {"real path in the book", photo, photo},
        {"another tag", QStringLiteral("pages:\\\\p.png"), paged},
        {"short name: its companion would lie outside", QStringLiteral("book:\\\\ab"), shortName},
    };
    for (const auto &row : rows) {
        for (bool content : {true, false}) {
            SCOPED_TRACE(std::string(row.what) + (content ? " (content)" : " (frame)"));
            EXPECT_EQ(load(project, row.src, content).state, Node::LOAD_DONE);
            EXPECT_EQ(touched(watch), row.opened.toStdString());
        }
    }
}
