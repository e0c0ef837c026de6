/*
 * Reports which watched files were opened or read, through one non-blocking inotify descriptor:
 * watch() adds an IN_OPEN | IN_ACCESS watch per file and keys its path by watch descriptor, and
 * touched() drains every queued event, maps each back to its path and answers the paths sorted.
 */
#include "openwatch.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

#include <set>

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
    std::set<QString> seen;
    // Events of watches on files carry no name: the header alone.
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const struct inotify_event *>(buffer + at);
            if (event->mask & (IN_OPEN | IN_ACCESS))
                seen.insert(m_paths.value(event->wd));
            // Each record is the fixed header plus len name bytes, so this steps to the next
            // record in the same read.
            at += ssize_t(sizeof(struct inotify_event)) + event->len;
        }
    }
    QStringList out;
    for (const QString &path : seen)
        out << path;
    return out;
}
