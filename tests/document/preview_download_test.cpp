// Style pictures that exist only on the products host: fetched through the
// real download manager from the loopback test server, requested once each,
// one at a time per tree, while the trees that have their files go first.
#include "preview_helpers.h"

#include "render/glharness.h"
#include "tools/httptestserver.h"

#include <document/cvgpreviewengine.h>
#include <storage/cvgstorage.h>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using namespace previewtest;

namespace {

const QColor kFar(30, 170, 200);
const QColor kNear(240, 150, 20);

struct Remote
{
    Remote()
    {
        ensureFontEngine();
        const QString served = project.path(QStringLiteral("served/remote/cliparts"));
        QDir().mkpath(served);
        EXPECT_TRUE(writeJpeg(solid(32, 32, kFar), served + QStringLiteral("/far1.jpg")));
        EXPECT_TRUE(writeJpeg(solid(32, 32, kFar), served + QStringLiteral("/far2.jpg")));
        EXPECT_TRUE(writeJpeg(solid(32, 24, kNear), project.book + QStringLiteral("/photo.jpg")));
        EXPECT_TRUE(server.start({QStringLiteral("--root"), project.path(QStringLiteral("served"))}));
        // The products host answers its probe with 404 when it is reachable.
        server.route(QStringLiteral("/remote/"), QJsonObject{{"status", 404}});
        project.storage->setNetCacheHost(server.url(QStringLiteral("/remote/")));
        engine = std::make_unique<CVGPreviewEngine>(project.storage.get(), h.widget.get());
    }

    int gets(const QString &path) { return server.count(QStringLiteral("GET"), path); }

    GLHarness h;
    Project project;
    HttpTestServer server;
    std::unique_ptr<CVGPreviewEngine> engine;
};

QString region(double left, const QString &src)
{
    return QStringLiteral("<REGION left=\"%1\" top=\"5\" width=\"15\" height=\"20\">"
                          "<IMAGE src=\"%2\" width=\"15\" height=\"20\"/></REGION>")
        .arg(left)
        .arg(src);
}

} // namespace

TEST(PreviewDownload, WaitingTreeYieldsThenIsDrawn)
{
    Remote r;
    // far1 arrives late; far2 is asked for only once far1 is in the cache.
    r.server.route(QStringLiteral("/remote/cliparts/far1.jpg"),
                   QJsonObject{{"status", 200}, {"body_file", r.project.path("served/remote/cliparts/far1.jpg")},
                               {"delay_ms", 1500}});
    const QString waiting = pageXml(QStringLiteral("width=\"60\" height=\"30\" bgcolor=\"FFFFFF\""),
                                    region(5, QStringLiteral("style:\\\\cliparts/far1.jpg"))
                                        + region(40, QStringLiteral("style:\\\\cliparts/far2.jpg")));
    const QString ready = pageXml(QStringLiteral("width=\"60\" height=\"30\" bgcolor=\"FFFFFF\""),
                                  region(5, QStringLiteral("book:\\\\photo.jpg")));
    const QString waitingFile = r.project.pages + QStringLiteral("/waiting.jpg");
    const QString readyFile = r.project.pages + QStringLiteral("/ready.jpg");
    ASSERT_TRUE(r.engine->addSource(QStringLiteral("pages:\\\\waiting.jpg"), waiting));
    ASSERT_TRUE(r.engine->addSource(QStringLiteral("pages:\\\\ready.jpg"), ready));

    ASSERT_TRUE(waitUntil([&] { return QFile::exists(readyFile); }, 20000));
    EXPECT_FALSE(QFile::exists(waitingFile)) << "drawn before its pictures arrived";
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(waitingFile); }, 30000));
    ASSERT_TRUE(waitIdle(*r.engine));

    EXPECT_EQ(r.gets(QStringLiteral("/remote/cliparts/far1.jpg")), 1);
    EXPECT_EQ(r.gets(QStringLiteral("/remote/cliparts/far2.jpg")), 1);
    const QList<QJsonObject> first = r.server.requests(QStringLiteral("GET"), QStringLiteral("/remote/cliparts/far1.jpg"));
    const QList<QJsonObject> second = r.server.requests(QStringLiteral("GET"), QStringLiteral("/remote/cliparts/far2.jpg"));
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_GE(second.first().value("start").toDouble(), first.first().value("end").toDouble())
        << "one missing file of a tree is requested at a time";

    // Both pictures came from the web cache into the drawn page.
    const QImage image(waitingFile);
    EXPECT_TRUE(near(pixel(image, 12, 15), kFar, 12));
    EXPECT_TRUE(near(pixel(image, 47, 15), kFar, 12));
}

TEST(PreviewDownload, EngineGoesWhileATreeWaits)
{
    // A download that never completes keeps its tree queued; the engine's end
    // deletes the tree undrawn.
    Remote r;
    // The headers announce a body that never comes (an empty one would be a
    // whole answer, which a busy machine may take in before the engine goes).
    r.server.route(QStringLiteral("/remote/cliparts/never.jpg"),
                   QJsonObject{{"status", 200}, {"body", QString(4096, QLatin1Char('n'))}, {"stall_after", 0}});
    ASSERT_TRUE(r.engine->addSource(QStringLiteral("pages:\\\\never.jpg"),
                                    pageXml(QStringLiteral("width=\"30\" height=\"30\""),
                                            region(5, QStringLiteral("style:\\\\cliparts/never.jpg")))));
    ASSERT_TRUE(waitUntil([&] { return r.gets(QStringLiteral("/remote/cliparts/never.jpg")) == 1; }, 20000));
    EXPECT_TRUE(r.engine->thread.isRunning()) << "the waiting tree keeps the worker going";
    r.engine.reset();
    EXPECT_FALSE(QFile::exists(r.project.pages + QStringLiteral("/never.jpg")));
    EXPECT_FALSE(QFile::exists(r.project.pages + QStringLiteral("/never.jpgX")));
}
