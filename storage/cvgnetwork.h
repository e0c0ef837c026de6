// Download manager of the web cache: fetches remote files (style elements)
// into local files on a thread of its own, at most six at a time, and probes
// the cache host to know whether the editor is online.
#ifndef CVGNETWORK_H
#define CVGNETWORK_H

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QString>
#include <QUrl>

#include <mutex>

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
// local name only when complete. An empty local file means "failed" to every
// reader. After a definite answer (404, 410, a refused certificate or
// redirect...) it holds for good. After a transient failure that reached the
// try limit, or a file that could not be written, it holds for this run only:
// "<local name>.retry" beside it says so, and such a pair is removed when the
// manager ends, when the next manager is asked for the file, and by
// clearTransientMarkers, which the storage runs when the web cache folder is
// registered (so a run that died leaves nothing that blocks the next one). A
// PNG is published only after its ".pna" mask was tried, mask first.
//
// Redirects are followed here, each hop a new request, never from https to
// http nor to another scheme; Qt follows none. Qt 5's own following reuses
// the reply, and its HTTP thread may send the first hop again, whose late
// redirect status then keeps the reply from ever finishing.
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
    static constexpr int kMaxRedirects = 20;  // hops of one request

    CVGNetwork();
    explicit CVGNetwork(const Timing &timing);
    ~CVGNetwork() override;

    // Any thread: the page loader, the pool worker and the preview renderer
    // request files too.
    void addTask(const QString &url, const QString &fileName);
    // Any thread, before readers look into `folder`: removes the "this run
    // only" failure markers that an earlier run left there (its own stay).
    void clearTransientMarkers(const QString &folder);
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
    // Emitted by addTask on the caller's thread to hand over a task; reaches
    // slotAddTask queued, on the download thread.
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
    // `address` is the hop to ask when it is not the task's own address.
    void addJob(const QString &url, const QString &fileName, const QString &mainFile,
                const QUrl &address = QUrl(), int redirects = 0);
    bool followRedirect(QNetworkReply *reply, const Task &task);
    void emitTasks();
    QString partialName(const QString &fileName) const;

    void probeFinished(QNetworkReply *reply);
    bool writeAvailable(QNetworkReply *reply);
    void dropPartial(QNetworkReply *reply);
    bool closePartial(QNetworkReply *reply);
    void retryLater(const Task &task, int attempt);
    void failTask(const Task &task, bool forGood);
    // Markers of failures that hold for one run (cvgnetwork_markers.cpp).
    void markFailedForGood(const QString &fileName);
    void markFailedForThisRun(const QString &fileName);
    bool takeStaleMarker(const QString &fileName);
    void dropRunMarkers();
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
    bool m_online = true;
    bool m_firstReport = true;

    Timing m_timing;
    QTimer *m_retryTimer;               // download thread: wakes tasks whose back-off ended
    QHash<QString, int> m_attempts;     // tries so far of each unfinished task, by local name
    // Standard mutexes, which ThreadSanitizer sees (a QMutex waits inside Qt).
    std::mutex m_markerLock;            // guards m_runMarkers and the "this run only" pairs on disk
    QSet<QString> m_runMarkers;         // this run's empty files of failures that hold for this run only
    mutable std::mutex m_cacheHostLock; // guards m_cacheHost
    QString m_cacheHost;                // read by both threads
};

#endif // CVGNETWORK_H
