// The pool item's background work as plain records: what the worker copies
// of an item under the worker's item lock (CVGItemInputs), and what one check
// of it decided (CVGItemResult), which the GUI thread applies to the item.
// runItemCheck touches no item, scene or widget; it reads files, decodes,
// writes the thumbnail cache and asks the storage for downloads and renders.
#ifndef CVGITEMCHECK_H
#define CVGITEMCHECK_H

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QString>

#include <functional>

class CVGItem;
class CVGStorage;

struct CVGItemInputs
{
    CVGStorage *storage = nullptr;
    QString srcPath;        // decoded
    QString srcEncoded;     // tagged
    QString cachePath;      // decoded "temp:\\" + key
    QString webCachePath;
    QString compositeXml;
    QByteArray key;
    int state = 0;
    int metric = 128;
    bool sourcePresent = false;
    bool cacheValid = false;
    bool useWebCache = false;
    bool isStyle = false;
    bool isComposite = false;
    bool vanished = false;
    int srcWidth = 0;
    int srcHeight = 0;
    int srcChan = 0;
    qint64 srcTime = 0;     // ms since the epoch
    qint64 fileTime = 0;    // ms since the epoch
    // Size and time of the file a load failed on (-1: none): retried once it changes.
    qint64 failedSize = -1;
    qint64 failedTime = -1;

    bool operator==(const CVGItemInputs &o) const;
    bool operator!=(const CVGItemInputs &o) const { return !(*this == o); }
};

struct CVGItemResult
{
    CVGItem *item = nullptr;    // compared only; the item is found again by key
    QByteArray key;
    quint64 generation = 0;     // the view's sheet generation when the item was taken
    quint64 seq = 0;            // handshake number
    qint64 postedMs = 0;        // monotonic ms when handed to the GUI thread
    int fromState = 0;          // the item's state the check started from
    // 0 nothing to report, 1 a loaded source vanished, 2 load again at once,
    // 3 a load was attempted (size known).
    int code = 0;
    CVGItemInputs after;        // the item's fields as the check leaves them
    bool newThumbnail = false;  // `thumbnail` replaces the item's (null: none)
    QImage thumbnail;
    bool placeholder = false;   // show the placeholder square

    // Anything for the GUI thread to do.
    bool changed(const CVGItemInputs &before) const;
};
Q_DECLARE_METATYPE(CVGItemResult)

// Monotonic milliseconds shared by the worker and the GUI side.
qint64 poolClockMs();

// One step of the item's state machine on a copy of its fields. `nowMs` is
// wall-clock ms since the epoch (file times are compared with it: a file
// counts once it has not changed for a second).
CVGItemResult runItemCheck(const CVGItemInputs &in, qint64 nowMs);

// Makes the thumbnail (from the cache or the source) into `out`; false on
// failure, with the thumbnail fields cleared. Runs on the calling thread.
bool runItemLoad(const CVGItemInputs &in, CVGItemResult &out);

// Tests only: called with the file's path right before each decode of a
// source or a cache file (on the decoding thread). Empty: none.
void setPoolDecodeHookForTest(std::function<void(const QString &)> hook);

#endif // CVGITEMCHECK_H
