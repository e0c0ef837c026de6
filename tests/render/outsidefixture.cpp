/*
 * Makes the files and path spellings for the tests that a book opens nothing outside its folders,
 * and holds the inotify watcher those tests read. writeMaskablePicture and writeCompanion save 8 x
 * 8 PNGs and turn a failed save into a test failure. formsReaching spells one decoy file seven
 * ways from the book and style folders, and OpenWatch drains its non-blocking inotify queue into a
 * sorted list of the watched paths that were opened or read.
 */
#include "outsidefixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <set>

QString writeMaskablePicture(const QString &path)
{
    // Creates the parent folder first, so a picture can go into a folder that does not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QImage image(8, 8, QImage::Format_ARGB32);
    // Fully opaque green, in a format that carries alpha.
    image.fill(qRgba(0, 200, 0, 255));
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    return path;
}

QString writeCompanion(const QString &path)
{
    QImage image(8, 8, QImage::Format_Grayscale8);
    // 255 is white in an 8-bit grey image.
    image.fill(255);
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    return path;
}

QVector<PathForm> formsReaching(const QString &decoy, const QString &book, const QString &style)
{
    // Takes its argument by value, so replacing slashes leaves the caller's path as it was.
    auto backslashed = [](QString path) { return path.replace(QLatin1Char('/'), QLatin1Char('\\')); };
    // Every form below builds on this relative path; e.g. book /t/book and decoy /t/decoy.png give
    // ../decoy.png, so the first form is book:\\../decoy.png.
    const QString fromBook = QDir(book).relativeFilePath(decoy);
    return {
        {"dot-dot after the tag", QStringLiteral("book:\\\\") + fromBook},
        {"dot-dot after the tag, backslashes", QStringLiteral("book:\\\\") + backslashed(fromBook)},
        {"dot-dot in the middle", QStringLiteral("book:\\\\sub/../") + fromBook},
        {"style path climbing out", QStringLiteral("style:\\\\") + QDir(style).relativeFilePath(decoy)},
        {"absolute path", decoy},
        {"absolute path, backslashes", backslashed(decoy)},
        {"absolute path through the book folder", book + QLatin1Char('/') + fromBook},
    };
}

OpenWatch::OpenWatch()
    : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
}

OpenWatch::~OpenWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool OpenWatch::watch(const QString &path)
{
    if (m_fd < 0)
        return false;
    const int wd = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
    if (wd < 0)
        return false;
    m_paths.insert(wd, path);
    return true;
}

QStringList OpenWatch::touched()
{
    // The set drops repeated paths and keeps them sorted.
    std::set<QString> seen;
    // Events of watches on files carry no name: the header alone.
    alignas(struct inotify_event) char buffer[4096];
    // The descriptor does not block, so read answers nothing once the queue is empty and the loop
    // ends.
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
            if (event->mask & (IN_OPEN | IN_ACCESS))
                seen.insert(m_paths.value(event->wd));
            at += ssize_t(sizeof(struct inotify_event)) + event->len;
        }
    }
    QStringList out;
    for (const QString &path : seen)
        out << path;
    return out;
}
