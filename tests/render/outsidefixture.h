// Shared by the tests that check that a book never has a file outside its
// folders opened (page items, preview nodes): pictures that make a loader
// look for their ".pna" companion, and a watcher of files being opened.
#ifndef OUTSIDEFIXTURE_H
#define OUTSIDEFIXTURE_H

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// An 8 x 8 PNG with an alpha channel and no mask plane (whatever the name),
// so that a texture load looks for its ".pna" companion; and such a grey
// companion. Both answer the path; false from write() fails the test.
QString writeMaskablePicture(const QString &path);
QString writeCompanion(const QString &path);

// The forms in which a book can name the file `decoy` outside its folder
// `book`: "book:\\" or "style:\\" (on `style`) and "..", backslashes, ".." in
// the middle, real paths.
struct PathForm
{
    const char *what;
    QString src;
};
QVector<PathForm> formsReaching(const QString &decoy, const QString &book, const QString &style);

// Tells which watched files were opened or read since the last look: the
// kernel's inotify reports every open(2) and read, which no Qt watcher sees.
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

#endif // OUTSIDEFIXTURE_H
