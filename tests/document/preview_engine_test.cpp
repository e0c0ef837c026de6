// The preview engine end to end on its worker thread, sharing a GUI-thread
// context as it shares the page editor's: the JPEG and its "X" file, where
// files may be written, the worker's start and end, stops that refuse a
// tree's textures, and requests racing the worker's end.
#include "preview_helpers.h"

#include "render/glharness.h"
#include "common/testtime.h"

#include <document/cvgpreviewengine.h>
#include <document/cvgpreviewengine_p.h>
#include <document/cvgprproxyitem.h>
#include <storage/cvgstorage.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

using namespace previewtest;

namespace {

// These are the colours that the samples expect. kPageGrey is 200 in each channel, which is 0xC8,
// the "C8C8C8" bgcolor of the first test's page.
const QColor kPageGrey(200, 200, 200);
const QColor kGreen(40, 160, 60);
const QColor kOrange(240, 150, 20);
const QColor kFrameRed(220, 30, 30);

// Members are built in declaration order, so the GL harness and the project exist before the
// constructor body creates the engine on the harness widget and the project's storage.
struct Bench
{
    Bench()
    {
        // ensureFontEngine makes the global font engine only on its first call, so each Bench can
        // call it.
        ensureFontEngine();
        engine = std::make_unique<CVGPreviewEngine>(project.storage.get(), h.widget.get());
        // The engine keeps a pointer to this Bench's hooks member. The engine must therefore be
        // gone before the Bench is.
        engine->hooks = &hooks;
    }

    ~Bench()
    {
        // The engine is reset in the destructor body, before any member's own destructor runs. The
        // hooks, storage and GL widget it was given are therefore all still alive while it shuts
        // down its worker.
        engine.reset();
    }

    QString file(const QString &relative) const { return project.path(relative); }

