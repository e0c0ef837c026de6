// The packer's worker: stage "resize" (photos and the rewritten project, then
// the extra files) and stage "pack" (the archive). It keeps the total that
// the progress window divides by.
//
// Threads: built and destroyed on the GUI thread; run() on its own thread.
// currentValue is re-emitted on the GUI thread (the walker and the archive
// writer live there); stageComplete, resizeFail and fatalError are emitted
// on the worker, each as its last action, and arrive queued.
#ifndef CDXCONTROLLER_H
#define CDXCONTROLLER_H

#include <QAtomicInt>
#include <QThread>

class CDXPacker;
class CDXStorage;
class CDXXML;

class CDXController : public QThread
{
    Q_OBJECT

public:
    explicit CDXController(CDXStorage *storage, QObject *parent = nullptr);
    ~CDXController() override;

    // Every "book:\" reference of the project plus the extra files.
    void calcTotalImages();
    // The files the archive will hold; from the worker, it takes effect on
    // the GUI thread after the progress values emitted before it.
    void calcTotalFiles();
    int total() const { return m_total.loadAcquire(); }

signals:
    void currentValue(int);
    void stageComplete(QString);
    // A photo failed: its name relative to the project folder, its page (from
    // 1), and the system's reason when it could not be written (else empty).
    void resizeFail(QString, int, QString);
    // The run cannot give an order: unreadable project, archive not writable.
    void fatalError(QString);

protected:
    void run() override;

private:
    CDXStorage *m_storage;
    CDXXML *m_xml = nullptr;
    CDXPacker *m_packer = nullptr;
    QAtomicInt m_total;  // written by the worker, read by the window
};

#endif // CDXCONTROLLER_H
