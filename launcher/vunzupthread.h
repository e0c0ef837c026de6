// Unpacks a downloaded update package into the folder above the program's folder.
#ifndef VUNZUPTHREAD_H
#define VUNZUPTHREAD_H

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

// Made and stopped on the GUI thread; run() unpacks on its own thread. The
// whole package is refused before anything is written when one entry is
// unsafe (unsafeEntryReason), would be written through a link that leads out
// of the target folder (linkEscapeReason), or when the entries together do not
// fit the free space (freeSpaceShortage). Entries are unpacked into a staging
// folder, each stopped at its declared size, and moved into place only when
// all of them unpacked, so a failure leaves the target folder as it was. After
// its INSTALLED report the thread idles in its event loop until stop().
class vUnzupThread : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY(vUnzupThread)
public:
    vUnzupThread(const QString &archivePath, const QString &guid, QObject *parent = nullptr);
    ~vUnzupThread() override;

    // Entry names as read at construction; empty when the archive cannot be read.
    QStringList entryList() const { return m_entries; }
    QString targetFolder() const { return m_targetFolder; }

    // GUI thread: the INSTALLING report, unless the final report is already
    // written (the queued progress calls may arrive after it).
    void reportProgress(int installed, int total);

    // GUI thread: ends an unpacking in progress (nothing is installed) or the
    // idle loop, and waits for the thread.
    void stop();

signals:
    // Emitted on the unpacking thread after each entry.
    void unzipped();

protected:
    void run() override;

private:
    bool install(QString *error);

    QString m_archivePath;
    QString m_programFolder;  // taken on the GUI thread
    QString m_targetFolder;   // absolute, cleaned
    QStringList m_entries;
    QString m_guid;
    QMutex m_reportMutex;      // orders INSTALLING (GUI) against INSTALLED (this thread)
    bool m_installedReported = false;
};

#endif // VUNZUPTHREAD_H
