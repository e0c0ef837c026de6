/*
 * Implements the preview tests' shared helpers. A Project builds a temporary root of tagged
 * folders and maps each tag to its folder in a fresh storage's path encoder. The picture writers
 * make the inputs that the tests draw from, and the pixel checks compare colours channel by
 * channel within a tolerance. A global test environment installs a Qt message handler for the
 * whole run. That handler fails the running test on any warning that names threads, contexts or
 * framebuffers, and passes every message on to the handler that was installed before it.
 */
#include "preview_helpers.h"

#include "../common/bookfixture.h"

#include <document/cvgpreviewengine.h>
#include <render/cvgfontengine.h>
#include <storage/cvgstorage.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QPainter>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace previewtest {

namespace {

// Qt reports a thread-affinity fault or a context used on the wrong thread
// only as a warning: every such warning fails the test that caused it.
QtMessageHandler previousHandler = nullptr;

// Only warnings, criticals and fatals can fail a test. A warning containing "makeCurrent" fails
// it, but a debug message containing the same word does not. The pattern is case-insensitive.
void guardHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QRegularExpression suspicious(
        QStringLiteral("thread|context|QGL|QOpenGL|makeCurrent|framebuffer"),
        QRegularExpression::CaseInsensitiveOption);
    if (type != QtDebugMsg && type != QtInfoMsg && suspicious.match(message).hasMatch())
        ADD_FAILURE() << "Qt warning (" << (context.category ? context.category : "") << "): "
                      << message.toStdString();
    // The message is still passed on, so the output matches a run without the guard.
    if (previousHandler)
        previousHandler(type, context, message);
}

class MessageGuard : public ::testing::Environment
{
public:
    // SetUp runs before the first test and TearDown after the last one, which puts the earlier
    // handler back.
    void SetUp() override { previousHandler = qInstallMessageHandler(guardHandler); }
    void TearDown() override { qInstallMessageHandler(previousHandler); }
};

// The comma expression registers the environment during static initialisation. Google Test takes
// ownership of the object.
const bool guardInstalled = (::testing::AddGlobalTestEnvironment(new MessageGuard), true);

} // namespace

Project::Project()
{
    EXPECT_TRUE(root.isValid());
    book = root.filePath(QStringLiteral("project"));
    // pages lies inside the book folder, so its files appear in files() as "project/pages/...".
    pages = root.filePath(QStringLiteral("project/pages"));
    temp = root.filePath(QStringLiteral("temp"));
    webCache = root.filePath(QStringLiteral("web_cache"));
    outside = root.filePath(QStringLiteral("outside"));
    // mkpath also makes missing parents. "outside" is created but never given a tag.
    for (const QString &folder : {book, pages, temp, webCache, outside})
        QDir().mkpath(folder);
    style = bookfixture::makeStyle(root.filePath(QStringLiteral("styleroot")));
    EXPECT_FALSE(style.isEmpty());
    storage = std::make_unique<CVGStorage>();
    // Each tag includes its two backslashes. Storage paths such as "book:\\photo.jpg" resolve by
    // that prefix.
    storage->addPathInEncoder(QStringLiteral("book:\\\\"), book);
    storage->addPathInEncoder(QStringLiteral("pages:\\\\"), pages);
    storage->addPathInEncoder(QStringLiteral("temp:\\\\"), temp);
    storage->addPathInEncoder(QStringLiteral("web_cache:\\\\"), webCache);
    storage->addPathInEncoder(QStringLiteral("style:\\\\"), style);
}

Project::~Project() = default;

QStringList Project::files() const
{
    QStringList out;
    // Hidden and system files are included, so a leftover such as a dot file also shows up.
    // Sorting lets two listings compare equal whatever order the iteration took.
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    const QDir base(root.path());
    while (it.hasNext())
        out << base.relativeFilePath(it.next());
    out.sort();
    return out;
}

QImage solid(int w, int h, const QColor &colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QImage quadrants(int w, int h, const QColor &tl, const QColor &tr, const QColor &bl, const QColor &br)
{
    QImage image(w, h, QImage::Format_ARGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, tl);
    // Halves round down, so an odd side gives its extra column or row to the right or bottom. For
    // w = 5, the left takes 2 columns and the right takes 3.
    p.fillRect(w / 2, 0, w - w / 2, h / 2, tr);
    p.fillRect(0, h / 2, w / 2, h - h / 2, bl);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, br);
    return image;
}

// For w = 60 and band = 12, the opening covers x 12..47. The frame is transparent there, and the
// mask is 255 there.
bool writeFrame(const QString &pngPath, int w, int h, int band, const QColor &colour)
{
    QImage frame(w, h, QImage::Format_ARGB32);
    frame.fill(colour);
    QImage mask(w, h, QImage::Format_Grayscale8);
    mask.fill(0);
    for (int y = band; y < h - band; ++y)
        for (int x = band; x < w - band; ++x) {
            frame.setPixel(x, y, qRgba(0, 0, 0, 0));
            mask.scanLine(y)[x] = 255;
        }
    // chopped(3) keeps the dot, so "frame.png" becomes "frame.pna". Both saves must succeed for
    // this to return true.
    return frame.save(pngPath, "PNG") && mask.save(pngPath.chopped(3) + QStringLiteral("pna"), "PNG");
}

bool writeJpeg(const QImage &image, const QString &path)
{
    // JPEG stores no alpha, so the image is first converted to opaque RGB32 and saved at quality
    // 95.
    return image.convertToFormat(QImage::Format_RGB32).save(path, "JPEG", 95);
}

bool writePng(const QImage &image, const QString &path)
{
    return image.save(path, "PNG");
}

QColor pixel(const QImage &image, int x, int y)
{
    // A point outside the image yields an invalid QColor instead of a read out of bounds.
    return image.valid(x, y) ? QColor(image.pixel(x, y)) : QColor();
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    // Alpha is ignored. Each of the three channels must be within the tolerance on its own.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QString describe(const QColor &c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

bool waitIdle(CVGPreviewEngine &engine, int ms)
{
    // This is true once the engine's thread stops running. It is false if ms run out first.
    return waitUntil([&engine] { return !engine.thread.isRunning(); }, ms);
}

QString pageXml(const QString &pageAttributes, const QString &body)
{
    return QStringLiteral("<PAGE %1>%2</PAGE>").arg(pageAttributes, body);
}

void ensureFontEngine()
{
    // Only the first call creates the global font engine. Later calls find it already set.
    if (!fontEngine)
        createFontEngine();
}

} // namespace previewtest
