// Tells which watched files were opened or read since the last look: the
// kernel's inotify reports every open(2) and read, which no Qt watcher sees.
// Shared by the tests that check that a book never has a file outside its
// folders opened (page items, preview nodes).
#ifndef OPENWATCH_H
#define OPENWATCH_H

#include <QHash>
#include <QString>
#include <QStringList>

class OpenWatch
{
public:
    OpenWatch();
    ~OpenWatch();
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool isValid() const { return m_fd >= 0; }
    // The file must exist. False when it cannot be watched.
    bool watch(const QString &path);
    // The watched files opened or read since the last call, each once, sorted.
    // The kernel queues an event when the open happens, so a load that has
    // returned has left its events here already.
    QStringList touched();

private:
    int m_fd = -1;
    QHash<int, QString> m_paths;
};

#endif // OPENWATCH_H
