// Download manager of the web cache: fetches remote files (style elements)
// into local files on a thread of its own, at most six at a time, and probes
// the cache host to know whether the editor is online.
#ifndef CVGNETWORK_H
#define CVGNETWORK_H

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QString>

class QAuthenticator;
class QSslError;
class QThread;
class QTimer;

// Threads: built and destroyed on the GUI thread, lives on its own download
// thread. Tasks arrive as queued calls of slotAddTask (through addTask or
// signalAddTask); the three report signals are emitted on the download thread,
// so receivers on the GUI thread get them queued, in emission order.
//
// On disk: a download is written to "<local name>.download" and renamed to the
// local name only when complete. An empty local file means "failed": for good
// after a definite answer (404, 410, a refused certificate or redirect...), for
// this run only after a transient failure reached the try limit or the file
// could not be written (such markers are removed when the manager ends). A PNG
// is published only after its ".pna" mask was tried, mask first.
class CVGNetwork : public QNetworkAccessManager
{
    Q_OBJECT
public:
    // Delays in milliseconds. The defaults are the product's; tests shorten them.
    struct Timing {
        int probeIntervalMs = 2000;     // HEAD of the cache host
        int retryDelayMs = 2000;        // back-off after a transient failure, doubled per try
        int transferTimeoutMs = 30000;  // a request without any progress for this long fails
    };

    // What a failed request means for its task.
    enum Failure {
        NoFailure,
        NetworkFailure,   // host or network unreachable: tried again later, state offline
        ServerFailure,    // 5xx or a garbled answer: tried again later
        DefiniteFailure   // a definite answer: the task fails for good
    };
    static Failure failureOf(QNetworkReply::NetworkError error);

    static constexpr int kJobLimit = 6;     // downloads at a time
    static constexpr int kMaxAttempts = 3;  // tries of one task per run

    CVGNetwork();
    explicit CVGNetwork(const Timing &timing);
    ~CVGNetwork() override;

    // Any thread: the page loader, the pool worker and the preview renderer
    // request files too.
    void addTask(const QString &url, const QString &fileName);
    // GUI thread.
    void netStatusChange(bool available);
    // The probed address; handed to the download thread by a queued call.
    // Written on the GUI thread, read on any (style addresses are built by the
    // loading threads as well).
    void setNetCacheHost(const QString &value);
    QString getNetCacheHost() const;

signals:
    // Download thread.
    void signalNetStatusChange(bool available);
    void signalNetProgress(qint64 bytesRead, qint64 totalBytes);
    void signalNetTasks(int hash, int tasks, int jobs);
    // Emitted on the GUI thread to hand over a task; connected to slotAddTask.
    void signalAddTask(const QString &url, const QString &fileName);

private slots:
    // All on the download thread.
    void slotAddTask(const QString &url, const QString &fileName);
    void slotCheckNetStatus();
    void slotReplayReadyRead();
    void slotReplayUpdateDataReadProgress(qint64 bytesRead, qint64 totalBytes);
    void slotReplayFinished();
    void slotSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);
    void slotAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator);
    void slotRetryDue();

private:
    // A queued task; `mainFile` is set for a PNG's mask companion.
    struct Task {
        QString url;
        QString fileName;
        QString mainFile;
        QDeadlineTimer notBefore;  // back-off of a task tried again
    };

    void shutdown(QThread *target);
    bool processJob();
    void addJob(const QString &url, const QString &fileName, const QString &mainFile);
    void emitTasks();
    QString partialName(const QString &fileName) const;

    void probeFinished(QNetworkReply *reply);
    bool writeAvailable(QNetworkReply *reply);
    void dropPartial(QNetworkReply *reply);
    bool closePartial(QNetworkReply *reply);
    void retryLater(const Task &task, int attempt);
    void failTask(const Task &task, bool forGood);
    void publish(const Task &task);
    void goOffline();

    QThread *m_thread;
    QTimer *m_probeTimer;               // lives on the GUI thread
    QNetworkReply *m_probeReply = nullptr;
    QHash<QString, int> m_pending;      // local names of every unfinished task
    QList<Task> m_queue;
    QList<QNetworkReply *> m_active;    // running downloads, never the probe
    qint32 m_jobLimit = kJobLimit;
    QString m_partialSuffix;
    QString m_cacheHost;                // download thread's copy
    bool m_online = true;
    bool m_firstReport = true;

    Timing m_timing;
    QTimer *m_retryTimer;               // download thread: wakes tasks whose back-off ended
    QHash<QString, int> m_attempts;     // tries so far of each unfinished task, by local name
    QSet<QString> m_runMarkers;         // empty files of failures that hold for this run only
    mutable QMutex m_cacheHostLock;     // guards m_cacheHostGui
    QString m_cacheHostGui;             // the callers' copy
};

#endif // CVGNETWORK_H
