// Shared set-up of the pool tests: a storage over a temporary folder with
// "temp:\\" and "layouts:\\" registered, and generated photos.
#ifndef POOLTEST_HELPERS_H
#define POOLTEST_HELPERS_H

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class CVGStorage;

struct PoolFolder
{
    PoolFolder();
    ~PoolFolder();

    QString path(const QString &name) const { return dir.filePath(name); }
    // A gradient photo; JPEG or PNG by the suffix. Dated 10 s back so it
    // counts as complete at once.
    QString photo(const QString &name, int w, int h, QImage::Format format = QImage::Format_RGB32,
                  int quality = 90, bool progressive = false);
    // Sets the file's time `secondsBack` seconds before now.
    static void age(const QString &file, int secondsBack = 10);

    QTemporaryDir dir;
    std::unique_ptr<CVGStorage> storage;
};

// A smooth test picture: gradients and a few shapes, alpha varying where the
// format has it.
QImage testPicture(int w, int h, QImage::Format format);

// Runs the event loop until `done` or `ms` (times the test time factor,
// common/testtime.h) pass; returns done().
bool waitFor(const std::function<bool()> &done, int ms);

#endif // POOLTEST_HELPERS_H
