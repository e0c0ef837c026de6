// The editor's one gateway to files: virtual paths, file, folder, dialog and
// text services, project files, the web cache and the book's use counts of
// pool photos. Published to the control script and the web page as "storage".
#ifndef CVGSTORAGE_H
#define CVGSTORAGE_H

#include "cvgpathtable.h"
#include "cvgpreviewqueue.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class CDXMacOSInfo;
class CVCalculator;
class CVGNetwork;
class CVGToolTip;
class QGLWidget;

// Threads: lives on the GUI thread, where the scripts call it. The file,
// folder, path and text services and the web requests are reentrant: they
// touch only the path table, the cache host and the web cache's failure
// markers (each guarded by its own lock) and hand downloads to the download
// thread by queued calls, so the page loader, the pool worker and the preview
// renderer call them too. getCompositeElement is called by the pool worker as
// well (under the preview lock). The dialogs, the use counts, the pool-item
// map and initPreviewEngine are GUI-thread only. The network signals are
// emitted by the download thread and re-emitted here on the GUI thread.
//
// Failures are answers only: false, 0, -1 (as quint64) for a missing file's
// time, the empty text or an empty list; nothing raises or shows a message.
class CVGStorage : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CVGStorage)

public:
    // Guarded references to the pool items that show each photo, by the
    // photo's hash; filled and emptied by the pool. An item whose object does
    // not implement CVGBookUseItem is never told its count.
    using PoolItemMap = QHash<QByteArray, QPointer<QObject>>;

    CVGStorage();
    ~CVGStorage() override;

    // Reached directly by the page items, the book scene and the pool.
    CVCalculator *calculator() const { return m_calculator.get(); }
    CVGNetwork *network() const { return m_network.get(); }
    CDXMacOSInfo *osInfo() const { return m_osInfo.get(); }
    PoolItemMap &poolItems() { return m_poolItems; }
    // The pool's large image preview: made on first use (GUI thread) by the
    // maker the pool library registers, without a parent; deleted with the
    // storage. Null while no maker is registered.
    CVGToolTip *toolTip() const;
    using CVGToolTipMaker = CVGToolTip *(*)();
    using CVGToolTipDestroyer = void (*)(CVGToolTip *);
    static void setToolTipFactory(CVGToolTipMaker make, CVGToolTipDestroyer destroy);
    CVGPreviewQueue *previewEngine() const;

    // The preview renderer's library registers its constructor here once;
    // initPreviewEngine then builds the one renderer of the storage.
    static void setPreviewEngineFactory(CVGPreviewEngineFactory factory);
    // Once, by the root window, after the page view exists; later calls and
    // calls without a registered factory change nothing.
    void initPreviewEngine(QGLWidget *shared);
    // Stops and deletes the renderer now (it shares the page view's GL
    // context): the root's teardown, before the page view goes. Later
    // requests queue nothing.
    void releasePreviewEngine();
    // Queues a page preview; false when nothing was queued (no renderer yet,
    // or an empty text).
    bool getCompositeElement(const QString &previewFile, const QString &pageXml);

    // Book-use counts of pool photos, by the photo's hash. The page items add
    // and withdraw their sources' uses; the live pool item is told each new
    // count. A count is never stored below 1.
    void addHashBookUse(const QByteArray &hash);
    void delHashBookUse(const QByteArray &hash);
    int valieHashBookUse(const QByteArray &hash) const;
    // Forgets every count; the pool items keep theirs and are not repainted.
    void clearHashBookUse();

    // The file a picture path read from a book may open, or "" when it lies
    // outside the registered folder it names (CVGPathTable::pathInside).
    // Reentrant, like the path slots.
    QString pathInside(const QString &value);

    // The root window's project writer: the text's UTF-8 bytes, transformed,
    // replacing the file through a temporary file. False on any failure, and
    // the old file is then left as it was.
    bool writeProject(const QString &name, const QString &text);

signals:
    void signalNetStatusChange(bool available);
    void signalNetProgress(qint64 bytesRead, qint64 totalBytes);
    void signalNetTasks(int hash, int tasks, int jobs);

public slots:
    QString getPathApplication();
    QString getDirSeparatop();
    quint64 getFileTime(const QString &value);

    void clearEncoder();
    bool addPathInEncoder(const QString &tag, const QString &value, bool create = false);
    QString pathDecode(const QString &value);
    QString pathEncode(const QString &value);
    QString pathCheck(const QString &value, bool rightSlash = true);

    bool fileExists(const QString &value);
    quint64 fileSize(const QString &value);
    QString filePath(const QString &value);
    bool fileLock(const QString &value);
    bool fileRemove(const QString &value);
    bool fileRename(const QString &value, const QString &name);
    bool fileCopy(const QString &src, const QString &dst);
    QString fileRead(const QString &value);
    QString xmlRead(const QString &value);
    QString fileReadEncode(const QString &value);
    bool fileWrite(const QString &name, const QString &value, bool append = false);
    bool fileWriteEncode(const QString &name, const QString &value, bool append = false);

    bool dirCreate(const QString &value);
    bool dirRemove(const QString &value);
    bool dirRename(const QString &oldName, const QString &newName);
    QString dirList(const QString &value, const QString &filter, bool dirsInclude, bool filesInclude);
    QString fileDialogOpen(const QString &initDir, const QString &filter, const QString &label,
                           bool dir = false);
    QString findFiles(const QString &dirName, const QString &masks);
    QStringList filesDialogOpen(const QString &initDir, const QString &filter, const QString &caption,
                                bool dir);
    QString getStyleFonts();
    void registerProtocol(const QString &protocol, const QString &value);
    QString md5(const QString &value);

    void setNetCacheHost(const QString &value);
    QString getNetCacheHost();
    QString getStyleUrl(const QString &fileName);
    QString getWebCasheName(const QString &fileName);
    void getWebStyleElement(const QString &fileName);
    void getWebStyleElement(const QString &fileName, const QString &cacheName);
    void getRemoteFile(const QString &remoteFileName, const QString &cacheName);

private:
    // Decoded, with "/" put in front when missing: where existence is tested.
    QString existencePath(const QString &value);
    // The bytes of an existing, readable file up to its first NUL; false when
    // it is missing or cannot be read.
    bool readUntilNul(const QString &value, QByteArray *bytes);
    // Replaces the decoded file through a temporary file, or appends to it.
    bool writeBytes(const QString &name, const QByteArray &bytes, bool append);
    void tellPoolItem(const QByteArray &hash, int count);
    // After "web_cache:\\" was (re)registered: clears what a run that died left there.
    void webCacheTagChanged(const QString &tag);

    // Members in the order of construction; destroyed in reverse.
    CVGPathTable m_paths;
    QHash<QByteArray, int> m_hashUse;
    PoolItemMap m_poolItems;
    std::unique_ptr<CVGNetwork> m_network;
    std::unique_ptr<CVCalculator> m_calculator;
    mutable CVGToolTip *m_toolTip = nullptr;
    mutable CVGToolTipDestroyer m_toolTipDestroy = nullptr;
    std::unique_ptr<CDXMacOSInfo> m_osInfo;
    // Made by initPreviewEngine on the GUI thread while the pool worker may
    // already ask for previews; goes first, while everything it uses lives.
    mutable QMutex m_previewLock;
    std::unique_ptr<CVGPreviewQueue> m_previewEngine;
};

#endif // CVGSTORAGE_H