    // A file that cannot be opened reads as an empty array, so a missing "X" file compares unequal
    // to any non-empty XML.
    QByteArray read(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    GLHarness h;
    Project project;
    // These are callbacks that the engine calls from its worker. Each test fills the ones it needs
    // before it adds its first request.
    CVGPreviewEngineHooks hooks;
    std::unique_ptr<CVGPreviewEngine> engine;
};

// A page of w x h in `colour` with one region holding a picture.
QString plainPage(const QColor &colour, double w = 40, double h = 30, const QString &extra = QString())
{
    // The colour name drops the leading '#' and is upper-cased, so QColor(200, 200, 200) becomes
    // "C8C8C8". The region refers to book:\\photo.jpg, which every caller writes into the project
    // folder first.
    return pageXml(QStringLiteral("width=\"%1\" height=\"%2\" bgcolor=\"%3\"")
                       .arg(w)
                       .arg(h)
                       .arg(colour.name().mid(1).toUpper()),
                   QStringLiteral("<REGION left=\"5\" top=\"5\" width=\"20\" height=\"15\">"
                                  "<IMAGE src=\"book:\\\\photo.jpg\" width=\"20\" height=\"15\"/></REGION>")
                       + extra);
}

// Returns the program's exit code. It returns -1 if the program does not finish within the scaled
// timeout, and also if it cannot be started at all, since waitForFinished then returns false.
int runTool(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(scaledMs(60000)))
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    // After a crash the exit code carries no meaning, so a CrashExit is also reported as -1.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

TEST(PreviewEngine, WritesThePageAndItsXml)
{
    // This checks one page holding a background, a photo behind a frame mask, a text region and an
    // empty image region, as pixels of the saved JPEG and as its "X" file.
    Bench b;
    // Background: green top half, transparent bottom half over the page colour.
    QImage background = solid(64, 32, kGreen);
    // Rows 16 to 31 become fully transparent. The lower half of the page therefore shows the
    // page's bgcolor instead of the background picture.
    for (int y = 16; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            background.setPixel(x, y, qRgba(0, 0, 0, 0));
    ASSERT_TRUE(writePng(background, b.file("project/bg.png")));
    ASSERT_TRUE(writeJpeg(solid(64, 48, kOrange), b.file("project/photo.jpg")));
    ASSERT_TRUE(writeFrame(b.file("project/frame.png"), 60, 50, 12, kFrameRed));

    // The checks below expect a 240 x 120 pixel picture, so the sample coordinates are the page's
    // own coordinates. The text is two Cyrillic letters, so the font must supply glyphs beyond
    // ASCII.
    const QString xml = QStringLiteral(
        "<PAGE width=\"240\" height=\"120\" dpi=\"300\" bgcolor=\"C8C8C8\">"
        "<IMAGE src=\"book:\\\\bg.png\" left=\"0\" top=\"0\" width=\"240\" height=\"120\"/>"
        "<REGION type=\"image\" left=\"10\" top=\"62\" width=\"60\" height=\"50\">"
        "<IMAGE src=\"book:\\\\photo.jpg\" left=\"0\" top=\"0\" width=\"60\" height=\"50\"/>"
        "<MASK src=\"book:\\\\frame.png\"/></REGION>"
        "<REGION type=\"text\" left=\"90\" top=\"62\" width=\"50\" height=\"50\">"
        "<TEXT font=\"style:\\\\fonts/arial.ttf\" size_pt=\"40\" align=\"center\" color=\"000000\" vector=\"0\">"
        "<![CDATA[Жж]]></TEXT></REGION>"
        "<REGION type=\"image\" left=\"170\" top=\"62\" width=\"60\" height=\"50\"/>"
        "</PAGE>");
    // The encoder maps "pages:\\" to project/pages, so this is where the tagged name P1.jpg lands.
    const QString picture = b.file("project/pages/P1.jpg");
    ASSERT_TRUE(b.engine->addSource(QStringLiteral("pages:\\\\P1.jpg"), xml));
    ASSERT_TRUE(waitIdle(*b.engine));
    ASSERT_TRUE(QFile::exists(picture));
    // Once the worker has ended, no sibling file with a ".tmp" suffix may be left over.
    EXPECT_FALSE(QFile::exists(picture + ".tmp"));
    // The page XML sits beside the picture, under the picture's name with "X" appended, byte for
    // byte as UTF-8.
    EXPECT_EQ(b.read(picture + "X"), xml.toUtf8());

    // The external JPEG checker with "-c" exits with 0 only for a file it finds intact.
    EXPECT_EQ(runTool("jpeginfo", {"-c", picture}), 0);
    QByteArray identified;
    // The format string prints the estimated quality, the width and the height, so the expected
    // output is "85 240 120".
    ASSERT_EQ(runTool("identify", {"-format", "%Q %w %h", picture}, &identified), 0);
    EXPECT_EQ(identified.trimmed(), "85 240 120");

    QImage image(picture);
    ASSERT_EQ(image.size(), QSize(240, 120));
    // JPEG at quality 85 with 2 x 2 chroma subsampling keeps flat areas within
    // a few levels; samples stay 6 pixels or more from every colour edge.
    const int tolerance = 12;
    // This assumes that the empty image region is drawn as pure blue at 0.4 opacity over grey 200.
    // Red and green come to 0.6 × 200 = 120. Blue comes to 102 + 120 = 222.
    const QColor blueOverGrey(int(0.6 * 200 + 0.5), int(0.6 * 200 + 0.5), int(0.4 * 255 + 0.6 * 200 + 0.5));
    struct Sample
    {
        const char *what;
        int x, y;
        QColor colour;
    };
    // The photo region spans 10..70 by 62..112, and its 12-pixel band leaves an opening of 22..58
    // by 74..100. The sample at (16, 87) is 6 pixels inside the band, and (40, 106) is 6 pixels
    // from both the opening and the region's bottom edge. The background's green top half covers y
    // below 60.
    const Sample samples[] = {
        {"background", 120, 30, kGreen},
        {"page colour", 155, 87, kPageGrey},
        {"placeholder over the page colour", 200, 87, blueOverGrey},
        {"photo in the mask's opening", 40, 87, kOrange},
        {"mask picture on its frame", 16, 87, kFrameRed},
        {"mask picture on its frame, bottom", 40, 106, kFrameRed},
    };
    for (const Sample &s : samples) {
        const QColor got = pixel(image, s.x, s.y);
        EXPECT_TRUE(near(got, s.colour, tolerance))
            << s.what << ": " << describe(got).toStdString() << " expected " << describe(s.colour).toStdString();
    }
    // This counts dark pixels in the text region, inset by 2 pixels to 92..137 by 64..109. Black
    // text is the only dark thing in that area, so more than 40 such pixels means glyphs were
    // drawn.
    int ink = 0;
    for (int y = 64; y < 110; ++y)
        for (int x = 92; x < 138; ++x)
            ink += pixel(image, x, y).lightness() < 80;
    EXPECT_GT(ink, 40) << "the text region shows no text";
}

TEST(PreviewEngine, ThroughTheStorage)
{
    // As the editor wires it: the library registers the engine with the
    // storage, the root window has it built on the page editor's widget, and
    // the pool's worker asks for composite elements (under the storage's
    // preview lock, which addSource never takes again).
    ensureFontEngine();
    GLHarness h;
    Project project;
    ASSERT_TRUE(writeJpeg(solid(32, 24, kOrange), project.book + QStringLiteral("/photo.jpg")));
    // The storage has no engine yet, so getCompositeElement returns false.
    EXPECT_FALSE(project.storage->getCompositeElement(QStringLiteral("pages:\\\\s.jpg"), plainPage(Qt::red)))
        << "no engine before initPreviewEngine";
    // The factory is registered before initPreviewEngine, which builds the engine the storage then
    // returns from previewEngine().
    CVGPreviewEngine::registerFactory();
    project.storage->initPreviewEngine(h.widget.get());
    auto *engine = dynamic_cast<CVGPreviewEngine *>(project.storage->previewEngine());
    ASSERT_NE(engine, nullptr);
    // Each flag starts at the value its check rejects. A thread that never got to a call therefore
    // fails that call's expectation.
    std::atomic<bool> accepted{false}, refused{true};
    std::unique_ptr<QThread> pool(QThread::create([&] {
        accepted = project.storage->getCompositeElement(QStringLiteral("pages:\\\\s.jpg"), plainPage(Qt::red));
        // "../" would leave the pages folder, so this request must be refused.
        refused = project.storage->getCompositeElement(QStringLiteral("pages:\\\\../s.jpg"), plainPage(Qt::red));
    }));
    pool->start();
    // A request that blocks shows up as a failed wait instead of a hung test.
    ASSERT_TRUE(pool->wait(scaledMs(20000)));
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(refused);
    // getCompositeElement returns once the request is accepted, before the picture is drawn, so
    // the test polls for the file.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(project.pages + QStringLiteral("/s.jpg")); }));
    EXPECT_TRUE(waitIdle(*engine));
}

TEST(PreviewEngine, WhereRequestsMayWrite)
{
    Bench b;
    ASSERT_TRUE(writeJpeg(solid(32, 24, kOrange), b.file("project/photo.jpg")));
    const QString page = plainPage(kGreen);
    struct Case
    {
        const char *what;
        QString previewFile;
        QString xml;
        bool accepted;
        QString written;  // relative to the root, when a picture is expected
    };
    // This is an absolute path into "outside", a folder that no tag names.
    const QString outsideAbsolute = b.project.outside + QStringLiteral("/evil.jpg");
    // There are three groups of cases. Refused paths write nothing. Accepted paths write a picture
    // and its "X" file. Accepted paths whose page cannot be drawn write no file at all.
    const std::vector<Case> cases = {
        {"an empty path", QString(), page, false, QString()},
        {"an empty page", QStringLiteral("pages:\\\\a.jpg"), QString(), false, QString()},
        {"up and out with slashes", QStringLiteral("pages:\\\\../../outside/evil.jpg"), page, false, QString()},
        {"up and out with backslashes", QStringLiteral("pages:\\\\..\\..\\outside\\evil.jpg"), page, false,
         QString()},
        {"an absolute path outside", outsideAbsolute, page, false, QString()},
        {"the style folder", QStringLiteral("style:\\\\evil.jpg"), page, false, QString()},
        {"a preview folder itself", QStringLiteral("pages:\\\\"), page, false, QString()},
        {"a relative path", QStringLiteral("outside/evil.jpg"), page, false, QString()},
        {"an unknown tag", QStringLiteral("nowhere:\\\\evil.jpg"), page, false, QString()},
        {"pages", QStringLiteral("pages:\\\\ok.jpg"), page, true, QStringLiteral("project/pages/ok.jpg")},
        {"temp", QStringLiteral("temp:\\\\t.jpg"), page, true, QStringLiteral("temp/t.jpg")},
        {"web cache", QStringLiteral("web_cache:\\\\w.jpg"), page, true, QStringLiteral("web_cache/w.jpg")},
        {"book", QStringLiteral("book:\\\\b.jpg"), page, true, QStringLiteral("project/b.jpg")},
        {"an absolute path inside", b.project.pages + QStringLiteral("/abs.jpg"), page, true,
         QStringLiteral("project/pages/abs.jpg")},
        // Accepted paths, pages that cannot be drawn: no file at all.
        {"a page 50,000 mm wide", QStringLiteral("pages:\\\\wide.jpg"), plainPage(kGreen, 50000, 30), true,
         QString()},
        {"a negative width", QStringLiteral("pages:\\\\neg.jpg"), plainPage(kGreen, -40, 30), true, QString()},
        {"a NaN width", QStringLiteral("pages:\\\\nan.jpg"),
         pageXml("width=\"nan\" height=\"30\"", QString()), true, QString()},
        {"an infinite height", QStringLiteral("pages:\\\\inf.jpg"),
         pageXml("width=\"30\" height=\"inf\"", QString()), true, QString()},
        {"no PAGE", QStringLiteral("pages:\\\\none.jpg"), QStringLiteral("<STAGE/>"), true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Taking a snapshot before each request lets any file the request adds show up as the
        // difference after the worker has ended.
        const QStringList before = b.project.files();
        EXPECT_EQ(b.engine->addSource(c.previewFile, c.xml), c.accepted);
        ASSERT_TRUE(waitIdle(*b.engine));
        QStringList added = b.project.files();
        // files() lists each path once, so removing one match per earlier path leaves exactly the
        // new files.
        for (const QString &f : before)
            added.removeOne(f);
        // An accepted, drawable page adds exactly two files. For example, "pages:\\ok.jpg" adds
        // project/pages/ok.jpg and project/pages/ok.jpgX.
        const QStringList expected = c.written.isEmpty() ? QStringList()
                                                         : QStringList{c.written, c.written + QLatin1Char('X')};
        EXPECT_EQ(added, expected);
    }
    // After all the cases, no request may have written into the untagged "outside" folder.
    EXPECT_TRUE(QDir(b.project.outside).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

TEST(PreviewEngine, WorkerEndsAndStartsAgain)
{
    Bench b;
    ASSERT_TRUE(writeJpeg(solid(32, 24, kOrange), b.file("project/photo.jpg")));
    // Two requests for one picture: both drawn, the later one stays.
    ASSERT_TRUE(b.engine->addSource(QStringLiteral("pages:\\\\same.jpg"), plainPage(Qt::red)));
    ASSERT_TRUE(b.engine->addSource(QStringLiteral("pages:\\\\same.jpg"), plainPage(Qt::blue)));
    ASSERT_TRUE(waitIdle(*b.engine)) << "the worker ends by itself once nothing is left";
    // The point (35, 25) lies outside the picture region (5..25 by 5..20), so it shows the page
    // colour. That colour is blue, from the later request.
    EXPECT_TRUE(near(pixel(QImage(b.file("project/pages/same.jpg")), 35, 25), Qt::blue, 12));
    // The "X" file likewise holds the later request's XML.
    EXPECT_EQ(b.read(b.file("project/pages/same.jpgX")), plainPage(Qt::blue).toUtf8());

    // After the worker has ended by itself, a new request must start it again without any explicit
    // startThread.
    ASSERT_TRUE(b.engine->addSource(QStringLiteral("pages:\\\\again.jpg"), plainPage(Qt::red)));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(b.file("project/pages/again.jpg")); }));
    EXPECT_TRUE(waitIdle(*b.engine));

    // A start without requests ends at once.
    b.engine->startThread(QThread::LowPriority);
    EXPECT_TRUE(waitIdle(*b.engine));
}

TEST(PreviewEngine, StoppedLoadIsDrawnAfterTheNextStart)
{
    // A stop that refuses a texture must not leave a half-loaded page saved
    // as the finished one: the tree stays queued and is drawn whole later.
    Bench b;
    ASSERT_TRUE(writeJpeg(solid(32, 24, kOrange), b.file("project/photo.jpg")));
    ASSERT_TRUE(writePng(solid(32, 32, kGreen), b.file("project/bg.png")));
    ASSERT_TRUE(writePng(solid(16, 16, Qt::blue), b.file("project/third.png")));
    // The tree holds three pictures: photo.jpg in plainPage's region, bg.png across the top 10
    // units, and third.png in a region at 28..38 by 20..28.
    const QString xml = plainPage(kPageGrey, 40, 30,
                                  QStringLiteral("<IMAGE src=\"book:\\\\bg.png\" width=\"40\" height=\"10\"/>"
                                                 "<REGION left=\"28\" top=\"20\" width=\"10\" height=\"8\">"
                                                 "<IMAGE src=\"book:\\\\third.png\" width=\"10\" height=\"8\"/>"
                                                 "</REGION>"));
    std::atomic<int> asked{0};
    b.hooks.loadAsked = [&asked] { ++asked; };
    // A long load sleep keeps the worker inside the tree's texture loading, so the stop below
    // lands between two loads.
    b.engine->sleepLoad = 300;
    ASSERT_TRUE(b.engine->addSource(QStringLiteral("pages:\\\\stopped.jpg"), xml));
    // The second question comes once the first texture is loaded.
    ASSERT_TRUE(waitUntil([&asked] { return asked >= 2; }));
    b.engine->stopThread();
    // stopThread returns only after the worker has stopped, so this check needs no wait.
    EXPECT_FALSE(b.engine->thread.isRunning());
    EXPECT_FALSE(QFile::exists(b.file("project/pages/stopped.jpg")));
    EXPECT_FALSE(QFile::exists(b.file("project/pages/stopped.jpgX")));
    {
        // The queue is shared with the worker and is read only under the engine's mutex.
        std::lock_guard<std::mutex> lock(b.engine->mutex);
        ASSERT_EQ(b.engine->queue.size(), 1);
        EXPECT_EQ(b.engine->queue.first()->textureContentState, CVGPRProxyItem::LOAD_DONE)
            << "the first texture was loaded before the stop";
    }

    // A short sleep lets the restarted worker finish the three loads quickly.
    b.engine->sleepLoad = 1;
    b.engine->startThread(QThread::InheritPriority);
    ASSERT_TRUE(waitIdle(*b.engine));
    const QImage image(b.file("project/pages/stopped.jpg"));
    ASSERT_FALSE(image.isNull());
    // The samples are (20, 4) in the bg.png band, (15, 12) in the photo region below that band,
    // and (33, 24) in third.png's region. The small blue area gets a wider tolerance.
    EXPECT_TRUE(near(pixel(image, 20, 4), kGreen, 12));
    EXPECT_TRUE(near(pixel(image, 15, 12), kOrange, 12));
    EXPECT_TRUE(near(pixel(image, 33, 24), Qt::blue, 16));
}

TEST(PreviewEngine, RequestWhileTheWorkerEnds)
{
    // The worker has found both queues empty and is held before its end; a
    // request added there must start it again rather than wait for the next.
    Bench b;
    ASSERT_TRUE(writeJpeg(solid(32, 24, kOrange), b.file("project/photo.jpg")));
    QSemaphore requestNow, workerMayEnd;
    std::atomic<bool> armed{true};
    std::atomic<bool> waitedForEnd{false};
    // The hook fires only on the worker's first end, because armed is swapped to false. It lets
    // the requester go, then holds the worker for up to 3 scaled seconds until waitingForEnd
    // releases it. Later ends pass straight through.
    b.hooks.beforeEnd = [&] {
        if (!armed.exchange(false))
            return;
        requestNow.release();
        // Never forever: without the fix nobody releases this.
        workerMayEnd.tryAcquire(1, scaledMs(3000));
    };
    // The engine calls this while a request waits on a worker that is about to end. Releasing the
    // semaphore lets the held worker finish so that the request can proceed.
    b.hooks.waitingForEnd = [&] {
        waitedForEnd = true;
        workerMayEnd.release();
    };
    // The requester waits for beforeEnd's signal, so its request arrives exactly while the worker
    // is held before its end.
    std::unique_ptr<QThread> requester(QThread::create([&] {
        if (requestNow.tryAcquire(1, scaledMs(20000)))
            b.engine->addSource(QStringLiteral("pages:\\\\late.jpg"), plainPage(Qt::blue));
    }));
    requester->start();
    // This first request starts the worker. Once its queue is empty, the worker reaches beforeEnd.
    ASSERT_TRUE(b.engine->addSource(QStringLiteral("pages:\\\\early.jpg"), plainPage(Qt::red)));
    ASSERT_TRUE(requester->wait(scaledMs(30000)));
    // The flag being set shows that the late request took the path that waits for the ending
    // worker.
    EXPECT_TRUE(waitedForEnd);
    // late.jpg can appear only if the worker was started again for the late request.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(b.file("project/pages/late.jpg")); }, 10000))
        << "the late request was left waiting";
    EXPECT_TRUE(waitIdle(*b.engine));
}

TEST(PreviewEngine, ManyRequestsWhileStoppedAndStarted)
{
    // 500 requests from a worker thread while this thread stops, starts and
    // breaks the engine at random: every request ends with its picture once
    // the engine is started for the last time.
    Bench b;
    ASSERT_TRUE(writeJpeg(solid(32, 24, kOrange), b.file("project/photo.jpg")));
    // A short idle sleep keeps the worker's pauses brief across 500 requests.
    b.engine->sleepIdle = 1;
    const int count = 500;
    std::atomic<int> accepted{0};
    std::unique_ptr<QThread> producer(QThread::create([&] {
        for (int i = 0; i < count; ++i) {
            // Every request has its own name, so all 500 files are expected. The count proves that
            // none was refused.
            accepted += b.engine->addSource(QStringLiteral("pages:\\\\m%1.jpg").arg(i), plainPage(Qt::red, 24, 20));
            // Every 25th request pauses for 5 ms, so the random stops and starts interleave with
            // the stream of requests.
            if (i % 25 == 0)
                QThread::msleep(5);
        }
    }));
    producer->start();
    // A fixed seed replays the same sequence of stops, starts and breaks on every run.
    QRandomGenerator random(20260514);
    while (!producer->isFinished()) {
        // Stop, start and break are each picked with equal chance, followed by a pause of 1 to 7
        // ms.
        switch (random.bounded(3)) {
        case 0: b.engine->stopThread(); break;
        case 1: b.engine->startThread(QThread::InheritPriority); break;
        default: b.engine->breakThread(); break;
        }
        QThread::msleep(random.bounded(1, 8));
    }
    ASSERT_TRUE(producer->wait(scaledMs(60000)));
    EXPECT_EQ(accepted, count);
    // A final start drains whatever the last stop or break left queued.
    b.engine->startThread(QThread::InheritPriority);
    ASSERT_TRUE(waitIdle(*b.engine, 120000));
    int missing = 0;
    for (int i = 0; i < count; ++i)
        missing += !QFile::exists(b.file(QStringLiteral("project/pages/m%1.jpg").arg(i)));
    EXPECT_EQ(missing, 0);
    // Both the queue of trees and the queue of raw requests must be empty, so nothing is left
    // waiting unseen.
    std::lock_guard<std::mutex> lock(b.engine->mutex);
    EXPECT_TRUE(b.engine->queue.isEmpty());
    EXPECT_TRUE(b.engine->queueRaw.isEmpty());
}
